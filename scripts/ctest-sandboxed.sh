#!/usr/bin/env bash
# Runs ctest in BUILD_DIR inside a private mount namespace: the machine's root file system
# read-only and a private /tmp, so a write that escapes the device root fails loudly.
# Falls back to a plain run (with a warning) where namespaces are not available. A listing that
# selects no test fails (--no-tests=error): a tree or a listing that lost its tests, or a label
# that matches none, passes nothing.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd); shift
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  echo "warning: no private mount namespace here; running the tests unconfined" >&2
  cd "$build" && exec ctest --no-tests=error "$@"
fi
# The trees are bound aside while /tmp is replaced; the folder for that is made and removed
# out here, since inside the namespace the root file system ends read-only.
aside=$(mktemp -d /run/pxci.XXXXXX 2>/dev/null || mktemp -d /dev/shm/pxci.XXXXXX)
mkdir -p "$aside/src" "$aside/build"
status=0
unshare -m bash -euo pipefail -c '
  src=$1; build=$2; aside=$3; shift 3
  mount --make-rprivate /
  mount --bind "$src" "$aside/src"
  mount --bind "$build" "$aside/build"
  mount -t tmpfs -o mode=1777 tmpfs /tmp
  mkdir -p "$src" "$build" 2>/dev/null || true
  mount --bind "$aside/src" "$src"
  mount --bind "$aside/build" "$build"
  mount -o remount,bind,ro /
  cd "$build"
  ctest --no-tests=error "$@"
' sandbox "$src" "$build" "$aside" "$@" || status=$?
rmdir "$aside/src" "$aside/build" "$aside" 2>/dev/null || true  # empty outside the namespace
exit "$status"
