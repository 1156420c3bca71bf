"""The table's pictures other than the tile sheets: the common set of
skins\\Common\\ (LoadResources, the plates, the buttons, the volume panel) and the
style pictures besides the tiles (clock hand, operation buttons, bars, joker).

Each function returns an RGBA picture; the writer flattens BMP pictures onto
their colour key and keeps PNG and .pps pictures' alpha.
"""

import math
import random

from PIL import Image, ImageDraw, ImageFilter

import draw as D

GOLD = (240, 196, 64)
GOLD_DARK = (150, 100, 20)
WHITE = (255, 255, 255)
INK = (30, 30, 40)


def _ss(w, h, paint, ss=4):
    return D.supersampled(w, h, paint, ss)


# ---------------------------------------------------------------- the cloth

def cloth(w=744, h=710, base=(22, 98, 58)):
    """The table cloth: felt with a fine weave, a soft light in the middle and
    a darker rim, a thin gold line a little inside the edge."""
    rnd = random.Random(2024)
    grain = Image.frombytes("L", (w, h), bytes(rnd.getrandbits(8) for _ in range(w * h)))
    grain = grain.filter(ImageFilter.GaussianBlur(0.7))
    light = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(light)
    steps = 48
    for k in range(steps):
        t = k / steps
        rx, ry = w * (0.75 - 0.55 * t), h * (0.75 - 0.55 * t)
        d.ellipse((w / 2 - rx, h / 2 - ry - 20, w / 2 + rx, h / 2 + ry - 20), fill=int(255 * t))
    light = light.filter(ImageFilter.GaussianBlur(30))
    dark = D.shade(base, 0.55)
    bright = D.shade(base, 1.22)
    img = Image.composite(Image.new("RGB", (w, h), bright), Image.new("RGB", (w, h), dark), light)
    weave = Image.new("RGB", (w, h), (0, 0, 0))
    wd = ImageDraw.Draw(weave)
    for x in range(0, w, 3):
        wd.line((x, 0, x, h), fill=(6, 6, 6))
    for y in range(0, h, 3):
        wd.line((0, y, w, y), fill=(6, 6, 6))
    from PIL import ImageChops
    img = ImageChops.subtract(img, weave)
    g3 = Image.merge("RGB", (grain, grain, grain)).point(lambda v: (v - 128) // 10 + 128)
    img = ImageChops.add(img, g3, 1.0, -128)
    d = ImageDraw.Draw(img)
    d.rectangle((10, 10, w - 11, h - 11), outline=D.shade(GOLD, 0.75), width=2)
    d.rectangle((16, 16, w - 17, h - 17), outline=D.shade(base, 0.8), width=1)
    return img.convert("RGBA")


# ---------------------------------------------------------------- dice

PIPS = {1: [(0.5, 0.5)], 2: [(0.28, 0.28), (0.72, 0.72)], 3: [(0.26, 0.26), (0.5, 0.5), (0.74, 0.74)],
        4: [(0.28, 0.28), (0.72, 0.28), (0.28, 0.72), (0.72, 0.72)],
        5: [(0.26, 0.26), (0.74, 0.26), (0.5, 0.5), (0.26, 0.74), (0.74, 0.74)],
        6: [(0.28, 0.22), (0.72, 0.22), (0.28, 0.5), (0.72, 0.5), (0.28, 0.78), (0.72, 0.78)]}


def die_face(value, size, body=(250, 250, 246)):
    """One die seen from above, RGBA, size x size; 1 and 4 have red pips."""
    def paint(d, img, ss):
        s = size * ss
        d.rounded_rectangle((ss, ss, s - ss, s - ss), radius=s * 0.2, fill=D.shade(body, 0.78))
        d.rounded_rectangle((ss, ss, s - 3 * ss, s - 3 * ss), radius=s * 0.2, fill=body)
        r = s * (0.13 if value == 1 else 0.085)
        colour = (205, 20, 30) if value in (1, 4) else (25, 25, 30)
        for x, y in PIPS[value]:
            cx, cy = (x * (s - 4 * ss)) + ss, (y * (s - 4 * ss)) + ss
            d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=colour)
    return _ss(size, size, paint)


