#!/usr/bin/env bash
# The layer check on a small tree of its own: it names the file, line and
# include that reach up, accepts only the README's listed files, and lets a
# file include its own folder and lower ones.
# Usage: check_layers_selftest.sh <check_layers.sh>
set -u
check=${1:?check_layers.sh}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; echo "--- output:"; echo "$out"; exit 1; }

mkdir -p "$tree"/{platform,core,engine,kit,screens,network,settings}
printf '#include "core/a.h"\n#include "platform/p.h"\n#include <QString>\n' >"$tree/engine/ok.cpp"
printf '#include "settings/s.h"\n' >"$tree/network/listed.cpp"
printf '// #include "screens/w.h" is only a comment here\n' >"$tree/core/comment.cpp"
cat >"$tree/README.md" <<'MD'
Files that still reach up:

<!-- layer exceptions -->
- `network/listed.cpp`, built with `settings/`: why it still does
- `engine/gone.cpp`: left over
<!-- end of layer exceptions -->
MD

out=$(bash "$check" "$tree" 2>&1); rc=$?
[ $rc -eq 0 ] || fail "a tree within the order and its listed file was refused"
grep -q 'engine/gone.cpp' <<<"$out" || fail "a listed file that does not exist is not noted"

printf '#include "core/a.h"\n  #  include "kit/box.h"\n' >"$tree/engine/up.cpp"
printf '#include "core/c.h"\n' >"$tree/platform/sys.h"
out=$(bash "$check" "$tree" 2>&1); rc=$?
[ $rc -ne 0 ] || fail "an upward include passed"
grep -qF 'engine/up.cpp:2: #include "kit/box.h" reaches up from engine/ to kit/' <<<"$out" \
    || fail "the engine file's upward include is not named with its line"
grep -qF 'platform/sys.h:1: #include "core/c.h"' <<<"$out" || fail "platform/ including core/ passed"
grep -q 'engine/ok.cpp\|core/comment.cpp\|network/listed.cpp:' <<<"$out" && fail "a file within the order was named"

# Listing the file is what lets it through, not where it says it is built.
sed -i 's|^- `engine/gone.cpp`|- `engine/up.cpp`|' "$tree/README.md"
rm "$tree/platform/sys.h"
out=$(bash "$check" "$tree" 2>&1); rc=$?
[ $rc -eq 0 ] || fail "a listed file was refused"

# An empty list: nothing may reach up, and the check still runs.
rm "$tree/engine/up.cpp" "$tree/network/listed.cpp"
sed -i '/^- `/d' "$tree/README.md"
out=$(bash "$check" "$tree" 2>&1); rc=$?
[ $rc -eq 0 ] || fail "a tree within the order was refused with an empty list"
printf '#include "kit/box.h"\n' >"$tree/engine/up.cpp"
out=$(bash "$check" "$tree" 2>&1); rc=$?
[ $rc -ne 0 ] || fail "an upward include passed with an empty list"
grep -qF 'engine/up.cpp:1: #include "kit/box.h"' <<<"$out" || fail "the upward include is not named with an empty list"
echo "the layer check names upward includes and accepts only listed files"
