// Damaged pictures: every truncation, flipped bytes and absurd sizes fail
// cleanly (a result, an empty picture), never a crash, a hang or memory growth.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <functional>

#include "tests/fixtures/imaging/image_expect.h"

using namespace fixtures;
using imaging::DecodedImage;
using imaging::DecodeResult;
using imaging::ImageFormat;

namespace {

struct Fixture {
    const char* name;
    ImageFormat format;
    Bytes bytes;
};

// Builds one intact 9 x 6 file for each encoder variant the decoders support. These serve as the
// starting points for the truncation, flip and signature tests.
std::vector<Fixture> AllFixtures() {
    std::vector<Fixture> f;
    IndexedPicture ip = MakeIndexedPattern(9, 6, 16);
    ColourPicture cp = MakeColourPattern(9, 6, true);
    BmpOptions b8;
    BmpOptions b24;
    b24.bits = 24;
    BmpOptions rle8;
    rle8.rle = true;
    BmpOptions rle4;
    rle4.bits = 4;
    rle4.rle = true;
    BmpOptions v4;
    v4.bits = 32;
    v4.v4_alpha = true;
    f.push_back({"bmp8", ImageFormat::kBmp, WriteBmp(ip, b8)});
    f.push_back({"bmp24", ImageFormat::kBmp, WriteBmp(cp, b24)});
    f.push_back({"bmp_rle8", ImageFormat::kBmp, WriteBmp(ip, rle8)});
    f.push_back({"bmp_rle4", ImageFormat::kBmp, WriteBmp(ip, rle4)});
    f.push_back({"bmp32_v4", ImageFormat::kBmp, WriteBmp(cp, v4)});
    // tRNS covers only entries 0 and 1, with entry 0 clear and entry 1 half transparent.
    f.push_back({"png_palette", ImageFormat::kPng, EncodePngIndexed(ip, 4, {0, 128})});
    f.push_back({"png_rgba", ImageFormat::kPng, EncodePngColour(cp, true)});
    f.push_back({"png_interlaced", ImageFormat::kPng, EncodePngColour(cp, false, false, nullptr, true)});
    f.push_back({"jpeg", ImageFormat::kJpeg, EncodeJpeg(cp, 80)});
    GifLayout g;
    g.width = 9;
    g.height = 6;
    g.global = ip.palette;
    GifFrameLayout f0;
    f0.width = 9;
    f0.height = 6;
    f0.indices = ip.indices;
    f0.delay = 10;
    f0.transparent = 2;
    // The second frame copies delay and transparency from the first, then becomes a 3 x 2
    // interlaced patch at (2, 1).
    GifFrameLayout f1 = f0;
    f1.left = 2;
    f1.top = 1;
    f1.width = 3;
    f1.height = 2;
    f1.indices = {1, 2, 3, 4, 5, 6};
    f1.interlaced = true;
    g.frames = {f0, f1};
    f.push_back({"gif", ImageFormat::kGif, EncodeGif(g)});
    f.push_back({"tiff", ImageFormat::kTiff, EncodeTiff(cp, true)});
    TgaOptions t;
    t.rle = true;
    t.bits = 32;
    f.push_back({"tga_rle32", ImageFormat::kTga, WriteTga(cp, t)});
    TgaOptions tm;
    tm.bits = 8;
    f.push_back({"tga_mapped", ImageFormat::kTga, WriteTga(ip, tm)});
    std::vector<uint8_t> bits(9 * 6);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = i & 1;
    f.push_back({"wbmp", ImageFormat::kWbmp, WriteWbmp(9, 6, bits)});
    std::vector<bool> mask(9 * 6, false);
    // Only pixel 3 is masked.
    mask[3] = true;
    f.push_back({"ico8", ImageFormat::kIco, WriteIco(&ip, nullptr, 8, mask)});
    f.push_back({"ico_png", ImageFormat::kIco, WriteIcoPng(EncodePngColour(cp, true), 9, 6)});
    return f;
}

// Reads every pixel through the accessors, so a bad buffer would show.
uint32_t TouchAll(const DecodedImage& img) {
    // Loops over StoredFrames rather than FrameCount, which is 0 for still pictures in the other
    // tests. Every pixel is read through PixelColor.
    uint32_t sum = 0;
    for (int fr = 0; fr < img.StoredFrames(); ++fr)
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) {
                imaging::RgbaColor c = img.PixelColor(x, y, fr);
                sum += c.r + c.g + c.b + c.a;
            }
    return sum;
}