def dice_strip(value, variant):
    """9 frames of 106 x 99, side by side: the die tumbles and lands on value.
    variant 0 (dice 1 and 3) rolls from the left, 1 (dice 2 and 4) from the right."""
    fw, fh = 106, 99
    rnd = random.Random(100 * variant + value)
    frames = []
    for k in range(9):
        t = k / 8.0
        if k < 8:
            face = rnd.choice([v for v in range(1, 7) if v != value] if k == 7 else range(1, 7))
            size = int(58 - 14 * t + 6 * abs(math.sin(t * math.pi * 2.5)))
            angle = (1 - t) * (300 if variant == 0 else -300) + rnd.randint(-20, 20)
            dx = (1 - t) * (-22 if variant == 0 else 22)
            dy = -abs(math.sin(t * math.pi * 2)) * 14 * (1 - t)
        else:
            face, size, angle, dx, dy = value, 52, 0, 0, 0
        die = die_face(face, size)
        if angle:
            die = die.rotate(angle, resample=Image.BICUBIC, expand=True)
        frame = Image.new("RGBA", (fw, fh), (0, 0, 0, 0))
        frame.alpha_composite(die, (int(fw / 2 + dx - die.width / 2), int(fh / 2 + dy - die.height / 2)))
        frames.append(frame)
    out = Image.new("RGBA", (fw * 9, fh), (0, 0, 0, 0))
    for k, f in enumerate(frames):
        out.paste(f, (k * fw, 0))
    return out


# ---------------------------------------------------------------- buttons and plates

def text_button(w, h, text, top, bottom, text_colour=WHITE):
    def paint(d, img, ss):
        W, H = w * ss, h * ss
        d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H * 0.35, fill=D.shade(bottom, 0.6))
        grad = D.vertical_gradient(W - 4 * ss, H - 4 * ss, top, bottom).convert("RGBA")
        m = Image.new("L", grad.size, 0)
        ImageDraw.Draw(m).rounded_rectangle((0, 0, grad.width - 1, grad.height - 1), radius=H * 0.3, fill=255)
        img.paste(grad, (2 * ss, 2 * ss), m)
        D.translucent(img, lambda g: g.rounded_rectangle((4 * ss, 3 * ss, W - 4 * ss, H * 0.45), radius=H * 0.22,
                                                         fill=(255, 255, 255, 70)))
        d = ImageDraw.Draw(img)
        D.draw_text_centred(d, W / 2, H / 2, text, int(H * 0.56), text_colour, stroke=ss,
                            stroke_fill=D.shade(bottom, 0.45))
    return _ss(w, h, paint)


def round_button(size, colour, ring=GOLD):
    """A round button body (RGBA) of size x size."""
    def paint(d, img, ss):
        s = size * ss
        d.ellipse((0, 0, s - 1, s - 1), fill=D.shade(ring, 0.7))
        d.ellipse((ss, ss, s - ss - 1, s - ss - 1), fill=ring)
        inner = 3 * ss
        grad = D.vertical_gradient(s - 2 * inner, s - 2 * inner, D.shade(colour, 1.35), D.shade(colour, 0.8))
        m = Image.new("L", grad.size, 0)
        ImageDraw.Draw(m).ellipse((0, 0, grad.width - 1, grad.height - 1), fill=255)
        img.paste(grad.convert("RGBA"), (inner, inner), m)
        D.translucent(img, lambda g: g.ellipse((inner + s * 0.12, inner + s * 0.05, s - inner - s * 0.12, s * 0.45),
                                               fill=(255, 255, 255, 60)))
    return _ss(size, size, paint)


