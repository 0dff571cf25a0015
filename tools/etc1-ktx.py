#!/usr/bin/env python3
"""Writes an ETC1 KTX file from one PNG per mip level (largest first).

Usage: etc1-ktx.py OUT.ktx LEVEL0.png [LEVEL1.png ...]

Each level is encoded by `etc1tool --encodeNoHeader` and written after its
32-bit image size; the header is KTX 1.1, little-endian, GL_ETC1_RGB8_OES,
one face, no key/value data. Levels must be RGB PNGs (ImageMagick's PNG24:),
since etc1tool reads palette PNGs of two-colour pictures as black.
"""
import os
import struct
import subprocess
import sys
import tempfile

IDENTIFIER = b"\xabKTX 11\xbb\r\n\x1a\n"
GL_ETC1_RGB8_OES = 0x8D64
GL_RGB = 0x1907


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    return struct.unpack(">II", head[16:24])


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    out, levels = argv[1], argv[2:]
    width, height = png_size(levels[0])
    header = IDENTIFIER + struct.pack(
        "<13I", 0x04030201, 0, 1, 0, GL_ETC1_RGB8_OES, GL_RGB, width, height, 0, 0, 1, len(levels), 0)
    body = b""
    with tempfile.TemporaryDirectory() as tmp:
        for i, level in enumerate(levels):
            raw = os.path.join(tmp, f"{i}.etc1")
            subprocess.run(["etc1tool", level, "--encodeNoHeader", "-o", raw], check=True,
                           stdout=subprocess.DEVNULL)
            with open(raw, "rb") as f:
                data = f.read()
            body += struct.pack("<I", len(data)) + data
    with open(out, "wb") as f:
        f.write(header + body)


if __name__ == "__main__":
    main(sys.argv)
