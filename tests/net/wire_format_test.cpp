/*
 * Checks the message wire path both ways: a record is written in plain form, encoded by
 * PacketCodec with kKey, split into length-prefixed chunks of at most kMaxPayload bytes and
 * wrapped in segment frames. On receipt, FrameCutter cuts a byte stream into frames, VerifyFrame
 * checks the CRC, ParseSegmentFrame reads the header and DecodeMessage turns reassembled bytes
 * back into a record. Expected bytes come from HandFrame and the loopback peer's encoder, written
 * from the layout rather than the code under test. EncodeFrames threads one serial counter through
 * its calls, so messages encoded in turn keep counting.
 */
#include "net/wire_format.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "net/aes_cipher.h"
#include "loopback_peer.h"
#include "tests/fixtures/guarded_buffer.h"

namespace {

// The hand encoder and PacketCodec both use this key, so their outputs can be compared byte for
// byte.
const uint8_t kKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                          0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

using Bytes = std::vector<uint8_t>;

void PutU32(Bytes& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
uint32_t GetU32(const Bytes& v, size_t at) {
    return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}
void SetU32(Bytes& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}
Bytes Of(const ByteBuffer& b) { return b.Length() ? Bytes(b.Data(), b.Data() + b.Length()) : Bytes(); }
// Byte i is (i * 31 + seed) mod 256, so seed 1 gives 1, 32, 63, 94 and so on; a known pattern lets
// lengths and offsets be checked by content.
Bytes Pattern(size_t n, unsigned seed) {
    Bytes v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 31 + seed);
    return v;
}

// Frame written from the field layout alone; the CRC by zlib's crc32.
Bytes HandFrame(uint32_t kind, uint32_t serial, uint32_t msgId, uint32_t index, uint32_t last, uint32_t reply,
                const Bytes& chunk, bool crc) {
    // The first word counts every byte after itself: 14 header words (56 bytes) plus the chunk.
    // Fields then sit at kind 4, serial 8, CRC flag 12, CRC 16, message id 28, segment index 32,
    // last-segment 36, reply-wanted 44 and chunk length 56, with the chunk from offset 60.
    Bytes f;
    PutU32(f, 56 + uint32_t(chunk.size()));
    PutU32(f, kind);
    PutU32(f, serial);
    PutU32(f, 0);  // CRC flag
    PutU32(f, 0);  // CRC
    PutU32(f, 0);
    PutU32(f, 0);
    PutU32(f, msgId);
    PutU32(f, index);
    PutU32(f, last);
    PutU32(f, 0);
    PutU32(f, reply);
    PutU32(f, 0);
    PutU32(f, 0);
    PutU32(f, uint32_t(chunk.size()));
    f.insert(f.end(), chunk.begin(), chunk.end());
    // The CRC covers the whole frame while the flag and CRC words are still zero; only then are
    // they filled in.
    if (crc) {
        uint32_t c = uint32_t(::crc32(0L, f.data(), uInt(f.size())));
        SetU32(f, 12, 1);
        SetU32(f, 16, c);
    }
    return f;
}

// The game connection's encoding of a message, written from the stage layout
// by the test peer; only the AES block transform comes from the cipher class.
Bytes HandEncode(uint32_t id, const Bytes& data) { return nettest::EncodeMessage(id, data, kKey); }

// Encodes with the code under test: plain form, codec, chunks, frames.
std::vector<Bytes> EncodeFrames(uint32_t id, const Bytes& data, int32_t msgId, uint32_t* serial) {
    MessageRecord rec;
    rec.id = id;
    rec.length = int32_t(data.size());
    rec.data = const_cast<uint8_t*>(data.data());
    ByteBuffer b;
    EXPECT_TRUE(WritePlainForm(rec, b));
    PacketCodec codec(kKey, 128, kCipherFlag, 0);
    EXPECT_TRUE(codec.Process(b, PacketCodec::kEncode));
    ByteBuffer chunks;
    SplitChunks(b, chunks, kMaxPayload);
    std::vector<Bytes> frames;
    size_t at = 0;
    int32_t index = 0;
    // The chunk list is a 4-byte length then its bytes, repeated; four or fewer bytes left means
    // no further chunk, and the last-segment test below uses the same rule.
    while (chunks.Length() - at > 4) {
        uint32_t l = ReadU32Le(chunks.Data(at));
        SegmentHeader h;
        h.kind = kFrameKindMessage;
        // Serial rises by one per frame across calls, while the segment index restarts at 1 for
        // each message.
        h.serial = ++*serial;
        h.messageId = msgId;
        h.segmentIndex = ++index;
        h.lastSegment = chunks.Length() - at - 4 - l <= 4 ? 1 : 0;
        h.replyWanted = 1;
        ByteBuffer frame;
        EXPECT_TRUE(BuildSegmentFrame(h, chunks.Data(at + 4), l, true, frame));
        frames.push_back(Of(frame));
        at += 4 + l;
    }
    return frames;
}

// Eight data bytes encode to 84; adding the 60-byte header gives 144, and the length word holds
// 144 - 4 = 140. Every header field is 1 because this is the first frame of message id 1.
TEST(WireFormatTest, EightDataBytesMakeThe144ByteFrame) {
    const Bytes data = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    const Bytes encoded = HandEncode(201001, data);
    ASSERT_EQ(encoded.size(), 84u);
    const Bytes expected = HandFrame(1, 1, 1, 1, 1, 1, encoded, true);
    ASSERT_EQ(expected.size(), 144u);
    ASSERT_EQ(GetU32(expected, 0), 140u);

    uint32_t serial = 0;
    std::vector<Bytes> frames = EncodeFrames(201001, data, 1, &serial);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], expected);
    EXPECT_TRUE(VerifyFrame(expected.data(), expected.size(), kMaxPayload));
}

