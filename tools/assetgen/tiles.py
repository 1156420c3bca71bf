"""The tile sheets of a style.

Every face-up sheet is a strip of 47 cells in the order of FaceColumn:
  0-8 万 1-9, 9-17 条 1-9, 18-26 筒 1-9, 27-33 东 南 西 北 中 发 白,
  34-41 the flowers 春 夏 秋 冬 梅 兰 竹 菊, 42-45 the further tiles 琴 棋 书 画,
  46 face down (the back).
The face art is painted once per face at a large size and scaled (and turned
for the side seats) into each sheet's face area, so every sheet shows the same
faces; the tile bodies (cream face, coloured back, the edge seen in
perspective) are drawn at their own pixel size with hard edges on the colour key.
"""

import math

from PIL import Image, ImageChops, ImageDraw

import draw as D

CELLS = 47
FACE_DOWN = 46
ART_W, ART_H = 240, 320          # canonical face art (portrait)

NUMERALS = "一二三四五六七八九"
HONOURS = "东南西北中发白"
FLOWERS = "春夏秋冬梅兰竹菊"
FURTHER = "琴棋书画"

INK = (22, 34, 88)          # dark blue-black
RED = (200, 24, 28)
GREEN = (18, 122, 58)
BLUE = (28, 72, 168)
CREAM = (252, 248, 234)
CREAM_DARK = (226, 218, 196)
OUTLINE = (92, 84, 66)


def cell_name(c):
    """Human name of a sheet cell (for the manifest and the tests)."""
    if c < 9:
        return NUMERALS[c] + "万"
    if c < 18:
        return NUMERALS[c - 9] + "条"
    if c < 27:
        return NUMERALS[c - 18] + "筒"
    if c < 34:
        return HONOURS[c - 27]
    if c < 42:
        return FLOWERS[c - 34]
    if c < 46:
        return FURTHER[c - 42]
    return "背"


# ---------------------------------------------------------------- face art

def _char(d, cx, cy, text, size, fill, stroke=0):
    D.draw_text_centred(d, cx, cy, text, size, fill, stroke=stroke, stroke_fill=fill)


def _wan(d, rank):
    num = NUMERALS[rank - 1]
    size = D.fit_text_size(num, 200, 128)
    _char(d, ART_W / 2, 88, num, size, INK, stroke=3)
    _char(d, ART_W / 2, 236, "万", 150, RED, stroke=4)


def _dot(d, cx, cy, r, colour, big=False):
    """One 筒 circle: a coloured ring with a light core and a dark centre."""
    d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=colour)
    r2 = r * 0.62
    d.ellipse((cx - r2, cy - r2, cx + r2, cy + r2), fill=(250, 246, 232))
    r3 = r * 0.40
    d.ellipse((cx - r3, cy - r3, cx + r3, cy + r3), fill=colour)
    r4 = r * 0.14
    d.ellipse((cx - r4, cy - r4, cx + r4, cy + r4), fill=(250, 246, 232))
    if big:
        for k in range(12):
            a = k * math.pi / 6
            px, py = cx + math.cos(a) * r * 0.81, cy + math.sin(a) * r * 0.81
            rr = r * 0.08
            d.ellipse((px - rr, py - rr, px + rr, py + rr), fill=(250, 246, 232))


DOTS = {
    1: [(0.5, 0.5, RED)],
    2: [(0.5, 0.27, GREEN), (0.5, 0.73, BLUE)],
    3: [(0.24, 0.2, BLUE), (0.5, 0.5, RED), (0.76, 0.8, GREEN)],
    4: [(0.28, 0.27, BLUE), (0.72, 0.27, GREEN), (0.28, 0.73, GREEN), (0.72, 0.73, BLUE)],
    5: [(0.26, 0.2, BLUE), (0.74, 0.2, GREEN), (0.5, 0.5, RED), (0.26, 0.8, GREEN), (0.74, 0.8, BLUE)],
    6: [(0.3, 0.17, GREEN), (0.7, 0.17, GREEN), (0.3, 0.5, RED), (0.7, 0.5, RED),
        (0.3, 0.83, RED), (0.7, 0.83, RED)],
    7: [(0.22, 0.12, GREEN), (0.5, 0.22, GREEN), (0.78, 0.32, GREEN), (0.3, 0.58, RED), (0.7, 0.58, RED),
        (0.3, 0.86, RED), (0.7, 0.86, RED)],
    8: [(0.3, 0.13, BLUE), (0.7, 0.13, BLUE), (0.3, 0.38, BLUE), (0.7, 0.38, BLUE),
        (0.3, 0.62, BLUE), (0.7, 0.62, BLUE), (0.3, 0.87, BLUE), (0.7, 0.87, BLUE)],
    9: [(x, y, c) for y, c in ((0.17, BLUE), (0.5, RED), (0.83, GREEN)) for x in (0.2, 0.5, 0.8)],
}


