#!/usr/bin/python3
"""The table game's generated assets and the chat's faces.

  assetgen.py --program DIR [--hall DIR]    the program folder's pictures, sounds and manifest,
                                            and the hall's face pictures
  assetgen.py --rc FILE                     the "sound" resources: FILE (a resource script) and
                                            the waves it names, beside it in sounds/
  assetgen.py --ini FILE                    gives the game INI a [SKIN] section naming the styles
                                            when it has none

What it writes (every name from pictures.tsv and voices.tsv, which the tests read too):
  DIR/skins/Common/...            the style-independent pictures (LoadResources)
  DIR/skins/<style>/...           each style's tile sheets and pictures (LoadStyle), for both screen sizes
  DIR/sound/<style>/default.mp3   each style's music
  DIR/sound/00|01|10|11/*.wav     the seat voices
  DIR/assets_manifest.txt         every file written, with its resource name and sizes (GBK, tab separated)
  HALL/Share/Image/face/N.bmp     the chat's emoticons and face.ini

Deterministic: the same inputs give the same bytes. Needs python3-pil and the
font of fonts-wqy-zenhei; libespeak-ng1 and libmp3lame0 when present.
"""

import argparse
import os
import sys
import time
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import draw as D  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
RESOURCE_IDS = os.path.join(ROOT, "resources", "resource_ids.h")


class Style:
    def __init__(self, name, back, accent, bar, what):
        self.name, self.back, self.accent, self.bar, self.what = name, back, accent, bar, what


# The three styles of [SKIN] Style0..Style2; "Classic" is the default name.
STYLES = [
    Style("Classic", (28, 128, 72), (226, 184, 72), (34, 72, 52), "green backs, gold trim"),
    Style("Ocean", (36, 98, 178), (200, 222, 244), (22, 50, 92), "blue backs, silver trim"),
    Style("Sunset", (196, 92, 30), (250, 212, 120), (92, 40, 20), "amber backs, light gold trim"),
]

# TileLayoutTable positions 0 and 1: the own tiles by screen size.
OWN_TILE = {"small": (42, 60), "normal": (54, 77)}


# ---------------------------------------------------------------- manifests

def read_tsv(name):
    """Rows of a manifest beside the generator as dicts (comment lines skipped)."""
    rows, header = [], None
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if header is None:
                header = cells
                continue
            rows.append(dict(zip(header, cells)))
    return rows


def picture_rows():
    rows = read_tsv("pictures.tsv")
    for r in rows:
        for k in ("width", "height", "cell_w", "cell_h", "stride", "cells", "frames"):
            r[k] = int(r[k])
    return rows


def voice_rows():
    return read_tsv("voices.tsv")


def expanded_pictures():
    """(relative path, row) for every picture file of every group."""
    out = []
    for r in picture_rows():
        if r["group"] == "style":
            for s in STYLES:
                out.append(("skins\\%s\\%s" % (s.name, r["file"]), r))
        else:
            out.append(("skins\\%s\\%s" % (r["group"], r["file"]), r))
    return out


# ---------------------------------------------------------------- pictures

def encode_picture(file, img):
    """The bytes of a picture file by its extension."""
    ext = os.path.splitext(file)[1].lower()
    if ext == ".bmp":
        key = D.BLUE_KEY if file.startswith("dice") else D.MAGENTA
        return D.bmp_bytes(D.flatten(img, key))
    if ext == ".png":
        return D.png_bytes(img)
    if ext == ".pps":
        if isinstance(img, list):
            return D.pps_bytes(img, durations=[140] * len(img), alpha=True)
        if file.lower() == "desttop.pps":
            return D.pps_bytes([img], alpha=False, use_key=False)
        return D.pps_bytes([img], alpha=True)
    raise ValueError("no writer for %s" % file)


def common_files():
    import pictures
    pics = pictures.common_pictures()
    pics["waitsolo.pps"] = pictures.waiting_frames()
    return {("skins\\Common\\" + f): encode_picture(f, img) for f, img in pics.items()}


