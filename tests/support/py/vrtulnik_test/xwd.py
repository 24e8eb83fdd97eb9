# SPDX-License-Identifier: MIT
"""Screenshots of a real X window: xwd's dump decoded, without any image library."""
import array
import struct
import subprocess
import sys
import zlib


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb  # rgb: list of rows of 0xRRGGBB

    def at(self, x, y):
        return self.rgb[y][x]

    def write_png(self, path):
        raw = b"".join(b"\x00" + b"".join(struct.pack(">I", p)[1:] for p in row) for row in self.rgb)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def decode(data):
    header_size = struct.unpack(">I", data[0:4])[0]
    fields = struct.unpack(">25I", data[:100])
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    ncolors = fields[19]
    if bits_per_pixel != 32:
        raise ValueError(f"xwd: {bits_per_pixel} bits per pixel is not supported")
    offset = header_size + ncolors * 12
    # Whole rows at once, as 32-bit words in the dump's byte order (0: least significant byte first): the
    # tests read a window's picture many times a second while they wait for it.
    swap = (byte_order == 0) != (sys.byteorder == "little")
    rows = []
    for y in range(height):
        base = offset + y * bytes_per_line
        words = array.array("I", data[base:base + 4 * width])
        if swap:
            words.byteswap()
        rows.append([p & 0xFFFFFF for p in words])
    return Image(width, height, rows)


def capture(window_id, display):
    data = subprocess.run(["xwd", "-silent", "-id", str(window_id), "-display", display],
                          capture_output=True, check=True, timeout=30).stdout
    return decode(data)
