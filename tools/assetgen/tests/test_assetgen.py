import configparser
import os
import struct
import sys
import wave
import zlib

import pytest
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import assetgen  # noqa: E402

MAGENTA = (255, 0, 255)
BLUE = (0, 0, 255)

# What the table registers, in order: (file, resource name); style files for
# both screen sizes (the large sheet by size).
COMMON = [("dice%d.bmp" % i, "骰子%d" % i) for i in range(1, 13)] + [
    ("DestTop.pps", "桌面"), ("start.bmp", "开始"), ("AskKanPai.bmp", "看牌"), ("clock_digit.bmp", "数字"),
    ("buff.bmp", "BUFF"), ("arrowhead.bmp", "系统栏箭头"), ("Autoplay.bmp", "托管"), ("hu.bmp", "胡牌"),
    ("note.bmp", "说明板"), ("hand.png", "手"), ("partical.png", "粒子"), ("waitsolo.pps", "等待"),
    ("ready.png", "准备图标"), ("yinnum.png", "基础点数"), ("yinliang.pps", "两"),
    ("volumeplane.png", "volumeplane"), ("open.png", "open"), ("slidergreen.png", "slidergreen"),
    ("sliderdark.png", "sliderdark"), ("drag.png", "drag"), ("dragdark.png", "dragdark")]
STYLE = [("mj_smallback0.bmp", "牌墙背面0"), ("mj_smallback1.bmp", "牌墙背面1"), ("mj_small0.bmp", "牌墙正面0"),
         ("mj_small1.bmp", "牌墙正面1"), ("mj_back0.bmp", "背面0"), ("mj_back1.bmp", "背面1"),
         ("mj_large800.bmp", "正面大图"), ("mj_large1024.bmp", "正面大图"),
         ("mj_middle0.bmp", "正面中图0"), ("mj_middle1.bmp", "正面中图1"), ("mj_middle2.bmp", "正面中图2"),
         ("mj_middle3.bmp", "正面中图3"), ("mj_side0.bmp", "侧面0"), ("mj_side1.bmp", "侧面1"),
         ("mj_side2.bmp", "侧面2"), ("clock_hand.png", "钟指针"), ("mj_joker.bmp", "财神"),
         ("PGCHG.png", "碰杠吃胡过"), ("frame0_left.bmp", "操作栏左"), ("frame0_main.bmp", "操作栏中"),
         ("frame0_right.bmp", "操作栏右"), ("frame1_left.bmp", "系统栏左"), ("frame1_main.bmp", "系统栏中"),
         ("frame1_right.bmp", "系统栏右")]

# Cells the table cuts: file -> (cell width, cell height, x stride, cells read).
TILE = 47
CELLS = {
    "mj_large800.bmp": (42, 60, 42, TILE), "mj_large1024.bmp": (54, 77, 54, TILE),
    "mj_middle0.bmp": (33, 32, 33, TILE), "mj_middle1.bmp": (26, 36, 26, TILE),
    "mj_middle2.bmp": (33, 32, 33, TILE), "mj_middle3.bmp": (26, 36, 26, TILE),
    "mj_back0.bmp": (33, 32, 33, 1), "mj_back1.bmp": (26, 36, 26, 1),
    "mj_side0.bmp": (19, 49, 19, 1), "mj_side1.bmp": (26, 37, 26, 1), "mj_side2.bmp": (19, 49, 19, 1),
    "mj_small0.bmp": (23, 22, 22, TILE), "mj_small1.bmp": (16, 27, 17, TILE),
    "mj_smallback0.bmp": (23, 22, 23, 1), "mj_smallback1.bmp": (16, 27, 16, 1),
    "clock_hand.png": (76, 76, 76, 8), "PGCHG.png": (40, 40, 40, 8), "buff.bmp": (30, 30, 30, 7),
    "clock_digit.bmp": (13, 20, 13, 10), "yinnum.png": (12, 20, 12, 10), "partical.png": (20, 20, 20, 5),
    "start.bmp": (80, 30, 80, 1), "AskKanPai.bmp": (80, 30, 80, 1), "ready.png": (81, 34, 81, 1),
    "yinliang.pps": (25, 21, 25, 1), "waitsolo.pps": (295, 28, 295, 1), "DestTop.pps": (744, 710, 744, 1),
    "volumeplane.png": (90, 155, 90, 1), "slidergreen.png": (12, 110, 12, 1), "sliderdark.png": (12, 110, 12, 1),
    "open.png": (13, 13, 13, 1), "drag.png": (19, 10, 19, 1), "dragdark.png": (19, 10, 19, 1),
}
CELLS.update({"dice%d.bmp" % i: (106, 99, 106, 9) for i in range(1, 13)})