def _dots(d, rank):
    spots = DOTS[rank]
    if rank == 1:
        _dot(d, ART_W / 2, ART_H / 2, 104, RED, big=True)
        d.ellipse((ART_W / 2 - 104, ART_H / 2 - 104, ART_W / 2 + 104, ART_H / 2 + 104), outline=GREEN, width=10)
        return
    r = {2: 62, 3: 48, 4: 54, 5: 44, 6: 40, 7: 34, 8: 33, 9: 34}[rank]
    for x, y, c in spots:
        _dot(d, 12 + x * (ART_W - 24), 12 + y * (ART_H - 24), r, c)


def _stick(d, cx, cy, length, width, colour, angle=0):
    """One 条 stick: a capsule with three joints, drawn upright then turned."""
    w, h = int(width * 1.6 + 4), int(length + 4)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    g = ImageDraw.Draw(img)
    x0 = (w - width) / 2
    dark = D.shade(colour, 0.55)
    g.rounded_rectangle((x0, 2, x0 + width, 2 + length), radius=width / 2, fill=colour, outline=dark,
                        width=max(2, int(width / 7)))
    light = D.shade(colour, 1.45)
    g.line((x0 + width * 0.32, 2 + width * 0.5, x0 + width * 0.32, 2 + length - width * 0.5), fill=light,
           width=max(2, int(width / 6)))
    for k in (0.5,):
        y = 2 + length * k
        g.rectangle((x0 - width * 0.12, y - width * 0.14, x0 + width * 1.12, y + width * 0.14), fill=dark)
    for k in (0.0, 1.0):
        y = 2 + width * 0.35 + (length - width * 0.7) * k
        g.line((x0 + width * 0.2, y, x0 + width * 0.8, y), fill=dark, width=max(2, int(width / 8)))
    if angle:
        img = img.rotate(angle, resample=Image.BICUBIC, expand=True)
    return img, (int(cx - img.width / 2), int(cy - img.height / 2))


BAMBOO = {
    # (x, y, colour, angle) in 0..1 of the art; sticks are 0.27 of the height
    2: [(0.5, 0.27, GREEN, 0), (0.5, 0.73, GREEN, 0)],
    3: [(0.5, 0.27, GREEN, 0), (0.28, 0.73, GREEN, 0), (0.72, 0.73, GREEN, 0)],
    4: [(0.3, 0.27, GREEN, 0), (0.7, 0.27, GREEN, 0), (0.3, 0.73, GREEN, 0), (0.7, 0.73, GREEN, 0)],
    5: [(0.22, 0.27, GREEN, 0), (0.78, 0.27, GREEN, 0), (0.5, 0.5, RED, 0), (0.22, 0.73, GREEN, 0),
        (0.78, 0.73, GREEN, 0)],
    6: [(x, y, GREEN, 0) for y in (0.27, 0.73) for x in (0.2, 0.5, 0.8)],
    7: [(0.5, 0.15, RED, 0)] + [(x, y, GREEN, 0) for y in (0.5, 0.83) for x in (0.2, 0.5, 0.8)],
    8: [(0.16, 0.27, GREEN, 0), (0.38, 0.27, GREEN, -28), (0.62, 0.27, GREEN, 28), (0.84, 0.27, GREEN, 0),
        (0.16, 0.73, GREEN, 0), (0.38, 0.73, GREEN, 28), (0.62, 0.73, GREEN, -28), (0.84, 0.73, GREEN, 0)],
    9: [(x, y, RED if x == 0.5 else GREEN, 0) for y in (0.17, 0.5, 0.83) for x in (0.2, 0.5, 0.8)],
}


