#!/usr/bin/env python3
"""Writes the client's skins: <out>/<skin>/skin.ini, the bitmaps it names and
skin.ico. Texts of skin.ini are GBK, as the client reads them."""
import argparse
import os
import struct

# name, menu text, base colour (r, g, b), accent colour
SKINS = [
    ("skin1", "翠绿", (46, 120, 70), (200, 230, 190)),
    ("skin2", "海蓝", (40, 80, 150), (190, 210, 240)),
]

# bitmap key -> (file, width, height, pattern)
BITMAPS = {
    "SplitterVerBK": ("splitter_ver.bmp", 8, 64, "vertical"),
    "SplitterHorBK": ("splitter_hor.bmp", 64, 6, "horizontal"),
    "OperateBK": ("operate.bmp", 128, 36, "horizontal"),
    "TableCloth": ("tablecloth.bmp", 64, 64, "checks"),
    "CommDlgBK": ("commdlg.bmp", 300, 80, "vertical"),
    "FrameBK": ("frame.bmp", 32, 32, "flat"),
    "DialogBK": ("dialog.bmp", 32, 32, "flat"),
}


# The operate strip's buttons: the skin library shows [BitmapResource]
# "Button<control id>" on a push button without text; one picture per button,
# of the skin's [DLGBAR] button size.
BUTTON_WIDTH = 56
BUTTON_HEIGHT = 30
BUTTON_PICTURES = {
    1001: ("button_rules.bmp", "page"),      # the rules page
    1002: ("button_settings.bmp", "ring"),   # the settings dialog
    1003: ("button_spare.bmp", "dots"),      # does nothing
    1004: ("button_exit.bmp", "cross"),      # closes the client
}
GLYPH_COLOUR = (255, 255, 255)
EXIT_COLOUR = (200, 40, 40)


def glyph(kind, x, y, cx, cy):
    """True where the button's sign covers (x, y); (cx, cy) is the centre."""
    dx, dy = x - cx, y - cy
    if kind == "page":        # a page of three lines
        inside = abs(dx) <= 7 and abs(dy) <= 9
        return inside and (abs(dx) == 7 or abs(dy) == 9 or (abs(dx) <= 4 and dy in (-4, 0, 4)))
    if kind == "ring":        # a ring with four teeth
        d2 = dx * dx + dy * dy
        tooth = (abs(dx) <= 1 and 6 <= abs(dy) <= 10) or (abs(dy) <= 1 and 6 <= abs(dx) <= 10)
        return 16 <= d2 <= 49 or tooth
    if kind == "dots":        # three dots
        return any((dx - ox) ** 2 + dy * dy <= 4 for ox in (-8, 0, 8))
    if kind == "cross":       # a cross
        return abs(dx) <= 8 and abs(dy) <= 8 and (abs(dx - dy) <= 1 or abs(dx + dy) <= 1)
    return False


def button_pixel(kind, width, height, base, accent):
    """The picture of one button: a framed face shaded from the accent down
    to the base colour, with its sign in the middle."""
    frame = mix(base, (0, 0, 0), 0.5)
    sign = EXIT_COLOUR if kind == "cross" else GLYPH_COLOUR
    cx, cy = width // 2, height // 2

    def pixel(x, y):
        if x in (0, width - 1) or y in (0, height - 1):
            return frame
        if glyph(kind, x, y, cx, cy):
            return sign
        return mix(accent, base, y / max(1, height - 1))
    return pixel


def bmp_bytes(width, height, pixel):
    """A 24-bit bottom-up BMP; pixel(x, y) gives (r, g, b) with y from the top."""
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        rows.append(bytes(row))
    image = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(image), 0, 0, 14 + len(info))
    return header + info + image


def ico_bytes(size, pixel):
    """A one-image ICO (32-bit BGRA with an all-clear AND mask)."""
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            r, g, b = pixel(x, y)
            xor += bytes((b, g, r, 255))
    mask_stride = (size + 31) // 32 * 4
    mask = b"\0" * (mask_stride * size)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    body = info + bytes(xor) + mask
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(body), 6 + 16)
    return head + entry + body


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def pattern(kind, width, height, base, accent):
    if kind == "vertical":
        return lambda x, y: mix(accent, base, y / max(1, height - 1))
    if kind == "horizontal":
        return lambda x, y: mix(accent, base, x / max(1, width - 1))
    if kind == "checks":
        dark = mix(base, (0, 0, 0), 0.25)
        return lambda x, y: base if ((x // 8) + (y // 8)) % 2 == 0 else dark
    return lambda x, y: accent


def colour_text(rgb):
    return "%d %d %d" % rgb


def skin_ini(name, base, accent):
    lines = [
        "[SKIN]", "Name=%s" % name, "",
        "[DLGBAR]", "AdvertLeft=3", "AdvertTop=3",
        "BTNWidth=%d" % BUTTON_WIDTH, "BTNHeight=%d" % BUTTON_HEIGHT, "",
        "[BitmapResource]", "DlgBarBKLeftWidth=4",
    ]
    lines += ["%s=%s" % (key, spec[0]) for key, spec in BITMAPS.items()]
    lines += ["Button%d=%s" % (cid, spec[0]) for cid, spec in BUTTON_PICTURES.items()]
    lines += ["", "[JPGResource]", "",
              "[SPLITTER]", "VerWidth=8", "HorHeight=6", "",
              "[FRAMECOLOR]",
              "LeftOut=%s" % colour_text(mix(base, (0, 0, 0), 0.4)),
              "LeftIn=%s" % colour_text(base),
              "RightIn=%s" % colour_text(accent),
              "RightOut=255 255 255", "",
              "[CommColors]",
              "TableColor=%s" % colour_text(base),
              "WaitBarfg=%s" % colour_text(mix(base, (0, 0, 0), 0.3)),
              "WaitBarbg=%s" % colour_text(mix(base, (255, 255, 255), 0.3)), ""]
    return "\r\n".join(lines).encode("gbk")


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)


def write_skins(out):
    for folder, name, base, accent in SKINS:
        target = os.path.join(out, folder)
        os.makedirs(target, exist_ok=True)
        write_if_changed(os.path.join(target, "skin.ini"), skin_ini(name, base, accent))
        for file, width, height, kind in BITMAPS.values():
            write_if_changed(os.path.join(target, file),
                             bmp_bytes(width, height, pattern(kind, width, height, base, accent)))
        for file, kind in BUTTON_PICTURES.values():
            write_if_changed(os.path.join(target, file),
                             bmp_bytes(BUTTON_WIDTH, BUTTON_HEIGHT,
                                       button_pixel(kind, BUTTON_WIDTH, BUTTON_HEIGHT, base, accent)))
        write_if_changed(os.path.join(target, "skin.ico"),
                         ico_bytes(32, pattern("vertical", 32, 32, base, accent)))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True, help="the program folder's skins folder")
    args = parser.parse_args()
    write_skins(args.out)


if __name__ == "__main__":
    main()
