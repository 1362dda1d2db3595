#!/usr/bin/env bash
# Boxes opened from the settings screen come up above the full-screen window
# with the input focus, on a display without a window manager as on the
# device: the login box, the message after "Change PWD" and the question of
# Confirm, each answered by a click where it is seen.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

if [ -z "${MM_IN_XVFB:-}" ]; then
  MM_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" "$@"
fi

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
dir="$work/install"

# The topmost mapped window of the root (xwininfo lists the top first).
top_window() {
  local id
  for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    if xwininfo -id "$id" | grep -q "Map State: IsViewable"; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# on_top <what> <geometry>: a window of that size and place is the topmost
# mapped one and has the focus.
on_top() {
  local id geo focus
  wait_for 5 top_is "$2" || true
  id=$(top_window) || fail "$1: no window mapped"
  geo=$(xwininfo -id "$id" | sed -n 's/^ *-geometry *//p')
  [ "$geo" = "$2" ] || fail "$1: the window on top is $geo, not the box ($2)"
  focus=$(printf '0x%x' "$(xdotool getwindowfocus)")
  [ "$focus" = "$id" ] || fail "$1: the focus is on $focus, not on the box $id"
}
top_is() {
  local id
  id=$(top_window) || return 1
  [ "$(xwininfo -id "$id" | sed -n 's/^ *-geometry *//p')" = "$1" ]
}

BOX="750x370+585+355"
MAIN="1920x1080+0+0"

fresh_install "$dir"
rm -f "$dir/service.conf"   # the factory service code
cd "$dir"
MOULD_SANDBOX="$dir/sandbox" QT_QPA_PLATFORM=xcb ./mouldmonitor &
pid=$!
wait_for 20 has_window || fail "no window"
pass_camera_question || fail "no start record after answering the camera question"
wait_for 5 top_is "$MAIN" || fail "the main window is not on top after start-up"

# The command panel, "System Setting", then the Advanced page's service login.
click 960 540; sleep 0.5
click 1800 319; sleep 1
click 1410 953
on_top "login box" "$BOX"
click 1003 450; sleep 0.5                       # the field opens its keypad
for k in "1093 593" "989 518" "885 593" "1199 593"; do click $k; sleep 0.2; done   # 7 2 5 8
click 1199 669; sleep 1                         # the keypad's Enter logs in
wait_for 5 top_is "$MAIN" || fail "the login box stays after the service code"

# Both password fields "1", then "Change PWD": the message comes up on top.
click 1203 204; sleep 0.5; click 1134 274; sleep 0.2; click 1449 423; sleep 0.3
click 1553 204; sleep 0.5; click 1481 274; sleep 0.2; click 1796 423; sleep 0.3
click 1764 204
on_top "Password is changed!" "$BOX"
click $BTN_CONFIRM
wait_for 5 top_is "$MAIN" || fail "the message stays after its button"

# Confirm asks whether to keep the changes: on top, and its Yes is taken.
click 1709 953
on_top "save the changes?" "$BOX"
click $BTN_YES
wait_for 5 top_is "$MAIN" || fail "the question stays after Yes"
stored() { [ -n "$(sqlite3 PARAM.db "SELECT value FROM sysparam WHERE name='password'")" ]; }
wait_for 5 stored || fail "the new password was not stored"
kill "$pid"; wait "$pid" 2>/dev/null || true
pid=
echo "whole-process boxes: 3 boxes on top, password stored"