def style_files(index):
    import pictures
    import tiles
    s = STYLES[index]
    pal = tiles.Palette(s.back)
    pics = {}
    pics.update(tiles.sheets([*OWN_TILE["small"]], pal, True))
    pics.update(tiles.sheets([*OWN_TILE["normal"]], pal, False))
    pics.update(tiles.style_sheets(pal))
    pics.update(pictures.style_pictures(s))
    return {("skins\\%s\\%s" % (s.name, f)): encode_picture(f, img) for f, img in pics.items()}


# ---------------------------------------------------------------- sounds

def voice_files():
    import sounds
    speaker = sounds.Speaker()
    entries = [(r["file"], r["text"]) for r in voice_rows()]
    out = {}
    for folder, files in sounds.voices(entries, speaker).items():
        for name, data in files.items():
            out["sound\\%s\\%s" % (folder, name)] = data
    return out, speaker.lib is not None


def music_files(index):
    import sounds
    s = STYLES[index]
    data, kind = sounds.music_file(s.name)
    return {"sound\\%s\\default.mp3" % s.name: data}, kind


def sound_resources():
    """[(symbol, id, wav bytes)] of the "sound" resources in resources/resource_ids.h."""
    import sounds
    with open(RESOURCE_IDS, encoding="utf-8") as f:
        ids = sounds.parse_resource_ids(f.read())
    return [(sym, ids[sym], sounds.wav_bytes(sounds.pcm(sounds.effect(sym)))) for sym in sorted(ids, key=ids.get)]


def write_rc(path):
    import sounds
    folder = os.path.join(os.path.dirname(os.path.abspath(path)), "sounds")
    os.makedirs(folder, exist_ok=True)
    entries, blobs = [], []
    for sym, rid, data in sound_resources():
        wav = os.path.join(folder, "%d.wav" % rid)
        _write(wav, data)
        entries.append((sym, wav))
        blobs.append(data)
    # always written, so that the build sees the script newer than the generator
    _write(path, (sounds.resource_script(entries) + sounds.rc_digest_line(blobs)).encode("utf-8"), force=True)
    return len(entries)


# ---------------------------------------------------------------- faces and the INI

def face_files():
    import faces
    entries = faces.faces()
    out = {"Share\\Image\\face\\%d.bmp" % n: D.bmp_bytes(img) for n, _, img in entries}
    out["Share\\Image\\face\\face.ini"] = faces.face_ini(entries)
    return out


def skin_section():
    lines = ["[SKIN]"] + ["Style%d=%s" % (i, s.name) for i, s in enumerate(STYLES)] + ["Default=0"]
    return "\r\n".join(lines) + "\r\n"


def add_skin_section(path):
    """Appends the [SKIN] section to the game INI unless it has one (a
    player's choice of style, written back by the game, is kept)."""
    data = b""
    if os.path.exists(path):
        with open(path, "rb") as f:
            data = f.read()
    for line in data.splitlines():
        if line.strip().lower() == b"[skin]":
            return False
    if data and not data.endswith(b"\n"):
        data += b"\r\n"
    _write(path, data + skin_section().encode("ascii"))
    return True


# ---------------------------------------------------------------- the program manifest

