/*
 * Tests PacketCodec's two stages, its whole-file cipher, CipherHelper and DecompressBuffer against
 * expectations built independently with AesCipher and zlib. Each stage puts a 20-byte prefix of
 * five little-endian words before its output: flags, input length, two zeros and stage length. The
 * flag 0x100 marks the cipher stage, 0x400 marks compression, and flags 0 mark a stage left
 * unapplied. Process chains the stages: encoding compresses and then enciphers, and decoding
 * undoes them. CipherFile turns each block of a file into one cipher stage.
 */
#include "net/packet_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "net/aes_cipher.h"
#include "tests/fixtures/temp_folder.h"

namespace {

const uint8_t kKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                          0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

std::vector<uint8_t> Bytes(const ByteBuffer& b) {
    // An empty buffer gives an empty vector, so no pointer arithmetic is done on Data() when there
    // are no bytes.
    return b.Length() ? std::vector<uint8_t>(b.Data(), b.Data() + b.Length()) : std::vector<uint8_t>();
}

void Fill(ByteBuffer& b, const std::vector<uint8_t>& v) {
    b.Reset();
    if (!v.empty()) b.Append(v.data(), v.size());
}

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + 3);
    return v;
}

void PutU32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

// Builds the same prefix the codec writes, so the tests can compare headers byte for byte or forge
// them.
std::vector<uint8_t> StagePrefix(uint32_t flags, uint32_t input, uint32_t stage) {
    std::vector<uint8_t> v;
    PutU32(v, flags);
    PutU32(v, input);
    PutU32(v, 0);
    PutU32(v, 0);
    PutU32(v, stage);
    return v;
}

