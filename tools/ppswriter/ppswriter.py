#!/usr/bin/python3
"""Writer of the engine's .pps pictures and .quad palettes.

Frames are given in their decoded layout (what the game's decoder produces):
  indexed:          1 byte per pixel (palette index)
  indexed + alpha:  2 bytes per pixel (index, alpha)
  colour:           4 bytes per pixel (blue, green, red, alpha); without an
                    alpha plane the alpha bytes are not stored (they decode as 0xFF)

Only the standard library is used (zlib, struct, argparse).
"""

import argparse
import struct
import sys
import zlib

# Picture flags.
FLAG_COLOR_KEY = 0x1
FLAG_GLOBAL_PALETTE = 0x2
FLAG_LOCAL_PALETTE = 0x4
FLAG_ALPHA = 0x8
FLAG_DURATIONS = 0x10
FLAG_HOTSPOT = 0x20

# Frame flags.
FRAME_INDEXED = 0x1
FRAME_ALPHA = 0x4
FRAME_ZLIB = 0x20  # codec 6: part 1 is zlib

CODEC_STORED, CODEC_NONE, CODEC_RLE, CODEC_RLE_ZLIB, CODEC_ZLIB, CODEC_MIXED = 1, 2, 3, 4, 5, 6

HEADER_SIZE = 32
FRAME_HEADER_SIZE = 20
PALETTE_NAME_SIZE = 32
MAX_RUN = 16383  # 6 + 8 bits of count
MAX_PALETTE_ENTRIES = 256


def _put_op(out, kind, n):
    if n < 64:
        out.append((n << 2) | kind)
    else:
        out.append(((n & 63) << 2) | (kind + 2))
        out.append(n >> 6)


def encode_rle(data, unit):
    """Run-length code of `data` in units of `unit` bytes (1 or 3)."""
    if len(data) % unit:
        raise ValueError("data is not a whole number of units")
    units = [bytes(data[i:i + unit]) for i in range(0, len(data), unit)]
    out = bytearray()
    i, count = 0, len(units)
    while i < count:
        run = 1
        while i + run < count and run < MAX_RUN and units[i + run] == units[i]:
            run += 1
        if run >= 2:
            _put_op(out, 0, run)
            out += units[i]
            i += run
            continue
        lit = 1
        while (i + lit < count and lit < MAX_RUN
               and not (i + lit + 1 < count and units[i + lit] == units[i + lit + 1])):
            lit += 1
        _put_op(out, 1, lit)
        for u in units[i:i + lit]:
            out += u
        i += lit
    return bytes(out)


class Frame:
    def __init__(self, pixels, duration=0, zlib_part1=False):
        self.pixels = bytes(pixels)
        self.duration = duration
        self.zlib_part1 = zlib_part1


def _bytes_per_pixel(indexed, alpha):
    if indexed:
        return 2 if alpha else 1
    return 4


def _frame_parts(codec, frame, count, indexed, alpha):
    bpp = _bytes_per_pixel(indexed, alpha)
    px = frame.pixels
    if len(px) != count * bpp:
        raise ValueError("frame has %d bytes, expected %d" % (len(px), count * bpp))
    if codec == CODEC_STORED:
        return px, b""
    if indexed:
        plane1 = px[0::2] if alpha else px
        plane2 = px[1::2] if alpha else b""
        unit = 1
    else:
        plane = bytearray(count * 3)
        plane[0::3], plane[1::3], plane[2::3] = px[0::4], px[1::4], px[2::4]
        plane1 = bytes(plane)
        plane2 = px[3::4] if alpha else b""
        unit = 3
    if codec in (CODEC_RLE, CODEC_RLE_ZLIB):
        part1 = encode_rle(plane1, unit)
    elif codec == CODEC_ZLIB:
        part1 = zlib.compress(plane1, 9)
    elif codec == CODEC_MIXED:
        part1 = zlib.compress(plane1, 9) if frame.zlib_part1 else encode_rle(plane1, unit)
    else:
        return b"", b""
    if not alpha:
        return part1, b""
    part2 = encode_rle(plane2, 1) if codec == CODEC_RLE else zlib.compress(plane2, 9)
    return part1, part2