def _icon(size, kind, colour):
    """A system-button icon drawn over a round button (RGBA)."""
    base = round_button(size, colour)

    def paint(d, img, ss):
        s = size * ss
        c = s / 2
        w = WHITE
        if kind == "music":
            D.draw_text_centred(d, c, c + ss, "♫", int(s * 0.62), w)
        elif kind == "skin":
            # a shirt
            d.polygon([(c - s * .26, c - s * .2), (c - s * .1, c - s * .27), (c, c - s * .2), (c + s * .1, c - s * .27),
                       (c + s * .26, c - s * .2), (c + s * .32, c - s * .06), (c + s * .18, c - s * .02),
                       (c + s * .18, c + s * .27), (c - s * .18, c + s * .27), (c - s * .18, c - s * .02),
                       (c - s * .32, c - s * .06)], fill=w)
        elif kind == "sort":
            for k, hgt in enumerate((0.18, 0.3, 0.42)):
                x = c - s * 0.25 + k * s * 0.18
                d.rectangle((x, c + s * 0.22 - s * hgt, x + s * 0.12, c + s * 0.22), fill=w)
        elif kind == "auto":
            # a robot's head
            d.rounded_rectangle((c - s * .24, c - s * .16, c + s * .24, c + s * .22), radius=s * 0.06, fill=w)
            d.line((c, c - s * .16, c, c - s * .28), fill=w, width=2 * ss)
            d.ellipse((c - s * .05, c - s * .33, c + s * .05, c - s * .23), fill=w)
            for ex in (-0.11, 0.11):
                d.ellipse((c + s * ex - s * .05, c - s * .06, c + s * ex + s * .05, c + s * .04), fill=colour)
            d.rectangle((c - s * .1, c + s * .1, c + s * .1, c + s * .14), fill=colour)
        elif kind == "camera":
            d.rounded_rectangle((c - s * .28, c - s * .14, c + s * .28, c + s * .22), radius=s * 0.05, fill=w)
            d.rectangle((c - s * .1, c - s * .22, c + s * .1, c - s * .14), fill=w)
            d.ellipse((c - s * .13, c - s * .09, c + s * .13, c + s * .17), fill=colour)
            d.ellipse((c - s * .07, c - s * .03, c + s * .07, c + s * .11), fill=w)
    over = _ss(size, size, paint)
    base.alpha_composite(over)
    return base


def dealer_mark(size):
    def paint(d, img, ss):
        s = size * ss
        d.ellipse((0, 0, s - 1, s - 1), fill=(120, 10, 10))
        d.ellipse((ss, ss, s - ss - 1, s - ss - 1), fill=(210, 30, 30))
        d.ellipse((3 * ss, 3 * ss, s - 3 * ss - 1, s - 3 * ss - 1), outline=GOLD, width=ss)
        D.draw_text_centred(d, s / 2, s / 2, "庄", int(s * 0.56), (255, 236, 120))
    return _ss(size, size, paint)


def silver_ingot(size):
    """The base-silver icon: a silver 元宝."""
    def paint(d, img, ss):
        s = size * ss
        silver, dark = (226, 230, 236), (120, 126, 140)
        d.ellipse((s * .3, s * .18, s * .7, s * .62), fill=dark)
        d.ellipse((s * .33, s * .2, s * .67, s * .58), fill=silver)
        d.chord((s * .04, s * .3, s * .96, s * .9), 0, 180, fill=dark)
        d.chord((s * .07, s * .32, s * .93, s * .86), 0, 180, fill=silver)
        d.polygon([(s * .04, s * .42), (s * .22, s * .56), (s * .78, s * .56), (s * .96, s * .42), (s * .86, s * .62),
                   (s * .14, s * .62)], fill=D.shade(silver, 0.9))
        d.ellipse((s * .4, s * .26, s * .5, s * .36), fill=WHITE)
    return _ss(size, size, paint)


