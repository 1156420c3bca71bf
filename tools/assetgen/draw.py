"""Drawing helpers shared by the asset generator: the CJK font, keyed
flattening onto the colour key, supersampled drawing and the writers of the
formats the engine reads (24-bit BMP, RGBA PNG, .pps through tools/ppswriter).

Everything here is deterministic: no clock, no unseeded randomness, text laid
out by FreeType's basic layout (not by whatever shaping library is present).
"""

import io
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "ppswriter"))
import ppswriter  # noqa: E402

FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
FONT_INDEX = 0          # WenQuanYi Zen Hei (outline)
SHARP_INDEX = 2         # WenQuanYi Zen Hei Sharp (hinted, for small text)

MAGENTA = (255, 0, 255)  # the engine's colour key 0xFF00FF
BLUE_KEY = (0, 0, 255)   # the dice pictures' key 0xFF0000 (0x00BBGGRR: pure blue)

_fonts = {}


def font(size, sharp=False):
    key = (int(size), sharp)
    if key not in _fonts:
        if not os.path.exists(FONT_FILE):
            raise SystemExit("assetgen: the CJK font %s is missing (Debian package fonts-wqy-zenhei; "
                             "scripts/setup.sh installs it)" % FONT_FILE)
        _fonts[key] = ImageFont.truetype(FONT_FILE, max(1, int(size)),
                                         index=SHARP_INDEX if sharp else FONT_INDEX,
                                         layout_engine=ImageFont.Layout.BASIC)
    return _fonts[key]


def text_box(text, size, sharp=False):
    """(left, top, right, bottom) of the ink of text drawn at (0, 0)."""
    return font(size, sharp).getbbox(text)


def draw_text_centred(draw, cx, cy, text, size, fill, sharp=False, stroke=0, stroke_fill=None):
    """Draws text with the centre of its ink at (cx, cy)."""
    f = font(size, sharp)
    l, t, r, b = f.getbbox(text, stroke_width=stroke)
    x = cx - (l + r) / 2.0
    y = cy - (t + b) / 2.0
    draw.text((round(x), round(y)), text, font=f, fill=fill, stroke_width=stroke,
              stroke_fill=stroke_fill)


def fit_text_size(text, max_w, max_h, start=200):
    """The largest font size (down from start) whose ink fits max_w x max_h."""
    size = start
    while size > 4:
        l, t, r, b = text_box(text, size)
        if r - l <= max_w and b - t <= max_h:
            return size
        size = int(size * 0.94)
    return 4


def supersampled(w, h, paint, ss=4, background=(0, 0, 0, 0)):
    """Paints at ss times the size with paint(draw, image, ss) and scales down
    (RGBA, premultiplied so that transparent edges do not darken)."""
    big = Image.new("RGBA", (w * ss, h * ss), background)
    paint(ImageDraw.Draw(big), big, ss)
    return downscale(big, (w, h))


def downscale(img, size):
    """RGBA resize with premultiplied alpha (LANCZOS)."""
    if img.mode != "RGBA":
        return img.resize(size, Image.LANCZOS, reducing_gap=3.0)
    pre = img.convert("RGBa")
    small = pre.resize(size, Image.LANCZOS, reducing_gap=3.0)
    return small.convert("RGBA")


def flatten(img, key=MAGENTA, threshold=128):
    """RGBA -> RGB on the colour key: pixels under the alpha threshold become
    the key, the others keep their colour (unblended), so a keyed loader sees
    a hard edge and no colour of the picture is the key by accident."""
    img = img.convert("RGBA")
    out = Image.new("RGB", img.size, key)
    rgb = img.convert("RGB")
    mask = img.getchannel("A").point(lambda a: 255 if a >= threshold else 0)
    out.paste(rgb, (0, 0), mask)
    return avoid_key(out, mask, key)


def key_pixels(rgb, key):
    """An L mask (255) of the pixels of an RGB picture that equal key."""
    solid = Image.new("RGB", rgb.size, key)
    r, g, b = ImageChops.difference(rgb, solid).split()
    return ImageChops.lighter(ImageChops.lighter(r, g), b).point(lambda v: 255 if v == 0 else 0)


def avoid_key(rgb, mask, key):
    """Opaque pixels that happen to equal the key move by one step off it."""
    hits = ImageChops.multiply(key_pixels(rgb, key), mask)
    near = (key[0], 1 if key[1] == 0 else key[1] - 1, key[2])
    rgb.paste(near, (0, 0), hits)
    return rgb


def composite_on(img, colour):
    """RGBA -> RGB over a solid colour."""
    base = Image.new("RGBA", img.size, colour + (255,))
    base.alpha_composite(img.convert("RGBA"))
    return base.convert("RGB")


def bmp_bytes(img):
    """A 24-bit bottom-up BMP of an RGB picture."""
    buf = io.BytesIO()
    img.convert("RGB").save(buf, format="BMP")
    return buf.getvalue()


def png_bytes(img):
    """An 8-bit RGBA PNG (alpha 0 pixels carry the key colour too)."""
    img = img.convert("RGBA")
    clear = img.getchannel("A").point(lambda a: 255 if a == 0 else 0)
    img.paste(MAGENTA + (0,), (0, 0), clear)
    buf = io.BytesIO()
    img.save(buf, format="PNG", optimize=False, compress_level=9)
    return buf.getvalue()


def pps_bytes(frames, durations=None, alpha=True, use_key=None):
    """A colour .pps (zlib codec) of RGBA frames of one size; frames decode
    to blue, green, red, alpha. Without alpha the key colour stays in the
    colour plane and, unless use_key is False, the picture's key flag is set."""
    if use_key is None:
        use_key = not alpha
    w, h = frames[0].size
    raw = []
    for i, fr in enumerate(frames):
        fr = fr.convert("RGBA")
        if fr.size != (w, h):
            raise ValueError("frames of one .pps share one size")
        r, g, b, a = fr.split()
        if not alpha:
            a = Image.new("L", (w, h), 255)
        bgra = Image.merge("RGBA", (b, g, r, a)).tobytes()
        raw.append(ppswriter.Frame(bgra, durations[i] if durations else 0))
    return ppswriter.write_pps(w, h, raw, codec=ppswriter.CODEC_ZLIB, alpha=alpha,
                               use_key=use_key, durations=bool(durations))


def translucent(img, paint):
    """Draws paint(draw) on a layer of its own and composites it over img, so
    that translucent fills blend instead of replacing the pixels below."""
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    paint(ImageDraw.Draw(layer))
    img.alpha_composite(layer)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def shade(c, f):
    """Scales a colour: f < 1 darker, f > 1 lighter (towards white)."""
    if f <= 1:
        return tuple(int(round(v * f)) for v in c)
    return mix(c, (255, 255, 255), min(1.0, f - 1))


def rounded_mask(w, h, r):
    """An L mask of a rounded rectangle drawn without anti-aliasing."""
    m = Image.new("L", (w, h), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, w - 1, h - 1), radius=r, fill=255)
    return m


def vertical_gradient(w, h, top, bottom):
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    for y in range(h):
        d.line((0, y, w - 1, y), fill=mix(top, bottom, y / max(1, h - 1)))
    return img
