#!/usr/bin/env python3
"""Writes tests/Core/Data/ZipBomb.zip, the archive fixture of the file-layer
tests: a few kilobytes that would unpack to far more than the engine takes.

  Data/Big.bin    300 MiB of zeros, bzip2 (a few hundred bytes packed)
  Data/Lying.bin  64 KiB of zeros, deflated, declared as 16 bytes
  Data/Small.txt  "hello", stored: the rest of the archive stays usable

Rerunning it writes the same bytes (fixed times, deterministic packers)."""
import os
import struct
import sys
import zipfile
import zlib

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(TOP, "tests", "Core", "Data", "ZipBomb.zip")
WHEN = (2020, 1, 1, 0, 0, 0)
CHUNK = b"\0" * (1 << 20)


def info(name, method):
    zi = zipfile.ZipInfo(name, WHEN)
    zi.compress_type = method
    zi.external_attr = 0o644 << 16
    zi.create_system = 3
    return zi


def declare(data, name, size, crc):
    """Rewrites an entry's size and CRC in its local header and its
    central-directory record; the packed bytes stay as they are."""
    raw = name.encode()
    at = data.find(b"PK\x03\x04")
    while at >= 0:
        n, m = struct.unpack_from("<HH", data, at + 26)
        if data[at + 30:at + 30 + n] == raw:
            struct.pack_into("<I", data, at + 14, crc)
            struct.pack_into("<I", data, at + 22, size)
            break
        at = data.find(b"PK\x03\x04", at + 4)
    at = data.find(b"PK\x01\x02")
    while at >= 0:
        n = struct.unpack_from("<H", data, at + 28)[0]
        if data[at + 46:at + 46 + n] == raw:
            struct.pack_into("<I", data, at + 16, crc)
            struct.pack_into("<I", data, at + 24, size)
            return
        at = data.find(b"PK\x01\x02", at + 4)
    sys.exit("entry %s not found" % name)


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    tmp = OUT + ".part"
    with zipfile.ZipFile(tmp, "w") as z:
        with z.open(info("Data/Big.bin", zipfile.ZIP_BZIP2), "w") as f:
            for _ in range(300):
                f.write(CHUNK)
        z.writestr(info("Data/Lying.bin", zipfile.ZIP_DEFLATED), b"\0" * 65536)
        z.writestr(info("Data/Small.txt", zipfile.ZIP_STORED), b"hello")
    with open(tmp, "rb") as f:
        data = bytearray(f.read())
    os.remove(tmp)
    declare(data, "Data/Lying.bin", 16, zlib.crc32(b"\0" * 16))
    with open(OUT, "wb") as f:
        f.write(data)
    print("%s: %d bytes" % (os.path.relpath(OUT, TOP), len(data)))


if __name__ == "__main__":
    main()
