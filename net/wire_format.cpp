/*
 * Serializes message records to a plain form, splits and joins length-prefixed chunk lists, and
 * builds, checks and parses segment frames that each carry one chunk and an optional CRC-32. On
 * receive, FrameCutter collects stream bytes into whole frames checked by VerifyFrame, and
 * ParseSegmentFrame reads their headers. DecodeMessage turns a reassembled envelope plus chunk
 * list into heap records: it joins the chunks, runs PacketCodec in decode mode and reads the plain
 * header. The CRC table is built on first use and shared by every CRC call.
 */
#include "net/wire_format.h"

#include <cstring>
#include <new>

#include "net/crc32.h"
#include "net/net_log.h"

namespace {

// The table is a function-local static, so it is built once, on the first call, and C++11 makes
// that initialization thread-safe.
const uint32_t* CrcTable()
{
    struct Table {
        uint32_t entries[kCrc32TableSize];
        Table() { BuildCrc32Table(entries); }
    };
    static const Table table;
    return table.entries;
}

bool PayloadInRange(int maxPayload) { return maxPayload >= 1 && maxPayload <= kMaxPayload; }

}  // namespace

void MessageRecord::FreeData(MessageRecord* record)
{
    if (!record) return;
    delete[] record->data;
    record->data = nullptr;
}

bool MessageRecord::CopyFrom(MessageRecord* target, const MessageRecord* source)
{
    if (!target || !source) return false;
    *target = *source;
    // The struct copy also copied source's data pointer. Clearing it keeps target from sharing
    // that block, so FreeData on one record leaves the other intact.
    target->data = nullptr;
    if (source->length <= 0 || !source->data) {
        target->length = 0;
        return true;
    }
    target->data = new (std::nothrow) uint8_t[static_cast<size_t>(source->length)];
    if (!target->data) {
        target->length = 0;
        return false;
    }
    std::memcpy(target->data, source->data, static_cast<size_t>(source->length));
    return true;
}

void FreeNetMessage(MessageEnvelope* envelope, MessageRecord* record)
{
    MessageRecord::FreeData(record);
    delete record;
    delete envelope;
}

bool WritePlainForm(const MessageRecord& record, ByteBuffer& out)
{
    if (record.length < 0 || (record.length > 0 && !record.data)) return false;
    // Layout: reserved0 at 0, id at 4, reserved[0..3] at 8..23 and the data length at 24, which
    // makes kPlainHeaderBytes (28) bytes.
    uint8_t head[kPlainHeaderBytes] = {0};
    WriteU32Le(head, record.reserved0);
    WriteU32Le(head + 4, record.id);
    for (int i = 0; i < 4; ++i) WriteU32Le(head + 8 + 4 * i, record.reserved[i]);
    WriteU32Le(head + 24, static_cast<uint32_t>(record.length));
    if (out.Append(head, sizeof head) != sizeof head) return false;
    size_t n = static_cast<size_t>(record.length);
    return n == 0 || out.Append(record.data, n) == n;
}

size_t SplitChunks(ByteBuffer& input, ByteBuffer& output, int maxPayload)
{
    output.Reset();
    if (!PayloadInRange(maxPayload)) return 0;
    size_t count = 0;
    size_t total = input.Length();
    // Room for the data plus one 4-byte length per chunk. Example: 9000 bytes at maxPayload 4000
    // reserve 9000 + 3*4 = 9012 and become chunks of 4000, 4000 and 1000.
    output.Reserve(total + (total / maxPayload + 1) * 4);
    for (size_t at = 0; at < total;) {
        size_t n = total - at < size_t(maxPayload) ? total - at : size_t(maxPayload);
        uint8_t length[4];
        WriteU32Le(length, static_cast<uint32_t>(n));
        if (output.Append(length, 4) != 4 || output.Append(input.Data(at), n) != n) {
            output.Reset();
            return 0;
        }
        at += n;
        ++count;
    }
    // The input is emptied only after every chunk is written. On failure the input is left whole
    // and the output is emptied.
    input.Reset();
    return count;
}

size_t JoinChunks(const uint8_t* list, size_t length, ByteBuffer& output, int maxPayload)
{
    output.Reset();
    if (!PayloadInRange(maxPayload) || (!list && length)) return 0;
    size_t count = 0;
    size_t at = 0;
    // Reads only while more than 4 bytes remain; a tail of 4 bytes or fewer ends the loop unread.
    while (length - at > 4) {
        int32_t chunk = static_cast<int32_t>(ReadU32Le(list + at));
        at += 4;
        // An oversized length is logged. A negative length (high bit set), or one that runs past
        // the list end, is rejected silently by the next check.
        if (chunk > maxPayload) {
            WriteLog("packet length error! len = %ld", static_cast<long>(chunk));
            return 0;
        }
        if (chunk < 0 || size_t(chunk) > length - at) return 0;
        // Caps the joined total, across all chunks, at kMaxMessageBytes.
        if (output.Length() + size_t(chunk) > kMaxMessageBytes) return 0;
        if (chunk > 0 && output.Append(list + at, size_t(chunk)) != size_t(chunk)) {
            WriteLog("packet decompose error! len = %ld", static_cast<long>(chunk));
            return 0;
        }
        at += size_t(chunk);
        ++count;
    }
    // An empty list yields 0, which DecodeMessage treats as failure.
    return count;
}

