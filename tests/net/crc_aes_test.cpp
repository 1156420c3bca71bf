/*
 * Tests the CRC-32 table and checksum, including feeding it in pieces. It also tests the AES
 * cipher against the FIPS-197 vectors, its rule for key lengths and the block padding of its ECB
 * calls. Each test builds its own table or cipher, so none depends on another.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/aes_cipher.h"
#include "net/crc32.h"

namespace {

// Turns each pair of hex digits into one byte. A trailing odd digit is ignored, and a pair that is
// not hex makes std::stoul throw.
std::vector<uint8_t> Hex(const char* text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; text[i] && text[i + 1]; i += 2) {
        out.push_back(uint8_t(std::stoul(std::string(text + i, 2), nullptr, 16)));
    }
    return out;
}

TEST(Crc32Test, CheckValueAndTable) {
    uint32_t table[kCrc32TableSize];
    BuildCrc32Table(table);
    EXPECT_EQ(table[0], 0u);
    // 0x77073096 and 0x2D02EF8D are entries of the standard reflected CRC-32 table, and 0xCBF43926
    // is its check value for "123456789".
    EXPECT_EQ(table[1], 0x77073096u);
    EXPECT_EQ(table[255], 0x2D02EF8Du);
    const char* digits = "123456789";
    EXPECT_EQ(ComputeCrc32(table, reinterpret_cast<const uint8_t*>(digits), 9), 0xCBF43926u);
    // A null pointer or a zero length yields 0 instead of a checksum.
    EXPECT_EQ(ComputeCrc32(table, nullptr, 9), 0u);
    EXPECT_EQ(ComputeCrc32(table, reinterpret_cast<const uint8_t*>(digits), 0), 0u);
}

TEST(Crc32Test, RunningValueCanBeFedInPieces) {
    uint32_t table[kCrc32TableSize];
    BuildCrc32Table(table);
    const uint8_t* digits = reinterpret_cast<const uint8_t*>("123456789");
    // The running value starts at all ones and is complemented at the end. Splitting the 9 bytes
    // as 4 and 5 must give the same check value as one pass.
    uint32_t running = 0xFFFFFFFFu;
    UpdateCrc32(table, digits, 4, &running);
    UpdateCrc32(table, digits + 4, 5, &running);
    EXPECT_EQ(~running, 0xCBF43926u);
}

// FIPS-197 appendix C: plaintext 00112233..ff, key 000102...
TEST(AesTest, Fips197ExampleVectors) {
    struct Case {
        int bits;
        const char* key;
        const char* cipher;
    };
    const Case cases[] = {
        {128, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {192, "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    const std::vector<uint8_t> plain = Hex("00112233445566778899aabbccddeeff");
    for (const Case& c : cases) {
        AesCipher aes;
        std::vector<uint8_t> key = Hex(c.key);
        ASSERT_TRUE(aes.SetKey(key.data(), c.bits));
        // KeyWords is the key length in 32-bit words, so the three cases give 4, 6 and 8.
        EXPECT_EQ(aes.KeyWords(), c.bits / 32);
        uint8_t out[16], back[16];
        aes.EncryptBlock(plain.data(), out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 16), Hex(c.cipher)) << c.bits;
        aes.DecryptBlock(out, back);
        EXPECT_EQ(std::vector<uint8_t>(back, back + 16), plain) << c.bits;
    }
}

// FIPS-197 appendix B.
TEST(AesTest, Fips197AppendixB) {
    AesCipher aes;
    std::vector<uint8_t> key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    ASSERT_TRUE(aes.SetKey(key.data(), 128));
    std::vector<uint8_t> in = Hex("3243f6a8885a308d313198a2e0370734");
    uint8_t out[16];
    aes.EncryptBlock(in.data(), out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16), Hex("3925841d02dc09fbdc118597196a0b32"));
}

TEST(AesTest, KeyLengthRule) {
    const std::vector<uint8_t> key = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const std::vector<uint8_t> plain = Hex("00112233445566778899aabbccddeeff");
    AesCipher a100, a128;
    // A 100-bit key is taken as 128 bits. It gives the same ciphertext as the first 16 bytes of
    // the key used at 128 bits.
    ASSERT_TRUE(a100.SetKey(key.data(), 100));
    ASSERT_TRUE(a128.SetKey(key.data(), 128));
    uint8_t x[16], y[16];
    a100.EncryptBlock(plain.data(), x);
    a128.EncryptBlock(plain.data(), y);
    EXPECT_EQ(0, std::memcmp(x, y, 16));

    struct Bits {
        int bits;
        bool allowed;
    };
    // A length is allowed when it lies within 32 bits below 128, 192 or 256, for example 97..128.
    // So 96, 129, 160 and anything not positive are refused.
    const Bits table[] = {{0, false},   {32, false},  {96, false}, {97, true},   {128, true},
                          {129, false}, {160, false}, {161, true}, {192, true},  {193, false},
                          {224, false}, {225, true},  {256, true}, {257, false}, {-5, false}};
    for (const Bits& b : table) {
        AesCipher aes;
        EXPECT_EQ(aes.SetKey(key.data(), b.bits), b.allowed) << b.bits;
    }
}

TEST(AesTest, EcbPaddingRules) {
    const std::vector<uint8_t> key = Hex("000102030405060708090a0b0c0d0e0f");
    AesCipher aes;
    ASSERT_TRUE(aes.SetKey(key.data(), 128));

    size_t n = 0;
    uint8_t zeroOut[16];
    std::memset(zeroOut, 0xCC, sizeof zeroOut);
    // An empty input still gives one block of zeros and reports length 16.
    aes.EncryptEcb(nullptr, 0, zeroOut, &n);
    EXPECT_EQ(n, 16u);
    for (uint8_t b : zeroOut) EXPECT_EQ(b, 0);

    uint8_t data[20];
    for (int i = 0; i < 20; ++i) data[i] = uint8_t(i + 1);
    uint8_t enc[32], dec[32];
    // 20 bytes round up to the next block boundary, which is 32.
    aes.EncryptEcb(data, 20, enc, &n);
    ASSERT_EQ(n, 32u);
    aes.DecryptEcb(enc, 32, dec, &n);
    // The reported length follows the same rule: 32 is a multiple of 16, so one more block is
    // counted, giving 48.
    EXPECT_EQ(n, 48u);
    EXPECT_EQ(0, std::memcmp(dec, data, 20));
    for (int i = 20; i < 32; ++i) EXPECT_EQ(dec[i], 0) << i;

    // 32 bytes in: 48 out, the last block zero and not enciphered.
    uint8_t block32[48];
    aes.EncryptEcb(dec, 32, block32, &n);
    EXPECT_EQ(n, 48u);
    for (int i = 32; i < 48; ++i) EXPECT_EQ(block32[i], 0);

    // DecryptEcb of 32 bytes writes exactly 32 although it reports 48.
    uint8_t guarded[48];
    std::memset(guarded, 0xAB, sizeof guarded);
    aes.DecryptEcb(block32, 32, guarded, &n);
    EXPECT_EQ(n, 48u);
    for (int i = 32; i < 48; ++i) EXPECT_EQ(guarded[i], 0xAB) << i;

    size_t onlyLength = 0;
    // With a null output only the length is computed: 49 - 49 % 16 + 16 = 64.
    aes.EncryptEcb(data, 49, nullptr, &onlyLength);
    EXPECT_EQ(onlyLength, 64u);
}

}  // namespace
