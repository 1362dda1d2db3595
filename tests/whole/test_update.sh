#!/usr/bin/env bash
# A signed update placed by the settings screen, installed by the next start:
# a verified archive is installed and removed and its hook runs; an archive
# that does not verify, or one with an entry leading out, is deleted unused.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

if [ -z "${MM_IN_XVFB:-}" ]; then
  MM_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" "$@"
fi

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
dir="$work/install"
openssl genpkey -algorithm ed25519 -out "$work/key.pem" 2>/dev/null || fail "no key pair"

# pack <tree> <archive>: the tree's contents as a tar.gz, signed beside it.
pack() {
  tar -C "$1" -czf "$2" .
  openssl pkeyutl -sign -rawin -inkey "$work/key.pem" -in "$2" -out "$2.sig" || fail "cannot sign"
}

# start: runs the program in $dir until its window shows, then ends it.
start() {
  cd "$dir"
  MOULD_SANDBOX="$dir/sandbox" QT_QPA_PLATFORM=xcb ./mouldmonitor &
  pid=$!
  wait_for 20 has_window || fail "no window"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  pid=
  cd "$work"
}

install_key() { openssl pkey -in "$work/key.pem" -pubout -out "$dir/update.pub"; }

# 1. Verified: installed, archive and signature gone, the hook run and deleted.
fresh_install "$dir"
install_key
mkdir -p "$work/tree/images"
printf '#!/bin/sh\nexit 0\n' > "$work/tree/update.sh"
chmod 0775 "$work/tree/update.sh"
printf 'new picture' > "$work/tree/images/fresh.bmp"
pack "$work/tree" "$dir/newupdate.tar.gz"
start
[ "$(cat "$dir/images/fresh.bmp")" = "new picture" ] || fail "update not installed"
[ ! -e "$dir/newupdate.tar.gz" ] && [ ! -e "$dir/newupdate.tar.gz.sig" ] || fail "archive left behind"
grep -qx "./update.sh" "$dir/sandbox/actions.log" || fail "hook not run"
[ ! -e "$dir/update.sh" ] || fail "hook left behind"

# 2. A changed byte: deleted, nothing written.
fresh_install "$dir"
install_key
pack "$work/tree" "$dir/newupdate.tar.gz"
printf 'x' >> "$dir/newupdate.tar.gz"
start
[ ! -e "$dir/newupdate.tar.gz" ] || fail "unverified archive kept"
[ ! -e "$dir/images/fresh.bmp" ] || fail "unverified archive installed"
grep -qx "./update.sh" "$dir/sandbox/actions.log" 2>/dev/null && fail "hook of an unverified archive run"

# 3. Signed, but with a link to /etc inside: refused whole, nothing written.
fresh_install "$dir"
install_key
ln -s /etc "$work/tree/etc"
pack "$work/tree" "$dir/newupdate.tar.gz"
start
[ ! -e "$dir/newupdate.tar.gz" ] || fail "refused archive kept"
[ ! -e "$dir/images/fresh.bmp" ] && [ ! -L "$dir/etc" ] || fail "refused archive installed"
grep -q "update archive refused" "$dir"/cnt_net/cnt_log_app/* || fail "no log line for the refusal"
echo "whole-process update: 3 passed, 0 failed"
