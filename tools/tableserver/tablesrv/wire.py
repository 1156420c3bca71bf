"""Frames of the game channel: the greeting, segment frames with CRC-32,
chunk lists and the plain form of a message.  All integers little-endian."""

import struct

from . import codec
from .crc32 import crc32

GREETING_TEXT = b"Hello! Game Channel.\x00"
MAX_GREETING_BYTES = 256

KIND_MESSAGE = 1
KIND_REPLY = 2

APP_HEADER_BYTES = 24
PLAIN_PREFIX_BYTES = APP_HEADER_BYTES + 4
SEGMENT_HEADER_BYTES = 52
FRAME_PREFIX_BYTES = 4 + SEGMENT_HEADER_BYTES + 4     # B, header, chunk length
MAX_PAYLOAD = 4000
MIN_BODY = SEGMENT_HEADER_BYTES + 4 + 1               # 57
CRC_FLAG_OFFSET = 12
CRC_OFFSET = 16
# Largest reassembled message accepted from a peer.
MAX_MESSAGE_BYTES = 1 << 20

# B, kind, serial, crc flag, crc, 0, 0, message id, segment index, last,
# 0, reply wanted, 0, 0, chunk length
_FRAME = struct.Struct("<IIIIIIIiiIIIIII")
assert _FRAME.size == FRAME_PREFIX_BYTES


class FrameError(Exception):
    pass


def greeting(text=GREETING_TEXT):
    return struct.pack("<I", len(text)) + text


def plain_form(word, data=b""):
    """24-byte application header (its second word the id or reply code),
    the data length, the data."""
    return struct.pack("<II16xI", 0, word & 0xFFFFFFFF, len(data)) + bytes(data)


def parse_plain(buf):
    """(id word, data, bytes left over) of a plain form."""
    if len(buf) < PLAIN_PREFIX_BYTES:
        raise codec.CodecError("plain form shorter than %d bytes" % PLAIN_PREFIX_BYTES)
    word = struct.unpack_from("<I", buf, 4)[0]
    n = struct.unpack_from("<i", buf, APP_HEADER_BYTES)[0]
    if n < 0 or n > len(buf) - PLAIN_PREFIX_BYTES:
        raise codec.CodecError("data length %d, %d bytes follow" % (n, len(buf) - PLAIN_PREFIX_BYTES))
    data = bytes(buf[PLAIN_PREFIX_BYTES:PLAIN_PREFIX_BYTES + n])
    return word, data, len(buf) - PLAIN_PREFIX_BYTES - n


def split_chunks(encoded, max_payload=MAX_PAYLOAD):
    """Full chunks of max_payload, the last one 1..max_payload; none for empty input."""
    if not 1 <= max_payload <= MAX_PAYLOAD:
        raise ValueError("max payload out of range")
    return [bytes(encoded[i:i + max_payload]) for i in range(0, len(encoded), max_payload)]


def chunk_list(chunks):
    return b"".join(struct.pack("<I", len(c)) + c for c in chunks)


def join_chunks(buf, max_payload=MAX_PAYLOAD):
    """Bytes of every chunk of a chunk list; up to 4 trailing bytes ignored."""
    out = bytearray()
    pos = 0
    while len(buf) - pos > 4:
        n = struct.unpack_from("<i", buf, pos)[0]
        pos += 4
        if n > max_payload or n < 0 or n > len(buf) - pos:
            raise FrameError("packet length error! len = %d" % n)
        out += buf[pos:pos + n]
        pos += n
    return bytes(out)


def build_frame(kind, serial, msg_id, seg_index, last, reply_wanted, chunk, crc=True):
    head = _FRAME.pack(SEGMENT_HEADER_BYTES + 4 + len(chunk), kind, serial, 0, 0, 0, 0,
                       msg_id, seg_index, 1 if last else 0, 0, 1 if reply_wanted else 0,
                       0, 0, len(chunk))
    frame = bytearray(head + bytes(chunk))
    if crc:
        value = crc32(frame)
        struct.pack_into("<II", frame, CRC_FLAG_OFFSET, 1, value)
    return bytes(frame)


class Frame:
    __slots__ = ("body_length", "kind", "serial", "crc_flag", "crc", "msg_id",
                 "seg_index", "last", "reply_wanted", "chunk_length", "chunk", "raw")

    def __init__(self, raw):
        self.raw = bytes(raw)
        (self.body_length, self.kind, self.serial, self.crc_flag, self.crc, _, _,
         self.msg_id, self.seg_index, self.last, _, self.reply_wanted, _, _,
         self.chunk_length) = _FRAME.unpack_from(raw, 0)
        self.chunk = bytes(raw[FRAME_PREFIX_BYTES:])


def body_length_ok(b, max_payload=MAX_PAYLOAD):
    return MIN_BODY <= b <= max_payload + SEGMENT_HEADER_BYTES + 4