def buff():
    """buff.bmp: seven 30 x 30 cells: dealer mark, base silver, and the system
    buttons 音乐, 换肤, 排序, 托管, 截屏."""
    cells = [dealer_mark(30), silver_ingot(30)]
    for kind, colour in (("music", (40, 120, 170)), ("skin", (150, 60, 150)), ("sort", (40, 140, 90)),
                         ("auto", (200, 110, 30)), ("camera", (70, 80, 110))):
        cells.append(_icon(30, kind, colour))
    out = Image.new("RGBA", (210, 30), (0, 0, 0, 0))
    for i, c in enumerate(cells):
        out.alpha_composite(c, (30 * i, 0))
    return out


def digits(cell_w, cell_h, colour, outline, size=None, sharp=False):
    """Ten digit cells side by side."""
    out = Image.new("RGBA", (cell_w * 10, cell_h), (0, 0, 0, 0))
    for n in range(10):
        def paint(d, img, ss, n=n):
            D.draw_text_centred(d, cell_w * ss / 2, cell_h * ss / 2, str(n), int((size or cell_h) * ss * 0.95),
                                colour, stroke=int(1.4 * ss), stroke_fill=outline)
        out.alpha_composite(_ss(cell_w, cell_h, paint), (cell_w * n, 0))
    return out


def arrowhead():
    def paint(d, img, ss):
        W, H = 16 * ss, 24 * ss
        d.polygon([(ss, ss), (W - ss, H / 2), (ss, H - ss)], fill=GOLD_DARK)
        d.polygon([(3 * ss, 4 * ss), (W - 4 * ss, H / 2), (3 * ss, H - 4 * ss)], fill=GOLD)
    return _ss(16, 24, paint)


def autoplay():
    """托管: "托管中" in pure red (0x0000FF), drawn without anti-aliasing so
    that the overlay's colour request finds every text pixel,
    with a black outline."""
    w, h = 180, 56
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.fontmode = "1"
    f = D.font(40)
    text = "托管中"
    l, t, r, b = f.getbbox(text, stroke_width=3)
    x, y = (w - (r - l)) / 2 - l, (h - (b - t)) / 2 - t
    d.text((x, y), text, font=f, fill=(255, 0, 0, 255), stroke_width=3, stroke_fill=(0, 0, 0, 255))
    return img


def hu_burst():
    size = 128

    def paint(d, img, ss):
        s = size * ss
        c = s / 2
        pts = []
        for k in range(32):
            a = k * math.pi / 16
            r = s * (0.5 if k % 2 == 0 else 0.36)
            pts.append((c + math.cos(a) * r, c + math.sin(a) * r))
        d.polygon(pts, fill=(255, 170, 30))
        pts = [(c + math.cos(k * math.pi / 16 + 0.1) * s * (0.44 if k % 2 == 0 else 0.33),
                c + math.sin(k * math.pi / 16 + 0.1) * s * (0.44 if k % 2 == 0 else 0.33)) for k in range(32)]
        d.polygon(pts, fill=(255, 220, 80))
        r = s * 0.3
        d.ellipse((c - r, c - r, c + r, c + r), fill=(150, 10, 10))
        r = s * 0.28
        d.ellipse((c - r, c - r, c + r, c + r), fill=(215, 30, 25))
        d.ellipse((c - r * 0.9, c - r * 0.9, c + r * 0.9, c + r * 0.9), outline=GOLD, width=2 * ss)
        D.draw_text_centred(d, c, c, "胡", int(s * 0.38), (255, 232, 96), stroke=2 * ss, stroke_fill=(110, 20, 0))
    return _ss(size, size, paint)


def note_board():
    def paint(d, img, ss):
        W, H = 80 * ss, 40 * ss
        d.rounded_rectangle((0, 0, W - 1, H - 1), radius=8 * ss, fill=(150, 110, 40))
        d.rounded_rectangle((2 * ss, 2 * ss, W - 2 * ss - 1, H - 2 * ss - 1), radius=7 * ss, fill=(255, 246, 200))
    return _ss(80, 40, paint)