TILE_KEYS = list(range(1, 10)) + list(range(11, 20)) + list(range(21, 30)) + list(range(31, 38)) + \
    list(range(41, 57))
ACTION_VOICES = ["peng0", "peng1", "gang0", "gang1", "gang2", "chi0", "chi1", "hu0", "hu1", "hua0", "hua1",
                 "tan", "shao", "dice", "zimo", "liuju"]
SOUND_IDS = list(range(29000, 29016)) + list(range(29100, 29109))


@pytest.fixture(scope="module")
def out(tmp_path_factory):
    root = tmp_path_factory.mktemp("assets")
    files = assetgen.generate(str(root / "program"), str(root / "hall"), log=lambda *_: None)
    return root, files


def path(root, *parts):
    return os.path.join(str(root), *parts)


def read_pps(data):
    """(width, height, frames as RGBA, durations) of a .pps written with the zlib codec."""
    assert data[:3] == b"pps"
    codec, flags, count, w, h = struct.unpack_from("<BIHHH", data, 3)
    assert codec == 5 and not flags & 0x6, "zlib codec, colour"
    pos, frames, durations = 32, [], []
    for _ in range(count):
        fflags, _, dur, p1, p2, size = struct.unpack_from("<HHIIII", data, pos)
        pos += 20
        assert size == w * h * 4
        colour = zlib.decompress(data[pos:pos + p1])
        pos += p1
        alpha = zlib.decompress(data[pos:pos + p2]) if p2 else b"\xff" * (w * h)
        pos += p2
        assert len(colour) == w * h * 3 and len(alpha) == w * h
        b, g, r = Image.frombytes("RGB", (w, h), colour).split()
        frames.append(Image.merge("RGBA", (r, g, b, Image.frombytes("L", (w, h), alpha))))
        durations.append(dur)
    assert pos == len(data)
    return w, h, frames, durations, flags


def open_picture(file):
    if file.endswith(".pps"):
        with open(file, "rb") as f:
            w, h, frames, _, _ = read_pps(f.read())
        return frames[0]
    return Image.open(file)


def test_every_registered_picture_is_there_with_the_cells_the_table_cuts(out):
    root, _ = out
    styles = [s.name for s in assetgen.STYLES]
    assert styles[0] == "Classic" and len(styles) == 3
    wanted = [("Common", f, n) for f, n in COMMON] + [(s, f, n) for s in styles for f, n in STYLE]
    for group, file, name in wanted:
        p = path(root, "program", "skins", group, file)
        assert os.path.exists(p), p
        img = open_picture(p)
        if file in CELLS:
            cw, ch, stride, cells = CELLS[file]
            assert img.size == (stride * (cells - 1) + cw, ch), (file, img.size)
        if file.endswith(".bmp"):
            assert img.mode == "RGB", file          # 24-bit: the key colour is exact
        if file.endswith(".png"):
            assert img.mode == "RGBA", file
    # the manifest read by the generator names the same files under the same names
    rows = {(r["group"], r["file"]): r["name"] for r in assetgen.picture_rows()}
    assert rows == {**{("Common", f): n for f, n in COMMON}, **{("style", f): n for f, n in STYLE}}


