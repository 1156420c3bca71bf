/*
 * Implements AES block encryption and decryption with lookup tables built once per process.
 * AesTables derives the field logarithms, the S-box and its inverse, the round constants and four
 * rotated round tables for each direction. SetKey expands a key into encryption round keys and a
 * reversed, InvMixColumns-adjusted decryption schedule; EncryptBlock and DecryptBlock then run
 * each round as four table lookups per column. Words are little-endian throughout, so byte 0 of a
 * column sits in the low 8 bits. SetKey must succeed before any block is processed, and the ECB
 * calls just apply the block functions to each 16 bytes.
 */
#include "net/aes_cipher.h"

#include <cstring>

namespace {

// Process-wide tables, computed once on first use.
struct AesTables {
    uint8_t pow[256];
    uint8_t log[256];
    uint8_t sbox[256];
    uint8_t invSbox[256];
    uint32_t rcon[10];
    uint32_t fwd[4][256];
    uint32_t inv[4][256];

    AesTables()
    {
        // Powers and logarithms of the generator 3 in GF(2^8) mod 0x11B.
        uint8_t x = 1;
        // x ^ Times2(x) multiplies by 3, so pow walks all 255 nonzero bytes once and log is its
        // inverse.
        for (int i = 0; i < 255; ++i) {
            pow[i] = x;
            log[x] = static_cast<uint8_t>(i);
            x = static_cast<uint8_t>(x ^ Times2(x));
        }
        // pow[255] equals pow[0] = 1 so that the inverse of 1, pow[255 - 0], comes out as 1.
        pow[255] = pow[0];
        // log[0] has no meaning; Mul and the inverse below test for zero first.
        log[0] = 0;
        x = 1;
        // rcon runs 0x01, 0x02 up to 0x80; doubling 0x80 then reduces to 0x1B, and then to 0x36.
        for (int i = 0; i < 10; ++i) {
            rcon[i] = x;
            x = Times2(x);
        }
        for (int i = 0; i < 256; ++i) {
            // The inverse of i is 3 to the power 255 - log i; zero maps to zero.
            uint8_t inverse = i == 0 ? 0 : pow[255 - log[i]];
            // The affine step XORs the inverse with its four left rotations and 0x63; for i = 0
            // this gives 0x63.
            uint8_t s = static_cast<uint8_t>(inverse ^ Rotl8(inverse, 1) ^ Rotl8(inverse, 2) ^
                                             Rotl8(inverse, 3) ^ Rotl8(inverse, 4) ^ 0x63);
            sbox[i] = s;
            invSbox[s] = static_cast<uint8_t>(i);
        }
        for (int i = 0; i < 256; ++i) {
            uint8_t s = sbox[i];
            uint32_t w =
                uint32_t(Mul(2, s)) | uint32_t(s) << 8 | uint32_t(s) << 16 | uint32_t(Mul(3, s)) << 24;
            uint8_t t = invSbox[i];
            // The inverse table uses the InvMixColumns coefficients 0x0E, 0x09, 0x0D, 0x0B on the
            // inverse S-box output.
            uint32_t v = uint32_t(Mul(0x0E, t)) | uint32_t(Mul(0x09, t)) << 8 | uint32_t(Mul(0x0D, t)) << 16 |
                         uint32_t(Mul(0x0B, t)) << 24;
            for (int r = 0; r < 4; ++r) {
                fwd[r][i] = Rotl32(w, 8 * r);
                inv[r][i] = Rotl32(v, 8 * r);
            }
        }
    }

