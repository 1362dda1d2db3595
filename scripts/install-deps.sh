#!/usr/bin/env bash
# Installs every build, test and demo dependency that is missing.
# Safe to run again: it does nothing when everything is there.
set -euo pipefail

PKGS=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-qpa-plugins libgl-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev libopencv-features2d-dev
  libavdevice-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libasound2-dev libgoogle-glog-dev libcjson-dev libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev
  fonts-wqy-microhei fonts-wqy-zenhei fonts-liberation fontconfig
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11vnc
  iproute2
  python3
  libssl-dev libarchive-dev
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q </dev/null
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