def test_colour_keys_the_loader_expects(out):
    root, _ = out
    common = path(root, "program", "skins", "Common")
    # the dice are keyed on blue and never carry the magenta key
    for i in range(1, 13):
        img = Image.open(os.path.join(common, "dice%d.bmp" % i))
        colours = {c for _, c in img.getcolors(1 << 20)}
        assert img.getpixel((0, 0)) == BLUE and MAGENTA not in colours
        for k in range(9):   # each frame shows a die
            frame = img.crop((106 * k, 0, 106 * k + 106, 99))
            assert frame.getpixel((53, 49)) != BLUE
    # keyed pictures: a transparent corner, an opaque middle
    for file in ("start.bmp", "AskKanPai.bmp", "buff.bmp", "hu.bmp", "note.bmp"):
        img = Image.open(os.path.join(common, file))
        assert img.getpixel((0, 0)) == MAGENTA
        assert img.getpixel((img.width // 2, img.height // 2)) != MAGENTA, file
    # the auto-play overlay's text is pure red (0x0000FF), the colour its request replaces
    img = Image.open(os.path.join(common, "Autoplay.bmp"))
    red = sum(n for n, c in img.getcolors(1 << 20) if c == (255, 0, 0))
    assert red > 500
    # a PNG's transparent pixels have alpha 0
    assert Image.open(os.path.join(common, "partical.png")).getpixel((0, 0))[3] == 0


def test_tile_sheets_show_every_face_distinctly(out):
    root, _ = out
    for style in assetgen.STYLES:
        folder = path(root, "program", "skins", style.name)
        for file, (cw, ch, stride, cells) in CELLS.items():
            if cells != TILE:
                continue
            img = Image.open(os.path.join(folder, file))
            faces = []
            for c in range(TILE):
                cell = img.crop((c * stride, 0, c * stride + cw, ch))
                assert cell.getpixel((0, 0)) == MAGENTA, (file, c)     # rounded corner
                assert cell.getpixel((cw // 2, ch // 2)) != MAGENTA, (file, c)
                faces.append(cell.tobytes())
            assert len(set(faces)) == TILE, file                  # 47 different cells
    # styles differ in their backs, not in their faces' art
    backs = {Image.open(path(root, "program", "skins", s.name, "mj_back1.bmp")).tobytes() for s in assetgen.STYLES}
    assert len(backs) == 3


def test_pps_pictures(out):
    root, _ = out
    common = path(root, "program", "skins", "Common")
    with open(os.path.join(common, "waitsolo.pps"), "rb") as f:
        w, h, frames, durations, flags = read_pps(f.read())
    assert (w, h) == (295, 28) and len(frames) > 1 and flags & 0x10 and all(d > 0 for d in durations)
    assert len({fr.tobytes() for fr in frames}) == len(frames)
    with open(os.path.join(common, "DestTop.pps"), "rb") as f:
        w, h, frames, _, flags = read_pps(f.read())
    assert (w, h, len(frames)) == (744, 710, 1) and flags == 0      # no key: the cloth is opaque
    g = frames[0].getpixel((372, 355))
    assert g[1] > g[0] and g[1] > g[2]                                # a green cloth


def test_voices_music_and_manifest(out):
    root, files = out
    names = ["%d.wav" % k for k in TILE_KEYS] + [t + ".wav" for t in ACTION_VOICES]
    for folder in ("00", "01", "10", "11"):
        for name in names:
            with wave.open(path(root, "program", "sound", folder, name)) as w:
                assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (1, 2, 22050)
                assert 0.05 < w.getnframes() / 22050 < 3, (folder, name)
    for style in assetgen.STYLES:
        with open(path(root, "program", "sound", style.name, "default.mp3"), "rb") as f:
            head = f.read(4)
        assert head[0] == 0xFF and head[1] & 0xE0 == 0xE0 or head[:4] == b"RIFF"
    # the program folder's manifest lists every picture and sound written, with existing paths
    with open(path(root, "program", "assets_manifest.txt"), "rb") as f:
        lines = f.read().decode("gbk").splitlines()
    rows = [ln.split("\t") for ln in lines if ln and not ln.startswith("#")]
    pictures = [r for r in rows if r[0] == "picture"]
    assert len(pictures) == len(COMMON) + 3 * len(STYLE)
    for r in rows:
        assert len(r) == 13 and os.path.exists(path(root, "program", *r[1].split("\\"))), r
    large = [r for r in pictures if r[2] == "正面大图"]
    assert sorted((r[1].split("\\")[1], r[11], r[6], r[7]) for r in large) == sorted(
        (s.name, scr, w, h) for s in assetgen.STYLES for scr, w, h in (("small", "42", "60"), ("normal", "54", "77")))
    voices = {r[1] for r in rows if r[0] == "voice"}
    assert voices >= {"sound\\%s\\%s" % (d, n) for d in ("00", "01", "10", "11") for n in names}
    assert len(voices) == 4 * len(assetgen.voice_rows())


def test_faces_of_the_hall(out):
    root, _ = out
    folder = path(root, "hall", "Share", "Image", "face")
    numbers = sorted(int(f[:-4]) for f in os.listdir(folder) if f.endswith(".bmp"))
    assert numbers == list(range(1, len(numbers) + 1)) and 10 <= len(numbers) <= 256
    for n in numbers:
        img = Image.open(os.path.join(folder, "%d.bmp" % n))
        assert img.size == (20, 20) and img.mode == "RGB"
        assert img.getpixel((0, 0)) == (255, 255, 255)          # white is the picker's mask colour
        assert len(img.getcolors(400)) > 3
    ini = configparser.ConfigParser(interpolation=None)
    with open(os.path.join(folder, "face.ini"), "rb") as f:
        ini.read_string(f.read().decode("gbk"))
    assert sorted(int(k) for k in ini["Remark"]) == numbers
    assert all(0 < len(v.encode("gbk")) < 254 for v in ini["Remark"].values())


def test_sound_resources(tmp_path):
    ids = {}
    with open(assetgen.RESOURCE_IDS, encoding="utf-8") as f:
        for line in f:
            p = line.split()
            if len(p) >= 3 and p[0] == "#define" and p[1].startswith("IDSND_"):
                ids[p[1]] = int(p[2])
    assert sorted(ids.values()) == SOUND_IDS
    rc = tmp_path / "sound_resources.rc"
    assert assetgen.write_rc(str(rc)) == len(SOUND_IDS)
    text = rc.read_text(encoding="utf-8")
    assert '#include "resource_ids.h"' in text
    entries = [ln.split() for ln in text.splitlines() if ln.startswith("IDSND_")]
    assert sorted(e[0] for e in entries) == sorted(ids)
    for symbol, kind, file in entries:
        assert kind == "SOUND" and "290" not in symbol and "291" not in symbol
        with wave.open(file.strip('"')) as w:
            assert w.getnframes() > 100 and w.getsampwidth() == 2
        assert os.path.basename(file.strip('"')) == "%d.wav" % ids[symbol]


def test_skin_section_added_once(tmp_path):
    ini = tmp_path / "Mrlk.ini"
    ini.write_bytes(b"[DEPLOY]\r\nKey=1\r\n")
    assert assetgen.add_skin_section(str(ini))
    cfg = configparser.ConfigParser()
    cfg.read_string(ini.read_text())
    assert dict(cfg["SKIN"]) == {"style0": "Classic", "style1": "Ocean", "style2": "Sunset", "default": "0"}
    assert cfg["DEPLOY"]["key"] == "1"
    ini.write_bytes(b"[SKIN]\r\nDefault=2\r\n")     # a player's choice stays
    assert not assetgen.add_skin_section(str(ini))
    assert ini.read_bytes() == b"[SKIN]\r\nDefault=2\r\n"


def test_deterministic(out, tmp_path):
    root, first = out
    second = assetgen.generate(str(tmp_path / "program"), str(tmp_path / "hall"), jobs=1, log=lambda *_: None)
    assert sorted(first) == sorted(second)
    changed = [p for p in first if first[p] != second[p]]
    assert not changed
