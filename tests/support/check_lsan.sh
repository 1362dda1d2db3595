#!/usr/bin/env bash
# The leak suppressions hide only the toolkit's own one-time allocations: a
# slot that leaks is reported with them in use, a program that does not leak
# passes. Usage: check_lsan.sh <leakcheck program> <suppression file>
set -u
prog=$1
supp=$2
out=$(mktemp)
trap 'rm -f "$out" "$out.supp"' EXIT
fail() { echo "FAIL: $*"; cat "$out"; exit 1; }

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
run() {   # <suppression file> [leak]
  LSAN_OPTIONS="suppressions=$1:print_suppressions=0" "$prog" ${2:-} >"$out" 2>&1
}

run "$supp" || fail "a program without a leak of its own was reported"
grep -q LeakSanitizer "$out" && fail "leak report without a leak"

run "$supp" leak && fail "the slot's leak went unreported"
grep -q "Direct leak of 2000 byte(s)" "$out" || fail "no report of the 2000 bytes"
grep -q LeakInSlot "$out" || fail "the report does not name the slot"

# The check itself: a whole-library entry hides the same leak.
printf 'leak:libQt6Core\n' >"$out.supp"
run "$out.supp" leak || fail "the leak's stack does not pass through the toolkit"
echo "ok"