def hand():
    """The sort sweep's hand: an open hand, palm down, fingers to the left."""
    w, h = 56, 64

    def paint(d, img, ss):
        skin, line = (250, 214, 170), (150, 100, 60)
        S = ss

        def rr(box, r):
            x0, y0, x1, y1 = [v * S for v in box]
            d.rounded_rectangle((x0 - 2 * S, y0 - 2 * S, x1 + 2 * S, y1 + 2 * S), radius=(r + 2) * S, fill=line)
        fingers = [(6, 10, 40, 19), (2, 21, 40, 30), (4, 32, 40, 41), (10, 43, 40, 51)]
        for f in fingers:
            rr(f, 4)
        rr((22, 8, 50, 54), 10)
        rr((34, 46, 52, 62), 6)
        for x0, y0, x1, y1 in fingers:
            d.rounded_rectangle((x0 * S, y0 * S, x1 * S, y1 * S), radius=4 * S, fill=skin)
        d.rounded_rectangle((22 * S, 8 * S, 50 * S, 54 * S), radius=10 * S, fill=skin)
        d.rounded_rectangle((34 * S, 46 * S, 52 * S, 62 * S), radius=6 * S, fill=skin)
        for x0, y0, x1, y1 in fingers:
            d.line((x0 * S + 4 * S, (y0 + y1) / 2 * S, x0 * S + 8 * S, (y0 + y1) / 2 * S), fill=line, width=S)
    return _ss(w, h, paint)


def particles():
    """partical.png: five 20 x 20 sparkles (gold, rose, cyan, green, white)."""
    colours = [(255, 210, 60), (255, 120, 170), (90, 220, 255), (120, 240, 120), (255, 255, 230)]
    out = Image.new("RGBA", (100, 20), (0, 0, 0, 0))
    for i, col in enumerate(colours):
        def paint(d, img, ss, col=col, i=i):
            s = 20 * ss
            c = s / 2
            glow = Image.new("RGBA", (s, s), (0, 0, 0, 0))
            gd = ImageDraw.Draw(glow)
            gd.ellipse((c - s * .3, c - s * .3, c + s * .3, c + s * .3), fill=col + (110,))
            img.alpha_composite(glow.filter(ImageFilter.GaussianBlur(ss * 1.5)))
            pts = []
            n = 4 if i % 2 == 0 else 5
            for k in range(2 * n):
                a = k * math.pi / n - math.pi / 2
                r = s * (0.48 if k % 2 == 0 else 0.14)
                pts.append((c + math.cos(a) * r, c + math.sin(a) * r))
            d.polygon(pts, fill=col + (255,))
            d.ellipse((c - s * .09, c - s * .09, c + s * .09, c + s * .09), fill=(255, 255, 255, 255))
        out.alpha_composite(_ss(20, 20, paint), (20 * i, 0))
    return out


def ready_icon():
    """准备图标, 81 x 34: a green tag with a tick and 准备."""
    def paint(d, img, ss):
        W, H = 81 * ss, 34 * ss
        d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H * 0.45, fill=(20, 90, 30, 255))
        d.rounded_rectangle((2 * ss, 2 * ss, W - 2 * ss - 1, H - 2 * ss - 1), radius=H * 0.4, fill=(60, 180, 70, 255))
        d.line([(9 * ss, 17 * ss), (14 * ss, 23 * ss), (24 * ss, 10 * ss)], fill=WHITE, width=4 * ss, joint="curve")
        D.draw_text_centred(d, 52 * ss, H / 2, "准备", 20 * ss, WHITE, stroke=ss, stroke_fill=(20, 90, 30))
    return _ss(81, 34, paint)


