#!/usr/bin/env bash
# Installs what the project needs from Debian's packages. Safe to run again.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libglibmm-2.4-dev libboost-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  rapidjson-dev nlohmann-json3-dev
  python3 jq socat util-linux
  ffmpeg libavcodec-dev libavutil-dev libyuv-dev libjpeg-dev libpng-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