size_t JoinChunks(const ByteBuffer& input, ByteBuffer& output, int maxPayload)
{
    return JoinChunks(input.Data(), input.Length(), output, maxPayload);
}

uint32_t ComputeFrameCrc(const uint8_t* frame, size_t length)
{
    if (!frame || length < kFrameCrcOffset + 4) return 0;
    static const uint8_t kZero[8] = {0};
    const uint32_t* table = CrcTable();
    // CRC-32 with the usual pre- and post-inversion. Bytes 0..11 are hashed, then 8 zero bytes in
    // place of the CRC flag (12..15) and CRC (16..19), then everything from 20 on. The result
    // therefore does not depend on those two fields, and they can be written after it is computed.
    uint32_t running = 0xFFFFFFFFu;
    UpdateCrc32(table, frame, kFrameCrcFlagOffset, &running);
    UpdateCrc32(table, kZero, 8, &running);
    UpdateCrc32(table, frame + kFrameCrcOffset + 4, length - kFrameCrcOffset - 4, &running);
    return ~running;
}

bool BuildSegmentFrame(const SegmentHeader& header, const uint8_t* chunk, size_t chunkLength, bool withCrc,
                       ByteBuffer& out)
{
    out.Reset();
    if (chunkLength == 0 || chunkLength > size_t(kMaxPayload) || !chunk) return false;
    uint8_t head[kFrameOverhead] = {0};
    // Fields in wire order from frame offset 4. The crcFlag and crc slots are written as 0 here
    // and filled in below only when withCrc is set.
    const uint32_t fields[13] = {header.kind,
                                 header.serial,
                                 0,
                                 0,
                                 header.reserved20,
                                 header.reserved24,
                                 uint32_t(header.messageId),
                                 uint32_t(header.segmentIndex),
                                 header.lastSegment,
                                 header.reserved40,
                                 header.replyWanted,
                                 header.reserved48,
                                 header.reserved52};
    // B counts everything after itself: the 52 header bytes, the 4-byte chunk length and the
    // chunk. A 100-byte chunk gives B = 156 and a 160-byte frame.
    WriteU32Le(head, kFrameBodyBase + static_cast<uint32_t>(chunkLength));
    for (int i = 0; i < 13; ++i) WriteU32Le(head + 4 + 4 * i, fields[i]);
    WriteU32Le(head + 56, static_cast<uint32_t>(chunkLength));
    if (out.Append(head, sizeof head) != sizeof head) return false;
    if (out.Append(chunk, chunkLength) != chunkLength) return false;
    if (withCrc) {
        // The CRC is taken over the finished frame while its flag and CRC fields are still zero;
        // ComputeFrameCrc skips those bytes anyway.
        uint8_t* frame = out.Data();
        uint32_t crc = ComputeFrameCrc(frame, out.Length());
        WriteU32Le(frame + kFrameCrcFlagOffset, 1);
        WriteU32Le(frame + kFrameCrcOffset, crc);
    }
    return true;
}

bool VerifyFrame(const uint8_t* frame, size_t length, int maxPayload)
{
    if (!frame || length < 4 || !PayloadInRange(maxPayload)) return false;
    uint32_t body = ReadU32Le(frame);
    // B must allow 1..maxPayload chunk bytes, so maxPayload 4000 accepts B from 57 to 4056.
    if (body < kFrameBodyBase + 1 || body > kFrameBodyBase + uint32_t(maxPayload)) return false;
    if (length != size_t(body) + 4) return false;
    // A zero CRC flag means the frame carries no CRC, and it is accepted without a check.
    if (ReadU32Le(frame + kFrameCrcFlagOffset) == 0) return true;
    return ComputeFrameCrc(frame, length) == ReadU32Le(frame + kFrameCrcOffset);
}

bool ParseSegmentFrame(const uint8_t* frame, size_t length, SegmentHeader* header, const uint8_t** chunk,
                       size_t* chunkLength)
{
    // The minimum of kFrameOverhead + 1 (61) bytes rejects any frame without at least one chunk
    // byte.
    if (!frame || !header || length < kFrameOverhead + 1) return false;
    uint32_t body = ReadU32Le(frame);
    if (size_t(body) + 4 != length) return false;
    uint32_t f[13];
    for (int i = 0; i < 13; ++i) f[i] = ReadU32Le(frame + 4 + 4 * i);
    header->kind = f[0];
    header->serial = f[1];
    header->crcFlag = f[2];
    header->crc = f[3];
    header->reserved20 = f[4];
    header->reserved24 = f[5];
    header->messageId = static_cast<int32_t>(f[6]);
    header->segmentIndex = static_cast<int32_t>(f[7]);
    header->lastSegment = f[8];
    header->reserved40 = f[9];
    header->replyWanted = f[10];
    header->reserved48 = f[11];
    header->reserved52 = f[12];
    if (header->kind != kFrameKindMessage && header->kind != kFrameKindReply) return false;
    if (header->messageId <= 0 || header->segmentIndex <= 0) return false;
    uint32_t l = ReadU32Le(frame + 56);
    // The subtraction is unsigned: a body below 56 wraps to a huge value and fails the match.
    if (l != body - kFrameBodyBase) return false;
    // *chunk points into frame rather than at a copy, so it stays valid only as long as frame's
    // bytes do.
    if (chunk) *chunk = frame + kFrameOverhead;
    if (chunkLength) *chunkLength = l;
    return true;
}