def waiting_frames():
    """The waiting animation: 8 frames of 295 x 28 (a bar with a text and a
    light running along it)."""
    frames = []
    text = "正在等待其他玩家加入"
    for k in range(8):
        def paint(d, img, ss, k=k):
            W, H = 295 * ss, 28 * ss
            d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H / 2, fill=(0, 0, 0, 150))
            d.rounded_rectangle((ss, ss, W - ss - 1, H - ss - 1), radius=H / 2, outline=(240, 200, 80, 200), width=ss)
            D.draw_text_centred(d, W / 2 - 10 * ss, H / 2, text, 16 * ss, (255, 240, 200), stroke=0)
            for j in range(3):
                on = (k + 8 - j * 2) % 8 < 4
                x = W - 40 * ss + j * 9 * ss
                r = 3 * ss
                d.ellipse((x - r, H / 2 - r, x + r, H / 2 + r), fill=(255, 220, 80, 255 if on else 70))
            x = (k / 8.0) * (W - 60 * ss) + 10 * ss
            light = Image.new("RGBA", (W, H), (0, 0, 0, 0))
            ImageDraw.Draw(light).ellipse((x - 16 * ss, 2 * ss, x + 16 * ss, H - 2 * ss), fill=(255, 255, 255, 50))
            img.alpha_composite(light.filter(ImageFilter.GaussianBlur(4 * ss)))
        frames.append(_ss(295, 28, paint, ss=2))
    return frames


def liang():
    """两 (25 x 21): the unit of the base-silver plate."""
    def paint(d, img, ss):
        D.draw_text_centred(d, 12.5 * ss, 10.5 * ss, "两", 19 * ss, (255, 226, 110), stroke=int(1.5 * ss),
                            stroke_fill=(90, 50, 0))
    return _ss(25, 21, paint)


def volume_plane():
    def paint(d, img, ss):
        S = ss
        W, H = 90 * S, 155 * S
        d.rounded_rectangle((0, 0, W - 1, H - 1), radius=10 * S, fill=(18, 40, 36, 235))
        d.rounded_rectangle((S, S, W - S - 1, H - S - 1), radius=9 * S, outline=(200, 170, 80, 255), width=S)
        for x in (23, 62):
            d.rounded_rectangle((x * S - 2 * S, 10 * S, (x + 14) * S, 124 * S), radius=6 * S, fill=(0, 0, 0, 200))
        for x, label in ((29, "音效"), (71, "音乐")):
            d.rectangle((x * S, 130 * S, (x + 12) * S, 142 * S), fill=(250, 250, 250, 255),
                        outline=(60, 60, 60, 255), width=S)
            D.draw_text_centred(d, (x - 14 if x == 29 else x - 13) * S, 136 * S, label, 11 * S, (240, 230, 200),
                                stroke=0)
        for y in range(17, 118, 25):
            d.line((40 * S, y * S, 44 * S, y * S), fill=(200, 190, 160, 255), width=S)
            d.line((79 * S, y * S, 83 * S, y * S), fill=(200, 190, 160, 255), width=S)
    img = _ss(90, 155, paint)
    return img


def check_mark():
    def paint(d, img, ss):
        d.line([(2 * ss, 7 * ss), (5 * ss, 11 * ss), (11 * ss, 2 * ss)], fill=(20, 170, 40), width=3 * ss,
               joint="curve")
    return _ss(13, 13, paint)


def slider(live):
    def paint(d, img, ss):
        W, H = 12 * ss, 110 * ss
        top, bottom = ((120, 240, 120), (20, 130, 40)) if live else ((150, 150, 150), (80, 80, 80))
        grad = D.vertical_gradient(W - 4 * ss, H, top, bottom).convert("RGBA")
        m = Image.new("L", grad.size, 0)
        ImageDraw.Draw(m).rounded_rectangle((0, 0, grad.width - 1, grad.height - 1), radius=4 * ss, fill=255)
        img.paste(grad, (2 * ss, 0), m)
    return _ss(12, 110, paint)


def knob(live):
    def paint(d, img, ss):
        W, H = 19 * ss, 10 * ss
        c1, c2 = ((255, 226, 120), (180, 120, 20)) if live else ((200, 200, 200), (110, 110, 110))
        d.rounded_rectangle((0, 0, W - 1, H - 1), radius=4 * ss, fill=c2)
        d.rounded_rectangle((ss, ss, W - ss - 1, H - 2 * ss), radius=3 * ss, fill=c1)
        d.line((6 * ss, H / 2, 13 * ss, H / 2), fill=c2, width=ss)
    return _ss(19, 10, paint)


