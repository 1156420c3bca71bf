"""Golden vectors of the game channel built from its field layouts, with
zlib and the cryptography package as the independent references."""

import os
import struct
import sys
import zlib

import pytest
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from tablesrv import codec, crc32, wire  # noqa: E402


def aes_block(key16, block):
    enc = Cipher(algorithms.AES(key16), modes.ECB()).encryptor()
    return enc.update(block) + enc.finalize()


# ---- CRC-32 ----

def test_crc_check_value_and_table():
    assert crc32.crc32(b"123456789") == 0xCBF43926
    assert crc32.TABLE[1] == 0x77073096
    assert crc32.crc32(b"") == 0


@pytest.mark.parametrize("n", [1, 15, 60, 144, 4060])
def test_crc_agrees_with_zlib(n):
    data = os.urandom(n)
    assert crc32.crc32(data) == zlib.crc32(data)


# ---- AES (FIPS-197 appendix B and C.1) ----

FIPS = [
    ("2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"),
    ("000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"),
]


@pytest.mark.parametrize("key,plain,cipher", FIPS)
def test_fips197_vectors_through_a_key_table(key, plain, cipher):
    table = bytes.fromhex(key) + os.urandom(112)          # only the first 16 bytes count
    out = codec.encrypt_ecb(table, bytes.fromhex(plain))
    # a whole block, then one block of zero bytes that is not enciphered
    assert out == bytes.fromhex(cipher) + bytes(16)
    assert codec.decrypt_ecb(table, bytes.fromhex(cipher)) == bytes.fromhex(plain)


@pytest.mark.parametrize("n,s", [(0, 16), (1, 16), (15, 16), (16, 32), (48, 64), (49, 64), (63, 64), (64, 80)])
def test_cipher_stage_lengths(n, s):
    key = os.urandom(128)
    data = os.urandom(n)
    out = codec.encrypt_ecb(key, data)
    assert len(out) == s == codec.cipher_length(n)
    full = n - n % 16
    expected = b"".join(aes_block(key[:16], data[i:i + 16]) for i in range(0, full, 16))
    if n % 16:
        expected += aes_block(key[:16], data[full:] + bytes(16 - n % 16))
    else:
        expected += bytes(16)
    assert out == expected


def test_ecb_round_trip_of_20_bytes_pads_with_zeros():
    key = os.urandom(128)
    data = os.urandom(20)
    assert codec.decrypt_ecb(key, codec.encrypt_ecb(key, data)) == data + bytes(12)


# ---- the 144-byte frame of an 8-data-byte message ----

def golden_frame(key, word, data, kind, msg_id, serial, reply_wanted):
    plain = struct.pack("<I", 0) + struct.pack("<I", word) + bytes(16) + struct.pack("<I", len(data)) + data
    inner = struct.pack("<IIII", 0, len(plain), 0, 0) + struct.pack("<I", len(plain)) + plain
    s = len(inner) - len(inner) % 16 + 16
    padded = inner + bytes(s - len(inner)) if len(inner) % 16 else inner
    blocks = b"".join(aes_block(key[:16], padded[i:i + 16]) for i in range(0, len(padded), 16))
    if len(inner) % 16 == 0:
        blocks += bytes(16)
    encoded = struct.pack("<IIII", 0x100, len(inner), 0, 0) + struct.pack("<I", s) + blocks
    b = 56 + len(encoded)
    header = struct.pack("<13I", kind, serial, 0, 0, 0, 0, msg_id, 1, 1, 0, reply_wanted, 0, 0)
    frame = bytearray(struct.pack("<I", b) + header + struct.pack("<I", len(encoded)) + encoded)
    struct.pack_into("<II", frame, 12, 1, zlib.crc32(bytes(frame)))
    return bytes(frame)


def test_eight_data_bytes_make_a_144_byte_frame():
    key = os.urandom(128)
    data = bytes(range(1, 9))
    expected = golden_frame(key, 201130, data, 1, 1, 1, 1)
    assert len(expected) == 144 and struct.unpack_from("<I", expected, 0)[0] == 140
    encoded = wire.encode_message(201130, data, key)
    assert len(encoded) == 84
    frames = wire.message_frames(1, 1, encoded, iter([1]).__next__, reply_wanted=1)
    assert frames == [expected]
    f = wire.verify_frame(expected)
    assert (f.kind, f.msg_id, f.seg_index, f.last, f.reply_wanted) == (1, 1, 1, 1, 1)
    assert wire.decode_message(f.chunk, key) == (201130, data, 0)