// zlib deflate with a sync flush and no final block, written here apart from
// the code under test.
std::vector<uint8_t> SyncDeflate(const std::vector<uint8_t>& in) {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    // Deflate of incompressible data can grow slightly, so the output gets a tenth plus 1024 bytes
    // of headroom. It is then shrunk to what was written.
    std::vector<uint8_t> out(in.size() + in.size() / 10 + 1024);
    z.next_in = const_cast<uint8_t*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_SYNC_FLUSH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

TEST(CipherStageTest, LengthTable) {
    struct Case {
        size_t l, s;
    };
    // The stage length S is L rounded down to 16 plus one block: 15 gives 16, 16 gives 32, 49
    // gives 64. A multiple of 16 therefore always gains a whole extra block.
    const Case cases[] = {{0, 16}, {15, 16}, {16, 32}, {48, 64}, {49, 64}, {63, 64}, {64, 80}};
    for (const Case& c : cases) {
        PacketCodec codec(kKey, 128, kCipherFlag, 0);
        ByteBuffer b;
        std::vector<uint8_t> in = Pattern(c.l);
        Fill(b, in);
        ASSERT_TRUE(codec.CipherStage(b, PacketCodec::kEncode)) << c.l;
        ASSERT_EQ(b.Length(), kStagePrefixBytes + c.s) << c.l;
        std::vector<uint8_t> prefix(b.Data(), b.Data() + kStagePrefixBytes);
        EXPECT_EQ(prefix, StagePrefix(0x100, uint32_t(c.l), uint32_t(c.s))) << c.l;

        // Blocks independently: whole blocks enciphered, a padded partial one,
        // or a clear zero block when L is a multiple of 16.
        AesCipher aes;
        aes.SetKey(kKey, 128);
        std::vector<uint8_t> padded = in;
        // Only the first S - 16 bytes are enciphered when L divides by 16, because the extra block
        // is stored clear. Otherwise the partial block is zero-padded and enciphered. For L = 48,
        // blocks 0, 16 and 32 are checked, and 48..63 must be zero.
        padded.resize(c.s - (c.l % 16 == 0 ? 16 : 0), 0);
        for (size_t at = 0; at < padded.size(); at += 16) {
            uint8_t out[16];
            aes.EncryptBlock(padded.data() + at, out);
            EXPECT_EQ(0, std::memcmp(out, b.Data(kStagePrefixBytes + at), 16)) << c.l << "@" << at;
        }
        if (c.l % 16 == 0) {
            for (size_t i = c.s - 16; i < c.s; ++i) EXPECT_EQ(*b.Data(kStagePrefixBytes + i), 0);
        }

        ASSERT_TRUE(codec.CipherStage(b, PacketCodec::kDecode)) << c.l;
        EXPECT_EQ(Bytes(b), in) << c.l;
    }
}

TEST(CipherStageTest, DecodeRejectsWrongLengths) {
    PacketCodec codec(kKey, 128, kCipherFlag, 0);
    ByteBuffer b;
    Fill(b, Pattern(40));
    ASSERT_TRUE(codec.CipherStage(b, PacketCodec::kEncode));
    const std::vector<uint8_t> good = Bytes(b);  // S = 48

    std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> tooLongInput = good;
    // Byte 4 is the low byte of the input length, so this claims 49 bytes in a 48-byte stage.
    tooLongInput[4] = 49;  // L = S + 1
    // Nineteen bytes are one short of a prefix.
    std::vector<uint8_t> prefixOnly(good.begin(), good.begin() + 19);
    for (const auto& bad : {shorter, longer, tooLongInput, prefixOnly, std::vector<uint8_t>()}) {
        Fill(b, bad);
        EXPECT_FALSE(codec.CipherStage(b, PacketCodec::kDecode)) << bad.size();
    }
}

TEST(CipherStageTest, PlainStagePassesOnAnEncipheringConnection) {
    PacketCodec codec(kKey, 128, kCipherFlag, 0);
    // A stage with flags 0 is accepted even by a codec that enciphers, and decoding just strips
    // its prefix.
    std::vector<uint8_t> wire = StagePrefix(0, 5, 5);
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    wire.insert(wire.end(), data.begin(), data.end());
    ByteBuffer b;
    Fill(b, wire);
    ASSERT_TRUE(codec.CipherStage(b, PacketCodec::kDecode));
    EXPECT_EQ(Bytes(b), data);
}

TEST(CipherStageTest, DirectionBitsInTheHeaderAreMaskedNotAdded) {
    const std::vector<uint8_t> data = Pattern(30);
    for (uint32_t flags : {0x100u, 0x101u, 0x103u}) {
        PacketCodec codec(kKey, 128, kCipherFlag, 0);
        ByteBuffer b;
        Fill(b, data);
        ASSERT_TRUE(codec.CipherStage(b, PacketCodec::kEncode));
        uint8_t* p = b.Data();
        // Rewrites the low two bytes of the flags word. The low direction bits must not change how
        // the stage is deciphered.
        p[0] = uint8_t(flags);
        p[1] = uint8_t(flags >> 8);
        ASSERT_TRUE(codec.CipherStage(b, PacketCodec::kDecode)) << std::hex << flags;
        EXPECT_EQ(Bytes(b), data) << std::hex << flags;
    }
}

TEST(CipherHelperTest, FlagTable) {
    CipherHelper helper;
    const std::vector<uint8_t> data = Pattern(16);
    AesCipher aes;
    aes.SetKey(kKey, 128);
    uint8_t enciphered[16];
    aes.EncryptBlock(data.data(), enciphered);
    uint8_t deciphered[16];
    aes.DecryptBlock(data.data(), deciphered);

    struct Case {
        uint32_t flags;
        bool ok;
        const uint8_t* expected;
    };
    // 0x100 together with bit 0 enciphers, and 0x100 with only bit 1 deciphers; bit 0 decides when
    // both are set. Without 0x100, or without a direction, the call fails.
    const Case cases[] = {{0x101, true, enciphered}, {0x103, true, enciphered}, {0x102, true, deciphered},
                          {0x100, false, nullptr},   {0x002, false, nullptr},   {0x000, false, nullptr}};
    for (const Case& c : cases) {
        uint8_t out[32];
        size_t n = 0;
        EXPECT_EQ(helper.Apply(kKey, 128, data.data(), 16, out, &n, c.flags), c.ok) << std::hex << c.flags;
        // The output size is reported even when the call fails: 16 input bytes give 32, following
        // the same rule as the stage length.
        EXPECT_EQ(n, 32u);
        if (c.expected) {
            EXPECT_EQ(0, std::memcmp(out, c.expected, 16)) << std::hex << c.flags;
        }
    }
    size_t n = 0;
    // A null output only asks for the size: 33 bytes give 48.
    EXPECT_TRUE(helper.Apply(kKey, 128, data.data(), 33, nullptr, &n, 0x100));
    EXPECT_EQ(n, 48u);
    uint8_t out[32];
    EXPECT_FALSE(helper.Apply(kKey, 64, data.data(), 16, out, &n, 0x101));  // no such key length
}

TEST(CompressStageTest, RoundTripAndHeader) {
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t("mahjong tiles "[i % 14]);
    PacketCodec codec(nullptr, 0, 0, kCompressFlag);
    ByteBuffer b;
    Fill(b, data);
    ASSERT_TRUE(codec.CompressStage(b, PacketCodec::kEncode));
    ASSERT_GE(b.Length(), kStagePrefixBytes);
    const uint8_t* p = b.Data();
    EXPECT_EQ(ReadU32Le(p), 0x400u);
    EXPECT_EQ(ReadU32Le(p + 4), 5000u);
    // The stage length covers exactly the compressed bytes after the prefix, which must be fewer
    // than the 5000 inputs for this repeating text.
    EXPECT_EQ(ReadU32Le(p + 16), b.Length() - kStagePrefixBytes);
    EXPECT_LT(b.Length(), data.size());
    // zlib header, and a sync-flush marker at the end instead of a final block.
    EXPECT_EQ(p[20], 0x78);
    const uint8_t marker[4] = {0x00, 0x00, 0xFF, 0xFF};
    EXPECT_EQ(0, std::memcmp(b.Data(b.Length() - 4), marker, 4));

    // A codec built without the compress flag still inflates, because the stage's own flags choose
    // what is undone.
    PacketCodec plainConnection(nullptr, 0, 0, 0);  // the header decides
    ASSERT_TRUE(plainConnection.CompressStage(b, PacketCodec::kDecode));
    EXPECT_EQ(Bytes(b), data);
}

TEST(CompressStageTest, EmptyInputLeavesTheStageUnapplied) {
    PacketCodec codec(nullptr, 0, 0, kCompressFlag);
    ByteBuffer b;
    b.Reset();
    ASSERT_TRUE(codec.CompressStage(b, PacketCodec::kEncode));
    // Empty input is not compressed; only an all-zero prefix is written.
    EXPECT_EQ(Bytes(b), StagePrefix(0, 0, 0));
}

TEST(CompressStageTest, InflateOutputIsCappedAtTheStatedLength) {
    const std::vector<uint8_t> data = Pattern(10000);
    const std::vector<uint8_t> packed = SyncDeflate(data);
    struct Case {
        uint32_t stated;
        bool ok;
    };
    // The stated length caps inflation: 20000 above the real 10000 passes, anything below it
    // fails, and so do 0 and anything over kMaxMessageBytes.
    const Case cases[] = {{10000, true}, {20000, true}, {9999, false},
                          {100, false},  {0, false},    {uint32_t(kMaxMessageBytes) + 1, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> wire = StagePrefix(0x400, c.stated, uint32_t(packed.size()));
        wire.insert(wire.end(), packed.begin(), packed.end());
        PacketCodec codec(nullptr, 0, 0, 0);
        ByteBuffer b;
        Fill(b, wire);
        EXPECT_EQ(codec.CompressStage(b, PacketCodec::kDecode), c.ok) << c.stated;
        if (c.ok) {
            EXPECT_EQ(Bytes(b), data);
        }
    }
}

TEST(CompressStageTest, DecompressionBombIsRefused) {
    std::vector<uint8_t> zeros(4 * kMaxMessageBytes, 0);
    const std::vector<uint8_t> packed = SyncDeflate(zeros);
    std::vector<uint8_t> out;
    // Four times the limit in zeros compresses to little, so only the output cap can stop it. The
    // output must stay empty on refusal.
    EXPECT_FALSE(DecompressBuffer(packed.data(), packed.size(), &out, kMaxMessageBytes));
    EXPECT_TRUE(out.empty());
}

TEST(CompressStageTest, CorruptOrForeignDataFails) {
    const std::vector<uint8_t> data = Pattern(3000);
    std::vector<uint8_t> packed = SyncDeflate(data);
    std::vector<uint8_t> out;
    ASSERT_TRUE(DecompressBuffer(packed.data(), packed.size(), &out, 3000));
    EXPECT_EQ(out, data);

    std::vector<uint8_t> corrupt = packed;
    corrupt[0] ^= 0xFF;  // bad zlib header
    EXPECT_FALSE(DecompressBuffer(corrupt.data(), corrupt.size(), &out, 3000));
    corrupt = packed;
    // Overwriting every third byte after the zlib header breaks the deflate stream itself, not
    // only its header.
    for (size_t i = 4; i < corrupt.size(); i += 3) corrupt[i] = 0xFF;
    EXPECT_FALSE(DecompressBuffer(corrupt.data(), corrupt.size(), &out, 3000));

    // The stage's length must match what remains; the stage flag must be set.
    std::vector<uint8_t> wire = StagePrefix(0x400, 3000, uint32_t(packed.size()) + 1);
    wire.insert(wire.end(), packed.begin(), packed.end());
    PacketCodec codec(nullptr, 0, 0, 0);
    ByteBuffer b;
    Fill(b, wire);
    EXPECT_FALSE(codec.CompressStage(b, PacketCodec::kDecode));
    wire = StagePrefix(0x200, 3000, uint32_t(packed.size()));
    wire.insert(wire.end(), packed.begin(), packed.end());
    Fill(b, wire);
    EXPECT_FALSE(codec.CompressStage(b, PacketCodec::kDecode));
}

TEST(PacketCodecTest, BothStagesRoundTripAndOtherModesFail) {
    const std::vector<uint8_t> data = Pattern(777);
    PacketCodec codec(kKey, 128, kCipherFlag, kCompressFlag);
    ByteBuffer b;
    Fill(b, data);
    ASSERT_TRUE(codec.Process(b, PacketCodec::kEncode));
    // The outer prefix is the cipher's, so compression is applied first and enciphered afterwards.
    EXPECT_EQ(ReadU32Le(b.Data()), 0x100u);
    ASSERT_TRUE(codec.Process(b, PacketCodec::kDecode));
    EXPECT_EQ(Bytes(b), data);
    // Only the encode and decode modes are accepted; 0 and 3 must fail without touching the data
    // meaningfully.
    EXPECT_FALSE(codec.Process(b, 0));
    EXPECT_FALSE(codec.Process(b, 3));
}

TEST(PacketCodecTest, TruncatedEncodingsAreRejectedAtEveryLength) {
    const std::vector<uint8_t> data = Pattern(36);
    PacketCodec codec(kKey, 128, kCipherFlag, 0);
    ByteBuffer b;
    Fill(b, data);
    ASSERT_TRUE(codec.Process(b, PacketCodec::kEncode));
    const std::vector<uint8_t> good = Bytes(b);
    // Every prefix of a valid encoding, from empty up to one byte short, must be refused, so no
    // length check can be skipped.
    for (size_t n = 0; n < good.size(); ++n) {
        Fill(b, std::vector<uint8_t>(good.begin(), good.begin() + n));
        EXPECT_FALSE(codec.Process(b, PacketCodec::kDecode)) << n;
    }
}

// ---- files through the cipher stage

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // An empty vector skips fwrite, and success also needs fclose to succeed, since a failed close
    // can mean unwritten data.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    uint8_t piece[4096];
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) bytes->insert(bytes->end(), piece, piece + n);
    std::fclose(f);
    return true;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The stage of one block: its prefix, its whole and padded partial 16-byte
// blocks enciphered, and a clear zero block after a whole number of them.
std::vector<uint8_t> EncipheredBlock(const uint8_t* block, size_t l) {
    // The same rule as the stage length: l = 5 gives s = 16, l = 48 gives 64, l = 0 gives 16.
    const size_t s = l - l % 16 + 16;
    std::vector<uint8_t> v = StagePrefix(0x100, uint32_t(l), uint32_t(s));
    AesCipher aes;
    aes.SetKey(kKey, 128);
    for (size_t at = 0; at < l; at += 16) {
        uint8_t in[16] = {0}, out[16];
        std::memcpy(in, block + at, l - at < 16 ? l - at : 16);
        aes.EncryptBlock(in, out);
        v.insert(v.end(), out, out + 16);
    }
    // Pads with zeros to the full stage, which adds the clear trailing block when l divides by 16.
    // For l = 0, no block is enciphered and the stage is all zeros after its prefix.
    v.resize(20 + s, 0);
    return v;
}

class CipherFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir = FreshTempFolder("mrlk_cipher_file_"); }
    void TearDown() override { RemoveFolderTree(dir); }
    std::string dir;
    PacketCodec codec{kKey, 128, kCipherFlag, 0};
};