// Every intact fixture must decode. This makes the failures below due to the damage and not to the
// fixture.
TEST(ImagingRobustness, FixturesDecode) {
    for (const Fixture& f : AllFixtures()) {
        DecodedImage img;
        std::string reason;
        EXPECT_EQ(Decode(f.bytes, f.format, img, &reason), DecodeResult::kOk) << f.name << ": " << reason;
    }
}

// A file cut anywhere fails with a reason and leaves the picture empty.
void TruncateEverywhere(const Fixture& f) {
    // Covers every proper prefix, from zero bytes up to one byte short of the full file.
    for (size_t n = 0; n < f.bytes.size(); ++n) {
        Bytes cut(f.bytes.begin(), f.bytes.begin() + n);
        DecodedImage img;
        std::string reason;
        DecodeResult r =
            imaging::DecodeImage(cut.empty() ? nullptr : cut.data(), cut.size(), f.format, img, &reason);
        // Each cut must give a non-OK result, an empty picture and a non-empty reason.
        EXPECT_NE(r, DecodeResult::kOk) << f.name << " cut to " << n << " of " << f.bytes.size();
        EXPECT_TRUE(img.IsEmpty()) << f.name << " cut to " << n;
        EXPECT_FALSE(reason.empty()) << f.name << " cut to " << n;
    }
}

TEST(ImagingRobustness, TruncationAtEveryLengthFails) {
    for (const Fixture& f : AllFixtures()) TruncateEverywhere(f);
}

// Seeded byte flips: anything may come out, but within the limits and readable.
void FlipBytes(const Fixture& f, uint32_t seed, int rounds) {
    // The generator is deterministic, so a given seed always produces the same damaged files and
    // any failure can be repeated.
    uint32_t s = seed;
    auto next = [&s]() {
        // A linear congruential step. Unsigned overflow wraps it modulo 2^32.
        s = s * 1664525u + 1013904223u;
        // The low 8 bits, whose short cycles are typical of such generators, are dropped.
        return s >> 8;
    };
    for (int round = 0; round < rounds; ++round) {
        Bytes b = f.bytes;
        // Between 1 and 4 bytes are changed per round.
        int flips = 1 + static_cast<int>(next() % 4);
        for (int k = 0; k < flips; ++k) {
            // Half the flips hit the first 64 bytes, where the headers are.
            size_t span = (next() & 1) ? std::min<size_t>(64, b.size()) : b.size();
            // XOR with a value in 1..255 always changes the byte.
            b[next() % span] ^= static_cast<uint8_t>(1 + next() % 255);
        }
        DecodedImage img;
        DecodeResult r = Decode(b, f.format, img);
        // Damage may still decode. If it does, the size must be within the limits and every pixel
        // readable; if it does not, the picture must be empty.
        if (r == DecodeResult::kOk) {
            ASSERT_LE(img.Width(), imaging::kMaxImageSide) << f.name;
            ASSERT_LE(img.Height(), imaging::kMaxImageSide) << f.name;
            TouchAll(img);
        } else {
            ASSERT_TRUE(img.IsEmpty()) << f.name;
        }
    }
}

TEST(ImagingRobustness, FlippedBytesNeverCrash) {
    // The seed grows by one per fixture so each format gets its own flip sequence.
    uint32_t seed = 20261215;
    for (const Fixture& f : AllFixtures()) FlipBytes(f, seed++, 400);
}