def test_sixteen_data_bytes_get_a_whole_extra_block():
    key = os.urandom(128)
    encoded = wire.encode_message(201140, bytes(16), key)
    assert struct.unpack_from("<5I", encoded, 0) == (0x100, 64, 0, 0, 80)
    assert len(encoded) == 100
    assert encoded == golden_frame(key, 201140, bytes(16), 1, 1, 1, 0)[60:]


@pytest.mark.parametrize("size,chunks", [(1, [1]), (4000, [4000]), (4001, [4000, 1]), (8001, [4000, 4000, 1])])
def test_chunks_and_segments(size, chunks):
    encoded = os.urandom(size)
    assert [len(c) for c in wire.split_chunks(encoded)] == chunks
    serials = iter(range(7, 100))
    frames = [wire.verify_frame(f) for f in wire.message_frames(2, 9, encoded, serials.__next__)]
    assert [f.seg_index for f in frames] == list(range(1, len(chunks) + 1))
    assert [f.last for f in frames] == [0] * (len(chunks) - 1) + [1]
    assert [f.serial for f in frames] == list(range(7, 7 + len(chunks)))
    assert b"".join(f.chunk for f in frames) == encoded
    assert wire.split_chunks(b"") == []


def test_join_chunks_rejects_a_chunk_beyond_the_payload():
    good = wire.chunk_list([b"ab", b"cde"])
    assert wire.join_chunks(good + b"\x01\x02") == b"abcde"    # short tail ignored
    with pytest.raises(wire.FrameError, match="len = 4001"):
        wire.join_chunks(struct.pack("<I", 4001) + bytes(4001))
    with pytest.raises(wire.FrameError):
        wire.join_chunks(struct.pack("<I", 9) + b"short")


# ---- frame checks and the stream cutter ----

def frame_with_body_length(b):
    return struct.pack("<I", b) + bytes(max(b, 0))


@pytest.mark.parametrize("b,ok", [(24, False), (56, False), (57, True), (4056, True), (4057, False)])
def test_body_length_range(b, ok):
    assert wire.body_length_ok(b) == ok


def test_cutter_rejects_a_bad_length_as_soon_as_it_is_in():
    for b in (0, -5, 56, 0x7FFFFFF0):
        with pytest.raises(wire.FrameError, match="body length"):
            wire.FrameCutter().feed(struct.pack("<i", b))


def test_cutter_takes_pieces_and_runs_of_frames():
    key = os.urandom(128)
    serial = iter(range(1, 100)).__next__
    frames = [wire.message_frames(1, i, wire.encode_message(201020, bytes(16), key), serial)[0]
              for i in (1, 2, 3)]
    cutter = wire.FrameCutter()
    got = []
    for b in frames[0]:
        got += cutter.feed(bytes([b]))
    assert [f.msg_id for f in got] == [1]
    assert [f.msg_id for f in cutter.feed(frames[1] + frames[2])] == [2, 3]


def test_crc_flag_zero_skips_the_check():
    raw = bytearray(wire.build_frame(1, 1, 1, 1, 1, 0, b"x" * 10, crc=False))
    struct.pack_into("<I", raw, 16, 0xDEADBEEF)
    assert wire.verify_frame(bytes(raw)).crc == 0xDEADBEEF


def test_any_changed_byte_fails_the_check():
    raw = wire.build_frame(1, 1, 1, 1, 1, 0, b"payload!", crc=True)
    wire.verify_frame(raw)
    for pos in (0, 4, 8, 20, 28, 36, 44, 56, 60, len(raw) - 1):
        bad = bytearray(raw)
        bad[pos] ^= 0x01
        with pytest.raises(wire.FrameError):
            wire.verify_frame(bytes(bad))


@pytest.mark.parametrize("field,value,reason", [
    (4, 3, "kind"), (28, 0, "message id"), (32, 0, "segment index"), (56, 9, "chunk length")])
def test_header_checks(field, value, reason):
    raw = bytearray(wire.build_frame(1, 1, 1, 1, 1, 0, b"12345678", crc=False))
    struct.pack_into("<I", raw, field, value)
    with pytest.raises(wire.FrameError, match=reason):
        wire.verify_frame(bytes(raw))


# ---- reassembly of kind-1 messages ----