TEST_F(CipherFileTest, EachBlockBecomesOneStageAndComesBack) {
    struct Case {
        size_t length;
        int block;
    };
    // 96 bytes in 48-byte blocks make two whole-block stages of 84 bytes each, 4001 in blocks of
    // 4000 leave a one-byte final stage, and an empty file gives an empty output.
    const Case cases[] = {{100, 48}, {96, 48}, {5, 4000}, {0, 48}, {4001, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes in blocks of " + std::to_string(c.block));
        const std::vector<uint8_t> plain = Pattern(c.length);
        const std::string source = dir + "plain.bin", coded = dir + "coded.bin", back = dir + "back.bin";
        ASSERT_TRUE(WriteWholeFile(source, plain));
        ASSERT_TRUE(codec.CipherFile(source.c_str(), coded.c_str(), c.block, PacketCodec::kEncode));
        std::vector<uint8_t> want;
        for (size_t at = 0; at < c.length; at += size_t(c.block)) {
            size_t l = c.length - at < size_t(c.block) ? c.length - at : size_t(c.block);
            std::vector<uint8_t> stage = EncipheredBlock(plain.data() + at, l);
            want.insert(want.end(), stage.begin(), stage.end());
        }
        std::vector<uint8_t> got;
        ASSERT_TRUE(ReadWholeFile(coded, &got));
        EXPECT_EQ(got, want);
        ASSERT_TRUE(codec.CipherFile(coded.c_str(), back.c_str(), c.block, PacketCodec::kDecode));
        ASSERT_TRUE(ReadWholeFile(back, &got));
        EXPECT_EQ(got, plain);
    }
}

TEST_F(CipherFileTest, MissingFilesOtherModesAndBrokenStagesFail) {
    const std::string source = dir + "plain.bin", coded = dir + "coded.bin";
    ASSERT_TRUE(WriteWholeFile(source, Pattern(100)));
    ASSERT_TRUE(codec.CipherFile(source.c_str(), coded.c_str(), 48, PacketCodec::kEncode));
    std::vector<uint8_t> good;
    ASSERT_TRUE(ReadWholeFile(coded, &good));
    const std::string cut = dir + "cut.bin", bloated = dir + "bloated.bin";
    ASSERT_TRUE(WriteWholeFile(cut, std::vector<uint8_t>(good.begin(), good.end() - 1)));
    std::vector<uint8_t> longer = good;
    // Offset 16 is the low byte of the first stage's length word.
    longer[16] = 80;  // the first stage claims 80 bytes, more than a 48-byte block's 64
    ASSERT_TRUE(WriteWholeFile(bloated, longer));

    struct Case {
        const char* name;
        std::string from, to;
        int block, mode;
        bool targetMade;
    };
    // Failures before any reading leave no target, while failures found while decoding stages
    // leave a partial target behind. The 16-byte case fails because each stage claims 48 input
    // bytes, more than a block of 16.
    const Case cases[] = {
        {"no source", dir + "none.bin", dir + "t1.bin", 48, PacketCodec::kEncode, false},
        {"target folder missing", source, dir + "nowhere\\t2.bin", 48, PacketCodec::kEncode, false},
        {"mode 3", source, dir + "t3.bin", 48, 3, false},
        {"block size 0", source, dir + "t4.bin", 0, PacketCodec::kEncode, false},
        {"last stage cut short", cut, dir + "t5.bin", 48, PacketCodec::kDecode, true},
        {"stage longer than a block's", bloated, dir + "t6.bin", 48, PacketCodec::kDecode, true},
        {"stages of 48-byte blocks read as 16-byte ones", coded, dir + "t7.bin", 16, PacketCodec::kDecode,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(codec.CipherFile(c.from.c_str(), c.to.c_str(), c.block, c.mode));
        EXPECT_EQ(Exists(c.to), c.targetMade);
    }
}

}  // namespace