// The encoded size is 20 plus the cipher stage, which rounds 48 + n up past the next multiple of
// 16: n = 8 gives 56 to 64, but n = 16 gives 64 to 80, a whole extra block. The chunk follows the
// 60-byte header.
TEST(WireFormatTest, SixteenDataBytesGetAWholeExtraBlock) {
    const Bytes encoded = HandEncode(7, Pattern(16, 1));
    EXPECT_EQ(encoded.size(), 20u + 80u);
    uint32_t serial = 0;
    std::vector<Bytes> frames = EncodeFrames(7, Pattern(16, 1), 1, &serial);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Bytes(frames[0].begin() + 60, frames[0].end()), encoded);
}

// A hand-built frame is parsed, then reassembled in the form DecodeMessage reads: envelope bytes,
// a 4-byte chunk length, then the chunk.
TEST(WireFormatTest, ReceivedFrameDecodesToTheRecord) {
    const Bytes data = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    const Bytes frame = HandFrame(1, 1, 5, 1, 1, 1, HandEncode(211080, data), true);
    SegmentHeader h;
    const uint8_t* chunk = nullptr;
    size_t l = 0;
    ASSERT_TRUE(ParseSegmentFrame(frame.data(), frame.size(), &h, &chunk, &l));
    EXPECT_EQ(h.messageId, 5);
    EXPECT_EQ(h.replyWanted, 1u);
    ASSERT_EQ(l, 84u);

    MessageEnvelope env;
    env.socket = 77;
    env.messageId = 5;
    env.connId = 3;
    Bytes assembled(reinterpret_cast<uint8_t*>(&env), reinterpret_cast<uint8_t*>(&env) + sizeof env);
    PutU32(assembled, uint32_t(l));
    assembled.insert(assembled.end(), chunk, chunk + l);

    MessageEnvelope* outEnv = nullptr;
    MessageRecord* outRec = nullptr;
    ASSERT_TRUE(DecodeMessage(assembled.data(), assembled.size(), kKey, 128, kCipherFlag, 0, kMaxPayload,
                              &outEnv, &outRec));
    EXPECT_EQ(outEnv->socket, 77u);
    EXPECT_EQ(outEnv->connId, 3u);
    EXPECT_EQ(outRec->id, 211080u);
    ASSERT_EQ(outRec->length, 8);
    EXPECT_EQ(Bytes(outRec->data, outRec->data + 8), data);
    FreeNetMessage(outEnv, outRec);

    // Every shorter form of the same reassembled bytes is rejected.
    for (size_t n = 0; n < assembled.size(); ++n) {
        // Each cut-short length must fail and leave both outputs null.
        EXPECT_FALSE(
            DecodeMessage(assembled.data(), n, kKey, 128, kCipherFlag, 0, kMaxPayload, &outEnv, &outRec))
            << n;
        EXPECT_EQ(outEnv, nullptr);
        EXPECT_EQ(outRec, nullptr);
    }
}

