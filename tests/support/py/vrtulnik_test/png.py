# SPDX-License-Identifier: MIT
"""PNG files read without an image library: the chunks, the inflated rows and their filters undone."""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
# Bytes a pixel for the colour types the game and its icons use: indexed, RGB and RGBA, 8 bits a sample.
PIXEL_BYTES = {3: 1, 2: 3, 6: 4}


def _paeth(left, up, corner):
    p = left + up - corner
    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
    return left if pa <= pb and pa <= pc else up if pb <= pc else corner


def unfilter(raw, width, height, pixel_bytes):
    """The rows of raw (inflated image data, a filter byte before each row) with every filter undone."""
    stride, rows, previous = width * pixel_bytes, [], bytes(width * pixel_bytes)
    for y in range(height):
        base = y * (stride + 1)
        kind, line = raw[base], bytearray(raw[base + 1:base + 1 + stride])
        for i in range(stride):
            left = line[i - pixel_bytes] if i >= pixel_bytes else 0
            up = previous[i]
            corner = previous[i - pixel_bytes] if i >= pixel_bytes else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + _paeth(left, up, corner)) & 255
        rows.append(bytes(line))
        previous = line
    return rows


class Png:
    """A whole PNG: width, height, depth, colour_type, palette (0xRRGGBB or None) and rows of raw bytes."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        assert data[:8] == SIGNATURE, f"{path}: not a PNG"
        at, idat, header, self.palette = 8, b"", None, None
        while at < len(data):
            length, kind = struct.unpack(">I4s", data[at:at + 8])
            body = data[at + 8:at + 8 + length]
            at += 12 + length
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", body)
            elif kind == b"PLTE":
                self.palette = [int.from_bytes(body[i:i + 3], "big") for i in range(0, len(body), 3)]
            elif kind == b"IDAT":
                idat += body
        self.width, self.height, self.depth, self.colour_type, _, _, self.interlace = header
        assert self.depth == 8 and self.interlace == 0 and self.colour_type in PIXEL_BYTES, \
            f"{path}: not 8 bits a sample, uninterlaced: {header}"
        self.pixel_bytes = PIXEL_BYTES[self.colour_type]
        self.rows = unfilter(zlib.decompress(idat), self.width, self.height, self.pixel_bytes)


def read_indexed(path):
    """An 8-bit indexed PNG, as the program writes its screenshots: (width, height, palette, rows of indices)."""
    png = Png(path)
    assert png.colour_type == 3, f"{path}: not 8-bit indexed"
    return png.width, png.height, png.palette, [list(row) for row in png.rows]


def read_indexed_rgb(path):
    """An 8-bit indexed PNG's rows as 0xRRGGBB, through its own palette."""
    _, _, palette, rows = read_indexed(path)
    return [[palette[i] for i in row] for row in rows]


def read_rgba(path):
    """An 8-bit RGBA PNG: (width, height, rows of (r, g, b, a))."""
    png = Png(path)
    assert png.colour_type == 6, f"{path}: not 8-bit RGBA"
    return png.width, png.height, [[tuple(row[x:x + 4]) for x in range(0, len(row), 4)] for row in png.rows]
