#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the window module's size and checksum into its stamp, once the file has its final form.

The module carries a stamp (src/platform/hosts/module_stamp.hpp): a mark, the version and the interface it
was built for, and two numbers left as zeros by the compiler, the file's size and its checksum, XXH64 (seed 0)
of the whole file with those two numbers read as zeros. The program reads the stamp from the file and checks
all of it before it loads the module. Whatever changes the file (the link, the install's strip and its
change of the library path, the Windows package's strip) must be followed by this tool, which the build, the
install (cmake/install.cmake) and packaging/windows/package.sh run as their last step on the module.

Usage:
  stamp_module.py MODULE...            stamp each file in place
  stamp_module.py --check MODULE...    exit 1 naming each file whose stamp does not match it
  stamp_module.py --identity VERSION INTERFACE MODULE
                                       give the file another identity (INTERFACE in hex) and stamp it again:
                                       the tests' module of another build
"""
import os
import struct
import sys

MARK = b"vrtulnik-stamp1\0"
VERSION_AT, INTERFACE_AT, SIZE_AT, CHECKSUM_AT, STAMP_SIZE = 16, 32, 40, 48, 56

P1 = 0x9E3779B185EBCA87
P2 = 0xC2B2AE3D27D4EB4F
P3 = 0x165667B19E3779F9
P4 = 0x85EBCA77C2B2AE63
P5 = 0x27D4EB2F165667C5
MASK = (1 << 64) - 1


def xxh64(data, seed=0):
    """XXH64 of data, as libxxhash computes it (its reference algorithm, written out for Python's integers)."""
    n = len(data)
    i = 0
    if n >= 32:
        v1, v2, v3, v4 = (seed + P1 + P2) & MASK, (seed + P2) & MASK, seed, (seed - P1) & MASK
        stripes = n // 32
        lanes = struct.unpack_from(f"<{4 * stripes}Q", data)
        for k in range(0, 4 * stripes, 4):
            v1 = (v1 + lanes[k] * P2) & MASK
            v1 = (((v1 << 31) | (v1 >> 33)) * P1) & MASK
            v2 = (v2 + lanes[k + 1] * P2) & MASK
            v2 = (((v2 << 31) | (v2 >> 33)) * P1) & MASK
            v3 = (v3 + lanes[k + 2] * P2) & MASK
            v3 = (((v3 << 31) | (v3 >> 33)) * P1) & MASK
            v4 = (v4 + lanes[k + 3] * P2) & MASK
            v4 = (((v4 << 31) | (v4 >> 33)) * P1) & MASK
        i = 32 * stripes
        h = (rotl(v1, 1) + rotl(v2, 7) + rotl(v3, 12) + rotl(v4, 18)) & MASK
        for v in (v1, v2, v3, v4):
            h = ((h ^ round_(0, v)) * P1 + P4) & MASK
    else:
        h = (seed + P5) & MASK
    h = (h + n) & MASK
    while i + 8 <= n:
        (lane,) = struct.unpack_from("<Q", data, i)
        h ^= round_(0, lane)
        h = (rotl(h, 27) * P1 + P4) & MASK
        i += 8
    if i + 4 <= n:
        (word,) = struct.unpack_from("<I", data, i)
        h ^= (word * P1) & MASK
        h = (rotl(h, 23) * P2 + P3) & MASK
        i += 4
    while i < n:
        h ^= (data[i] * P5) & MASK
        h = (rotl(h, 11) * P1) & MASK
        i += 1
    h ^= h >> 33
    h = (h * P2) & MASK
    h ^= h >> 29
    h = (h * P3) & MASK
    h ^= h >> 32
    return h


def rotl(x, r):
    return ((x << r) | (x >> (64 - r))) & MASK


def round_(acc, lane):
    acc = (acc + lane * P2) & MASK
    return (rotl(acc, 31) * P1) & MASK


def find_stamp(data, path):
    """Where the file's one stamp begins."""
    at = data.find(MARK)
    if at < 0 or len(data) - at < STAMP_SIZE:
        raise SystemExit(f"stamp_module.py: {path} has no stamp: it is no window module of vrtulnik")
    if data.find(MARK, at + 1) >= 0:
        raise SystemExit(f"stamp_module.py: {path} has more than one stamp")
    return at


def checksum(data, at):
    """XXH64 of the file with its stamp's size and checksum as zeros."""
    zeroed = bytearray(data)
    zeroed[at + SIZE_AT:at + STAMP_SIZE] = bytes(STAMP_SIZE - SIZE_AT)
    return xxh64(bytes(zeroed))


def stamp(path, identity=None):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    at = find_stamp(data, path)
    if identity is not None:
        version, interface = identity
        data[at + VERSION_AT:at + INTERFACE_AT] = version.encode().ljust(INTERFACE_AT - VERSION_AT, b"\0")
        data[at + INTERFACE_AT:at + SIZE_AT] = struct.pack("<Q", interface)
    data[at + SIZE_AT:at + STAMP_SIZE] = struct.pack("<QQ", len(data), checksum(data, at))
    # In place, keeping the file's permissions and its links: the install has set them already.
    with open(path, "r+b") as f:
        f.write(data)


def check(path):
    with open(path, "rb") as f:
        data = f.read()
    at = find_stamp(data, path)
    size, recorded = struct.unpack_from("<QQ", data, at + SIZE_AT)
    if size != len(data):
        return f"{path} is {len(data)} bytes, its stamp says {size}"
    if recorded != checksum(data, at):
        return f"{path}: its checksum is not the one its stamp records"
    return None


def main(argv):
    if len(argv) >= 2 and argv[1] == "--check":
        faults = [fault for fault in map(check, argv[2:]) if fault]
        for fault in faults:
            print("stamp_module.py: " + fault, file=sys.stderr)
        return 1 if faults or len(argv) == 2 else 0
    if len(argv) == 5 and argv[1] == "--identity":
        stamp(argv[4], (argv[2], int(argv[3], 16)))
        return 0
    if len(argv) < 2 or argv[1].startswith("-"):
        sys.exit(__doc__)
    for path in argv[1:]:
        if not os.path.isfile(path):
            raise SystemExit(f"stamp_module.py: {path} is no file")
        stamp(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
