#!/usr/bin/env python3
"""Writes the manufacturing record of the device image: proc/mtd naming the two record
partitions and dev/mtd3, dev/mtd4 holding the same valid 4096-byte record.

Usage: python3 host/tools/make_mfg.py [device_image_dir]
"""
import os
import struct
import sys
import zlib

RECORD_SIZE = 4096
CHECKSUM_AT = RECORD_SIZE - 4

MTD_TABLE = (
    'dev:    size   erasesize  name\n'
    'mtd0: 00040000 00010000 "Bootloader"\n'
    'mtd1: 00020000 00010000 "Params"\n'
    'mtd2: 00400000 00010000 "Kernel"\n'
    'mtd3: 00001000 00001000 "MfgData0"\n'
    'mtd4: 00001000 00001000 "MfgData1"\n'
    'mtd5: 0f800000 00020000 "Bulk"\n'
)


def put(record, offset, data):
    record[offset:offset + len(data)] = data


def ints(*values):
    return struct.pack('<%di' % len(values), *values)


def text(value, size):
    data = value.encode('ascii')
    assert len(data) <= size
    return data + b'\0' * (size - len(data))


def checksum(record):
    # The record keeps the CRC-32 register without its final complement.
    return ~zlib.crc32(bytes(record[:CHECKSUM_AT]), 0xFFFFFFFF) & 0xFFFFFFFF


def build_record():
    record = bytearray(RECORD_SIZE)
    put(record, 0, ints(5360, 25, -1179968, -14, 4235, -796672, 65536))  # touch calibration
    put(record, 28, ints(212))                                            # backlight
    put(record, 32, ints(1023, 3310))                                     # ADC
    put(record, 40, ints(6))                                              # audio gain
    # Raw serial: 20 characters, a terminator and blanks, as the serial setter stores it.
    put(record, 44, b'4B7E170001063A9F21C5' + b'\0' + b'   ')
    put(record, 68, ints(1))                                              # serial valid
    put(record, 72, text('PX1000US00419275', 32))                         # barcode
    put(record, 104, text('en-us', 8))                                    # factory locale
    put(record, 112, bytes(range(96)))                                    # pressure block
    put(record, 208, ints(10))                                            # soft board id
    put(record, 212, ints(-3, 7, 1012))                                   # accelerometer bias
    put(record, 224, ints(3))                                             # record version
    put(record, 228, ints(40, 80, 120, 160, 200))                         # second backlight
    put(record, 248, bytes([0x02, 0x50, 0x58, 0x00, 0x10, 0x01]) + bytes(14))  # MAC, locally administered
    put(record, 268, struct.pack('<8H', 0xFE80, 0, 0, 0, 0x0050, 0x58FF, 0xFE00, 0x1001))  # IPv6
    put(record, 288, text('PX1000-US', 11))                               # SKU
    put(record, 299, ints(1, -1, 0, 512, -512, 0, 1024, 998, -1003, 1))   # accelerometer calibration
    put(record, CHECKSUM_AT, struct.pack('<I', checksum(record)))
    return bytes(record)


def main():
    image = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'device_image')
    os.makedirs(os.path.join(image, 'proc'), exist_ok=True)
    os.makedirs(os.path.join(image, 'dev'), exist_ok=True)
    with open(os.path.join(image, 'proc', 'mtd'), 'w') as f:
        f.write(MTD_TABLE)
    record = build_record()
    for name in ('mtd3', 'mtd4'):
        with open(os.path.join(image, 'dev', name), 'wb') as f:
            f.write(record)


if __name__ == '__main__':
    main()