// Corrupted magic numbers and headers are refused.
TEST(ImagingRobustness, DamagedSignaturesAreRefused) {
    for (const Fixture& f : AllFixtures()) {
        Bytes b = f.bytes;
        // Both of the first two bytes are inverted, which changes them whatever their value.
        b[0] ^= 0xff;
        b[1] ^= 0xff;
        DecodedImage img;
        std::string reason;
        EXPECT_NE(Decode(b, f.format, img, &reason), DecodeResult::kOk) << f.name;
        EXPECT_FALSE(reason.empty()) << f.name;
    }
}

// The store helpers write in place without bounds checks, so at plus the width must lie inside b.
void SetLe16(Bytes& b, size_t at, unsigned v) {
    b[at] = v & 0xff;
    b[at + 1] = (v >> 8) & 0xff;
}
void SetLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void SetBe16(Bytes& b, size_t at, unsigned v) {
    b[at] = (v >> 8) & 0xff;
    b[at + 1] = v & 0xff;
}

// Sets the IFD entry of a little-endian TIFF for tag to a LONG value.
void SetTiffTag(Bytes& b, uint16_t tag, uint32_t value) {
    // The IFD offset is read from bytes 4..7 as little-endian, so b must be a little-endian TIFF.
    uint32_t ifd = b[4] | (b[5] << 8) | (b[6] << 16) | (b[7] << 24);
    unsigned count = b[ifd] | (b[ifd + 1] << 8);
    for (unsigned i = 0; i < count; ++i) {
        // Each entry is 12 bytes after the 2-byte count: tag, type, count and value.
        size_t e = ifd + 2 + i * 12;
        if ((b[e] | (b[e + 1] << 8)) == tag) {
            // Type 4 is LONG. With count 1 the value fits inline in the last 4 bytes of the entry.
            SetLe16(b, e + 2, 4);
            SetLe32(b, e + 4, 1);
            SetLe32(b, e + 8, value);
            return;
        }
    }
    // FAIL returns only from this helper. The test is marked failed and carries on.
    FAIL() << "tag " << tag << " not found";
}

struct HugeCase {
    const char* name;
    ImageFormat format;
    // The bytes are built only when a case runs, one case at a time.
    std::function<Bytes()> make;
};