    static uint8_t Times2(uint8_t v) { return static_cast<uint8_t>((v << 1) ^ ((v & 0x80) ? 0x1B : 0)); }
    static uint8_t Rotl8(uint8_t v, int n) { return static_cast<uint8_t>((v << n) | (v >> (8 - n))); }
    // n == 0 is handled apart because shifting a 32-bit value by 32 is undefined.
    static uint32_t Rotl32(uint32_t v, int n) { return n == 0 ? v : (v << n) | (v >> (32 - n)); }
    uint8_t Mul(uint8_t a, uint8_t b) const
    {
        if (!a || !b) return 0;
        // Two logs sum to at most 508, so % 255 folds the sum back. For example, Mul(2, 3): log 2
        // is 25, log 3 is 1, and pow[26] is 6.
        return pow[(log[a] + log[b]) % 255];
    }
};

const AesTables& Tables()
{
    static const AesTables tables;  // thread-safe one-time construction
    return tables;
}

uint32_t LoadLe(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLe(uint32_t v, uint8_t* p)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t SubWord(const AesTables& t, uint32_t w)
{
    // Each byte goes through the S-box and stays in place.
    return uint32_t(t.sbox[w & 0xFF]) | uint32_t(t.sbox[(w >> 8) & 0xFF]) << 8 |
           uint32_t(t.sbox[(w >> 16) & 0xFF]) << 16 | uint32_t(t.sbox[w >> 24]) << 24;
}

}  // namespace

bool AesCipher::SetKey(const uint8_t* key, int bits)
{
    const AesTables& t = Tables();
    // nk_ is cleared first, so a refused key leaves KeyWords() at 0.
    nk_ = 0;
    if (!key) return false;
    // Rounded up to whole words: 128 bits give 4, 192 give 6, 256 give 8.
    int nk = (bits + 31) / 32;
    if (bits <= 0 || (nk != 4 && nk != 6 && nk != 8)) return false;
    int rounds = nk + 6;
    // Round key words: 44 for AES-128, 52 for AES-192, 60 for AES-256, all within
    // kMaxRoundKeyWords.
    int total = 4 * (rounds + 1);
    for (int i = 0; i < nk; ++i) encKeys_[i] = LoadLe(key + 4 * i);
    for (int i = nk; i < total; ++i) {
        uint32_t temp = encKeys_[i - 1];
        if (i % nk == 0) {
            // For little-endian words, (temp >> 8) | (temp << 24) is RotWord: byte 1 moves to byte
            // 0.
            temp = SubWord(t, (temp >> 8) | (temp << 24)) ^ t.rcon[i / nk - 1];
        } else if (nk == 8 && i % nk == 4) {
            temp = SubWord(t, temp);
        }
        encKeys_[i] = encKeys_[i - nk] ^ temp;
    }
    // Equivalent inverse cipher: round keys in reverse, InvMixColumns on the
    // inner ones.
    for (int r = 0; r <= rounds; ++r) {
        for (int c = 0; c < 4; ++c) {
            uint32_t w = encKeys_[4 * (rounds - r) + c];
            if (r != 0 && r != rounds) {
                // The inv tables are built on invSbox, so passing each key byte through sbox first
                // cancels it. What is left is InvMixColumns of the key word.
                w = t.inv[0][t.sbox[w & 0xFF]] ^ t.inv[1][t.sbox[(w >> 8) & 0xFF]] ^
                    t.inv[2][t.sbox[(w >> 16) & 0xFF]] ^ t.inv[3][t.sbox[w >> 24]];
            }
            decKeys_[4 * r + c] = w;
        }
    }
    nk_ = nk;
    return true;
}

void AesCipher::EncryptBlock(const uint8_t in[kBlockBytes], uint8_t out[kBlockBytes]) const
{
    const AesTables& t = Tables();
    const uint32_t* rk = encKeys_;
    int rounds = nk_ + 6;
    uint32_t s[4], n[4];
    // The first AddRoundKey, with round key 0.
    for (int c = 0; c < 4; ++c) s[c] = LoadLe(in + 4 * c) ^ rk[c];
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        for (int c = 0; c < 4; ++c) {
            // Taking byte r of the column from s[c + r] performs ShiftRows; the four lookups fold
            // in SubBytes and MixColumns.
            n[c] = rk[c] ^ t.fwd[0][s[c] & 0xFF] ^ t.fwd[1][(s[(c + 1) & 3] >> 8) & 0xFF] ^
                   t.fwd[2][(s[(c + 2) & 3] >> 16) & 0xFF] ^ t.fwd[3][s[(c + 3) & 3] >> 24];
        }
        std::memcpy(s, n, sizeof s);
    }
    // The last round has no MixColumns, so it uses the plain S-box.
    rk += 4;
    for (int c = 0; c < 4; ++c) {
        uint32_t w = uint32_t(t.sbox[s[c] & 0xFF]) | uint32_t(t.sbox[(s[(c + 1) & 3] >> 8) & 0xFF]) << 8 |
                     uint32_t(t.sbox[(s[(c + 2) & 3] >> 16) & 0xFF]) << 16 |
                     uint32_t(t.sbox[s[(c + 3) & 3] >> 24]) << 24;
        StoreLe(w ^ rk[c], out + 4 * c);
    }
}

