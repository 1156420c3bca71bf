"""The emoticons of the chat and its face picker: N.bmp (20 x 20,
24-bit, white background, which the face picker's image list masks) and
face.ini, whose [Remark] section holds each face's tooltip (GBK text).
"""

import math

from PIL import Image, ImageDraw

import draw as D

SIZE = 20
YELLOW = (255, 214, 40)
EDGE = (190, 120, 0)
DARK = (70, 40, 10)
RED = (220, 40, 40)
PINK = (255, 140, 150)
BLUE = (70, 150, 240)
SNOW = (250, 250, 250)   # white inside a face: pure white is the picker's mask colour
MASK = (255, 255, 255)

# (remark, eyes, mouth, extra)
SMILEYS = [
    ("微笑", "dot", "smile", None), ("大笑", "happy", "grin", None), ("呲牙", "dot", "teeth", None),
    ("眨眼", "wink", "smile", None), ("调皮", "dot", "tongue", None), ("害羞", "happy", "smile", "blush"),
    ("难过", "dot", "frown", None), ("大哭", "closed", "open_frown", "tears"), ("流泪", "dot", "frown", "tear"),
    ("发怒", "angry", "frown", "red"), ("惊讶", "round", "o", None), ("疑问", "dot", "flat", "question"),
    ("流汗", "dot", "flat", "sweat"), ("睡觉", "closed", "o_small", "zzz"), ("晕", "x", "wave", None),
    ("酷", "shades", "smile", None), ("色", "hearts", "grin", None), ("得意", "half", "smirk", None),
    ("偷笑", "happy", "smile_small", None), ("憨笑", "closed", "grin", None), ("撇嘴", "dot", "wave", None),
    ("再见", "happy", "smile", "wave_hand"),
]
OBJECTS = [("爱心", "heart"), ("心碎", "broken_heart"), ("玫瑰", "rose"), ("太阳", "sun"), ("月亮", "moon"),
           ("星星", "star"), ("咖啡", "coffee"), ("啤酒", "beer"), ("蛋糕", "cake"), ("礼物", "gift"),
           ("炸弹", "bomb"), ("胜利", "victory"), ("好", "ok"), ("麻将", "tile")]