// Builds the nested layout by hand with no cipher (null key, flags 0): record words (0, id 99,
// four zeros, stated length, data), wrapped twice in a stage of five words {0, size, 0, 0, size},
// then a zeroed envelope and a length. Extra data bytes are accepted (3 of 5), too few or a
// negative length fail, and length 0 leaves data null.
TEST(WireFormatTest, ZeroLengthRecordHasNoDataBlockAndBadLengthsFail) {
    struct Case {
        int32_t stated;
        size_t actual;
        bool ok;
    };
    const Case cases[] = {{0, 0, true}, {3, 3, true}, {3, 5, true}, {4, 3, false}, {-1, 0, false}};
    for (const Case& c : cases) {
        Bytes plain;
        PutU32(plain, 0);
        PutU32(plain, 99);
        for (int i = 0; i < 4; ++i) PutU32(plain, 0);
        PutU32(plain, uint32_t(c.stated));
        Bytes d = Pattern(c.actual, 2);
        plain.insert(plain.end(), d.begin(), d.end());
        Bytes stage;
        for (uint32_t w : {0u, uint32_t(plain.size()), 0u, 0u, uint32_t(plain.size())}) PutU32(stage, w);
        stage.insert(stage.end(), plain.begin(), plain.end());
        Bytes outer;
        for (uint32_t w : {0u, uint32_t(stage.size()), 0u, 0u, uint32_t(stage.size())}) PutU32(outer, w);
        outer.insert(outer.end(), stage.begin(), stage.end());
        Bytes assembled(sizeof(MessageEnvelope), 0);
        PutU32(assembled, uint32_t(outer.size()));
        assembled.insert(assembled.end(), outer.begin(), outer.end());
        MessageEnvelope* env = nullptr;
        MessageRecord* rec = nullptr;
        ASSERT_EQ(
            DecodeMessage(assembled.data(), assembled.size(), nullptr, 0, 0, 0, kMaxPayload, &env, &rec),
            c.ok)
            << c.stated << "/" << c.actual;
        if (c.ok) {
            EXPECT_EQ(rec->length, c.stated);
            if (c.stated == 0) {
                EXPECT_EQ(rec->data, nullptr);
            }
            FreeNetMessage(env, rec);
        }
    }
}

// Splitting empties the input and makes 4000-byte chunks plus a remainder, so 4001 bytes give 4000
// and 1; joining returns the same count and the original bytes.
TEST(ChunkTest, SplitAndJoinAt4000And4001) {
    struct Case {
        size_t total;
        std::vector<size_t> chunks;
    };
    const Case cases[] = {{0, {}}, {1, {1}}, {4000, {4000}}, {4001, {4000, 1}}, {8001, {4000, 4000, 1}}};
    for (const Case& c : cases) {
        const Bytes data = Pattern(c.total, 9);
        ByteBuffer in, list, joined;
        if (!data.empty()) in.Append(data.data(), data.size());
        ASSERT_EQ(SplitChunks(in, list, kMaxPayload), c.chunks.size()) << c.total;
        EXPECT_EQ(in.Length(), 0u);
        size_t at = 0;
        for (size_t n : c.chunks) {
            EXPECT_EQ(ReadU32Le(list.Data(at)), n);
            at += 4 + n;
        }
        EXPECT_EQ(at, list.Length());
        EXPECT_EQ(JoinChunks(list, joined, kMaxPayload), c.chunks.size());
        EXPECT_EQ(Of(joined), data);
    }
}

TEST(ChunkTest, MessageLongerThanOneChunkTakesTwoFrames) {
    // Encoded length 20 + S with S the cipher stage of 48 + n bytes: 4020 for
    // the n found here, so the chunks are 4000 and 20.
    size_t n = 0;
    // The loop stops at n = 3936: 48 + 3936 = 3984 is a multiple of 16, so the stage grows to 4000
    // and the encoding to 4020.
    for (n = 3900; n < 4000; ++n) {
        size_t l = 20 + 28 + n;
        if (20 + (l - l % 16 + 16) == 4020) break;
    }
    uint32_t serial = 0;
    std::vector<Bytes> frames = EncodeFrames(5, Pattern(n, 4), 9, &serial);
    ASSERT_EQ(frames.size(), 2u);
    // Index 1 then 2, last-segment 0 then 1, chunk lengths 4000 and 20, and serials 1 and 2.
    EXPECT_EQ(GetU32(frames[0], 32), 1u);
    EXPECT_EQ(GetU32(frames[1], 32), 2u);
    EXPECT_EQ(GetU32(frames[0], 36), 0u);
    EXPECT_EQ(GetU32(frames[1], 36), 1u);
    EXPECT_EQ(GetU32(frames[0], 56), 4000u);
    EXPECT_EQ(GetU32(frames[1], 56), 20u);
    EXPECT_EQ(GetU32(frames[0], 8), 1u);
    EXPECT_EQ(GetU32(frames[1], 8), 2u);
}

