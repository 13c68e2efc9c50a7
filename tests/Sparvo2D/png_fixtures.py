#!/usr/bin/env python3
"""Writes the PNG fixtures of the texture tests. Usage: png_fixtures.py MANIFEST

MANIFEST holds one case per line: path type depth width height palette trns interlace damage
(damage: none, truncate, crc, notpng, or the name of an ancillary chunk that follows the
header declaring 0x3FFFFFFF bytes over 16). Sample values follow formulas that the tests repeat:
palette entry i = ((37i+11)%256, (91i+7)%256, (53i+29)%256), tRNS i = (71i+13)%256,
palette index (x, y) = (x + 2y + (xy)%3) % min(palette, 2^depth), RGB(A) sample (x, y) =
((29x+7y+1)%256, (13x+31y+2)%256, (5x+17y+3)%256, (41x+3y+4)%256)."""
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def samples(ctype, depth, npal, x, y):
    if ctype == 3:
        return [(x + 2 * y + (x * y) % 3) % min(npal, 1 << depth)]
    top = (1 << depth) - 1
    rgba = [(29 * x + 7 * y + 1) % 256, (13 * x + 31 * y + 2) % 256, (5 * x + 17 * y + 3) % 256,
            (41 * x + 3 * y + 4) % 256]
    if depth == 16:
        rgba = [v * 257 for v in rgba]
    if ctype == 2:
        return rgba[:3]
    if ctype == 6:
        return rgba
    grey = (7 * x + y) % (top + 1)
    return [grey] if ctype == 0 else [grey, top - grey]


def pack_row(values, depth):
    if depth == 8:
        return bytes(values)
    if depth == 16:
        return b"".join(struct.pack(">H", v) for v in values)
    out, acc, bits = bytearray(), 0, 0
    for v in values:
        acc = (acc << depth) | v
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def image_data(ctype, depth, npal, width, height, interlace):
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = range(x0, width, dx)
        if not xs:
            continue
        for y in range(y0, height, dy):
            row = []
            for x in xs:
                row += samples(ctype, depth, npal, x, y)
            raw += b"\0" + pack_row(row, depth)
    return zlib.compress(bytes(raw))


def write(path, ctype, depth, width, height, npal, ntrns, interlace, damage):
    if damage == "notpng":
        open(path, "wb").write(b"this is not a picture\n")
        return
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, ctype, 0, 0, 1 if interlace else 0))
    if damage in ("iTXt", "pCAL", "sCAL", "sPLT"):
        open(path, "wb").write(png + struct.pack(">I", 0x3FFFFFFF) + damage.encode() + bytes(16))
        return
    if ctype == 3:
        png += chunk(b"PLTE", bytes(v for i in range(npal)
                                    for v in ((37 * i + 11) % 256, (91 * i + 7) % 256, (53 * i + 29) % 256)))
        if ntrns:
            png += chunk(b"tRNS", bytes((71 * i + 13) % 256 for i in range(ntrns)))
    if width * height <= 1 << 22:
        idat = image_data(ctype, depth, npal, width, height, interlace)
    else:  # a header that claims a huge picture over a token of data
        idat = zlib.compress(b"\0" * 64)
    if damage == "crc":
        body = chunk(b"IDAT", idat)
        body = body[:10] + bytes([body[10] ^ 0xFF]) + body[11:]
        png += body
    else:
        png += chunk(b"IDAT", idat)
    png += chunk(b"IEND", b"")
    if damage == "truncate":
        png = png[: len(png) - 12 - len(idat) // 2 - 4]
    open(path, "wb").write(png)


def main():
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        write(f[0], int(f[1]), int(f[2]), int(f[3]), int(f[4]), int(f[5]), int(f[6]), f[7] == "1", f[8])


if __name__ == "__main__":
    main()