def seg(msg_id, index, last, chunk=b"c"):
    return wire.verify_frame(wire.build_frame(1, 1, msg_id, index, last, 0, chunk, crc=False))


def test_assembler_drops_strays_and_abandons_on_another_message():
    a = wire.MessageAssembler()
    assert a.add(seg(5, 2, 1))[0] == "dropped"              # nothing in progress
    assert a.add(seg(5, 1, 0, b"A"))[0] == "partial"
    assert a.add(seg(6, 1, 0))[0] == "dropped"              # another message: both gone
    assert a.add(seg(5, 2, 1))[0] == "dropped"
    assert a.add(seg(7, 1, 0, b"X"))[0] == "partial"
    assert a.add(seg(7, 2, 1, b"Y")) == ("complete", (7, 0, b"XY"))


# ---- the zlib stage ----

def test_deflate_ends_with_a_sync_flush_and_no_trailer():
    data = b"table " * 1000
    out = codec.deflate_sync(data)
    assert out[0] == 0x78 and (out[0] << 8 | out[1]) % 31 == 0    # zlib header
    assert out.endswith(b"\x00\x00\xff\xff")                        # empty stored block
    with pytest.raises(zlib.error):
        zlib.decompress(out)                                       # not finished
    assert zlib.decompressobj().decompress(out) == data


def test_inflate_accepts_an_unfinished_stream_of_an_independent_deflater():
    data = os.urandom(50000) + bytes(50000)
    co = zlib.compressobj()
    stream = co.compress(data) + co.flush(zlib.Z_SYNC_FLUSH)
    assert codec.inflate_capped(stream) == data


def test_inflate_is_capped_and_checked():
    co = zlib.compressobj(9)
    bomb = co.compress(bytes(codec.MAX_INFLATED_BYTES + 1)) + co.flush(zlib.Z_SYNC_FLUSH)
    with pytest.raises(codec.CodecError, match="too long"):
        codec.inflate_capped(bomb)
    with pytest.raises(codec.CodecError, match="corrupt"):
        codec.inflate_capped(b"\x78\x9c\xff\xff\xff\xff")
    with pytest.raises(codec.CodecError, match="empty"):
        codec.inflate_capped(zlib.compressobj().flush(zlib.Z_SYNC_FLUSH))


def test_compressed_message_round_trip_and_stage_headers():
    key = os.urandom(128)
    data = b"\x01\x02" * 3000
    encoded = codec.encode(wire.plain_form(211040, data), key, 0x100, 0x400)
    flags, n, _, _, s = struct.unpack_from("<5I", encoded, 0)
    assert flags == 0x100 and s == codec.cipher_length(n) == len(encoded) - 20
    inner = codec.decrypt_ecb(key, encoded[20:])[:n]
    assert struct.unpack_from("<5I", inner, 0)[:2] == (0x400, 28 + len(data))
    assert wire.decode_message(encoded, key) == (211040, data, 0)


def test_plain_stages_pass_through():
    plain = wire.plain_form(10, b"abc")
    encoded = codec.encode(plain, None, 0, 0)
    assert encoded == struct.pack("<5I", 0, 51, 0, 0, 51) + struct.pack("<5I", 0, 31, 0, 0, 31) + plain
    assert wire.decode_message(encoded, os.urandom(128)) == (10, b"abc", 0)


def decode_error(encoded, key):
    with pytest.raises(codec.CodecError):
        wire.decode_message(encoded, key)


def test_decode_failures():
    key = os.urandom(128)
    good = bytearray(wire.encode_message(201001, b"", key))
    decode_error(bytes(good[:19]), key)                      # shorter than a stage header
    decode_error(bytes(good[:-1]), key)                      # stage length one more than the data
    decode_error(bytes(good) + b"\x00", key)
    longer = bytearray(good)
    struct.pack_into("<I", longer, 4, struct.unpack_from("<I", longer, 16)[0] + 1)
    decode_error(bytes(longer), key)                         # input length beyond the stage
    decode_error(codec.encode(b"\x00" * 27, key), key)       # plain form shorter than 28
    bad_len = bytearray(wire.plain_form(1, b"ab"))
    struct.pack_into("<I", bad_len, 24, 3)
    decode_error(codec.encode(bytes(bad_len), key), key)     # data length beyond the data
    no_bit = struct.pack("<5I", 0x200, 0, 0, 0, 0)
    decode_error(no_bit, key)                                # cipher flags without the bit