def program_manifest(files):
    """assets_manifest.txt: one line per file written into the program folder."""
    lines = ["# Written by tools/assetgen/assetgen.py: the generated files of the program folder (GBK, tabs).",
             "# kind\tpath\tname\tkey\twidth\theight\tcell_w\tcell_h\tstride\tcells\tframes\tscreen\tfixed",
             "# kind picture: name is the resource name the table registers the file under;",
             "# width x height is the picture (one frame of a .pps), cells of cell_w x cell_h lie stride apart;",
             "# screen: any, small or normal; fixed: yes when the game fixes the sizes.",
             "# kind music and voice: name is what it is; the size columns are -.",
             "# styles\t" + "\t".join(s.name for s in STYLES)]
    for path, r in expanded_pictures():
        lines.append("\t".join(str(v) for v in ("picture", path, r["name"], r["key"], r["width"], r["height"],
                                                r["cell_w"], r["cell_h"], r["stride"], r["cells"], r["frames"],
                                                r["screen"], r["fixed"])))
    texts = {r["file"]: r["text"] or "dice" for r in voice_rows()}
    for path in sorted(files):
        if path.startswith("sound\\"):
            kind = "music" if path.endswith(".mp3") else "voice"
            name = path.split("\\")[1] if kind == "music" else texts.get(path.split("\\")[-1], "")
            lines.append("\t".join([kind, path, name] + ["-"] * 8 + ["any", "yes"]))
    return ("\r\n".join(lines) + "\r\n").encode("gbk")


# ---------------------------------------------------------------- running

def _write(path, data, force=False):
    """Writes a file; one that already holds these bytes is left alone
    (unless force), so that the build's time stamps move only on changes."""
    path = path.replace("\\", os.sep)
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    if os.path.exists(path) and not force:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def generate(program=None, hall=None, jobs=None, log=print):
    """Writes the program folder's and the hall's files; returns {relative path: bytes}."""
    started = time.time()
    files = {}
    notes = []
    workers = jobs if jobs is not None else min(8, os.cpu_count() or 1)
    if program:
        with ProcessPoolExecutor(max_workers=max(1, workers)) as pool:
            styles = [pool.submit(style_files, i) for i in range(len(STYLES))]
            musics = [pool.submit(music_files, i) for i in range(len(STYLES))]
            common = pool.submit(common_files)
            voices = pool.submit(voice_files)
            for f in styles:
                files.update(f.result())
            files.update(common.result())
            for f in musics:
                part, kind = f.result()
                files.update(part)
                if kind != "mp3":
                    notes.append("no libmp3lame: the music files hold RIFF waves")
            part, spoken = voices.result()
            files.update(part)
            if not spoken:
                notes.append("no libespeak-ng: the voices are tones")
        missing = [p for p, _ in expanded_pictures() if p not in files]
        if missing:
            raise SystemExit("assetgen: pictures of the manifest not made: %s" % ", ".join(missing))
        for path, data in files.items():
            _write(os.path.join(program, path), data)
        manifest = program_manifest(files)
        _write(os.path.join(program, "assets_manifest.txt"), manifest, force=True)
        files["assets_manifest.txt"] = manifest
    if hall:
        for path, data in face_files().items():
            _write(os.path.join(hall, path), data)
            files["hall\\" + path] = data
    for n in sorted(set(notes)):
        log("assetgen: %s" % n)
    log("assetgen: %d files in %.1f s" % (len(files), time.time() - started))
    return files


def main(argv=None):
    ap = argparse.ArgumentParser(description="Generate the table game's pictures, sounds and faces.")
    ap.add_argument("--program", help="the program folder (skins\\, sound\\ and the manifest go there)")
    ap.add_argument("--hall", help="the hall's folder (Share\\Image\\face\\ goes there)")
    ap.add_argument("--rc", help="write the \"sound\" resources' script here and their waves beside it")
    ap.add_argument("--ini", help="add the [SKIN] styles to this game INI when it has no [SKIN] section")
    ap.add_argument("--jobs", type=int, help="worker processes (default: the cores, at most 8)")
    a = ap.parse_args(argv)
    if not (a.program or a.hall or a.rc or a.ini):
        ap.error("nothing to do: give --program, --hall, --rc or --ini")
    if a.rc:
        n = write_rc(a.rc)
        print("assetgen: %d sound resources in %s" % (n, a.rc))
    if a.ini:
        if add_skin_section(a.ini):
            print("assetgen: [SKIN] styles added to %s" % a.ini)
    if a.program or a.hall:
        generate(a.program, a.hall, a.jobs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
