"""Tests of the .pps writer against a reader written here from the file layout."""

import os
import random
import struct
import subprocess
import sys
import zlib

import pytest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import ppswriter  # noqa: E402


def decode_rle(data, unit, size):
    out = bytearray()
    pos = 0
    while pos < len(data):
        b = data[pos]
        pos += 1
        kind, n = b & 3, b >> 2
        if kind >= 2:
            n |= data[pos] << 6
            pos += 1
        if kind in (0, 2):
            out += data[pos:pos + unit] * n
            pos += unit
        else:
            out += data[pos:pos + n * unit]
            pos += n * unit
    assert len(out) <= size
    return bytes(out)


def read_pps(data):
    """Decodes a .pps file by the layout: returns (header dict, frames)."""
    assert data[:3] == b"pps"
    codec = data[3]
    flags, nframes, w, h, _, key, decoded, _, entries, _ = struct.unpack_from("<IHHHHIIIHH", data, 4)
    pos = 32
    head = dict(codec=codec, flags=flags, frames=nframes, width=w, height=h, key=key,
                decoded=decoded, entries=entries)
    if flags & 0x2:
        head["name"] = data[pos:pos + 32].split(b"\0")[0]
        pos += 32
    elif flags & 0x4:
        head["palette"] = data[pos:pos + entries * 3]
        pos += entries * 3
    frames = []
    count = w * h
    for _ in range(nframes):
        ff, _, dur, s1, s2, fsize = struct.unpack_from("<HHIIII", data, pos)
        pos += 20
        p1, p2 = data[pos:pos + s1], data[pos + s1:pos + s1 + s2]
        pos += s1 + s2
        indexed, alpha = ff & 1, ff & 4
        if codec == 1:
            frames.append((dur, p1[:fsize]))
            continue
        unit = 1 if indexed else 3
        plane_size = count * unit
        if codec == 5 or (codec == 6 and ff & 0x20):
            plane1 = zlib.decompress(p1)
        else:
            plane1 = decode_rle(p1, unit, plane_size)
        if alpha:
            plane2 = decode_rle(p2, 1, count) if codec == 3 else zlib.decompress(p2)
        else:
            plane2 = b"\xff" * count
        if indexed and not alpha:
            px = plane1
        elif indexed:
            px = bytes(b for i in range(count) for b in (plane1[i], plane2[i]))
        else:
            px = bytes(b for i in range(count) for b in (*plane1[3 * i:3 * i + 3], plane2[i]))
        assert len(px) == fsize
        frames.append((dur, px))
    if flags & 0x20:
        (v,) = struct.unpack_from("<I", data, pos)
        head["hotspot"] = (v >> 16, v & 0xFFFF)
        pos += 4
    assert pos == len(data)
    return head, frames


RLE_CASES = [
    (b"\x41\x41\x41", 1, b"\x0c\x41"),
    (b"\x41\x42", 1, b"\x09\x41\x42"),
    (b"\x58" * 64, 1, b"\x02\x01\x58"),
    (b"\x07" * 16383, 1, b"\xfe\xff\x07"),
    (b"\x01\x02\x03" * 2, 3, b"\x08\x01\x02\x03"),
]


@pytest.mark.parametrize("data,unit,coded", RLE_CASES)
def test_rle_operations(data, unit, coded):
    assert ppswriter.encode_rle(data, unit) == coded
    assert decode_rle(coded, unit, len(data)) == data


def test_rle_long_and_mixed():
    rng = random.Random(7)
    data = bytes(rng.choice([0, 0, 0, 5, rng.randrange(256)]) for _ in range(40000))
    assert decode_rle(ppswriter.encode_rle(data, 1), 1, len(data)) == data
    data3 = bytes(rng.choice([1, 2]) for _ in range(3 * 20000))
    assert decode_rle(ppswriter.encode_rle(data3, 3), 3, len(data3)) == data3


