/*
 * Tests ParsePps and its run-length helpers DecodePpsRle8 and DecodePpsRle24 on files from the
 * fixture writer and on files built byte by byte. Parsed wraps one parse and releases the record
 * when the test scope ends. IsZero checks that a failed parse leaves the whole EngineImage zeroed.
 * Round trips compare decoded planes with the pixels put into a PpsSpec for every codec and pixel
 * form, and layout tests pin header and frame fields at fixed offsets. Damage tests cut, poke and
 * randomly mutate valid files and require one of two outcomes: a zero result with a zeroed record,
 * or a buffer whose size fits width × height × frames × bytes per pixel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/pictures/engine_image.h"
#include "engine/pictures/pps_decoder.h"
#include "tests/fixtures/pps/pps_writer.h"

namespace {

using fixtures::PpsFrameSpec;
using fixtures::PpsSpec;
using fixtures::PutU16;
using fixtures::PutU32;
using Bytes = std::vector<uint8_t>;

// Owns one parse for a test scope. result holds what ParsePps returns, which the tests compare
// with the total decoded byte count, or with 0 on failure.
struct Parsed {
    EngineImage image;
    uint32_t result;
    explicit Parsed(const Bytes& file) { result = ParsePps(file.data(), file.size(), &image); }
    ~Parsed() {
        // A global-palette record has its palette array released here with delete[] before
        // FreeEngineImage runs. In GlobalPaletteNameAndKey that array holds the palette's name.
        if (image.flags & IMAGE_GLOBAL_PALETTE) delete[] image.palette;
        FreeEngineImage(&image);
    }
};

// The record is compared as raw bytes, padding included, so a failing parse must clear the whole
// EngineImage and not only its pointer fields.
bool IsZero(const EngineImage& image) {
    EngineImage zero;
    std::memset(&zero, 0, sizeof(zero));
    return std::memcmp(&image, &zero, sizeof(zero)) == 0;
}

// ---- Run-length operations -------------------------------------------------

struct RleCase {
    Bytes in;
    size_t unit;
    Bytes out;
};

// The low two bits of each op byte give its kind and the upper six give a count n. Kind 0 repeats
// one unit n times and kind 1 copies n units. Kinds 2 and 3 add the next byte as bits 6 and up.
// Example: 0xFE is kind 2 with n 63, and count byte 0xFF adds 255 << 6 = 16320, giving 16383
// units.
TEST(PpsRle, OperationTable) {
    const Bytes unit3 = {0x10, 0x20, 0x30};
    const RleCase cases[] = {
        {{0x0C, 0x41}, 1, Bytes(3, 0x41)},                                    // kind 0, n 3
        {{0x09, 0x41, 0x42}, 1, {0x41, 0x42}},                                // kind 1, n 2
        {{0x02, 0x01, 0x58}, 1, Bytes(64, 0x58)},                             // kind 2, n 0 | 1 << 6
        {{0x07, 0x00, 0x99}, 1, {0x99}},                                      // kind 3, n 1
        {{0x08, 0x10, 0x20, 0x30}, 3, {0x10, 0x20, 0x30, 0x10, 0x20, 0x30}},  // kind 0, 3-byte unit
        {{0x05, 0x01, 0x02, 0x03}, 3, {0x01, 0x02, 0x03}},                    // kind 1, 3-byte unit
        {{0xFE, 0xFF, 0x07}, 1, Bytes(16383, 0x07)},                          // longest run
    };
    for (const auto& c : cases) {
        // The buffer is 8 bytes longer than the plane and prefilled with 0xEE, while out_size is
        // only the plane length, so any write past the plane shows.
        Bytes out(c.out.size() + 8, 0xEE);
        const bool ok = c.unit == 1 ? DecodePpsRle8(c.in.data(), out.data(), c.in.size(), c.out.size())
                                    : DecodePpsRle24(c.in.data(), out.data(), c.in.size(), c.out.size());
        ASSERT_TRUE(ok);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + c.out.size()), c.out);
        EXPECT_EQ(out[c.out.size()], 0xEE);  // nothing past the plane
    }
}

// Every stream here is a well-formed start of some op that either ends early or asks for more
// output than out_size allows. Failure must therefore come from bounds checks alone; 0x24, for
// example, is kind 0 with n 9.
TEST(PpsRle, DamagedStreamsFail) {
    Bytes out(8, 0);
    const Bytes overrun = {0x24, 0x41};            // 9 units into 8
    const Bytes cut_count = {0x02};                // kind 2 without its count byte
    const Bytes cut_unit = {0x0C};                 // kind 0 without its unit
    const Bytes cut_literal = {0x0D, 0x01, 0x02};  // kind 1, 3 units, 2 present
    EXPECT_FALSE(DecodePpsRle8(overrun.data(), out.data(), overrun.size(), out.size()));
    EXPECT_FALSE(DecodePpsRle8(cut_count.data(), out.data(), cut_count.size(), out.size()));
    EXPECT_FALSE(DecodePpsRle8(cut_unit.data(), out.data(), cut_unit.size(), out.size()));
    EXPECT_FALSE(DecodePpsRle8(cut_literal.data(), out.data(), cut_literal.size(), out.size()));
    // 0x08 is kind 0 with n 2, and its 3-byte unit has only two bytes present.
    const Bytes cut24 = {0x08, 0x01, 0x02};
    EXPECT_FALSE(DecodePpsRle24(cut24.data(), out.data(), cut24.size(), out.size()));
}

// ---- Round trips -----------------------------------------------------------

enum class Form { kIndexed, kIndexedAlpha, kColor, kColorAlpha };

Bytes RandomFramePixels(Form form, size_t count, std::mt19937* rng) {
    Bytes p;
    // Runs and noise, so that every run-length kind is used.
    for (size_t i = 0; i < count; ++i) {
        // Pixels come in blocks of 70. Even blocks repeat the block number: pixel 150 is in block
        // 2 and gets 2. Odd blocks take fresh rng values: pixel 75 is in block 1 and gets noise.
        const bool run = (i / 70) % 2 == 0;
        const uint8_t v = run ? static_cast<uint8_t>(i / 70) : static_cast<uint8_t>((*rng)());
        switch (form) {
            case Form::kIndexed:
                p.push_back(v);
                break;
            case Form::kIndexedAlpha:
                p.push_back(v);
                p.push_back(static_cast<uint8_t>(v * 7));
                break;
            case Form::kColor:
                // Colour pixels without alpha store 0xFF as their fourth byte, the same opaque
                // alpha ThreeColourFramesStack expects when no alpha plane is coded.
                p.insert(p.end(), {v, static_cast<uint8_t>(v + 1), static_cast<uint8_t>(v + 2), 0xFF});
                break;
            case Form::kColorAlpha:
                p.insert(p.end(), {v, static_cast<uint8_t>(v ^ 0x55), 3, static_cast<uint8_t>(v * 3)});
                break;
        }
    }
    return p;
}

PpsSpec MakeSpec(uint8_t codec, Form form, bool zlib_part1, int frames) {
    // The seed comes from codec and form, so each call with the same pair yields the same pixels
    // and a failing case repeats exactly.
    std::mt19937 rng(codec * 10 + static_cast<int>(form));
    PpsSpec s;
    s.codec = codec;
    s.width = 37;
    s.height = 23;
    s.color_key = 5;
    const bool indexed = form == Form::kIndexed || form == Form::kIndexedAlpha;
    const bool alpha = form == Form::kIndexedAlpha || form == Form::kColorAlpha;
    // 0x10 and 0x20 request per-frame durations and a hotspot, 0x4 a local palette and 0x8 alpha.
    s.flags = 0x10 | 0x20 | (indexed ? 0x4 : 0) | (alpha ? 0x8 : 0);
    if (indexed) {
        // The palette has 200 entries of 3 bytes, fewer than 256, so the round trip can check that
        // entries past the stored ones read as zero.
        for (int i = 0; i < 200 * 3; ++i) s.palette.push_back(static_cast<uint8_t>(i));
    }
    // A negative x and a y above 255 check that both hotspot halves keep their sign and all 16
    // bits.
    s.hotspot[0] = -3;
    s.hotspot[1] = 300;
    for (int f = 0; f < frames; ++f) {
        PpsFrameSpec fr;
        // Frame flags use their own bits: 0x1 for indexed, 0x4 for an alpha plane and 0x20 for
        // zlib on part 1.
        fr.flags = static_cast<uint16_t>((indexed ? 0x1 : 0) | (alpha ? 0x4 : 0) | (zlib_part1 ? 0x20 : 0));
        fr.duration = 100 + f;
        fr.pixels = RandomFramePixels(form, 37 * 23, &rng);
        s.frames.push_back(fr);
    }
    return s;
}

struct CodecCase {
    uint8_t codec;
    bool zlib_part1;
};

TEST(PpsRoundTrip, EveryCodecAndForm) {
    // Codec 6 runs both with and without the part-1 zlib flag; the other codecs run without it.
    const CodecCase codecs[] = {{1, false}, {3, false}, {4, false}, {5, false}, {6, false}, {6, true}};
    const Form forms[] = {Form::kIndexed, Form::kIndexedAlpha, Form::kColor, Form::kColorAlpha};
    for (const auto& c : codecs) {
        for (Form form : forms) {
            SCOPED_TRACE(testing::Message() << "codec " << int(c.codec) << " zlib " << c.zlib_part1
                                            << " form " << static_cast<int>(form));
            const PpsSpec spec = MakeSpec(c.codec, form, c.zlib_part1, 3);
            Bytes expected;
            for (const auto& f : spec.frames)
                expected.insert(expected.end(), f.pixels.begin(), f.pixels.end());
            Parsed p(fixtures::WritePps(spec));
            // The result is the total decoded size. For a colour form that is 3 frames × 37 × 23 =
            // 2553 pixels × 4 bytes = 10212.
            ASSERT_EQ(p.result, expected.size());
            EXPECT_EQ(p.image.width, 37);
            EXPECT_EQ(p.image.height, 23);
            EXPECT_EQ(p.image.frame_count, 3);
            EXPECT_EQ(p.image.data_size, expected.size());
            EXPECT_EQ(p.image.flags, spec.flags);
            EXPECT_EQ(Bytes(p.image.pixels, p.image.pixels + expected.size()), expected);
            ASSERT_NE(p.image.durations, nullptr);
            EXPECT_EQ(p.image.durations[0], 100u);
            EXPECT_EQ(p.image.durations[2], 102u);
            EXPECT_EQ(p.image.hotspot[0], -3);
            EXPECT_EQ(p.image.hotspot[1], 300);
            if (spec.flags & 0x4) {
                ASSERT_NE(p.image.palette, nullptr);
                EXPECT_EQ(p.image.palette_entries, 200);
                EXPECT_EQ(Bytes(p.image.palette, p.image.palette + 600), spec.palette);
                EXPECT_EQ(p.image.palette[255 * 3 + 2], 0);  // room for any index byte
            }
        }
    }
}

// ---- One file written byte by byte from the layout --------------------------

// 2 x 2 colour picture with alpha, codec 3, two frames with durations and a
// hotspot: frame 0 run-length coded, frame 1 alike with literals.
Bytes HandMadeColorFile() {
    // The 32-byte header holds the magic with the codec in byte 3, flags at 4, frame count at 8,
    // width at 10, height at 12, key at 16, total decoded size at 20 and palette entries at 28.
    // EachFieldWrongFailsCleanly pokes these offsets.
    Bytes f = {'p', 'p', 's', 3};
    PutU32(&f, 0x8 | 0x10 | 0x20 | 0x1);  // alpha, durations, hotspot, key
    PutU16(&f, 2);                        // frames
    PutU16(&f, 2);                        // width
    PutU16(&f, 2);                        // height
    PutU16(&f, 0xBEEF);                   // not read
    PutU32(&f, 0x00123456);               // key colour
    PutU32(&f, 32);                       // decoded size: 2 frames x 4 pixels x 4 bytes
    PutU32(&f, 0xDEADBEEF);               // not read
    PutU16(&f, 0);                        // palette entries
    PutU16(&f, 0xFFFF);                   // not read
    // Frame 0: all four pixels B G R = 1 2 3, alpha 0x80.
    PutU16(&f, 0x4);
    // Each 20-byte frame header holds flags, a 16-bit field, duration, part 1 size, part 2 size
    // and decoded size. Part 1 follows it, then part 2.
    PutU16(&f, 0);
    PutU32(&f, 40);
    PutU32(&f, 4);  // part 1: op 0x10 (kind 0, n 4) + unit
    PutU32(&f, 2);  // part 2: op 0x10 + 0x80
    PutU32(&f, 16);
    // Codec 3 codes colour as 3-byte units and alpha as 1-byte units. Op 0x10 is kind 0 with n 4,
    // so it spreads 1 2 3 and 0x80 over all four pixels.
    f.insert(f.end(), {0x10, 1, 2, 3, 0x10, 0x80});
    // Frame 1: literal colours, alpha 0, 0x40, 0xC0, 0xFF.
    PutU16(&f, 0x4);
    PutU16(&f, 0);
    PutU32(&f, 70);
    PutU32(&f, 13);  // op 0x11 (kind 1, n 4) + 12 bytes
    PutU32(&f, 5);   // op 0x11 + 4 bytes
    PutU32(&f, 16);
    f.insert(f.end(), {0x11, 10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42});
    f.insert(f.end(), {0x11, 0x00, 0x40, 0xC0, 0xFF});
    // The hotspot word holds x in its high half and y in its low half, each read as signed 16
    // bits, so 0xFFFE gives y = -2.
    PutU32(&f, (7u << 16) | 0xFFFEu);  // hotspot (7, -2)
    return f;
}

TEST(PpsLayout, HandMadeColorFile) {
    Parsed p(HandMadeColorFile());
    // 32 equals the header's total decoded size field: 2 frames × 16 bytes.
    ASSERT_EQ(p.result, 32u);
    EXPECT_EQ(p.image.width, 2);
    EXPECT_EQ(p.image.height, 2);
    EXPECT_EQ(p.image.frame_count, 2);
    EXPECT_EQ(p.image.color_key, 0x00123456u);
    // Frame 1 follows frame 0 directly, and the colour and alpha planes are interleaved back into
    // 4-byte pixels.
    const Bytes expected = {1,  2,  3,  0x80, 1,  2,  3,  0x80, 1,  2,  3,  0x80, 1,  2,  3,  0x80,
                            10, 11, 12, 0x00, 20, 21, 22, 0x40, 30, 31, 32, 0xC0, 40, 41, 42, 0xFF};
    EXPECT_EQ(Bytes(p.image.pixels, p.image.pixels + 32), expected);
    EXPECT_EQ(p.image.durations[0], 40u);
    EXPECT_EQ(p.image.durations[1], 70u);
    EXPECT_EQ(p.image.hotspot[0], 7);
    EXPECT_EQ(p.image.hotspot[1], -2);
}

// 3 x 1 indexed picture with a global palette name, codec 5 (zlib).
Bytes HandMadeGlobalPaletteFile(uint32_t flags) {
    Bytes f = {'p', 'p', 's', 5};
    PutU32(&f, flags);
    PutU16(&f, 1);
    PutU16(&f, 3);
    PutU16(&f, 1);
    PutU16(&f, 0);
    // This key only takes effect when flag 0x1 is set; without that flag a global-palette picture
    // reports key 256.
    PutU32(&f, 9);  // key index
    PutU32(&f, 3);
    PutU32(&f, 0);
    PutU16(&f, 256);
    PutU16(&f, 0);
    Bytes name(32, 'x');  // no NUL inside the 32 bytes: the reader ends it
    f.insert(f.end(), name.begin(), name.end());
    const Bytes plane = {7, 8, 9};
    const Bytes z = fixtures::ZlibCompress(plane.data(), plane.size());
    PutU16(&f, 0x1);
    PutU16(&f, 0);
    // The duration is 0 and part 1 is the whole zlib stream. Part 2 is empty because the frame has
    // no alpha plane, and the frame decodes to 3 bytes.
    PutU32(&f, 0);
    PutU32(&f, static_cast<uint32_t>(z.size()));
    PutU32(&f, 0);
    PutU32(&f, 3);
    f.insert(f.end(), z.begin(), z.end());
    return f;
}

TEST(PpsLayout, GlobalPaletteNameAndKey) {
    {
        Parsed p(HandMadeGlobalPaletteFile(0x2));
        ASSERT_EQ(p.result, 3u);
        EXPECT_EQ(p.image.color_key, 256u);  // global palette without flag 0x1
        // For a global palette the palette pointer holds the palette's name, cut to 31 characters
        // and ended with a NUL.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(p.image.palette)), std::string(31, 'x'));
        EXPECT_EQ(Bytes(p.image.pixels, p.image.pixels + 3), (Bytes{7, 8, 9}));
    }
    {
        Parsed p(HandMadeGlobalPaletteFile(0x2 | 0x1));
        ASSERT_EQ(p.result, 3u);
        EXPECT_EQ(p.image.color_key, 9u);
    }
}

TEST(PpsLayout, LocalPaletteKeepsKeyWithoutKeyFlag) {
    // A local-palette file keeps its stored key without flag 0x1, unlike the global case above.
    PpsSpec s = MakeSpec(1, Form::kIndexed, false, 1);
    s.flags = 0x4;
    s.color_key = 77;
    Parsed p(fixtures::WritePps(s));
    ASSERT_NE(p.result, 0u);
    EXPECT_EQ(p.image.color_key, 77u);
}

TEST(PpsLayout, ThreeColourFramesStack) {
    PpsSpec s;
    s.codec = 3;
    s.width = 10;
    s.height = 10;
    for (int f = 0; f < 3; ++f) {
        PpsFrameSpec fr;
        for (int i = 0; i < 100; ++i) fr.pixels.insert(fr.pixels.end(), {uint8_t(f), uint8_t(i), 0, 0xFF});
        s.frames.push_back(fr);
    }
    Parsed p(fixtures::WritePps(s));
    ASSERT_EQ(p.result, 1200u);
    // Each frame takes 10 × 10 × 4 = 400 bytes, so byte 800 is the first byte of frame 2 and byte
    // 796 starts the last pixel of frame 1.
    EXPECT_EQ(p.image.pixels[800], 2);  // frame 2 starts at row 20
    EXPECT_EQ(p.image.pixels[799 - 3], 1);
    EXPECT_EQ(p.image.pixels[803], 0xFF);  // no alpha plane: alpha 0xFF
    EXPECT_EQ(p.image.durations, nullptr);
}

TEST(PpsLayout, CodecsThatDecodeNothingLeaveZeroPixels) {
    // Only the codec byte is overwritten, so the planes still carry codec-1 data. With these codec
    // values the parse reports the full size but leaves every pixel byte zero.
    for (uint8_t codec : {uint8_t(2), uint8_t(0), uint8_t(7), uint8_t(0xFF)}) {
        PpsSpec s = MakeSpec(1, Form::kColorAlpha, false, 2);
        Bytes file = fixtures::WritePps(s);
        file[3] = codec;
        Parsed p(file);
        ASSERT_EQ(p.result, 2u * 37 * 23 * 4) << int(codec);
        for (uint32_t i = 0; i < p.result; ++i) ASSERT_EQ(p.image.pixels[i], 0);
    }
}

// ---- Damaged files -----------------------------------------------------------

TEST(PpsDamage, TruncationAtEveryLengthFails) {
    std::vector<Bytes> files = {HandMadeColorFile(), HandMadeGlobalPaletteFile(0x2)};
    for (uint8_t codec : {1, 3, 4, 5, 6}) {
        PpsSpec s = MakeSpec(codec, codec == 4 ? Form::kIndexedAlpha : Form::kColorAlpha, false, 2);
        s.flags &= ~0x20u;  // no hotspot: the last frame's parts end the file
        files.push_back(fixtures::WritePps(s));
    }
    for (const Bytes& file : files) {
        for (size_t len = 0; len < file.size(); ++len) {
            // A copy of exactly len bytes, so a read past it is caught by the heap checks.
            Bytes cut(file.begin(), file.begin() + len);
            EngineImage image;
            // An empty cut is passed as nullptr with length 0. Every length short of the whole
            // file must return 0 and leave the record zeroed.
            ASSERT_EQ(ParsePps(cut.empty() ? nullptr : cut.data(), len, &image), 0u) << len;
            ASSERT_TRUE(IsZero(image));
        }
        Parsed whole(file);
        EXPECT_NE(whole.result, 0u);
    }
}

struct FieldCase {
    const char* what;
    size_t offset;  // in the hand-made colour file
    int size;       // 1, 2 or 4
    uint32_t value;
};

// Writes little-endian, so offset 8 with size 2 and value 3 sets the frame count bytes to 03 00.
void Poke(Bytes* f, size_t offset, int size, uint32_t value) {
    for (int i = 0; i < size; ++i) (*f)[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(PpsDamage, EachFieldWrongFailsCleanly) {
    // Frame 0's header starts right after the 32-byte file header. Frame 1's header follows frame
    // 0's 20-byte header and its 6 data bytes.
    const size_t f0 = 32, f1 = 32 + 20 + 6;  // frame headers
    // Each case breaks one value. Counts and sizes go off by one, to zero or to huge values; flag
    // bits disagree with the frames; and op bytes are overrun, with 0x14 being kind 0 with n 5 for
    // a 4-pixel plane and 0x7C kind 0 with n 31.
    const FieldCase cases[] = {
        {"magic p", 0, 1, 'q'},
        {"magic s", 2, 1, 'S'},
        {"flags: palette without index frames", 4, 4, 0x8 | 0x10 | 0x20 | 0x4},
        {"flags: global palette", 4, 4, 0x2 | 0x8},
        {"frame count + 1", 8, 2, 3},
        {"frame count - 1", 8, 2, 1},
        {"frame count 0", 8, 2, 0},
        {"width + 1", 10, 2, 3},
        {"width 0", 10, 2, 0},
        {"height + 1", 12, 2, 3},
        {"height huge", 12, 2, 0xFFFF},
        {"decoded size - 1", 20, 4, 31},
        {"decoded size + 1", 20, 4, 33},
        {"decoded size huge", 20, 4, 0xFFFFFFFF},
        {"frame 0 flags indexed", f0 + 0, 2, 0x5},
        {"frame 0 part 1 size huge", f0 + 8, 4, 0xFFFFFFF0},
        {"frame 0 part 1 size - 1", f0 + 8, 4, 3},
        {"frame 0 part 2 size huge", f0 + 12, 4, 0xFFFFFFFF},
        {"frame 0 decoded size", f0 + 16, 4, 12},
        {"frame 1 part 1 size + 1", f1 + 8, 4, 14},
        {"frame 1 part 2 size + 5", f1 + 12, 4, 10},
        {"frame 1 decoded size", f1 + 16, 4, 20},
        {"frame 0 run overruns the plane", f0 + 20, 1, 0x14},
        {"frame 0 alpha run overruns", f0 + 24, 1, 0x7C},
    };
    for (const auto& c : cases) {
        Bytes f = HandMadeColorFile();
        Poke(&f, c.offset, c.size, c.value);
        EngineImage image;
        EXPECT_EQ(ParsePps(f.data(), f.size(), &image), 0u) << c.what;
        EXPECT_TRUE(IsZero(image)) << c.what;
    }
}

TEST(PpsDamage, BadZlibStreamFails) {
    for (uint8_t codec : {4, 5, 6}) {
        // Part-1 zlib is enabled only with codec 6, as in the round-trip cases.
        PpsSpec s = MakeSpec(codec, Form::kColorAlpha, codec == 6, 1);
        // Clearing the hotspot flag makes the alpha part end the file, so the last bytes are that
        // part's.
        s.flags &= ~0x20u;
        Bytes file = fixtures::WritePps(s);
        // Damage the last bytes of part 2 (the zlib alpha plane's checksum).
        file[file.size() - 2] ^= 0x5A;
        EngineImage image;
        EXPECT_EQ(ParsePps(file.data(), file.size(), &image), 0u) << int(codec);
        EXPECT_TRUE(IsZero(image));
    }
}

// Seeded mutations of valid files (bit flips, bytes set, cuts): each either
// fails cleanly or gives a picture whose buffer matches its shape.
TEST(PpsDamage, SeededMutationsFailCleanlyOrStayConsistent) {
    std::vector<Bytes> seeds;
    for (uint8_t codec : {1, 3, 4, 5, 6}) {
        for (Form form : {Form::kIndexed, Form::kIndexedAlpha, Form::kColor, Form::kColorAlpha}) {
            seeds.push_back(fixtures::WritePps(MakeSpec(codec, form, codec == 6, 2)));
        }
    }
    std::mt19937 rng(424242);
    int accepted = 0;
    for (int it = 0; it < 6000; ++it) {
        // Each round copies one of 20 seeds (5 codecs × 4 forms) and applies one to three
        // mutations. A cut shortens the file for any mutation after it.
        Bytes f = seeds[rng() % seeds.size()];
        for (int m = 1 + rng() % 3; m > 0; --m) {
            const size_t pos = rng() % f.size();
            switch (rng() % 4) {
                case 0:
                    f[pos] ^= static_cast<uint8_t>(1u << (rng() % 8));
                    break;
                case 1:
                    f[pos] = static_cast<uint8_t>(rng());
                    break;
                case 2:
                    f.resize(pos + 1);
                    break;
                default:
                    f[pos] = (rng() % 2) ? 0xFF : 0;
                    break;
            }
        }
        Parsed p(f);
        if (p.result == 0) {
            ASSERT_TRUE(IsZero(p.image));
            continue;
        }
        ++accepted;
        // Bytes per pixel come from the parsed record's own flags. Either palette bit (0x2 or 0x4)
        // means 1 byte per pixel, or 2 with alpha 0x8; otherwise a pixel takes 4 bytes.
        const uint32_t bpp = (p.image.flags & 0x6) ? ((p.image.flags & 0x8) ? 2 : 1) : 4;
        ASSERT_EQ(p.result, p.image.data_size);
        ASSERT_EQ(p.image.data_size, uint32_t(p.image.width) * p.image.height * p.image.frame_count * bpp);
    }
    // At least one mutated file must still parse, so the consistency checks above are actually
    // reached.
    EXPECT_GT(accepted, 0);
}

TEST(PpsDamage, NullArgumentsFail) {
    EngineImage image;
    EXPECT_EQ(ParsePps(nullptr, 100, &image), 0u);
    const Bytes f = HandMadeColorFile();
    EXPECT_EQ(ParsePps(f.data(), f.size(), nullptr), 0u);
    // FreeEngineImage must accept a null record without crashing.
    FreeEngineImage(nullptr);
}

TEST(PpsFree, FreeZeroesTheRecord) {
    EngineImage image;
    const Bytes f = fixtures::WritePps(MakeSpec(3, Form::kIndexedAlpha, false, 2));
    ASSERT_NE(ParsePps(f.data(), f.size(), &image), 0u);
    // Freeing leaves every byte of the record zero, the same state a failed parse leaves.
    FreeEngineImage(&image);
    EXPECT_TRUE(IsZero(image));
}

}  // namespace
