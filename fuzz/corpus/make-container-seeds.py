#!/usr/bin/env python3
"""Writes the small DDS and PVR seed files in dds/ and pvr/ (committed; run
only to change them). KTX, WebP and the DXT1 demo texture seed from the
texture test files and the demo data."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def dds(w, h, mips, pf_flags, code, bits, red, caps2, data):
    head = b"DDS " + struct.pack("<7I", 124, 0x1007, h, w, 0, 0, mips) + b"\0" * 44
    head += struct.pack("<2I", 32, pf_flags) + code.ljust(4, b"\0")
    head += struct.pack("<5I", bits, red, 0xFF00, 0xFF if red != 0xFF else 0xFF0000, 0)
    head += struct.pack("<2I", 0x1000, caps2) + b"\0" * 12
    return head + data


def pvr(w, h, mips, ptype, alpha, bpp, used_w, used_h, surfaces, data):
    return struct.pack("<11I", 52, h, w, mips, ptype | (0x8000 if alpha else 0), len(data), bpp, used_w, used_h,
                       0, 0) + b"PVR!" + struct.pack("<I", surfaces) + data


def pattern(n):
    return bytes((i * 37 + 11) & 0xFF for i in range(n))


seeds = {
    "dds/dxt5-8x8-4levels.dds": dds(8, 8, 4, 0x4, b"DXT5", 0, 0, 0, pattern(64 + 16 * 3)),
    "dds/dxt3-6x2.dds": dds(6, 2, 1, 0x4, b"DXT3", 0, 0, 0, pattern(32)),
    "dds/bgr24-cube-2x2.dds": dds(2, 2, 2, 0x40, b"", 24, 0xFF0000, 0x200, pattern((12 + 3) * 6)),
    "dds/bgra32-3x3.dds": dds(3, 3, 0, 0x41, b"", 32, 0xFF0000, 0, pattern(36)),
    "pvr/rgb888-5x3-3levels.pvr": pvr(5, 3, 2, 21, False, 24, 0, 0, 1, pattern(45 + 6 + 3)),
    "pvr/rgba8888-cube-2x2.pvr": pvr(2, 2, 0, 18, True, 32, 0, 0, 6, pattern(16 * 6)),
    "pvr/pvrtc4-16x16-2levels.pvr": pvr(16, 16, 1, 25, True, 4, 12, 10, 1, pattern(128 + 32)),
    "pvr/pvrtc2-8x8.pvr": pvr(8, 8, 0, 24, False, 2, 0, 0, 1, pattern(32)),
}
for name, data in seeds.items():
    path = os.path.join(here, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
