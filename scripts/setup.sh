#!/usr/bin/env bash
# Installs what the project needs from Debian's packages, one line per step (the package
# manager's own output goes to a log, shown only when a step fails). Safe to run again.
set -euo pipefail

packages=(
  # Build: compilers, CMake and Ninja, the compiler cache; clang and its runtime for the fuzz
  # targets.
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  # The format check holds the tree to .clang-format with this formatter.
  clang-format
  # libSparvoJSON and the host layer.
  libglibmm-2.4-dev libboost-dev zlib1g-dev
  # Tests and benchmarks (the JSON benchmark compares against RapidJSON and nlohmann).
  libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev nlohmann-json3-dev
  # The manufacturing-record tool and its check; unshare for the sandboxed test run.
  python3 util-linux

  # The libraries, generators and oracles of the framework, 2D and UI, media player, video
  # decoder, graphics driver, factory program and script plug-in.
  flex bison
  ffmpeg libavcodec-dev libavutil-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libpng-dev libjpeg62-turbo-dev libfreetype-dev fonts-dejavu-core libcurl4-openssl-dev
  libpixman-1-dev libyuv-dev libfixmath-dev libspng-dev libopencv-imgproc-dev
  imagemagick python3-mido python3-fonttools python3-pyftpdlib
  # TurboJPEG as the JPEG oracle of the media player's tests (DejaVu above is the host's font).
  libturbojpeg0-dev
  # The 2D library's benchmark peers: SDL2's renderer and SDL2_ttf.
  libsdl2-dev libsdl2-ttf-dev
  # The media player's stream tests compare against the curl command line and make a throw-away
  # certificate with openssl.
  curl openssl
  # The media player's sound tests: MPEG files made with lame, decoded by libmpg123, read by mutagen.
  lame libmpg123-dev python3-mutagen
  # xmllint checks the 2D library's XML dumps; FlatBuffers is the dataset benchmark's peer.
  libxml2-utils libflatbuffers-dev flatbuffers-compiler
  # libsmf loads the same MIDI bytes beside the media player's setup in its benchmark.
  libsmf-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
step() {
  echo "setup: $1"
  shift
  if ! "$@" >"$log" 2>&1; then
    cat "$log"
    echo "setup: failed: $*"
    exit 1
  fi
}
step "updating the package lists" $SUDO apt-get update
step "installing ${missing[*]}" $SUDO env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
echo "setup: done"
