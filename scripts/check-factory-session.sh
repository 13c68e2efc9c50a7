#!/usr/bin/env bash
# Plays the device image's factory session and checks that it powers off, that the camera
# test passed on the shipped chart and on the stored test picture, and that every picture it
# wrote decodes: scripts/check-factory-session.sh <tollgate-session> <python3>
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d /tmp/tgsession.XXXXXX)
# The device root is kept for the checks below; its path comes on standard error.
kept_root() { sed -n 's/^device root kept: //p' "$out.err" 2>/dev/null; }
cleanup() {
  local root
  root=$(kept_root)
  rm -rf "$out" "$out.log" "$out.err" ${root:+"$root"}
}
trap cleanup EXIT
PX_KEEP_ROOT=1 "$1" host/device_image /usr/share/tollgate/session.txt "$out" 2>"$out.err" | tee "$out.log" ||
  { cat "$out.err"; exit 1; }
root=$(kept_root)
grep -q "the device powered off" "$out.log" || { echo "the session did not power the device off"; exit 1; }
[ -d "$root" ] || { cat "$out.err"; echo "no device root kept"; exit 1; }
# The capture (PXCameraPic0) and the stored test picture were analysed, and both passed.
for log in PXCameraPic0_n PXCameraPic_T_n; do
  grep -qx '\*\*\* Camera Test PASSED \*\*\*' "$root/mfgdata/camera/$log.csv" ||
    { echo "the camera test did not pass on $log"; exit 1; }
done
[ "$(cat "$root/tmp/CamerAppResult.txt")" = "*** Test PASSED ***" ] || { echo "camera result: not PASSED"; exit 1; }
"$2" - "$out" <<'PY'
import struct, sys, zlib, pathlib
pictures = sorted(pathlib.Path(sys.argv[1]).glob("*.png"))
assert len(pictures) >= 5, "too few pictures: %d" % len(pictures)
for p in pictures:
    data = p.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", p
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        assert zlib.crc32(kind + body) == struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0], p
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        if kind == b"IDAT":
            idat += body
        at += 12 + length
    rows = zlib.decompress(idat)
    assert len(rows) == height * (1 + 4 * width), p
print("%d pictures decode" % len(pictures))
PY