void AesCipher::DecryptBlock(const uint8_t in[kBlockBytes], uint8_t out[kBlockBytes]) const
{
    const AesTables& t = Tables();
    const uint32_t* rk = decKeys_;
    int rounds = nk_ + 6;
    uint32_t s[4], n[4];
    for (int c = 0; c < 4; ++c) s[c] = LoadLe(in + 4 * c) ^ rk[c];
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        for (int c = 0; c < 4; ++c) {
            // Offsets c + 3, c + 2, c + 1 shift the rows the other way, as InvShiftRows needs.
            n[c] = rk[c] ^ t.inv[0][s[c] & 0xFF] ^ t.inv[1][(s[(c + 3) & 3] >> 8) & 0xFF] ^
                   t.inv[2][(s[(c + 2) & 3] >> 16) & 0xFF] ^ t.inv[3][s[(c + 1) & 3] >> 24];
        }
        std::memcpy(s, n, sizeof s);
    }
    rk += 4;
    for (int c = 0; c < 4; ++c) {
        uint32_t w = uint32_t(t.invSbox[s[c] & 0xFF]) |
                     uint32_t(t.invSbox[(s[(c + 3) & 3] >> 8) & 0xFF]) << 8 |
                     uint32_t(t.invSbox[(s[(c + 2) & 3] >> 16) & 0xFF]) << 16 |
                     uint32_t(t.invSbox[s[(c + 1) & 3] >> 24]) << 24;
        StoreLe(w ^ rk[c], out + 4 * c);
    }
}

void AesCipher::EncryptEcb(const uint8_t* in, size_t length, uint8_t* out, size_t* outLength) const
{
    if (outLength) *outLength = EcbOutputLength(length);
    // out must hold EcbOutputLength(length) bytes.
    if (!out) return;
    // For example, length 20 enciphers one whole block at 0 and the 4 remaining bytes,
    // zero-padded, at 16, writing 32 bytes.
    size_t whole = length - length % kBlockBytes;
    for (size_t at = 0; at < whole; at += kBlockBytes) EncryptBlock(in + at, out + at);
    uint8_t block[kBlockBytes] = {0};
    size_t rest = length - whole;
    if (rest) {
        std::memcpy(block, in + whole, rest);
        EncryptBlock(block, out + whole);
    } else {
        std::memset(out + whole, 0, kBlockBytes);
    }
}

void AesCipher::DecryptEcb(const uint8_t* in, size_t length, uint8_t* out, size_t* outLength) const
{
    if (outLength) *outLength = EcbOutputLength(length);
    if (!out) return;
    size_t whole = length - length % kBlockBytes;
    for (size_t at = 0; at < whole; at += kBlockBytes) DecryptBlock(in + at, out + at);
    size_t rest = length - whole;
    // For length 20 the 4 trailing input bytes are zero-padded and deciphered, so 32 bytes are
    // written.
    if (rest) {
        uint8_t block[kBlockBytes] = {0};
        std::memcpy(block, in + whole, rest);
        DecryptBlock(block, out + whole);
    }
}

AesCipher::~AesCipher()
{
    // Through a volatile pointer, so that the stores are not left out as dead.
    volatile uint32_t* words = encKeys_;
    for (int i = 0; i < kMaxRoundKeyWords; ++i) words[i] = 0;
    words = decKeys_;
    for (int i = 0; i < kMaxRoundKeyWords; ++i) words[i] = 0;
}
