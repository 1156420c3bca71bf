#!/usr/bin/env python3
"""Writes the icons the program loads by number from its resources (they are
made here, not kept as binary files): 152, the chat pane's face button, a
16 x 16 smiling face on a transparent ground.

    icongen.py --out DIR      writes DIR/face_button.ico
"""
import argparse
import os
import struct

FACE_BUTTON = "face_button.ico"
FACE_SIZE = 16


def ico_bytes(size, pixel):
    """A one-image ICO: 32-bit BGRA colours and the AND mask (1 = transparent).
    pixel(x, y) gives (r, g, b, a) with y from the top; a of 0 is transparent."""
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
    body = info + bytes(xor) + bytes(mask)
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(body), 6 + 16)
    return head + entry + body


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
    write_if_changed(os.path.join(out, FACE_BUTTON), ico_bytes(FACE_SIZE, smiley))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True)
    write_icons(parser.parse_args().out)


if __name__ == "__main__":
    main()
