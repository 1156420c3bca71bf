#!/usr/bin/env python3
"""Writes the icons and bitmaps the program loads by number from its resources
(they are made here, not kept as binary files):
  152, the chat pane's face button, a 16 x 16 smiling face on a transparent ground;
  151, the program's icon, also the portrait of a player whose portrait file is
       missing: a 中 tile, 32 x 32 and 16 x 16;
  162, the popups' portrait for a missing file: a 32 x 32 grey head and shoulders.

    icongen.py --out DIR      writes DIR/face_button.ico, program.ico, portrait.bmp
"""
import argparse
import os
import struct

FACE_BUTTON = "face_button.ico"
FACE_SIZE = 16
PROGRAM_ICON = "program.ico"
PROGRAM_SIZES = (32, 16)
PORTRAIT_BITMAP = "portrait.bmp"
PORTRAIT_SIZE = 32


def icon_image(size, pixel):
    """One icon image: its BITMAPINFOHEADER, 32-bit BGRA colours and the AND mask
    (1 = transparent). pixel(x, y) gives (r, g, b, a) with y from the top; a of 0
    is transparent."""
    xor = bytearray()
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray(mask_stride * size)
    for row, y in enumerate(range(size - 1, -1, -1)):
        for x in range(size):
            r, g, b, a = pixel(x, y)
            xor += bytes((b, g, r, a)) if a else bytes(4)
            if not a:
                mask[row * mask_stride + x // 8] |= 0x80 >> (x % 8)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return info + bytes(xor) + bytes(mask)


def ico_bytes(pixel, *sizes):
    """An ICO of one image per size, each drawn by pixel(x, y, size)."""
    bodies = [icon_image(n, (lambda n: lambda x, y: pixel(x, y, n))(n)) for n in sizes]
    head = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    entries = b""
    for n, body in zip(sizes, bodies):
        entries += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(body), offset)
        offset += len(body)
    return head + entries + b"".join(bodies)


def bmp_bytes(width, height, pixel):
    """A 24-bit bottom-up BMP; pixel(x, y) gives (r, g, b) with y from the top."""
    stride = (width * 3 + 3) // 4 * 4
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows += row + bytes(stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    return head + info + bytes(rows)


def smiley(x, y, size=FACE_SIZE):
    """A yellow face with a dark outline, two eyes and a smile."""
    c = (size - 1) / 2.0
    dx, dy = x - c, y - c
    d = (dx * dx + dy * dy) ** 0.5
    radius = size / 2.0 - 0.5
    if d > radius:
        return (0, 0, 0, 0)
    dark = (90, 60, 0, 255)
    if d > radius - 1.2:
        return dark
    eye_y = c - size * 0.16
    for ex in (c - size * 0.19, c + size * 0.19):
        if abs(x - ex) < 1.0 and abs(y - eye_y) < 1.6:
            return dark
    # the smile: a lower arc
    if dy > 0.5 and abs(d - size * 0.28) < 0.8 and abs(dx) < size * 0.26:
        return dark
    return (255, 214, 40, 255)


TILE_FACE = (250, 246, 228, 255)
TILE_EDGE = (40, 110, 60, 255)
ZHONG_RED = (200, 20, 30, 255)


def program_tile(x, y, size):
    """A 中 tile standing on a transparent ground: an ivory face with a green
    back edge below it and a red 中 (a box with a stroke through it)."""
    margin = size // 8
    left, right = margin, size - 1 - margin
    top, bottom = 0, size - 1
    if not (left <= x <= right and top <= y <= bottom):
        return (0, 0, 0, 0)
    edge = max(2, size // 8)
    if y > bottom - edge:
        return TILE_EDGE
    if (x in (left, right)) or y == top:
        return (120, 120, 110, 255)
    cx = (left + right) / 2.0
    box_l, box_r = left + size * 0.17, right - size * 0.17
    box_t, box_b = size * 0.28, size * 0.58
    stroke = max(1.0, size / 16.0)
    on_box = box_l <= x <= box_r and box_t <= y <= box_b and (
        x < box_l + stroke or x > box_r - stroke or y < box_t + stroke or y > box_b - stroke)
    on_bar = abs(x - cx) < stroke and size * 0.12 <= y <= size * 0.76
    return ZHONG_RED if on_box or on_bar else TILE_FACE


PORTRAIT_GROUND = (200, 200, 200)
PORTRAIT_FIGURE = (110, 110, 110)


def portrait(x, y, size=PORTRAIT_SIZE):
    """A grey head and shoulders on a light grey ground."""
    c = (size - 1) / 2.0
    head_y, head_r = size * 0.36, size * 0.2
    if (x - c) ** 2 + (y - head_y) ** 2 <= head_r ** 2:
        return PORTRAIT_FIGURE
    shoulder_y, shoulder_rx, shoulder_ry = size * 1.05, size * 0.42, size * 0.42
    if ((x - c) / shoulder_rx) ** 2 + ((y - shoulder_y) / shoulder_ry) ** 2 <= 1.0:
        return PORTRAIT_FIGURE
    return PORTRAIT_GROUND


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)


def write_icons(out):
    os.makedirs(out, exist_ok=True)
    write_if_changed(os.path.join(out, FACE_BUTTON), ico_bytes(smiley, FACE_SIZE))
    write_if_changed(os.path.join(out, PROGRAM_ICON), ico_bytes(program_tile, *PROGRAM_SIZES))
    write_if_changed(os.path.join(out, PORTRAIT_BITMAP),
                     bmp_bytes(PORTRAIT_SIZE, PORTRAIT_SIZE, lambda x, y: portrait(x, y)))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True)
    write_icons(parser.parse_args().out)


if __name__ == "__main__":
    main()