def _bamboo(img, d, rank):
    if rank == 1:
        _bird(d)
        return
    spots = BAMBOO[rank]
    rows = 3 if rank in (7, 9) else 2
    length = (ART_H - 40) / rows - 14
    width = 40 if rank < 6 else 34
    if rank == 8:
        width = 30
    for x, y, c, a in spots:
        s, pos = _stick(d, 12 + x * (ART_W - 24), 12 + y * (ART_H - 24), length, width, c, a)
        img.alpha_composite(s, pos)


def _bird(d):
    """一条: the bird (this variant's flower tile)."""
    # tail feathers
    for k, c in enumerate((BLUE, GREEN, RED, GREEN, BLUE)):
        x = 48 + k * 20
        d.polygon([(118, 190), (x - 18, 300), (x + 14, 304)], fill=c)
    # body and wing
    d.ellipse((62, 110, 190, 220), fill=GREEN, outline=D.shade(GREEN, 0.5), width=5)
    d.pieslice((70, 130, 170, 230), 180, 360, fill=D.shade(GREEN, 1.4))
    d.polygon([(96, 150), (172, 168), (108, 196)], fill=BLUE)
    # neck, head, crest, beak and eye
    d.polygon([(150, 130), (176, 60), (196, 70), (182, 140)], fill=GREEN)
    d.ellipse((160, 30, 214, 84), fill=RED, outline=D.shade(RED, 0.5), width=4)
    d.polygon([(170, 34), (160, 4), (186, 30)], fill=RED)
    d.polygon([(186, 30), (196, 0), (202, 34)], fill=RED)
    d.polygon([(210, 50), (236, 62), (208, 68)], fill=(230, 160, 20))
    d.ellipse((186, 44, 198, 56), fill=(255, 255, 255))
    d.ellipse((189, 47, 196, 54), fill=INK)
    # legs
    d.line((112, 212, 100, 250), fill=(190, 120, 30), width=7)
    d.line((140, 214, 148, 250), fill=(190, 120, 30), width=7)


def _honour(d, c):
    ch = HONOURS[c - 27]
    if ch == "白":
        # the white dragon: a blue double frame
        d.rectangle((34, 34, ART_W - 35, ART_H - 35), outline=BLUE, width=14)
        d.rectangle((62, 62, ART_W - 63, ART_H - 63), outline=BLUE, width=6)
        return
    colour = {"中": RED, "发": GREEN}.get(ch, INK)
    size = D.fit_text_size(ch, 214, 280, 260)
    _char(d, ART_W / 2, ART_H / 2, ch, size, colour, stroke=4)


def _flower(d, c):
    if c < 42:
        ch = FLOWERS[c - 34]
        number = (c - 34) % 4 + 1
        colour = GREEN if c < 38 else RED
    else:
        ch = FURTHER[c - 42]
        number = c - 42 + 1
        colour = (140, 70, 20)
    # a small blossom in the top-left, the number in the top-right
    for k in range(5):
        a = k * 2 * math.pi / 5 - math.pi / 2
        px, py = 52 + math.cos(a) * 22, 52 + math.sin(a) * 22
        d.ellipse((px - 16, py - 16, px + 16, py + 16), fill=D.shade(colour, 1.3))
    d.ellipse((40, 40, 64, 64), fill=(236, 180, 30))
    _char(d, 196, 52, str(number), 72, colour, stroke=2)
    size = D.fit_text_size(ch, 200, 200, 220)
    _char(d, ART_W / 2, 200, ch, size, colour, stroke=4)


_art_cache = {}