def common_pictures():
    """{file: RGBA} of skins\\Common\\ (the dice separately: dice_pictures)."""
    pics = {
        "DestTop.pps": cloth(),
        "start.bmp": text_button(80, 30, "开始", (255, 196, 70), (205, 105, 10)),
        "AskKanPai.bmp": text_button(80, 30, "看牌", (110, 180, 250), (30, 90, 190)),
        "clock_digit.bmp": digits(13, 20, (255, 250, 200), (60, 30, 0), size=19),
        "buff.bmp": buff(),
        "arrowhead.bmp": arrowhead(),
        "Autoplay.bmp": autoplay(),
        "hu.bmp": hu_burst(),
        "note.bmp": note_board(),
        "hand.png": hand(),
        "partical.png": particles(),
        "ready.png": ready_icon(),
        "yinnum.png": digits(12, 20, (255, 226, 110), (90, 50, 0), size=18),
        "yinliang.pps": liang(),
        "volumeplane.png": volume_plane(),
        "open.png": check_mark(),
        "slidergreen.png": slider(True),
        "sliderdark.png": slider(False),
        "drag.png": knob(True),
        "dragdark.png": knob(False),
    }
    for i in range(1, 13):
        pics["dice%d.bmp" % i] = dice_strip((i - 1) % 6 + 1, 0 if i <= 6 else 1)
    return pics


# ---------------------------------------------------------------- style pictures

def clock_hand(accent, face):
    """clock_hand.png: 8 cells of 76 x 76; cell i points at clock position i
    (0 left, 2 up, 4 right, 6 down: the seats of view positions 0 to 3; the
    odd cells lie between). The middle stays dark for the two digits."""
    out = Image.new("RGBA", (608, 76), (0, 0, 0, 0))
    for i in range(8):
        angle = math.pi - i * math.pi / 4          # 0 -> left (pi), 2 -> up (pi/2), 4 -> right (0)

        def paint(d, img, ss, angle=angle):
            cx, cy = 39 * ss, 38 * ss
            R = 36 * ss
            d.ellipse((cx - R, cy - R, cx + R, cy + R), fill=D.shade(face, 0.45) + (210,))
            d.ellipse((cx - R + 2 * ss, cy - R + 2 * ss, cx + R - 2 * ss, cy + R - 2 * ss), outline=accent + (255,),
                      width=2 * ss)
            for k in range(4):
                a = math.pi - k * math.pi / 2
                x, y = cx + math.cos(a) * (R - 7 * ss), cy - math.sin(a) * (R - 7 * ss)
                d.ellipse((x - 2.5 * ss, y - 2.5 * ss, x + 2.5 * ss, y + 2.5 * ss), fill=accent + (255,))
            # the pointer: a wedge from the middle disc to the rim
            tip = R - 2 * ss
            base_r = 17 * ss
            ax, ay = math.cos(angle), -math.sin(angle)
            px, py = -ay, ax
            tipx, tipy = cx + ax * tip, cy + ay * tip
            b1 = (cx + ax * base_r + px * 10 * ss, cy + ay * base_r + py * 10 * ss)
            b2 = (cx + ax * base_r - px * 10 * ss, cy + ay * base_r - py * 10 * ss)
            d.polygon([b1, (tipx, tipy), b2], fill=(255, 90, 40, 255))
            d.polygon([(cx + ax * base_r, cy + ay * base_r), (tipx, tipy), b2], fill=(200, 40, 20, 255))
            r = 17 * ss
            d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=(20, 20, 26, 255), outline=accent + (255,), width=2 * ss)
        out.alpha_composite(_ss(76, 76, paint), (76 * i, 0))
    return out


