#!/usr/bin/env bash
# Fails when the manufacturing records committed in the device image differ from what
# host/tools/make_mfg.py makes: scripts/check-mfg-image.sh [PYTHON]
set -euo pipefail
cd "$(dirname "$0")/.."
python=${1:-python3}
made=$(mktemp -d)
trap 'rm -rf "$made"' EXIT
"$python" host/tools/make_mfg.py "$made"
status=0
for f in proc/mtd dev/mtd3 dev/mtd4; do
  if ! cmp -s "$made/$f" "host/device_image/$f"; then
    echo "host/device_image/$f differs from what host/tools/make_mfg.py makes"
    cmp "$made/$f" "host/device_image/$f" || true
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "manufacturing records: the device image matches the tool"
[ "$status" -eq 0 ] || echo "run: python3 host/tools/make_mfg.py (and commit the result)"
exit "$status"