def write_pps(width, height, frames, codec=CODEC_RLE, indexed=False, alpha=False,
              palette=None, palette_name=None, color_key=0xFF00FF, use_key=False,
              durations=False, hotspot=None):
    """Returns the bytes of a .pps file.

    palette: local palette bytes (R, G, B per entry) for indexed pictures;
    palette_name: name of a global palette instead (at most 31 bytes).
    """
    if not frames:
        raise ValueError("a picture needs at least one frame")
    if not (0 < width < 65536 and 0 < height < 65536) or len(frames) > 65535:
        raise ValueError("size out of range")
    flags = (FLAG_ALPHA if alpha else 0) | (FLAG_COLOR_KEY if use_key else 0)
    flags |= FLAG_DURATIONS if durations else 0
    flags |= FLAG_HOTSPOT if hotspot is not None else 0
    entries = 0
    if indexed:
        if palette_name is not None:
            name = palette_name.encode("gbk") if isinstance(palette_name, str) else bytes(palette_name)
            if len(name) >= PALETTE_NAME_SIZE:
                raise ValueError("palette name too long")
            flags |= FLAG_GLOBAL_PALETTE
        elif palette is not None:
            if len(palette) % 3 or len(palette) // 3 > 65535:
                raise ValueError("palette must be whole R, G, B entries")
            entries = len(palette) // 3
            flags |= FLAG_LOCAL_PALETTE
        else:
            raise ValueError("an indexed picture needs a palette or a palette name")
    elif palette is not None or palette_name is not None:
        raise ValueError("a colour picture has no palette")
    count = width * height
    frame_size = count * _bytes_per_pixel(indexed, alpha)
    out = bytearray(b"pps")
    out.append(codec)
    out += struct.pack("<IHHHHIIIHH", flags, len(frames), width, height, 0, color_key,
                       frame_size * len(frames), 0, entries, 0)
    if flags & FLAG_GLOBAL_PALETTE:
        out += name.ljust(PALETTE_NAME_SIZE, b"\0")
    elif flags & FLAG_LOCAL_PALETTE:
        out += bytes(palette)
    frame_flags = (FRAME_INDEXED if indexed else 0) | (FRAME_ALPHA if alpha else 0)
    for f in frames:
        if not isinstance(f, Frame):
            f = Frame(f)
        part1, part2 = _frame_parts(codec, f, count, indexed, alpha)
        ff = frame_flags | (FRAME_ZLIB if codec == CODEC_MIXED and f.zlib_part1 else 0)
        out += struct.pack("<HHIIII", ff, 0, f.duration, len(part1), len(part2), frame_size)
        out += part1 + part2
    if hotspot is not None:
        first, second = hotspot
        out += struct.pack("<I", ((first & 0xFFFF) << 16) | (second & 0xFFFF))
    return bytes(out)


def write_quad(name, rgb):
    """Returns the bytes of a .quad palette: name[32], u16 count, R G B entries."""
    raw = name.encode("gbk") if isinstance(name, str) else bytes(name)
    if len(raw) >= PALETTE_NAME_SIZE:
        raise ValueError("palette name too long")
    if len(rgb) % 3 or len(rgb) // 3 > MAX_PALETTE_ENTRIES:
        raise ValueError("a palette holds whole entries, at most 256")
    return raw.ljust(PALETTE_NAME_SIZE, b"\0") + struct.pack("<H", len(rgb) // 3) + bytes(rgb)


def main(argv=None):
    ap = argparse.ArgumentParser(description="Write a .pps picture or a .quad palette.")
    sub = ap.add_subparsers(dest="command", required=True)
    p = sub.add_parser("pps", help="picture from raw decoded frames")
    p.add_argument("--width", type=int, required=True)
    p.add_argument("--height", type=int, required=True)
    p.add_argument("--codec", type=int, default=CODEC_RLE, choices=range(1, 7))
    p.add_argument("--alpha", action="store_true", help="frames carry alpha")
    p.add_argument("--palette", help="raw R, G, B palette file (indexed frames)")
    p.add_argument("--palette-name", help="global palette name (indexed frames)")
    p.add_argument("--key", type=lambda s: int(s, 0), help="colour key (index or 0x00BBGGRR)")
    p.add_argument("--duration", type=int, action="append", help="per frame, milliseconds")
    p.add_argument("--hotspot", type=int, nargs=2)
    p.add_argument("--zlib-part1", action="store_true", help="codec 6: zlib instead of run-length")
    p.add_argument("frames", nargs="+", help="raw decoded frame files")
    p.add_argument("-o", "--output", required=True)
    q = sub.add_parser("quad", help="palette from a raw R, G, B file")
    q.add_argument("--name", required=True)
    q.add_argument("rgb")
    q.add_argument("-o", "--output", required=True)
    args = ap.parse_args(argv)
    try:
        if args.command == "quad":
            with open(args.rgb, "rb") as f:
                data = write_quad(args.name, f.read())
        else:
            durations = args.duration or []
            if durations and len(durations) != len(args.frames):
                raise ValueError("one --duration per frame")
            frames = []
            for i, path in enumerate(args.frames):
                with open(path, "rb") as f:
                    frames.append(Frame(f.read(), durations[i] if durations else 0, args.zlib_part1))
            palette = None
            if args.palette:
                with open(args.palette, "rb") as f:
                    palette = f.read()
            indexed = palette is not None or args.palette_name is not None
            data = write_pps(args.width, args.height, frames, args.codec, indexed, args.alpha,
                             palette, args.palette_name,
                             args.key if args.key is not None else 0xFF00FF,
                             args.key is not None, bool(durations),
                             tuple(args.hotspot) if args.hotspot else None)
    except (OSError, ValueError) as e:
        print("ppswriter: %s" % e, file=sys.stderr)
        return 1
    with open(args.output, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
