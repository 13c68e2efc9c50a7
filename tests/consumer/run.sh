#!/usr/bin/env bash
# run.sh BUILD_DIR PROJECT_DIR CXX [FLAGS]: installs BUILD_DIR into a temporary prefix, then
# builds PROJECT_DIR's program against it with CMake (find_package) and with pkg-config, and
# runs both.
set -euo pipefail
build=$1 project=$2 cxx=$3 flags=${4:-}
prefix=$(mktemp -d /tmp/pxc.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" || { cat "$prefix/install.log"; exit 1; }

echo "-- find_package"
cmake -S "$project" -B "$prefix/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" >"$prefix/configure.log" 2>&1 ||
  { cat "$prefix/configure.log"; exit 1; }
cmake --build "$prefix/cmake-build"
"$prefix/cmake-build/consumer"

echo "-- pkg-config"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++17 $flags "$project/main.cpp" -o "$prefix/consumer-pc" \
  $(pkg-config --cflags --libs SparvoJSON TesselPlatform) -Wl,-rpath,"$prefix/lib"
"$prefix/consumer-pc"
