#!/usr/bin/env bash
# run.sh BUILD_DIR PROJECT_DIR CXX [FLAGS]: installs BUILD_DIR into a temporary prefix, then
#  - builds one small outside program per installed library against it with CMake
#    (find_package with the installed version) and with pkg-config, and runs each;
#  - checks that every package refuses a newer major version;
#  - without FLAGS (the plain tree), compiles every installed public header alone (twice
#    included) with only its package's pkg-config flags, and checks that each header it
#    reaches belongs to that package or to one it requires.
# The plug-in and the factory program are not linked by consumers: neither is built here.
set -euo pipefail
build=$1 project=$2 cxx=$3 flags=${4:-}
prefix=$(mktemp -d /tmp/pxc.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" || { cat "$prefix/install.log"; exit 1; }
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
version=$(pkg-config --modversion SparvoJSON)
# Each program with the packages it is built against (its library's first).
programs=("SparvoJSON TesselPlatform" SparvoBase Sparvo2D SparvoUI tg4 velvik hostif PlayerProfile2)

echo "-- find_package (version $version)"
cmake -S "$project" -B "$prefix/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DPX_VERSION="$version" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" >"$prefix/configure.log" 2>&1 ||
  { cat "$prefix/configure.log"; exit 1; }
cmake --build "$prefix/cmake-build"
for packages in "${programs[@]}"; do
  "$prefix/cmake-build/consumer_${packages%% *}"
done

refused="$((${version%%.*} + 1)).0"
echo "-- find_package refuses $refused"
cmake -S "$project" -B "$prefix/cmake-refused" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DPX_REFUSED_VERSION="$refused" \
  -DCMAKE_CXX_COMPILER="$cxx" >"$prefix/refused.log" 2>&1 || { cat "$prefix/refused.log"; exit 1; }

echo "-- pkg-config"
for packages in "${programs[@]}"; do
  name=${packages%% *}
  # shellcheck disable=SC2046,SC2086
  "$cxx" -std=c++17 $flags "$project/$name.cpp" -o "$prefix/pc-$name" \
    $(pkg-config --cflags --libs $packages) -Wl,-rpath,"$prefix/lib"
  "$prefix/pc-$name"
done

# What a header reaches does not depend on sanitizer flags: the plain tree's run checks it.
if [[ -n $flags ]]; then
  exit 0
fi
echo "-- each installed header alone, with its package's flags"
# The build tree lists each package's installed headers (pkgconfig/<package>.headers).
requires() {  # the package and everything it requires, transitively
  local todo=("$1") seen=" " p
  while ((${#todo[@]})); do
    p=${todo[0]} todo=("${todo[@]:1}")
    [[ $seen == *" $p "* ]] && continue
    seen+="$p " && echo "$p"
    # shellcheck disable=SC2207
    todo+=($(pkg-config --print-requires "$p" | awk '{print $1}'))
  done
}
export prefix cxx
check_header() {  # package allowed-list header: compiles it, prints each header it reaches that it may not
  local trace
  trace=$(printf '#include <%s>\n#include <%s>\n' "$3" "$3" | "$cxx" -std=c++17 -fsyntax-only -H -x c++ - $(pkg-config --cflags "$1") 2>&1) ||
    { echo "$1: $3 does not compile alone:"; echo "$trace" | grep -v '^\.' | head -20; return 1; }
  echo "$trace" | grep '^\.' | grep -F "$prefix/" | sed 's|^\.* .*/include/||' | sort -u | comm -23 - "$2" |
    sed "s|^|$1: $3 includes |; s|\$|, which is in no package it requires|"
}
export -f check_header
bad="$prefix/header-faults.txt"
: >"$bad"
for list in "$build"/pkgconfig/*.headers; do
  package=$(basename "$list" .headers)
  [[ -f "$prefix/lib/pkgconfig/$package.pc" ]] || continue
  allowed="$prefix/$package.allowed"
  for p in $(requires "$package"); do
    if [[ -f "$build/pkgconfig/$p.headers" ]]; then cat "$build/pkgconfig/$p.headers"; fi
  done | sort -u >"$allowed"
  # shellcheck disable=SC2016
  xargs -P 4 -I{} bash -c 'check_header "$0" "$1" "$2"' "$package" "$allowed" {} <"$list" >>"$bad" 2>&1 || true
done
if [[ -s "$bad" ]]; then
  cat "$bad"
  exit 1
fi
echo "every installed header compiles alone"