def _face(d, s, eyes, mouth, extra):
    u = s / 20.0
    fill = (240, 80, 60) if extra == "red" else YELLOW
    d.ellipse((1 * u, 1 * u, 19 * u, 19 * u), fill=fill, outline=EDGE, width=int(u))
    ex = (7 * u, 13 * u)
    ey = 8 * u

    def eye_dot(x, r=1.3):
        d.ellipse((x - r * u, ey - r * 1.3 * u, x + r * u, ey + r * 1.3 * u), fill=DARK)
    if eyes == "dot":
        for x in ex:
            eye_dot(x)
    elif eyes == "happy":
        for x in ex:
            d.arc((x - 2 * u, ey - 1 * u, x + 2 * u, ey + 3 * u), 200, 340, fill=DARK, width=int(1.3 * u))
    elif eyes == "closed":
        for x in ex:
            d.arc((x - 2 * u, ey - 3 * u, x + 2 * u, ey + 1 * u), 20, 160, fill=DARK, width=int(1.3 * u))
    elif eyes == "wink":
        eye_dot(ex[0])
        d.line((ex[1] - 2 * u, ey, ex[1] + 2 * u, ey), fill=DARK, width=int(1.3 * u))
    elif eyes == "angry":
        for x, sgn in ((ex[0], 1), (ex[1], -1)):
            eye_dot(x, 1.1)
            d.line((x - 2.5 * u, ey - 3 * u * (1 if sgn > 0 else 0.3), x + 2.5 * u, ey - 3 * u * (0.3 if sgn > 0 else 1)),
                   fill=DARK, width=int(1.2 * u))
    elif eyes == "round":
        for x in ex:
            d.ellipse((x - 2.2 * u, ey - 2.4 * u, x + 2.2 * u, ey + 2.4 * u), fill=SNOW, outline=DARK,
                      width=int(u))
            d.ellipse((x - 0.9 * u, ey - 0.9 * u, x + 0.9 * u, ey + 0.9 * u), fill=DARK)
    elif eyes == "x":
        for x in ex:
            d.line((x - 1.8 * u, ey - 1.8 * u, x + 1.8 * u, ey + 1.8 * u), fill=DARK, width=int(1.2 * u))
            d.line((x - 1.8 * u, ey + 1.8 * u, x + 1.8 * u, ey - 1.8 * u), fill=DARK, width=int(1.2 * u))
    elif eyes == "shades":
        d.rounded_rectangle((3.5 * u, 6 * u, 9.5 * u, 10.5 * u), radius=1.5 * u, fill=(20, 20, 20))
        d.rounded_rectangle((10.5 * u, 6 * u, 16.5 * u, 10.5 * u), radius=1.5 * u, fill=(20, 20, 20))
        d.line((3 * u, 7 * u, 17 * u, 7 * u), fill=(20, 20, 20), width=int(u))
    elif eyes == "hearts":
        for x in ex:
            _heart(d, x, ey, 2.6 * u, RED)
    elif eyes == "half":
        for x in ex:
            d.chord((x - 2 * u, ey - 2 * u, x + 2 * u, ey + 2 * u), 0, 180, fill=DARK)
    my = 13.5 * u
    if mouth == "smile":
        d.arc((6 * u, 8 * u, 14 * u, 15.5 * u), 20, 160, fill=DARK, width=int(1.3 * u))
    elif mouth == "smile_small":
        d.arc((8 * u, 10 * u, 12 * u, 14.5 * u), 20, 160, fill=DARK, width=int(1.2 * u))
    elif mouth == "grin":
        d.chord((5.5 * u, 9 * u, 14.5 * u, 16.5 * u), 0, 180, fill=DARK)
        d.chord((7.5 * u, 13.5 * u, 12.5 * u, 16.5 * u), 180, 360, fill=RED)
    elif mouth == "teeth":
        d.rounded_rectangle((6 * u, 12 * u, 14 * u, 15.5 * u), radius=1.5 * u, fill=SNOW, outline=DARK,
                            width=int(u))
        d.line((10 * u, 12 * u, 10 * u, 15.5 * u), fill=DARK, width=int(0.8 * u))
    elif mouth == "tongue":
        d.arc((6 * u, 8 * u, 14 * u, 15 * u), 20, 160, fill=DARK, width=int(1.3 * u))
        d.ellipse((9 * u, 13 * u, 13 * u, 17 * u), fill=(240, 90, 110))
    elif mouth == "frown":
        d.arc((6.5 * u, 13 * u, 13.5 * u, 18 * u), 200, 340, fill=DARK, width=int(1.3 * u))
    elif mouth == "open_frown":
        d.chord((6 * u, 12.5 * u, 14 * u, 18 * u), 180, 360, fill=DARK)
    elif mouth == "o":
        d.ellipse((8 * u, 12 * u, 12 * u, 16.5 * u), fill=DARK)
    elif mouth == "o_small":
        d.ellipse((9 * u, 13 * u, 11 * u, 15 * u), fill=DARK)
    elif mouth == "flat":
        d.line((7 * u, my, 13 * u, my), fill=DARK, width=int(1.3 * u))
    elif mouth == "wave":
        pts = [(6 * u + k * u, my + math.sin(k * 1.3) * 0.9 * u) for k in range(9)]
        d.line(pts, fill=DARK, width=int(1.2 * u))
    elif mouth == "smirk":
        d.arc((8 * u, 9 * u, 15 * u, 15 * u), 20, 120, fill=DARK, width=int(1.3 * u))
    if extra == "blush":
        for x in (4.5 * u, 15.5 * u):
            d.ellipse((x - 2 * u, 11 * u, x + 2 * u, 13.5 * u), fill=PINK)
    elif extra == "tears":
        for x in (5 * u, 15 * u):
            d.rectangle((x - 1 * u, 9 * u, x + 1 * u, 17 * u), fill=BLUE)
    elif extra == "tear":
        d.ellipse((4.5 * u, 10 * u, 7 * u, 13.5 * u), fill=BLUE)
    elif extra == "sweat":
        d.polygon([(16 * u, 2 * u), (14.5 * u, 5.5 * u), (17.5 * u, 5.5 * u)], fill=BLUE)
        d.ellipse((14.5 * u, 4.5 * u, 17.5 * u, 7.5 * u), fill=BLUE)
    elif extra == "question":
        D.draw_text_centred(d, 16.5 * u, 4 * u, "?", int(8 * u), (40, 90, 200))
    elif extra == "zzz":
        D.draw_text_centred(d, 16 * u, 4 * u, "z", int(7 * u), (40, 90, 200))
    elif extra == "wave_hand":
        d.ellipse((14 * u, 11 * u, 19.5 * u, 17 * u), fill=YELLOW, outline=EDGE, width=int(u))