def face_art(c):
    """The canonical RGBA art of face cell c (transparent background)."""
    if c in _art_cache:
        return _art_cache[c]
    img = Image.new("RGBA", (ART_W, ART_H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    if c < 9:
        _wan(d, c + 1)
    elif c < 18:
        _bamboo(img, d, c - 9 + 1)
    elif c < 27:
        _dots(d, c - 18 + 1)
    elif c < 34:
        _honour(d, c)
    elif c < 46:
        _flower(d, c)
    _art_cache[c] = img
    return img


# ---------------------------------------------------------------- tile bodies

class Palette:
    """The colours of a style's tiles."""

    def __init__(self, back, cream=CREAM):
        self.back = back
        self.back_light = D.shade(back, 1.25)
        self.back_dark = D.shade(back, 0.62)
        self.cream = cream
        self.cream_dark = D.shade(cream, 0.86)
        self.outline = OUTLINE


def _face_image(c, w, h, turn, pal):
    """A w x h face area: cream with the face art scaled in. turn 0: upright;
    90: the art's top to the left; 180; 270: the art's top to the right."""
    img = D.vertical_gradient(w, h, D.shade(pal.cream, 1.04), pal.cream_dark).convert("RGBA")
    if c == FACE_DOWN:
        return _back_face(w, h, pal)
    art = face_art(c)
    if turn in (90, 270):
        aw, ah = h, w
    else:
        aw, ah = w, h
    mx = max(1, int(round(aw * 0.08)))
    my = max(1, int(round(ah * 0.07)))
    inner = (max(1, aw - 2 * mx), max(1, ah - 2 * my))
    small = D.downscale(art, inner)
    canvas = Image.new("RGBA", (aw, ah), (0, 0, 0, 0))
    canvas.alpha_composite(small, (mx, my))
    if turn == 90:
        canvas = canvas.transpose(Image.ROTATE_90)
    elif turn == 180:
        canvas = canvas.transpose(Image.ROTATE_180)
    elif turn == 270:
        canvas = canvas.transpose(Image.ROTATE_270)
    img.alpha_composite(canvas)
    return img


def _back_face(w, h, pal):
    """A back surface: the style's colour with a light sheen and a fine rim."""
    img = D.vertical_gradient(w, h, pal.back_light, pal.back).convert("RGBA")
    d = ImageDraw.Draw(img)
    if w > 10 and h > 10:
        d.rectangle((2, 2, w - 3, h - 3), outline=D.shade(pal.back, 0.8))
    return img


def _body(w, h, radius=2):
    return D.rounded_mask(w, h, radius)


def standing_own(c, w, h, pal):
    """A tile of the own hand seen from the front: a strip of the back on top,
    then the face. Cell 46 shows the whole back (a face-down own tile)."""
    top = max(4, h // 12)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    if c == FACE_DOWN:
        back = _back_face(w, h, pal)
        img.paste(back, (0, 0))
        d = ImageDraw.Draw(img)
        d.rectangle((0, h - top, w - 1, h - 1), fill=pal.cream_dark)
    else:
        strip = D.vertical_gradient(w, top, pal.back_light, pal.back_dark)
        img.paste(strip, (0, 0))
        d = ImageDraw.Draw(img)
        d.line((0, top, w - 1, top), fill=pal.cream_dark)
        face = _face_image(c, w - 2, h - top - 2, 0, pal)
        img.paste(face, (1, top + 1))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=3, outline=pal.outline)
    return _keyed(img, _body(w, h, 3))


def lying(c, w, h, face_h, turn, pal, face_down=False):
    """A tile lying on the table: its top surface (face_h rows: the face, or
    the back when face down) and the edge below it (cream over the back
    colour for a face-up tile, the back colour over cream for a face-down one)."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    edge = h - face_h
    if face_down or c == FACE_DOWN:
        top = _back_face(w, face_h, pal)
        upper, lower = pal.back_dark, pal.cream_dark
    else:
        top = _face_image(c, w - 2, face_h - 1, turn, pal)
        upper, lower = pal.cream_dark, pal.back
    if face_down or c == FACE_DOWN:
        img.paste(top, (0, 0))
    else:
        img.paste(Image.new("RGBA", (w, face_h), pal.cream + (255,)), (0, 0))
        img.paste(top, (1, 1))
    d = ImageDraw.Draw(img)
    split = face_h + max(1, edge * 4 // 10)
    d.rectangle((0, face_h, w - 1, split - 1), fill=upper)
    d.rectangle((0, split, w - 1, h - 1), fill=lower)
    d.line((0, face_h, w - 1, face_h), fill=pal.outline)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=2, outline=pal.outline)
    return _keyed(img, _body(w, h, 2))


def side_standing(w, h, step, mirror, pal):
    """A side seat's standing tile seen from the side (侧面0 and 侧面2): the
    upper `step` rows are the tile's top (cream on the face side, the back
    colour on the other), the rows below its long side; mirror puts the face
    side on the right (the right-hand seat faces right)."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    cream_w = w * 9 // 19
    for y in range(h):
        front = y >= step
        cream = pal.cream_dark if front else pal.cream
        back = pal.back_dark if front else pal.back_light
        d.line((0, y, cream_w - 1, y), fill=cream)
        d.line((cream_w, y, w - 1, y), fill=back)
    d.line((0, step, w - 1, step), fill=pal.outline)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=2, outline=pal.outline)
    if mirror:
        img = img.transpose(Image.FLIP_LEFT_RIGHT)
    return _keyed(img, _body(w, h, 2))