// Each list ends right before a page that faults, so reading one byte past
// its last chunk would end the test program.
TEST(ChunkTest, JoinRejectsBadListsAndReadsNothingPastTheEnd) {
    // Each pair is a stated length and the number of bytes actually following, filled with 1, 2
    // and so on per chunk; {{1, 1}, {3, 3}} joins to 1, 2, 2, 2.
    auto list = [](std::initializer_list<std::pair<uint32_t, size_t>> chunks) {
        Bytes v;
        uint8_t fill = 1;
        for (const auto& c : chunks) {
            PutU32(v, c.first);
            v.resize(v.size() + c.second, fill++);
        }
        return v;
    };
    struct Case {
        const char* name;
        Bytes list;
        size_t chunks;
        Bytes joined;
    };
    Bytes trailing = list({{2, 2}});
    trailing.resize(trailing.size() + 4, 0xEE);  // up to 4 trailing bytes ignored
    // Whole chunks of the payload, then the rest: total bytes joined.
    auto filled = [](size_t total) {
        Bytes v;
        for (size_t left = total; left > 0;) {
            size_t n = left < size_t(kMaxPayload) ? left : size_t(kMaxPayload);
            PutU32(v, uint32_t(n));
            v.resize(v.size() + n, 0x5A);
            left -= n;
        }
        return v;
    };
    const size_t capChunks = (kMaxMessageBytes + kMaxPayload - 1) / kMaxPayload;
    // A final length word with no bytes is just four trailing bytes and is ignored, but five
    // leftover bytes holding a partial chunk fail the whole list.
    const Case cases[] = {
        {"chunk over the payload", list({{4001, 4001}}), 0, {}},
        {"negative length", list({{0xFFFFFFFFu, 0}, {0, 0}}), 0, {}},
        {"only chunk cut short", list({{10, 9}}), 0, {}},
        {"last chunk claims more than remains", list({{2, 2}, {3, 2}}), 0, {}},
        {"last chunk claims one byte, none follows", list({{2, 2}, {1, 0}}), 1, {1, 1}},
        {"last chunk claims a byte past a partial one", list({{1, 1}, {2, 1}}), 0, {}},
        {"trailing bytes", trailing, 1, {1, 1}},
        {"two whole chunks", list({{1, 1}, {3, 3}}), 2, {1, 2, 2, 2}},
        {"joined up to the longest message", filled(kMaxMessageBytes), capChunks,
         Bytes(kMaxMessageBytes, 0x5A)},
        {"joined one byte past the longest message", filled(kMaxMessageBytes + 1), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedBuffer guarded(c.list.data(), c.list.size());
        ByteBuffer out;
        // A count of 0 means the list was rejected, so the output is only compared on success.
        EXPECT_EQ(JoinChunks(static_cast<const uint8_t*>(guarded.data()), guarded.size(), out, kMaxPayload),
                  c.chunks);
        if (c.chunks) {
            EXPECT_EQ(Of(out), c.joined);
        }
    }
}

// Several messages, cut from one stream fed in pieces of different sizes.
TEST(FrameCutterTest, SameFramesWhateverThePieceSize) {
    std::vector<Bytes> frames;
    uint32_t serial = 0;
    int32_t id = 0;
    // Sizes include an empty message and 9000 bytes spanning several frames; serial keeps counting
    // across messages.
    for (size_t n : {0u, 8u, 16u, 3000u, 3990u, 9000u, 1u}) {
        std::vector<Bytes> f = EncodeFrames(1000 + uint32_t(n), Pattern(n, unsigned(n)), ++id, &serial);
        frames.insert(frames.end(), f.begin(), f.end());
    }
    Bytes stream;
    for (const Bytes& f : frames) stream.insert(stream.end(), f.begin(), f.end());

    // Pieces of one byte, seven bytes, a page and the whole stream must all give the same frames.
    for (size_t piece : {size_t(1), size_t(7), size_t(4096), stream.size()}) {
        FrameCutter cutter;
        std::vector<Bytes> got;
        ByteBuffer frame;
        for (size_t at = 0; at < stream.size(); at += piece) {
            size_t n = std::min(piece, stream.size() - at);
            ASSERT_TRUE(cutter.Append(stream.data() + at, n));
            FrameCutter::Result r;
            while ((r = cutter.Next(frame)) == FrameCutter::kFrame) got.push_back(Of(frame));
            ASSERT_EQ(r, FrameCutter::kNeedMore) << piece;
            ASSERT_LE(cutter.Buffered(), kMaxFrameBytes + piece);
        }
        EXPECT_EQ(got, frames) << "piece " << piece;
        EXPECT_EQ(cutter.Buffered(), 0u);
    }
}

// Valid body lengths run from 57 (56 header bytes and a one-byte chunk) to 4056 (a 4000-byte
// chunk). The error is only seen once all four length bytes have arrived; afterwards the cutter
// stays failed, drops whatever is appended and answers kNeedMore.
TEST(FrameCutterTest, BodyLengthOutOfRangeIsFinalAndReportedOnce) {
    const uint32_t lengths[] = {0, 24, 56, 4057, 0x7FFFFFF0u, 0xFFFFFFFFu, 0x80000000u};
    for (uint32_t b : lengths) {
        FrameCutter cutter;
        Bytes head;
        PutU32(head, b);
        ByteBuffer frame;
        ASSERT_TRUE(cutter.Append(head.data(), 3));
        EXPECT_EQ(cutter.Next(frame), FrameCutter::kNeedMore);
        ASSERT_TRUE(cutter.Append(head.data() + 3, 1));
        EXPECT_EQ(cutter.Next(frame), FrameCutter::kFramingError) << b;
        EXPECT_TRUE(cutter.Failed());
        EXPECT_EQ(cutter.Buffered(), 0u);
        const Bytes good = HandFrame(1, 1, 1, 1, 1, 0, Pattern(10, 1), true);
        cutter.Append(good.data(), good.size());
        EXPECT_EQ(cutter.Buffered(), 0u);
        EXPECT_EQ(cutter.Next(frame), FrameCutter::kNeedMore);
    }
    for (uint32_t b : {57u, 4056u}) {
        FrameCutter cutter;
        Bytes head;
        PutU32(head, b);
        ByteBuffer frame;
        cutter.Append(head.data(), 4);
        EXPECT_EQ(cutter.Next(frame), FrameCutter::kNeedMore) << b;
        EXPECT_FALSE(cutter.Failed());
    }
}

// Offset 70 is byte 10 of the chunk, so only the CRC notices; the bad frame is reported once and
// the next frame still comes out whole.
TEST(FrameCutterTest, CrcFailureDropsOneFrameAndGoesOn) {
    Bytes bad = HandFrame(1, 1, 1, 1, 1, 0, Pattern(20, 3), true);
    bad[70] ^= 0x01;
    const Bytes good = HandFrame(1, 2, 2, 1, 1, 0, Pattern(30, 4), true);
    Bytes stream = bad;
    stream.insert(stream.end(), good.begin(), good.end());
    FrameCutter cutter;
    cutter.Append(stream.data(), stream.size());
    ByteBuffer frame;
    EXPECT_EQ(cutter.Next(frame), FrameCutter::kBadFrame);
    EXPECT_EQ(cutter.Next(frame), FrameCutter::kFrame);
    EXPECT_EQ(Of(frame), good);
}

TEST(VerifyFrameTest, CrcFlagZeroSkipsTheCheck) {
    Bytes f = HandFrame(1, 1, 1, 1, 1, 0, Pattern(20, 3), false);
    SetU32(f, 16, 0xDEADBEEF);
    EXPECT_TRUE(VerifyFrame(f.data(), f.size(), kMaxPayload));
}

// Flipping one bit anywhere outside the flag must fail, header and length word included, and every
// truncated copy must fail verification while the cutter waits for more.
TEST(VerifyFrameTest, AnyChangedByteFailsTheCheck) {
    const Bytes good = HandFrame(2, 9, 4, 2, 0, 0, Pattern(40, 5), true);
    ASSERT_TRUE(VerifyFrame(good.data(), good.size(), kMaxPayload));
    for (size_t i = 0; i < good.size(); ++i) {
        if (i >= 12 && i < 16) continue;  // the flag itself: non-zero still means "check"
        Bytes f = good;
        f[i] ^= 0x20;
        EXPECT_FALSE(VerifyFrame(f.data(), f.size(), kMaxPayload)) << i;
    }
    for (size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(VerifyFrame(good.data(), n, kMaxPayload)) << n;
        FrameCutter cutter;
        ByteBuffer frame;
        cutter.Append(good.data(), n);
        EXPECT_EQ(cutter.Next(frame), FrameCutter::kNeedMore) << n;
    }
}

// Each case changes one header word: kinds 0 and 3, message ids and indexes of 0 or below, and a
// chunk length other than the 40 bytes present are all refused.
TEST(ParseSegmentFrameTest, EachHeaderFieldWrong) {
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    const Case cases[] = {
        {"kind 0", 4, 0},
        {"kind 3", 4, 3},
        {"message id 0", 28, 0},
        {"message id -1", 28, 0xFFFFFFFFu},
        {"index 0", 32, 0},
        {"index -5", 32, uint32_t(-5)},
        {"chunk length short", 56, 39},
        {"chunk length long", 56, 41},
        {"chunk length huge", 56, 0xFFFFFFF0u},
    };
    const Bytes good = HandFrame(1, 1, 3, 1, 1, 0, Pattern(40, 6), false);
    SegmentHeader h;
    ASSERT_TRUE(ParseSegmentFrame(good.data(), good.size(), &h, nullptr, nullptr));
    for (const Case& c : cases) {
        Bytes f = good;
        SetU32(f, c.offset, c.value);
        // The frame carries no CRC, so verification passes and the refusal comes from parsing
        // alone; null chunk outputs are allowed.
        EXPECT_TRUE(VerifyFrame(f.data(), f.size(), kMaxPayload)) << c.what;  // no CRC here
        EXPECT_FALSE(ParseSegmentFrame(f.data(), f.size(), &h, nullptr, nullptr)) << c.what;
    }
    for (size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(ParseSegmentFrame(good.data(), n, &h, nullptr, nullptr)) << n;
    }
}

TEST(MalformedInputTest, RandomBytesNeverCrashAndStayBounded) {
    std::mt19937 rng(20121022);
    ByteBuffer frame;
    for (int round = 0; round < 400; ++round) {
        Bytes junk(rng() % 6000);
        for (uint8_t& b : junk) b = uint8_t(rng());
        // Odd rounds get a length word from 57 to 4056, so the cutter accepts the length and goes
        // on to the checks past it.
        if (junk.size() >= 4 && round % 2) SetU32(junk, 0, 57 + rng() % 4000);  // plausible length

        FrameCutter cutter;
        cutter.Append(junk.data(), junk.size());
        // At most eight results per round; kNeedMore means the buffered bytes hold no further
        // whole frame.
        for (int k = 0; k < 8; ++k) {
            FrameCutter::Result r = cutter.Next(frame);
            if (r == FrameCutter::kFrame) {
                SegmentHeader h;
                ParseSegmentFrame(frame.Data(), frame.Length(), &h, nullptr, nullptr);
            }
            if (r == FrameCutter::kNeedMore) break;
        }
        // Beyond this bound the rounds only need to finish: decoding and codec calls on junk may
        // fail but must not crash.
        EXPECT_LE(cutter.Buffered(), kMaxFrameBytes);

        MessageEnvelope* env = nullptr;
        MessageRecord* rec = nullptr;
        if (DecodeMessage(junk.data(), junk.size(), kKey, 128, kCipherFlag, 0, kMaxPayload, &env, &rec))
            FreeNetMessage(env, rec);
        PacketCodec codec(kKey, 128, kCipherFlag, kCompressFlag);
        ByteBuffer b;
        if (!junk.empty()) b.Append(junk.data(), junk.size());
        codec.Process(b, PacketCodec::kDecode);
    }
}

TEST(GreetingTest, TextAndLength) {
    EXPECT_EQ(kGameGreetingLength, 21u);
    // Twenty characters and the NUL: the length counts the terminator.
    EXPECT_EQ(std::memcmp(kGameGreeting, "Hello! Game Channel.\0", 21), 0);
}

}  // namespace
