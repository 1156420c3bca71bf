"""The two-stage packet codec: a compression stage (zlib) inside a cipher stage
(AES-128 in ECB mode).  Each stage is written as a 16-byte stage header
{flags, input length, 0, 0}, a u32 stage length and the stage data."""

import struct
import zlib

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

CIPHER_FLAG = 0x100
COMPRESS_FLAG = 0x400
BLOCK = 16
STAGE_HEADER_BYTES = 16
STAGE_PREFIX_BYTES = STAGE_HEADER_BYTES + 4
KEY_TABLE_BYTES = 128
AES_KEY_BYTES = 16

# zlib work areas of the client's loops: input pieces when deflating,
# output pieces when inflating.
DEFLATE_PIECE = 32768
INFLATE_PIECE = 4096
# Largest output one compression stage may inflate to.
MAX_INFLATED_BYTES = 1 << 20


class CodecError(Exception):
    pass


def cipher_length(n):
    """Stage data length for n input bytes: always 1 to 16 bytes more."""
    return n - (n % BLOCK) + BLOCK


def _aes(key_table):
    if len(key_table) < AES_KEY_BYTES:
        raise CodecError("key too short")
    return Cipher(algorithms.AES(bytes(key_table[:AES_KEY_BYTES])), modes.ECB())


def encrypt_ecb(key_table, data):
    """Whole blocks enciphered; a 1..15-byte rest zero-padded and enciphered;
    for a multiple of 16 (0 included) one block of zero bytes, not enciphered."""
    rest = len(data) % BLOCK
    enc = _aes(key_table).encryptor()
    if rest:
        out = enc.update(bytes(data) + bytes(BLOCK - rest))
    else:
        out = enc.update(bytes(data)) + bytes(BLOCK)
    return out + enc.finalize()


def decrypt_ecb(key_table, data):
    """Deciphers block by block; a short trailing part is zero-padded first."""
    rest = len(data) % BLOCK
    padded = bytes(data) + (bytes(BLOCK - rest) if rest else b"")
    dec = _aes(key_table).decryptor()
    return dec.update(padded) + dec.finalize()


def stage(flags, input_length, data):
    return struct.pack("<5I", flags, input_length, 0, 0, len(data)) + bytes(data)


def split_stage(buf):
    """(flags, input length, stage length, rest) of one stage; bounds checked."""
    if len(buf) < STAGE_PREFIX_BYTES:
        raise CodecError("stage shorter than its header")
    flags, input_length, _, _, stage_length = struct.unpack_from("<5I", buf, 0)
    return flags, input_length, stage_length, bytes(buf[STAGE_PREFIX_BYTES:])


def deflate_sync(data):
    """zlib wrapper, default level, every piece ended by a sync flush; the
    stream is never finished (no final block, no Adler-32 trailer)."""
    co = zlib.compressobj(zlib.Z_DEFAULT_COMPRESSION, zlib.DEFLATED, 15)
    out = []
    for i in range(0, len(data), DEFLATE_PIECE):
        out.append(co.compress(data[i:i + DEFLATE_PIECE]))
        out.append(co.flush(zlib.Z_SYNC_FLUSH))
    return b"".join(out)


def inflate_capped(data, cap=MAX_INFLATED_BYTES):
    """Inflates a stream that need not be finished; fails on corrupt data,
    on empty output and on output beyond cap."""
    do = zlib.decompressobj(15)
    out = bytearray()
    try:
        for i in range(0, len(data), INFLATE_PIECE):
            out += do.decompress(data[i:i + INFLATE_PIECE], cap + 1 - len(out))
            if len(out) > cap or do.unconsumed_tail:
                raise CodecError("inflated data too long")
    except zlib.error as e:
        raise CodecError("corrupt zlib data: %s" % e) from None
    if not out:
        raise CodecError("empty inflate output")
    return bytes(out)


def encode(plain, key_table, cipher_flags=CIPHER_FLAG, compress_flags=0):
    """Compression stage, then cipher stage.  A compression that gives no
    output leaves its stage not applied (flags 0)."""
    inner = None
    if compress_flags & COMPRESS_FLAG and plain:
        packed = deflate_sync(plain)
        if packed:
            inner = stage(compress_flags, len(plain), packed)
    if inner is None:
        inner = stage(0, len(plain), plain)
    if cipher_flags:
        if not cipher_flags & CIPHER_FLAG:
            raise CodecError("cipher flags without the cipher bit")
        return stage(cipher_flags, len(inner), encrypt_ecb(key_table, inner))
    return stage(0, len(inner), inner)


def decode(encoded, key_table):
    """Undoes what each stage header says was applied; returns the plain form."""
    return decode_stages(encoded, key_table)[0]


def decode_stages(encoded, key_table):
    """(plain form, cipher stage flags, compression stage flags)."""
    flags, input_length, stage_length, rest = split_stage(encoded)
    cipher_flags = flags
    if flags:
        if not flags & CIPHER_FLAG:
            raise CodecError("cipher stage flags 0x%x without the cipher bit" % flags)
        if len(rest) != stage_length:
            raise CodecError("cipher stage length %d, %d bytes follow" % (stage_length, len(rest)))
        if input_length > stage_length:
            raise CodecError("cipher input length %d beyond stage length %d" % (input_length, stage_length))
        inner = decrypt_ecb(key_table, rest)[:input_length]
    else:
        inner = rest
    flags, input_length, stage_length, rest = split_stage(inner)
    if not flags:
        return rest, cipher_flags, 0
    if not flags & COMPRESS_FLAG:
        raise CodecError("compression stage flags 0x%x without the compression bit" % flags)
    if len(rest) != stage_length:
        raise CodecError("compression stage length %d, %d bytes follow" % (stage_length, len(rest)))
    return inflate_capped(rest), cipher_flags, flags
