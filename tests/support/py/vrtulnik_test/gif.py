# SPDX-License-Identifier: MIT
"""Reads an animated GIF back with nothing but Python: its canvas, global palette, loop count, and each
image's place and hold, with the canvas as a viewer shows it after the last image."""

import struct


def _lzw(data, minimum, count):
    """The indices an image's LZW data decodes to (the first count of them)."""
    clear, end = 1 << minimum, (1 << minimum) + 1
    out, table = bytearray(), None
    size, bits, held, previous = minimum + 1, 0, 0, None
    for byte in data:
        held |= byte << bits
        bits += 8
        while bits >= size:
            code, held, bits = held & ((1 << size) - 1), held >> size, bits - size
            if code == clear:
                table = [bytes([i]) for i in range(clear)] + [b"", b""]
                size, previous = minimum + 1, None
                continue
            if code == end:
                return bytes(out[:count])
            if previous is None:
                entry = table[code]
            elif code < len(table):
                entry = table[code]
                table.append(previous + entry[:1])
            else:
                entry = previous + previous[:1]
                table.append(entry)
            out += entry
            previous = entry
            if len(table) == 1 << size and size < 12:
                size += 1
    return bytes(out[:count])


def read_gif(path):
    """A dict: version, width, height, palette (0xRRGGBB), loop (None without the Netscape block),
    images (left, top, width, height, delay, disposal) and canvas (rows of indices after the last image)."""
    with open(path, "rb") as f:
        data = f.read()
    version = data[:6].decode("ascii")
    assert version in ("GIF87a", "GIF89a"), f"{path}: not a GIF"
    width, height, packed, background, _ = struct.unpack("<HHBBB", data[6:13])
    at, palette = 13, []
    if packed & 0x80:
        entries = 2 << (packed & 7)
        palette = [int.from_bytes(data[at + 3 * i:at + 3 * i + 3], "big") for i in range(entries)]
        at += 3 * entries
    canvas = bytearray([background]) * (width * height)
    images, loop, delay, disposal = [], None, None, None

    def blocks():
        nonlocal at
        chunks = []
        while data[at]:
            chunks.append(data[at + 1:at + 1 + data[at]])
            at += 1 + data[at]
        at += 1
        return chunks

    while data[at] != 0x3B:
        kind = data[at]
        if kind == 0x21:
            label = data[at + 1]
            at += 2
            chunks = blocks()
            if label == 0xF9:
                packed_gce, delay = chunks[0][0], struct.unpack("<H", chunks[0][1:3])[0]
                disposal = (packed_gce >> 2) & 7
            elif label == 0xFF and chunks[0] == b"NETSCAPE2.0":
                loop = struct.unpack("<H", chunks[1][1:3])[0]
        elif kind == 0x2C:
            left, top, w, h, flags = struct.unpack("<HHHHB", data[at + 1:at + 10])
            at += 10
            assert not flags & 0x80 and not flags & 0x40, f"{path}: a local palette or interlace"
            minimum = data[at]
            at += 1
            pixels = _lzw(b"".join(blocks()), minimum, w * h)
            assert len(pixels) == w * h, f"{path}: image {len(images)} is short"
            for y in range(h):
                row = (top + y) * width + left
                canvas[row:row + w] = pixels[y * w:(y + 1) * w]
            images.append({"left": left, "top": top, "width": w, "height": h, "delay": delay,
                           "disposal": disposal})
            delay = disposal = None
        else:
            raise AssertionError(f"{path}: unknown block {kind:#x} at {at}")
    rows = [list(canvas[y * width:(y + 1) * width]) for y in range(height)]
    return {"version": version, "width": width, "height": height, "palette": palette, "loop": loop,
            "images": images, "canvas": rows}