TEST(ImagingRobustness, AbsurdSizesAreRefusedBeforeAllocating) {
    IndexedPicture ip = MakeIndexedPattern(4, 4, 4);
    ColourPicture cp = MakeColourPattern(4, 4, false);
    BmpOptions b24;
    b24.bits = 24;
    auto bmp = [&](uint32_t w, uint32_t h) {
        Bytes b = WriteBmp(cp, b24);
        // In a BMP, width is at byte 18 and height at byte 22, inside the info header that follows
        // the 14-byte file header.
        SetLe32(b, 18, w);
        SetLe32(b, 22, h);
        return b;
    };
    auto png = [&](uint32_t w, uint32_t h) { return PngWithSize(EncodePngColour(cp, false), w, h); };
    auto gif = [&](unsigned sw, unsigned sh, unsigned fw, unsigned fh) {
        GifLayout g;
        g.width = 4;
        g.height = 4;
        g.global = {{0, 0, 0}, {255, 255, 255}};
        GifFrameLayout f;
        f.width = 1;
        f.height = 1;
        f.indices = {1};
        g.frames = {f};
        Bytes b = EncodeGif(g);
        // The logical screen width and height sit at bytes 6 and 8 of the GIF header.
        SetLe16(b, 6, sw);
        SetLe16(b, 8, sh);
        // Image descriptor: the last ',' before the pixel data; width and height at +5 and +7.
        for (size_t i = 13; i < b.size(); ++i)
            if (b[i] == 0x2c) {
                SetLe16(b, i + 5, fw);
                SetLe16(b, i + 7, fh);
                break;
            }
        return b;
    };
    auto jpeg = [&](unsigned w, unsigned h) {
        Bytes b = EncodeJpeg(cp, 75);
        // Finds the SOF0 marker. Its height is at +5 and its width at +7, both big-endian, after
        // the marker, the length and the precision byte.
        for (size_t i = 2; i + 8 < b.size(); ++i)
            if (b[i] == 0xff && b[i + 1] == 0xc0) {
                SetBe16(b, i + 5, h);
                SetBe16(b, i + 7, w);
                break;
            }
        return b;
    };
    auto tga = [&](unsigned w, unsigned h) {
        TgaOptions o;
        Bytes b = WriteTga(cp, o);
        // In a TGA header, width is at byte 12 and height at byte 14.
        SetLe16(b, 12, w);
        SetLe16(b, 14, h);
        return b;
    };
    auto tiff = [&](uint32_t w, uint32_t h) {
        Bytes b = EncodeTiff(cp, false);
        // Tags 256 and 257 are the TIFF image width and image length.
        SetTiffTag(b, 256, w);
        SetTiffTag(b, 257, h);
        return b;
    };
    auto ico = [&](uint32_t w, uint32_t h) {
        Bytes b = WriteIco(&ip, nullptr, 8, std::vector<bool>(16, false));
        // Offset 22 is where the bitmap header starts: 6 bytes of icon directory plus one 16-byte
        // entry. Width is at +4 and height at +8.
        SetLe32(b, 22 + 4, w);
        SetLe32(b, 22 + 8, h);
        return b;
    };
    // Each case must be refused as kTooLarge, not as corrupt, and leave the picture empty.
    HugeCase cases[] = {
        {"bmp_wide", ImageFormat::kBmp, [&] { return bmp(100000, 1); }},
        {"bmp_max_int", ImageFormat::kBmp, [&] { return bmp(0x7fffffff, 0x7fffffff); }},
        {"bmp_min_int_height", ImageFormat::kBmp, [&] { return bmp(4, 0x80000000u); }},
        {"bmp_over_bytes", ImageFormat::kBmp, [&] { return bmp(16384, 16384); }},
        {"png_wide", ImageFormat::kPng, [&] { return png(1000000, 1); }},
        {"png_over_bytes", ImageFormat::kPng, [&] { return png(16384, 16384); }},
        {"gif_screen", ImageFormat::kGif, [&] { return gif(65535, 65535, 1, 1); }},
        {"gif_frame", ImageFormat::kGif, [&] { return gif(4, 4, 65535, 65535); }},
        {"jpeg", ImageFormat::kJpeg, [&] { return jpeg(65000, 65000); }},
        {"tga", ImageFormat::kTga, [&] { return tga(65535, 65535); }},
        {"tiff", ImageFormat::kTiff, [&] { return tiff(100000, 100000); }},
        {"ico", ImageFormat::kIco, [&] { return ico(0x7fffffff, 0x7ffffffe); }},
        {"wbmp", ImageFormat::kWbmp,
         [&] { return Bytes{0, 0, 0x86, 0x8d, 0x20, 0x01, 0xff}; }},  // 100000 x 1
    };
    for (const HugeCase& c : cases) {
        DecodedImage img;
        std::string reason;
        EXPECT_EQ(Decode(c.make(), c.format, img, &reason), DecodeResult::kTooLarge)
            << c.name << ": " << reason;
        EXPECT_TRUE(img.IsEmpty()) << c.name;
    }
}

