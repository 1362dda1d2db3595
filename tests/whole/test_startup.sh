#!/usr/bin/env bash
# The program started in a fresh installation folder on a virtual display.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

if [ -z "${MM_IN_XVFB:-}" ]; then
  MM_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
dir="$work/install"

# 1. Plain start: log folder made, start-up line logged, question 134 answered NO,
#    the start record written.
fresh_install "$dir"
rm -rf "$dir/cnt_net/cnt_log_app"
cd "$dir"
MOULD_SANDBOX="$dir/sandbox" QT_QPA_PLATFORM=xcb ./mouldmonitor &
pid=$!
wait_for 20 has_window || fail "no window"
pass_camera_question || fail "no start record after answering the camera question"
log=$(ls cnt_net/cnt_log_app/ | head -n 1)
[ -n "$log" ] || fail "no program log file"
grep -q "13.0.27.10 release" "cnt_net/cnt_log_app/$log" || fail "start-up line missing in $log"
grep -q "reboot" sandbox/actions.log 2>/dev/null && fail "rebooted without cause"
kill "$pid"; wait "$pid" 2>/dev/null || true
cd "$work"

# 2. A parameter file that is no database: the English message, confirmed, the
#    default copied in, and the reboot ends the process with status 0.
fresh_install "$dir"
printf 'not a database %.0s' $(seq 1 100) > "$dir/PARAM.db"
cd "$dir"
MOULD_SANDBOX="$dir/sandbox" QT_QPA_PLATFORM=xcb ./mouldmonitor &
pid=$!
wait_for 20 has_window || fail "no window (broken parameters)"
for i in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  click $BTN_CONFIRM
  sleep 0.3
done
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "program ended with status $status after the reboot"
grep -qx "reboot" sandbox/actions.log || fail "no reboot recorded"
cmp -s PARAM.db paraGroup/default/PARAM.db || fail "default parameters not copied in"
echo "whole-process start-up: 2 passed, 0 failed"
