#!/usr/bin/env bash
# Makes the PNG fixtures of the blit buffer tests with ImageMagick, one per colour type and bit
# depth, and ImageMagick's own decoding of each to B, G, R, A, the oracle: 8-bit (NAME.bgra),
# and for 16-bit files the exact 16-bit samples (NAME.bgra16, little-endian), which the test
# rounds to 8 bits itself (ImageMagick's own reduction truncates).
# Run by hand; the results are kept beside this script.
set -euo pipefail
cd "$(dirname "$0")"
IM=/usr/bin/convert
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A 13x7 picture with every channel varied (odd sizes catch row and block mistakes), and a
# 4-colour one with a transparent colour for the palette files.
/usr/bin/python3 - "$tmp" <<'PY'
import sys, random
random.seed(7)
w, h = 13, 7
rgba = bytearray()
for y in range(h):
    for x in range(w):
        rgba += bytes([(x * 19 + y * 3) % 256, (y * 37 + x) % 256, random.randrange(256),
                       [0, 255, 128, 17, 240][(x + y) % 5]])
open(sys.argv[1] + "/full.rgba", "wb").write(rgba)
pal = [(255, 0, 0, 255), (0, 128, 255, 255), (20, 200, 40, 255), (0, 0, 0, 0)]
small = bytearray()
for y in range(h):
    for x in range(w):
        small += bytes(pal[(x * 3 + y) % 4])
open(sys.argv[1] + "/pal.rgba", "wb").write(small)
PY
full="-size 13x7 -depth 8 rgba:$tmp/full.rgba"
pal="-size 13x7 -depth 8 rgba:$tmp/pal.rgba"
make() {  # name, source, options... (PREFIX= names an ImageMagick output coder)
  local name=$1 src=$2; shift 2
  $IM $src "$@" "${PREFIX:-}$name.png"
  $IM "$name.png" -depth 8 "BGRA:$name.bgra"
  if [[ "$*" == *bit-depth=16* ]]; then $IM "$name.png" -depth 16 "BGRA:$name.bgra16"; fi
}
make grey1 "$full" -colorspace gray -threshold 50% -define png:color-type=0 -define png:bit-depth=1
make grey8 "$full" -alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=8
make grey16 "$full" -alpha off -colorspace gray -depth 16 -define png:color-type=0 -define png:bit-depth=16
make greyalpha8 "$full" -colorspace gray -define png:color-type=4 -define png:bit-depth=8
make rgb8 "$full" -alpha off -define png:color-type=2 -define png:bit-depth=8
make rgb16 "$full" -alpha off -depth 16 -define png:color-type=2 -define png:bit-depth=16
make rgba8 "$full" -define png:color-type=6 -define png:bit-depth=8
make rgba16 "$full" -depth 16 -define png:color-type=6 -define png:bit-depth=16
make rgba8interlaced "$full" -interlace PNG -define png:color-type=6 -define png:bit-depth=8
make palette "$pal" -alpha off -define png:color-type=3 -define png:bit-depth=8
PREFIX=PNG8: make palettetrns "$pal"