def frame_pixels(rng, w, h, indexed, alpha):
    out = bytearray()
    for i in range(w * h):
        v = (i // 9) & 0xFF if (i // 30) % 2 else rng.randrange(256)
        if indexed:
            out += bytes([v, (v * 3) & 0xFF]) if alpha else bytes([v])
        else:
            out += bytes([v, v ^ 0x33, 7, (v * 5) & 0xFF if alpha else 0xFF])
    return bytes(out)


@pytest.mark.parametrize("codec,zlib_part1", [(1, False), (3, False), (4, False), (5, False),
                                              (6, False), (6, True)])
@pytest.mark.parametrize("indexed,alpha", [(True, False), (True, True), (False, False), (False, True)])
def test_round_trip(codec, zlib_part1, indexed, alpha):
    rng = random.Random(codec * 4 + indexed * 2 + alpha)
    w, h = 17, 11
    frames = [ppswriter.Frame(frame_pixels(rng, w, h, indexed, alpha), 50 + i, zlib_part1)
              for i in range(3)]
    palette = bytes(range(48)) if indexed else None
    data = ppswriter.write_pps(w, h, frames, codec, indexed, alpha, palette=palette,
                               durations=True, hotspot=(-2, 9))
    head, got = read_pps(data)
    assert head["codec"] == codec
    assert head["frames"] == 3 and head["width"] == w and head["height"] == h
    assert head["decoded"] == sum(len(f.pixels) for f in frames)
    assert head["flags"] & 0x10 and head["flags"] & 0x20
    assert bool(head["flags"] & 0x8) == alpha
    assert head["hotspot"] == (0xFFFE, 9)
    if indexed:
        assert head["palette"] == palette and head["entries"] == 16
    for (dur, px), f in zip(got, frames):
        assert dur == f.duration
        assert px == f.pixels


def test_header_bytes_by_layout():
    data = ppswriter.write_pps(2, 1, [b"\x05\x06"], codec=1, indexed=True,
                               palette_name="desk", color_key=5, use_key=True)
    expected = (b"pps\x01" + struct.pack("<I", 0x1 | 0x2) + struct.pack("<HHH", 1, 2, 1) + b"\0\0"
                + struct.pack("<II", 5, 2) + b"\0" * 4 + b"\0\0" + b"\0\0"
                + b"desk".ljust(32, b"\0")
                + struct.pack("<HHIIII", 0x1, 0, 0, 2, 0, 2) + b"\x05\x06")
    assert data == expected


def test_quad_layout():
    data = ppswriter.write_quad("p", bytes([1, 2, 3, 4, 5, 6]))
    assert data[:32] == b"p".ljust(32, b"\0")
    assert struct.unpack_from("<H", data, 0x20)[0] == 2
    assert data[0x22:] == bytes([1, 2, 3, 4, 5, 6])
    with pytest.raises(ValueError):
        ppswriter.write_quad("x" * 32, b"")
    with pytest.raises(ValueError):
        ppswriter.write_quad("p", bytes(257 * 3))


def test_refuses_inconsistent_pictures():
    with pytest.raises(ValueError):
        ppswriter.write_pps(2, 2, [b"\0" * 3], indexed=True, palette=b"\0\0\0")  # short frame
    with pytest.raises(ValueError):
        ppswriter.write_pps(2, 2, [b"\0" * 4], indexed=True)  # no palette
    with pytest.raises(ValueError):
        ppswriter.write_pps(2, 2, [])
    with pytest.raises(ValueError):
        ppswriter.write_pps(2, 2, [b"\0" * 16], palette=b"\0\0\0")  # colour with a palette


def test_command_line(tmp_path):
    frame = tmp_path / "f.raw"
    frame.write_bytes(bytes([1, 2, 3, 255]) * 6)
    out = tmp_path / "x.pps"
    script = os.path.join(os.path.dirname(__file__), "..", "ppswriter.py")
    r = subprocess.run([sys.executable, script, "pps", "--width", "3", "--height", "2",
                        "--codec", "5", "--alpha", "--duration", "40", "--hotspot", "1", "2",
                        str(frame), "-o", str(out)], capture_output=True)
    assert r.returncode == 0, r.stderr
    head, frames = read_pps(out.read_bytes())
    assert head["codec"] == 5 and head["hotspot"] == (1, 2)
    assert frames == [(40, bytes([1, 2, 3, 255]) * 6)]
    r = subprocess.run([sys.executable, script, "pps", "--width", "4", "--height", "2",
                        str(frame), "-o", str(out)], capture_output=True)
    assert r.returncode == 1 and b"expected" in r.stderr
