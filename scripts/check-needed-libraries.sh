#!/usr/bin/env bash
# Checks that a program or library names each given library among its needed libraries
# (the dynamic section's NEEDED entries): scripts/check-needed-libraries.sh <file> <soname>...
set -euo pipefail
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
shift
status=0
for lib in "$@"; do
  grep -qxF "$lib" <<<"$needed" || { echo "$lib is not among the needed libraries"; status=1; }
done
exit $status