def verify_frame(raw, max_payload=MAX_PAYLOAD):
    """Checks one whole frame (B + 4 bytes) and returns it parsed."""
    b = struct.unpack_from("<i", raw, 0)[0]
    if not body_length_ok(b, max_payload):
        raise FrameError("body length %d out of range" % b)
    if len(raw) != b + 4:
        raise FrameError("frame of %d bytes for body length %d" % (len(raw), b))
    f = Frame(raw)
    if f.crc_flag:
        zeroed = bytearray(raw)
        struct.pack_into("<II", zeroed, CRC_FLAG_OFFSET, 0, 0)
        if crc32(zeroed) != f.crc:
            raise FrameError("crc mismatch")
    if f.kind not in (KIND_MESSAGE, KIND_REPLY):
        raise FrameError("kind %d" % f.kind)
    if f.msg_id <= 0:
        raise FrameError("message id %d" % f.msg_id)
    if f.seg_index <= 0:
        raise FrameError("segment index %d" % f.seg_index)
    if f.chunk_length != b - SEGMENT_HEADER_BYTES - 4:
        raise FrameError("chunk length %d for body length %d" % (f.chunk_length, b))
    return f


class FrameCutter:
    """Cuts a byte stream that arrives in any pieces into checked frames.
    The body length is range-checked as soon as its 4 bytes are in, so a
    hostile length never makes the buffer grow."""

    def __init__(self, max_payload=MAX_PAYLOAD):
        self.max_payload = max_payload
        self.buf = bytearray()
        self.frames_before_error = []

    def feed(self, data):
        """The frames completed by data.  On a bad frame FrameError is raised
        and the good frames before it are left in frames_before_error."""
        self.buf += data
        frames = self.frames_before_error = []
        while len(self.buf) >= 4:
            b = struct.unpack_from("<i", self.buf, 0)[0]
            if not body_length_ok(b, self.max_payload):
                raise FrameError("body length %d out of range" % b)
            if len(self.buf) < b + 4:
                break
            raw = bytes(self.buf[:b + 4])
            del self.buf[:b + 4]
            frames.append(verify_frame(raw, self.max_payload))
        return frames


class GreetingReader:
    """Reads the u32 length and the text of the greeting; returns
    (text, rest of the stream) once complete, else None."""

    def __init__(self):
        self.buf = bytearray()

    def feed(self, data):
        self.buf += data
        if len(self.buf) < 4:
            return None
        n = struct.unpack_from("<I", self.buf, 0)[0]
        if n > MAX_GREETING_BYTES:
            raise FrameError("greeting length %d" % n)
        if len(self.buf) < 4 + n:
            return None
        return bytes(self.buf[4:4 + n]), bytes(self.buf[4 + n:])


class MessageAssembler:
    """Joins the segments of kind-1 messages: an in-progress message (id M,
    last index I) is abandoned, and the segment dropped, when a segment of
    another id or out of order arrives; without one, only index 1 starts."""

    def __init__(self, max_bytes=MAX_MESSAGE_BYTES):
        self.max_bytes = max_bytes
        self.last_frames = []       # the frames of the last complete message
        self.reset()

    def reset(self):
        self.msg_id = 0
        self.index = 0
        self.reply_wanted = 0
        self.chunks = []
        self.frames = []
        self.size = 0

    def add(self, f):
        """Returns ("dropped", reason), ("partial", None) or
        ("complete", (msg_id, reply_wanted, joined bytes))."""
        if self.msg_id == 0:
            if f.seg_index != 1:
                return "dropped", "segment %d with no message in progress" % f.seg_index
            self.msg_id, self.index, self.reply_wanted = f.msg_id, 1, f.reply_wanted
        elif f.msg_id != self.msg_id or f.seg_index != self.index + 1:
            reason = "segment %d of message %d while %d of message %d was last" % (
                f.seg_index, f.msg_id, self.index, self.msg_id)
            self.reset()
            return "dropped", reason
        else:
            self.index = f.seg_index
        self.size += len(f.chunk)
        if self.size > self.max_bytes:
            self.reset()
            return "dropped", "message longer than %d bytes" % self.max_bytes
        self.chunks.append(f.chunk)
        self.frames.append(f)
        if not f.last:
            return "partial", None
        done = (self.msg_id, self.reply_wanted, b"".join(self.chunks))
        self.last_frames = self.frames
        self.reset()
        return "complete", done


def encode_message(word, data, key_table, cipher_flags=codec.CIPHER_FLAG, compress_flags=0):
    return codec.encode(plain_form(word, data), key_table, cipher_flags, compress_flags)


def decode_message(joined, key_table):
    """(id word, data, bytes left over) of a joined, encoded message."""
    return parse_plain(codec.decode(joined, key_table))


def same_as_own_encoding(frames, plain, key_table, cipher_flags, compress_flags):
    """True when the frames are byte for byte what this encoder writes for
    the same plain form, stage flags and header fields."""
    if not frames:
        return False
    first = frames[0]
    encoded = codec.encode(plain, key_table, cipher_flags, compress_flags)
    payload = len(first.chunk) if len(frames) > 1 else MAX_PAYLOAD
    chunks = split_chunks(encoded, payload)
    if len(chunks) != len(frames):
        return False
    for i, (f, c) in enumerate(zip(frames, chunks)):
        own = build_frame(first.kind, f.serial, first.msg_id, i + 1, i == len(chunks) - 1,
                          first.reply_wanted, c, bool(f.crc_flag))
        if own != f.raw:
            return False
    return True


def message_frames(kind, msg_id, encoded, next_serial, reply_wanted=0,
                   max_payload=MAX_PAYLOAD, crc=True):
    chunks = split_chunks(encoded, max_payload)
    return [build_frame(kind, next_serial(), msg_id, i + 1, i == len(chunks) - 1,
                        reply_wanted, c, crc) for i, c in enumerate(chunks)]