ACTIONS = [("碰", (40, 100, 200)), ("杠", (130, 60, 170)), ("吃", (30, 150, 70)), ("胡", (215, 35, 30)),
           ("过", (110, 110, 110)), ("取消", (70, 70, 80)), ("摊", (220, 120, 20)), ("韶", (20, 140, 150))]


def action_buttons(ring):
    """PGCHG.png: eight 40 x 40 cells 碰 杠 吃 胡 过, 取消 (a running choice),
    摊 and 韶."""
    out = Image.new("RGBA", (320, 40), (0, 0, 0, 0))
    for i, (text, colour) in enumerate(ACTIONS):
        cell = round_button(40, colour, ring)

        def paint(d, img, ss, text=text, colour=colour):
            size = 22 if len(text) == 1 else 13
            D.draw_text_centred(d, 20 * ss, 20.5 * ss, text, size * ss, WHITE, stroke=int(1.5 * ss),
                                stroke_fill=D.shade(colour, 0.45))
        cell.alpha_composite(_ss(40, 40, paint))
        out.alpha_composite(cell, (40 * i, 0))
    return out


def bar_pieces(prefix, h, left_w, main_w, right_w, colour, rim):
    """A button bar's three pieces: the left end, one place and the right end,
    cut from one bar drawn with rounded ends (the places repeat seamlessly)."""
    total = left_w + 3 * main_w + right_w
    radius = min(left_w, right_w)

    def paint(d, img, ss):
        W, H = total * ss, h * ss
        d.rounded_rectangle((0, 0, W - 1, H - 1), radius=radius * ss, fill=rim)
        grad = D.vertical_gradient(W - 4 * ss, H - 4 * ss, D.shade(colour, 1.3), D.shade(colour, 0.7))
        m = Image.new("L", grad.size, 0)
        ImageDraw.Draw(m).rounded_rectangle((0, 0, grad.width - 1, grad.height - 1), radius=(radius - 2) * ss,
                                            fill=255)
        img.paste(grad.convert("RGBA"), (2 * ss, 2 * ss), m)
        D.translucent(img, lambda g: g.line((3 * ss, 4 * ss, W - 4 * ss, 4 * ss), fill=(255, 255, 255, 70), width=ss))
    whole = _ss(total, h, paint)
    left = whole.crop((0, 0, left_w, h))
    main = whole.crop((left_w + main_w, 0, left_w + 2 * main_w, h))
    right = whole.crop((total - right_w, 0, total, h))
    return {prefix + "_left.bmp": left, prefix + "_main.bmp": main, prefix + "_right.bmp": right}


def joker(pal_back):
    def paint(d, img, ss):
        W, H = 54 * ss, 77 * ss
        d.rounded_rectangle((0, 0, W - 1, H - 1), radius=4 * ss, fill=(150, 90, 10))
        grad = D.vertical_gradient(W - 4 * ss, H - 4 * ss, (255, 236, 140), (230, 160, 30)).convert("RGBA")
        img.paste(grad, (2 * ss, 2 * ss))
        d.rounded_rectangle((4 * ss, 4 * ss, W - 5 * ss, H - 5 * ss), radius=3 * ss, outline=(200, 30, 20), width=ss)
        D.draw_text_centred(d, W / 2, H * 0.33, "财", 26 * ss, (200, 20, 20))
        D.draw_text_centred(d, W / 2, H * 0.68, "神", 26 * ss, (200, 20, 20))
    return _ss(54, 77, paint)


def style_pictures(style):
    """{file: RGBA} of the style pictures that are not tile sheets."""
    pics = {
        "clock_hand.png": clock_hand(style.accent, style.back),
        "PGCHG.png": action_buttons(style.accent),
        "mj_joker.bmp": joker(style.back),
    }
    pics.update(bar_pieces("frame0", 48, 12, 46, 12, style.bar, style.accent + (255,)))
    pics.update(bar_pieces("frame1", 38, 10, 36, 10, style.bar, style.accent + (255,)))
    return pics