def top_standing(w, h, edge, pal):
    """The top seat's standing tile (侧面1): its top edge (cream, then the
    back colour) and its back below."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, w - 1, edge * 4 // 10), fill=pal.cream)
    d.rectangle((0, edge * 4 // 10 + 1, w - 1, edge - 1), fill=pal.back_light)
    back = _back_face(w, h - edge, pal)
    img.paste(back, (0, edge))
    d.line((0, edge, w - 1, edge), fill=pal.outline)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=2, outline=pal.outline)
    return _keyed(img, _body(w, h, 2))


def _keyed(img, mask):
    """The picture with its alpha cut to the tile's rounded outline."""
    img = img.copy()
    img.putalpha(ImageChops.multiply(img.getchannel("A"), mask))
    return img


def strip(cells, stride=None):
    """Lays RGBA cells side by side, cell i at x = stride * i (later cells
    over earlier ones where cells overlap), on a transparent strip."""
    w, h = cells[0].size
    stride = stride or w
    out = Image.new("RGBA", (stride * (len(cells) - 1) + w, h), (0, 0, 0, 0))
    for i, c in enumerate(cells):
        out.alpha_composite(c, (stride * i, 0))
    return out


# ---------------------------------------------------------------- the sheets

def sheets(layout, pal, small):
    """All tile pictures of a style: {file name: RGBA picture}. layout is the
    TileLayoutTable of the screen size (manifest.tile_layout)."""
    L = layout
    out = {}
    own_w, own_h = L[0], L[1]
    name = "mj_large800.bmp" if small else "mj_large1024.bmp"
    out[name] = strip([standing_own(c, own_w, own_h, pal) for c in range(CELLS)])
    return out


def style_sheets(pal):
    """The tile pictures that do not depend on the screen size."""
    out = {}
    # laid faces by view: (width, face height, edge, turn of the art)
    views = {
        0: (33, 21, 11, 270),   # the left seat reads with its top to the right
        1: (26, 25, 11, 180),
        2: (33, 21, 11, 90),
        3: (26, 25, 11, 0),
    }
    for v, (w, fh, e, turn) in views.items():
        out["mj_middle%d.bmp" % v] = strip([lying(c, w, fh + e, fh, turn, pal) for c in range(CELLS)])
    out["mj_back0.bmp"] = lying(FACE_DOWN, 33, 32, 21, 0, pal, face_down=True)
    out["mj_back1.bmp"] = lying(FACE_DOWN, 26, 36, 25, 0, pal, face_down=True)
    out["mj_side0.bmp"] = side_standing(19, 49, 26, False, pal)
    out["mj_side1.bmp"] = top_standing(26, 37, 12, pal)
    out["mj_side2.bmp"] = side_standing(19, 49, 26, True, pal)
    # walls: side walls (views 0, 2) 23 x 22 cells 22 apart, end walls 16 x 27 cells 17 apart
    out["mj_small0.bmp"] = strip([lying(c, 23, 22, 13, 270, pal) for c in range(CELLS)], 22)
    out["mj_small1.bmp"] = strip([lying(c, 16, 27, 17, 0, pal) for c in range(CELLS)], 17)
    out["mj_smallback0.bmp"] = lying(FACE_DOWN, 23, 22, 13, 0, pal, face_down=True)
    out["mj_smallback1.bmp"] = lying(FACE_DOWN, 16, 27, 17, 0, pal, face_down=True)
    return out
