#!/usr/bin/env python3
"""Makes the Windows program's icon files and its bitmap from the PNG artwork of src/ui/resources.

Run after changing the artwork (python3 src/win32/resources/make_icons.py); the results are kept
in the repository so building needs no image tools. Each .ico holds the sizes Windows asks for at
the usual DPI scales as 32-bit BMP images with alpha and an AND mask, which every Windows and Wine
read; the bitmap is a 24-bit BMP.
"""
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
ARTWORK = HERE.parents[1] / "ui" / "resources"


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG without interlace, as rows of (r, g, b, a)."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, (path, header)
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else upper_left
                line[i] = (line[i] + predictor) & 0xFF
        previous = line
        rows.append([tuple(line[x * channels:x * channels + channels]) + ((255,) if channels == 3 else ())
                     for x in range(width)])
    return rows


def icon_image(rows):
    """One icon image: BITMAPINFOHEADER (height doubled for the mask), BGRA rows bottom up, AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def write_icon(name, sizes):
    images = [icon_image(read_png(ARTWORK / f"{name}-{size}.png")) for size in sizes]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    (HERE / f"{name}.ico").write_bytes(directory + b"".join(images))


def write_bitmap(name):
    rows = read_png(ARTWORK / f"{name}.png")
    width, height = len(rows[0]), len(rows)
    stride = (width * 3 + 3) & ~3
    pixels = b"".join(bytes(c for (r, g, b, _) in row for c in (b, g, r)).ljust(stride, b"\0")
                      for row in reversed(rows))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    (HERE / f"{name}.bmp").write_bytes(header + info + pixels)


# 16 and 32 at 100 %, 24 and 48 at 150 %, 64 at 200 % (the dialog's 32-pixel icons).
write_icon("icon128", [16, 24, 32, 48, 64])
write_icon("icon140", [16, 24, 32, 48, 64])
write_icon("icon136", [32, 64])
write_bitmap("bitmap137")