def _heart(d, cx, cy, r, colour):
    d.ellipse((cx - r, cy - r * 0.9, cx, cy + r * 0.1), fill=colour)
    d.ellipse((cx, cy - r * 0.9, cx + r, cy + r * 0.1), fill=colour)
    d.polygon([(cx - r * 0.98, cy - r * 0.25), (cx + r * 0.98, cy - r * 0.25), (cx, cy + r)], fill=colour)


def _object(d, s, kind):
    u = s / 20.0
    if kind in ("heart", "broken_heart"):
        _heart(d, 10 * u, 9 * u, 8.5 * u, RED)
        if kind == "broken_heart":
            d.line([(10 * u, 2 * u), (8 * u, 7 * u), (11.5 * u, 10 * u), (9 * u, 17 * u)], fill=SNOW,
                   width=int(1.5 * u))
    elif kind == "rose":
        d.line((10 * u, 10 * u, 10 * u, 19 * u), fill=(30, 130, 40), width=int(1.6 * u))
        d.ellipse((11 * u, 13 * u, 16 * u, 16 * u), fill=(40, 150, 50))
        d.ellipse((5 * u, 1 * u, 15 * u, 11 * u), fill=(210, 20, 50))
        d.arc((7 * u, 3 * u, 13 * u, 9 * u), 0, 300, fill=(130, 0, 20), width=int(u))
    elif kind == "sun":
        for k in range(8):
            a = k * math.pi / 4
            d.line((10 * u + math.cos(a) * 6 * u, 10 * u + math.sin(a) * 6 * u, 10 * u + math.cos(a) * 9.5 * u,
                    10 * u + math.sin(a) * 9.5 * u), fill=(255, 150, 0), width=int(1.6 * u))
        d.ellipse((4.5 * u, 4.5 * u, 15.5 * u, 15.5 * u), fill=(255, 200, 0), outline=(230, 120, 0), width=int(u))
    elif kind == "moon":
        d.ellipse((2 * u, 2 * u, 18 * u, 18 * u), fill=(250, 220, 80))
        d.ellipse((7 * u, 0, 21 * u, 14 * u), fill=MASK)
    elif kind == "star":
        pts = []
        for k in range(10):
            a = k * math.pi / 5 - math.pi / 2
            r = (9.5 if k % 2 == 0 else 4) * u
            pts.append((10 * u + math.cos(a) * r, 10.5 * u + math.sin(a) * r))
        d.polygon(pts, fill=(255, 200, 0), outline=(210, 130, 0))
    elif kind == "coffee":
        d.rounded_rectangle((3 * u, 7 * u, 14 * u, 18 * u), radius=2 * u, fill=(250, 250, 250), outline=(120, 80, 50),
                            width=int(u))
        d.arc((12 * u, 9 * u, 18 * u, 15 * u), 270, 90, fill=(120, 80, 50), width=int(1.5 * u))
        d.rectangle((4.5 * u, 8.5 * u, 12.5 * u, 10.5 * u), fill=(110, 60, 20))
        for x in (6, 10):
            d.arc((x * u, 1 * u, (x + 3) * u, 6 * u), 90, 270, fill=(160, 160, 160), width=int(u))
    elif kind == "beer":
        d.rectangle((4 * u, 5 * u, 13 * u, 18 * u), fill=(250, 190, 30), outline=(150, 90, 0), width=int(u))
        d.ellipse((3 * u, 2 * u, 14 * u, 8 * u), fill=(255, 255, 250))
        d.arc((11 * u, 8 * u, 18 * u, 15 * u), 270, 90, fill=(150, 90, 0), width=int(1.5 * u))
    elif kind == "cake":
        d.rectangle((3 * u, 10 * u, 17 * u, 18 * u), fill=(240, 170, 120), outline=(150, 80, 40), width=int(u))
        d.rectangle((3 * u, 10 * u, 17 * u, 12.5 * u), fill=(255, 250, 250))
        for x in (6, 10, 14):
            d.rectangle(((x - 0.7) * u, 5 * u, (x + 0.7) * u, 10 * u), fill=(80, 150, 240))
            d.ellipse(((x - 1) * u, 2.5 * u, (x + 1) * u, 5 * u), fill=(255, 160, 0))
    elif kind == "gift":
        d.rectangle((3 * u, 8 * u, 17 * u, 18 * u), fill=(220, 40, 60))
        d.rectangle((2 * u, 6 * u, 18 * u, 9 * u), fill=(240, 60, 80))
        d.rectangle((9 * u, 6 * u, 11 * u, 18 * u), fill=(255, 210, 0))
        d.ellipse((5 * u, 2 * u, 10 * u, 7 * u), outline=(255, 210, 0), width=int(1.4 * u))
        d.ellipse((10 * u, 2 * u, 15 * u, 7 * u), outline=(255, 210, 0), width=int(1.4 * u))
    elif kind == "bomb":
        d.ellipse((2 * u, 5 * u, 16 * u, 19 * u), fill=(40, 40, 50))
        d.ellipse((5 * u, 8 * u, 8 * u, 11 * u), fill=(140, 140, 150))
        d.line((12 * u, 6 * u, 15 * u, 2 * u), fill=(140, 100, 60), width=int(1.4 * u))
        d.ellipse((14 * u, 0, 18 * u, 4 * u), fill=(255, 150, 0))
    elif kind == "victory":
        # a hand making a V
        d.rounded_rectangle((5 * u, 10 * u, 15 * u, 19 * u), radius=3 * u, fill=YELLOW, outline=EDGE, width=int(u))
        d.line((8 * u, 11 * u, 5 * u, 1.5 * u), fill=EDGE, width=int(3.6 * u))
        d.line((12 * u, 11 * u, 15 * u, 1.5 * u), fill=EDGE, width=int(3.6 * u))
        d.line((8 * u, 11 * u, 5 * u, 1.5 * u), fill=YELLOW, width=int(2.2 * u))
        d.line((12 * u, 11 * u, 15 * u, 1.5 * u), fill=YELLOW, width=int(2.2 * u))
    elif kind == "ok":
        d.ellipse((1 * u, 1 * u, 19 * u, 19 * u), fill=(40, 170, 70))
        d.line([(5 * u, 10 * u), (9 * u, 14.5 * u), (15.5 * u, 5.5 * u)], fill=SNOW, width=int(2.4 * u),
               joint="curve")
    elif kind == "tile":
        d.rounded_rectangle((4 * u, 1 * u, 16 * u, 19 * u), radius=2 * u, fill=(252, 248, 234), outline=(90, 80, 60),
                            width=int(u))
        d.rectangle((4 * u, 1 * u, 16 * u, 3.5 * u), fill=(30, 130, 70))
        D.draw_text_centred(d, 10 * u, 11.5 * u, "中", int(10 * u), (200, 24, 28))


def faces():
    """[(number, remark, RGB picture)] from 1."""
    out = []
    ss = 5
    items = [("smiley", s) for s in SMILEYS] + [("object", o) for o in OBJECTS]
    for i, (kind, item) in enumerate(items):
        big = Image.new("RGB", (SIZE * ss, SIZE * ss), MASK)
        d = ImageDraw.Draw(big)
        if kind == "smiley":
            remark, eyes, mouth, extra = item
            _face(d, SIZE * ss, eyes, mouth, extra)
        else:
            remark, what = item
            _object(d, SIZE * ss, what)
        small = big.resize((SIZE, SIZE), Image.LANCZOS)
        out.append((i + 1, remark, small))
    return out


def face_ini(entries):
    """face.ini in GBK with CR LF lines."""
    lines = ["[Remark]"] + ["%d=%s" % (n, remark) for n, remark, _ in entries]
    return ("\r\n".join(lines) + "\r\n").encode("gbk")
