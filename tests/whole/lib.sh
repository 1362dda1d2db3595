# Helpers of the whole-process tests: a fresh installation folder, the program
# on a virtual display, clicks where the boxes' buttons are.
set -euo pipefail

# libxkbcommon-x11 reads past a buffer of its own under the sanitizer's strndup.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:intercept_strndup=0"

fail() { echo "FAIL: $*" >&2; exit 1; }

# fresh_install <dir>: the staged installation folder and the program, as
# `cmake --install` lays them out.
fresh_install() {
  rm -rf "$1"
  mkdir -p "$1"
  cp -a "$MM_STAGE"/. "$1"/
  cp "$MM_BIN" "$1"/mouldmonitor
  mkdir -p "$1/sandbox"
}

# Box buttons on a 1920x1080 screen: the box is 750x370 at (585, 355).
BTN_CONFIRM="960 625"
BTN_YES="795 625"
BTN_NO="1125 625"

click() { xdotool mousemove $1 $2 click 1; }

# wait_for <seconds> <command...>: polls until the command succeeds.
wait_for() {
  local t=$1; shift
  local end=$((SECONDS + t))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

has_window() { xdotool search --onlyvisible --class mouldmonitor >/dev/null; }

# The start record of the operation log is written (in the installation folder).
start_record() { [ "$(sqlite3 RECORD.db "SELECT count(*) FROM RECORD WHERE remarks LIKE '%2%'")" -ge 1 ]; }

# Without a camera start-up asks whether to store the empty camera list:
# answered No until the start record is there.
pass_camera_question() {
  local i
  for i in $(seq 1 50); do
    start_record && return 0
    click $BTN_NO
    sleep 0.3
  done
  start_record
}
