// Writes the seed corpus of every fuzz target: OUT/<target>/seed-N, made by
// the encoders the tests use (fixtures) and by the network library itself.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "net/wire_format.h"
#include "tests/fixtures/imaging/image_fixtures.h"
#include "tests/fixtures/pps/pps_writer.h"
#include "tools/fuzz/fuzz_keys.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Output root taken from argv[1]. main sets it before any seed function runs, and every Put call
// builds its target folder beneath it.
std::string g_out;

// Creates OUT/<target> and writes the seeds in vector order as seed-0, seed-1 and so on. The
// result of mkdir is not checked, so a folder that already exists is simply reused. A file that
// cannot be opened is reported with perror and skipped; the other seeds are still written, which
// leaves a gap in the numbering.
void Put(const std::string& target, const std::vector<Bytes>& seeds) {
    std::string dir = g_out + "/" + target;
    mkdir(dir.c_str(), 0755);
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::string path = dir + "/seed-" + std::to_string(i);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            std::perror(path.c_str());
            continue;
        }
        std::fwrite(seeds[i].data(), 1, seeds[i].size(), f);
        std::fclose(f);
    }
}

// Copies the bytes of a C string without its terminating zero, so no seed ends in a NUL.
// Multi-byte characters in the literals pass through byte for byte.
Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

// Fills a segment header whose serial is always 7 and replyWanted always 1, with the caller's
// kind, message id, segment index and last flag. BuildSegmentFrame then frames chunk, and crc is
// passed through unchanged. The framed bytes are copied out of the ByteBuffer into a plain vector.
Bytes Frame(uint32_t kind, int32_t messageId, int32_t segment, uint32_t last, const Bytes& chunk, bool crc) {
    SegmentHeader h;
    h.kind = kind;
    h.serial = 7;
    h.messageId = messageId;
    h.segmentIndex = segment;
    h.lastSegment = last;
    h.replyWanted = 1;
    ByteBuffer out;
    BuildSegmentFrame(h, chunk.data(), chunk.size(), crc, out);
    return Bytes(out.Data(), out.Data() + out.Length());
}

// Runs the library's SplitChunks over plain with the given payload limit and returns whatever it
// wrote. The seeds therefore hold the library's own chunked encoding rather than hand-built bytes.
Bytes Chunked(const Bytes& plain, int maxPayload) {
    ByteBuffer in, out;
    in.Append(plain.data(), plain.size());
    SplitChunks(in, out, maxPayload);
    return Bytes(out.Data(), out.Data() + out.Length());
}

// a is message 1, segment 1, marked last, with a checksum. b is segment 1 of reply 2, not last and
// without a checksum. c is segment 2 of reply 2, marked last, carrying 300 bytes of 0x5a chunked
// at 100. Together b and c make one two-segment reply.
void FrameSeeds() {
    Bytes chunk = Chunked(Text("hello, frames"), kMaxPayload);
    Bytes a = Frame(kFrameKindMessage, 1, 1, 1, chunk, true);
    Bytes b = Frame(kFrameKindReply, 2, 1, 0, chunk, false);
    Bytes c = Frame(kFrameKindReply, 2, 2, 1, Chunked(Bytes(300, 0x5a), 100), true);
    // Puts two leading bytes, piece and payload, in front of the concatenated frames. The four
    // seeds use pieces 0, 1, 7 and 13 and payload 0 or 0x81, so more than one value of these bytes
    // is in the corpus.
    auto with = [](uint8_t piece, uint8_t payload, std::vector<Bytes> frames) {
        Bytes s = {piece, payload};
        for (const Bytes& f : frames) s.insert(s.end(), f.begin(), f.end());
        return s;
    };
    Put("frame_cutter", {with(0, 0, {a}), with(1, 0, {a, b}), with(7, 0, {b, c, a}), with(13, 0x81, {c})});
}