// Header fields out of their ranges are refused as damage.
TEST(ImagingRobustness, BadHeaderFieldsAreCorrupt) {
    IndexedPicture ip = MakeIndexedPattern(4, 4, 4);
    ColourPicture cp = MakeColourPattern(4, 4, false);
    BmpOptions b8;
    BmpOptions b24;
    b24.bits = 24;
    // Takes a copy, so each case edits its own bytes and the originals stay intact.
    auto edit = [](Bytes b, size_t at, std::initializer_list<uint8_t> v) {
        for (uint8_t x : v) b[at++] = x;
        return b;
    };
    Bytes bmp8 = WriteBmp(ip, b8), bmp24 = WriteBmp(cp, b24);
    TgaOptions t;
    Bytes tga = WriteTga(cp, t);
    Bytes ico = WriteIco(&ip, nullptr, 8, std::vector<bool>(16, false));
    Bytes wbmp = WriteWbmp(4, 4, std::vector<uint8_t>(16, 1));
    Bytes png = EncodePngColour(cp, false);
    // BMP fields edited: header size at 14, width at 18, height at 22 (set to -4, top-down), bit
    // count at 28, compression at 30 (1 is RLE8), colours used at 46 (0x2c + 256 = 300).
    struct Case {
        const char* name;
        ImageFormat format;
        Bytes bytes;
    } cases[] = {
        {"bmp_bit_count_7", ImageFormat::kBmp, edit(bmp24, 28, {7, 0})},
        {"bmp_header_size_99", ImageFormat::kBmp, edit(bmp24, 14, {99, 0, 0, 0})},
        {"bmp_compression_9", ImageFormat::kBmp, edit(bmp24, 30, {9, 0, 0, 0})},
        {"bmp_rle8_on_24_bits", ImageFormat::kBmp, edit(bmp24, 30, {1, 0, 0, 0})},
        {"bmp_top_down_rle", ImageFormat::kBmp,
         edit(edit(bmp8, 30, {1, 0, 0, 0}), 22, {0xfc, 0xff, 0xff, 0xff})},
        {"bmp_zero_width", ImageFormat::kBmp, edit(bmp24, 18, {0, 0, 0, 0})},
        {"bmp_palette_of_300", ImageFormat::kBmp, edit(bmp8, 46, {0x2c, 1, 0, 0})},
        {"png_ihdr_crc", ImageFormat::kPng, edit(png, 29, {static_cast<uint8_t>(png[29] ^ 0xff)})},
        {"tga_type_5", ImageFormat::kTga, edit(tga, 2, {5})},
        {"tga_bits_13", ImageFormat::kTga, edit(tga, 16, {13})},
        {"ico_reserved", ImageFormat::kIco, edit(ico, 0, {1})},
        {"ico_no_images", ImageFormat::kIco, edit(ico, 4, {0, 0})},
        {"ico_offset_past_end", ImageFormat::kIco, edit(ico, 18, {0xff, 0xff, 0, 0})},
        {"wbmp_type_1", ImageFormat::kWbmp, edit(wbmp, 0, {1})},
        {"wbmp_endless_integer", ImageFormat::kWbmp, Bytes{0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}},
    };
    for (const Case& c : cases) {
        DecodedImage img;
        std::string reason;
        // Fields out of range must give kCorrupt, not kTooLarge, with a reason and an empty
        // picture.
        EXPECT_EQ(Decode(c.bytes, c.format, img, &reason), DecodeResult::kCorrupt) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
        EXPECT_TRUE(img.IsEmpty()) << c.name;
    }
}

// Many failed decodes leave no memory behind: the private bytes of the
// process after a second full sweep stay where the first sweep left them.
TEST(ImagingRobustness, FailedDecodesDoNotLeak) {
    std::vector<Fixture> all = AllFixtures();
    auto sweep = [&]() {
        for (const Fixture& f : all) {
            TruncateEverywhere(f);
            FlipBytes(f, 7, 100);
        }
    };
    auto private_bytes = []() {
        // The extended counters are passed through the base-struct pointer the call takes. cb
        // holds the extended size so PrivateUsage is filled.
        PROCESS_MEMORY_COUNTERS_EX pmc{};
        pmc.cb = sizeof pmc;
        GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc),
                             sizeof pmc);
        return static_cast<int64_t>(pmc.PrivateUsage);
    };
    // The first sweep is not measured, so memory the process keeps after its first use is not
    // counted as growth.
    sweep();
    int64_t before = private_bytes();
    sweep();
    sweep();
    int64_t after = private_bytes();
    // 2 << 20 allows 2 MiB of growth over the two measured sweeps.
    EXPECT_LT(after - before, 2 << 20) << "private bytes grew from " << before << " to " << after;
}

}  // namespace
