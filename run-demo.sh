#!/usr/bin/env bash
# Builds the monitor, lays out a fresh installation folder under the build
# folder and runs it there with the simulated I/O board: in a window when a
# display is present, otherwise on a virtual display with a VNC server on
# 127.0.0.1:5900.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

demo="$root/build/demo"
rm -rf "$demo"
cmake --install build --prefix "$demo" >/dev/null
mkdir -p "$demo/sandbox"
# Reporting on: the service starts the local client stand-in, whose log is
# build/demo/cnt_net/netclient.log.
sqlite3 "$demo/PARAM.db" "update sysparam set value='1' || substr(value, instr(value, ' ')) where name='CntNet'"
# Keep the newest 50 NG and 20 OK images (field 4 of system2, field 9 of system1).
field() {
  local v
  v=$(sqlite3 "$demo/PARAM.db" "select value from sysparam where name='$1'")
  v=$(echo "$v" | awk -v f="$2" -v x="$3" '{ $f = x; print }')
  sqlite3 "$demo/PARAM.db" "update sysparam set value='$v' where name='$1'"
}
field system2 4 50
field system1 9 20
# MOULD_DEMO_LANG=en: the English language table (field 13 of system2).
if [ "${MOULD_DEMO_LANG:-}" = en ]; then
  field system2 13 1
fi
export MOULD_SANDBOX="$demo/sandbox"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# One wired card in the sandbox's kernel files, its receive counter growing,
# for the network page, the MAC lines and the port state.
if [ -x build/tools/demosetup/demosetup ]; then
  "$root"/build/tools/demosetup/demosetup --network "$MOULD_SANDBOX" 4096
  (
    rx=4096
    while sleep 2; do
      rx=$((rx + 1500 + RANDOM % 3000))
      "$root"/build/tools/demosetup/demosetup --network "$MOULD_SANDBOX" "$rx" 2>/dev/null || true
    done
  ) &
  pids+=($!)
fi

# The simulated I/O board on a pseudo-terminal, playing a machine cycle.
if [ -x build/tools/iosim/iosim ]; then
  script="$root/tools/iosim/demo-cycle.txt"
  args=(--log "$demo/sandbox/iosim.log")
  [ -f "$script" ] && args+=("$script")
  coproc IOSIM { exec build/tools/iosim/iosim "${args[@]}"; }
  pids+=("$IOSIM_PID")
  read -r port <&"${IOSIM[0]}"
  export MOULD_SERIAL_PORT="$port"
  echo "Simulated I/O board on $port"
fi

# Two simulated cameras of one family; the mould detection watches every
# cavity, against templates taken from the cameras' own pictures.
if [ -x build/tools/simcams/simcams ]; then
  build/tools/simcams/simcams "$demo/sandbox/cameras" --count 2 --model MV-CA013-20GM >/dev/null
  build/tools/simcams/simcams "$demo/sandbox/ngcameras" --count 2 --ng 1 --model MV-CA013-20GM >/dev/null
  build/tools/demosetup/demosetup "$demo/PARAM.db" "$demo/sandbox/cameras" 2
  export MOULD_CAMERAS="${MOULD_CAMERAS:-mvs:$demo/sandbox/cameras}"
  echo "Simulated cameras: $MOULD_CAMERAS"
  # Now and then a left-over part lies in a cavity of camera 2 for a while:
  # the next cycle alarms, and "Re-detected" on the touch screen releases it
  # once the part is gone.
  (
    ok="$demo/sandbox/cameras/cam1/frame.png"
    cp "$ok" "$demo/sandbox/ok-frame.png"
    while sleep "${MOULD_DEMO_NG_EVERY:-45}"; do
      cp "$demo/sandbox/ngcameras/cam1/frame.png" "$ok.tmp" && mv "$ok.tmp" "$ok"
      sleep 20
      cp "$demo/sandbox/ok-frame.png" "$ok.tmp" && mv "$ok.tmp" "$ok"
    done
  ) &
  pids+=($!)
fi

cd "$demo"
if [ -n "${DISPLAY:-}" ]; then
  exec ./mouldmonitor
fi

n=57
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
disp=:$n
Xvfb "$disp" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
x11vnc -display "$disp" -localhost -rfbport 5900 -forever -shared -nopw -quiet >/dev/null 2>&1 &
pids+=($!)
echo "No display: the monitor runs on a virtual display; connect a VNC viewer to 127.0.0.1:5900."
DISPLAY=$disp ./mouldmonitor