bool FrameCutter::Append(const uint8_t* bytes, size_t length)
{
    // After a framing error, new bytes are dropped and true is still returned. Only the allocation
    // failure itself returns false.
    if (failed_) return true;
    if (length == 0) return true;
    if (buffer_.Append(bytes, length) != length) {
        failed_ = true;
        buffer_.Reset();
        return false;
    }
    return true;
}

FrameCutter::Result FrameCutter::Next(ByteBuffer& frame)
{
    if (failed_) {
        // The failure is reported from Next just once; later calls answer kNeedMore until Reset.
        if (failureReported_) return kNeedMore;
        failureReported_ = true;
        return kFramingError;
    }
    if (buffer_.Length() < 4) return kNeedMore;
    uint32_t body = ReadU32Le(buffer_.Data());
    // The length is checked as soon as its 4 bytes arrive, so a corrupt length is caught without
    // waiting for a body it announces.
    if (body < kFrameBodyBase + 1 || body > kFrameBodyBase + uint32_t(maxPayload_) ||
        !PayloadInRange(maxPayload_)) {
        failed_ = true;
        failureReported_ = true;
        buffer_.Reset();
        return kFramingError;
    }
    size_t whole = size_t(body) + 4;
    if (buffer_.Length() < whole) return kNeedMore;
    frame.Reset();
    bool copied = frame.Append(buffer_.Data(), whole) == whole;
    // The frame's bytes leave the buffer whether or not the copy or the verification succeeds, so
    // the next call starts at the following frame.
    buffer_.Discard(whole);
    if (!copied || !VerifyFrame(frame.Data(), frame.Length(), maxPayload_)) return kBadFrame;
    return kFrame;
}

void FrameCutter::Reset()
{
    buffer_.Reset();
    failed_ = false;
    failureReported_ = false;
}

bool DecodeMessage(const uint8_t* bytes, size_t length, const uint8_t* key, int keyBits, uint32_t cipherFlags,
                   uint32_t compressFlags, int maxPayload, MessageEnvelope** envelope, MessageRecord** record)
{
    if (envelope) *envelope = nullptr;
    if (record) *record = nullptr;
    // The envelope is copied raw from the first sizeof(MessageEnvelope) bytes, and the chunk list
    // follows it.
    if (!bytes || !envelope || !record || length < sizeof(MessageEnvelope)) return false;
    MessageEnvelope* env = new (std::nothrow) MessageEnvelope;
    if (!env) return false;
    std::memcpy(env, bytes, sizeof *env);

    ByteBuffer joined;
    if (JoinChunks(bytes + sizeof *env, length - sizeof *env, joined, maxPayload) == 0) {
        delete env;
        return false;
    }
    PacketCodec codec(key, keyBits, cipherFlags, compressFlags);
    // Decoding works in place on joined, and the result must hold at least the 28-byte plain
    // header.
    if (!codec.Process(joined, PacketCodec::kDecode) || joined.Length() < kPlainHeaderBytes) {
        delete env;
        return false;
    }
    MessageRecord* rec = new (std::nothrow) MessageRecord;
    if (!rec) {
        delete env;
        return false;
    }
    const uint8_t* p = joined.Data();
    rec->reserved0 = ReadU32Le(p);
    rec->id = ReadU32Le(p + 4);
    for (int i = 0; i < 4; ++i) rec->reserved[i] = ReadU32Le(p + 8 + 4 * i);
    int32_t dataLength = static_cast<int32_t>(ReadU32Le(p + 24));
    size_t remaining = joined.Length() - kPlainHeaderBytes;
    // A negative length, or one beyond the decoded bytes, rejects the message. Decoded bytes after
    // dataLength are ignored.
    if (dataLength < 0 || size_t(dataLength) > remaining) {
        FreeNetMessage(env, rec);
        return false;
    }
    rec->length = dataLength;
    if (dataLength > 0) {
        rec->data = new (std::nothrow) uint8_t[size_t(dataLength)];
        if (!rec->data) {
            rec->length = 0;
            FreeNetMessage(env, rec);
            return false;
        }
        std::memcpy(rec->data, p + kPlainHeaderBytes, size_t(dataLength));
    }
    *envelope = env;
    *record = rec;
    return true;
}