// Writes the plain form of a record, encodes it with the fuzz key and the given cipher and
// compress settings, and copies out the result. It then prepends a zero-filled buffer of
// sizeof(MessageEnvelope) bytes and appends the encoded bytes chunked at maxPayload.
Bytes Message(uint32_t id, const Bytes& body, uint32_t cipher, uint32_t compress, int maxPayload) {
    MessageRecord record;
    record.id = id;
    record.length = int32_t(body.size());
    // The record only points at body's bytes, so body has to stay alive until WritePlainForm has
    // read them. The const_cast just fills the non-const field.
    record.data = const_cast<uint8_t*>(body.data());
    ByteBuffer plain;
    WritePlainForm(record, plain);
    PacketCodec codec(kFuzzKey, kFuzzKeyBits, cipher, compress);
    // The encoded bytes are read back from plain afterwards, because Process is given plain and no
    // separate output buffer.
    codec.Process(plain, PacketCodec::kEncode);
    Bytes encoded(plain.Data(), plain.Data() + plain.Length());
    // Only byte 8 is set below; every other envelope byte stays zero.
    Bytes out(sizeof(MessageEnvelope), 0);
    out[8] = 3;  // message id
    Bytes chunks = Chunked(encoded, maxPayload);
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

// The seeds cover a plain message, an empty body, the cipher alone, cipher plus compression on a
// 5000-byte body, and compression alone with a 16-byte payload limit. That last one makes the
// chunker cut the body into many small pieces.
void CodecSeeds() {
    Bytes body = Text("body of a notification, some text and numbers 0123456789");
    Bytes big(5000, 'x');
    Put("message_codec", {Message(211010, body, 0, 0, kMaxPayload), Message(201120, {}, 0, 0, kMaxPayload),
                          Message(211025, body, kCipherFlag, 0, kMaxPayload),
                          Message(211300, big, kCipherFlag, kCompressFlag, kMaxPayload),
                          Message(211400, body, 0, kCompressFlag, 16)});
}

// Builds 5 codecs × 4 forms, giving 20 two-frame 9×5 images. It then adds one 4×4 image that names
// its palette instead of carrying one, for 21 seeds in all.
void PpsSeeds() {
    std::vector<Bytes> seeds;
    const uint8_t codecs[] = {1, 3, 4, 5, 6};
    for (uint8_t codec : codecs) {
        for (int form = 0; form < 4; ++form) {
            // form 0 is indexed without alpha, 1 is indexed with alpha, 2 is direct colour and 3
            // is direct colour with alpha. The spec flags and the frame flags below follow the
            // same two booleans.
            const bool indexed = form < 2, alpha = form % 2 == 1;
            fixtures::PpsSpec s;
            s.codec = codec;
            s.width = 9;
            s.height = 5;
            s.color_key = 5;
            s.flags = 0x10 | 0x20 | (indexed ? 0x4 : 0) | (alpha ? 0x8 : 0);
            // The palette has 16 entries of 3 bytes, and its values 0, 5, … 235 all fit in a byte.
            if (indexed)
                for (int i = 0; i < 16 * 3; ++i) s.palette.push_back(uint8_t(i * 5));
            s.hotspot[0] = 2;
            s.hotspot[1] = -1;
            for (int f = 0; f < 2; ++f) {
                fixtures::PpsFrameSpec fr;
                // Frame flag 0x20 is set only on the second frame (f == 1) and only for codec 6.
                fr.flags = uint16_t((indexed ? 0x1 : 0) | (alpha ? 0x4 : 0) | (codec == 6 && f ? 0x20 : 0));
                fr.duration = 100;
                // The byte unit is 1 for indexed, 2 for indexed with alpha and 4 for both direct
                // forms. With 45 = 9×5 pixels, a frame holds 45, 90 or 180 bytes. The values
                // i/7%16 stay in 0..15, inside the 16-entry palette.
                const size_t unit = indexed ? (alpha ? 2 : 1) : 4;
                for (size_t i = 0; i < 45 * unit; ++i) fr.pixels.push_back(uint8_t(i / 7 % 16));
                s.frames.push_back(fr);
            }
            seeds.push_back(fixtures::WritePps(s));
        }
    }
    // A single indexed 4×4 frame filled with index 3, whose palette is given by the name "table"
    // rather than by bytes. The name matches the first quad seed.
    fixtures::PpsSpec global;
    global.codec = 3;
    global.flags = 0x2 | 0x1;
    global.width = 4;
    global.height = 4;
    global.palette_name = "table";
    fixtures::PpsFrameSpec fr;
    fr.flags = 0x1;
    fr.pixels.assign(16, 3);
    global.frames.push_back(fr);
    seeds.push_back(fixtures::WritePps(global));
    Put("pps", seeds);
}

// The ramp holds 256 RGB triples. "few" passes 30 bytes with a count of 10, so the count matches
// the bytes (10×3). "many" passes all 768 bytes with a count of 300, a count larger than the bytes
// hold.
void QuadSeeds() {
    Bytes rgb;
    for (int i = 0; i < 256 * 3; ++i) rgb.push_back(uint8_t(i * 7));
    Put("quad", {fixtures::WriteQuad("table", rgb, 256),
                 fixtures::WriteQuad("few", Bytes(rgb.begin(), rgb.begin() + 30), 10),
                 fixtures::WriteQuad("many", rgb, 300)});
}

// Three source texts with CRLF line ends. The third puts two scripts one after the other and has a
// // comment after the first one's end line.
void ScriptSeeds() {
    Put("script_compiler",
        {Text("脚本开始 如果否则();\r\n  如果 (1 > 2) { a = 1; } 否则 { a = 2; }\r\n  输出(a);\r\n"
              "  如果 (0) { 输出(\"no\"); } 否则 如果 (1) { 输出(\"else if\"); } 否则 { 输出(\"no\"); "
              "}\r\n脚本结束;\r\n"),
         Text(
             "脚本开始 循环(n);\r\n  传入 n;\r\n  s = 0;\r\n  从 (i = 1; i <= n; i = i + 1) { s = s + i * 2 "
             "- (i % 3); }\r\n"
             "  当 (s > 10) { s = s / 2; 如果 (s == 7) { 跳出; } }\r\n  传出 s;\r\n  返回;\r\n脚本结束;\r\n"),
         Text(
             "脚本开始 匹配(x);\r\n  匹配 x;\r\n  1: 输出(\"one\");\r\n  2: 输出(\"two\");\r\n  匹配完毕;\r\n"
             "  标记 a;\r\n  x = -x + !y && (z || w) >= 3 != 4;\r\n  跳转 a;\r\n脚本结束; // comment\r\n"
             "脚本开始 调用();\r\n  变量 q;\r\n  全局变量 g;\r\n  q = 函数(1, \"t\", f(2, 3));\r\n  "
             "并行;\r\n  {\r\n  }\r\n脚本结束;\r\n")});
}

void TextSeeds() {
    // Traced through the text_layout target: byte 0 is 20, so SelectFont gets 20 % 40 = 20. Byte 1
    // is 1, so wrap is on and leftMargin is 0 % 20 − 5 = −5. Byte 2 gives rightMargin 30 % 20 − 5
    // = 5, byte 3 gives pitch 3 % 7 − 3 = 0, byte 4 gives rowSpace 20 % 41 − 20 = 0, and bytes 5
    // and 6 give x = y = 20 − 20 = 0.
    const Bytes style = {20, 1, 30, 3, 20, 20, 20};
    // The last text puts out-of-range numbers, a lone 0xb0 byte and unbalanced angle brackets into
    // the mark-up.
    const char* texts[] = {
        "plain text that wraps over the canvas width",
        "<c=255>red<c=65280> green <size=30>big<size=12>small<break>next line",
        "<leftmargin=10><rightmargin=5><pitch=2><rowspace=4>中文文字和 ascii",
        "<rgb=1,2,3><fontname=\"宋体\"><script:call(1)><!-- comment -->after",
        "<size=400><size=-3><pitch=-999999999>\xb0<>><<<leftmargin=-40>x",
    };
    // Each seed is the same 7 style bytes followed by one text without its terminating zero.
    std::vector<Bytes> seeds;
    for (const char* t : texts) {
        Bytes s = style;
        Bytes b = Text(t);
        s.insert(s.end(), b.begin(), b.end());
        seeds.push_back(s);
    }
    Put("text_layout", seeds);
}

// Each picture is paired with the matching options below: i8 with 8-bit, RLE8 and the core header,
// i4 with 4-bit and RLE4, i1 with 1-bit, c with 16, 24 and 32 bits, and ca with the v4 alpha
// header.
void ImagingSeeds() {
    using namespace fixtures;
    IndexedPicture i8 = MakeIndexedPattern(7, 5, 200);
    IndexedPicture i4 = MakeIndexedPattern(7, 5, 16);
    IndexedPicture i1 = MakeIndexedPattern(9, 3, 2);
    ColourPicture c = MakeColourPattern(6, 4, false);
    ColourPicture ca = MakeColourPattern(6, 4, true);

    // o8 keeps the defaults, and rle8 changes only rle, so both use the default bit depth.
    BmpOptions o8, o4, o1, rle8, rle4, core, b16, b24, b32, v4;
    o4.bits = 4;
    o1.bits = 1;
    rle8.rle = true;
    rle4.bits = 4;
    rle4.rle = true;
    core.core_header = true;
    b16.bits = 16;
    b16.bitfields = true;
    b24.bits = 24;
    b24.top_down = true;
    b32.bits = 32;
    b32.bitfields = true;
    v4.bits = 32;
    v4.v4_alpha = true;
    Put("bmp", {WriteBmp(i8, o8), WriteBmp(i4, o4), WriteBmp(i1, o1), WriteBmp(i8, rle8), WriteBmp(i4, rle4),
                WriteBmp(i8, core), WriteBmp(c, b16), WriteBmp(c, b24), WriteBmp(c, b32), WriteBmp(ca, v4)});

    GifLayout gif;
    gif.width = 8;
    gif.height = 6;
    // Sixteen global colours. The first two channels run in opposite directions in steps of 16,
    // and the third rises by 3.
    for (int k = 0; k < 16; ++k)
        gif.global.push_back({uint8_t(k * 16), uint8_t(255 - k * 16), uint8_t(k * 3)});
    GifFrameLayout f1;
    f1.width = 8;
    f1.height = 6;
    // f1 covers the whole 8×6 screen, so it needs 8×6 = 48 indices.
    f1.indices.assign(48, 1);
    f1.delay = 10;
    // f2 is a 3×3 patch at (2,1) and fits inside the 8×6 screen (2+3 ≤ 8, 1+3 ≤ 6). Its local
    // table has 16 entries, of which only the first nine are distinct, with index 4 marked
    // transparent.
    GifFrameLayout f2;
    f2.left = 2;
    f2.top = 1;
    f2.width = 3;
    f2.height = 3;
    f2.indices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    f2.transparent = 4;
    f2.disposal = 2;
    f2.interlaced = true;
    f2.local = {{1, 2, 3},    {4, 5, 6},    {7, 8, 9},    {10, 11, 12}, {13, 14, 15}, {16, 17, 18},
                {19, 20, 21}, {22, 23, 24}, {25, 26, 27}, {0, 0, 0},    {0, 0, 0},    {0, 0, 0},
                {0, 0, 0},    {0, 0, 0},    {0, 0, 0},    {0, 0, 0}};
    // one is copied before any frames are assigned, so it holds f1 alone while gif ends up with f1
    // and then f2.
    GifLayout one = gif;
    one.frames = {f1};
    gif.frames = {f1, f2};
    Put("gif", {EncodeGif(one), EncodeGif(gif)});

    // The second JPEG uses an odd 17×9 size and a lower quality, and passes an extra true flag.
    Put("jpeg", {EncodeJpeg(c, 75), EncodeJpeg(MakeColourPattern(17, 9, false), 30, true)});

    // Twelve levels make a 4×3 grey image at depth 2. Every value is 0..3, so each fits in 2 bits.
    std::vector<uint8_t> levels = {0, 1, 2, 3, 0, 1, 2, 3, 3, 2, 1, 0};
    Put("png", {EncodePngIndexed(i8, 8, {0, 128}), EncodePngIndexed(i4, 4, {}), EncodePngColour(c, false),
                EncodePngColour(ca, true), EncodePngColour(ca, true, true), EncodePngGrey(4, 3, levels, 2)});

    // mask has 7×5 entries to match i8 and i4, and cmask has 6×4 entries to match c and ca. Each
    // mask has exactly one entry set.
    std::vector<bool> mask(7 * 5, false);
    mask[3] = true;
    std::vector<bool> cmask(6 * 4, false);
    cmask[0] = true;
    Put("ico",
        {WriteIco(&i8, nullptr, 8, mask), WriteIco(&i4, nullptr, 4, mask), WriteIco(nullptr, &c, 24, cmask),
         WriteIco(nullptr, &ca, 32, cmask), WriteIcoPng(EncodePngColour(ca, true), 6, 4)});

    Put("tiff", {EncodeTiff(c, false), EncodeTiff(ca, true, 1)});

    // t24 keeps every default. 8-bit options go only with indexed pictures, and 16, 24 and 32 bits
    // only with colour pictures.
    TgaOptions t8, t8rle, g8, t16, t24, t32;
    t8.bits = 8;
    t8rle.bits = 8;
    t8rle.rle = true;
    g8.bits = 8;
    g8.grey = true;
    g8.top_left = true;
    t16.bits = 16;
    t16.rle = true;
    t32.bits = 32;
    t32.rle = true;
    Put("tga", {WriteTga(i8, t8), WriteTga(i8, t8rle), WriteTga(i8, g8), WriteTga(c, t16), WriteTga(c, t24),
                WriteTga(ca, t32)});

    // A 10×3 bitmap in which every third entry, counted in row order, is 1.
    std::vector<uint8_t> bits(10 * 3);
    for (size_t k = 0; k < bits.size(); ++k) bits[k] = k % 3 == 0;
    Put("wbmp", {WriteWbmp(10, 3, bits), WriteWbmp(1, 1, {1})});
}

}  // namespace

// Returns 2 when the output folder is missing. Each seed function writes only its own target
// folders.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT\n", argv[0]);
        return 2;
    }
    g_out = argv[1];
    // The root folder is created first, because Put makes only the last folder level.
    mkdir(g_out.c_str(), 0755);
    FrameSeeds();
    CodecSeeds();
    PpsSeeds();
    QuadSeeds();
    ScriptSeeds();
    TextSeeds();
    ImagingSeeds();
    return 0;
}
