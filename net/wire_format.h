// What travels on a connection: message records, chunk lists, segment frames
// with their 52-byte header and CRC, the greeting, and the frame cutter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/byte_buffer.h"
#include "net/packet_codec.h"

// Posted by a connection's worker thread to its owner: wparam a heap
// MessageEnvelope, lparam a heap MessageRecord. WM_USER + 1001, written with
// WM_USER's value (0x0400): this header takes no Windows header, so that the
// codec builds natively for fuzzing (net_message_hand_over.cpp checks it).
constexpr unsigned WM_NET_MESSAGE = 0x0400 + 1001;

// Ids of the two events the library raises itself.
constexpr uint32_t kNetEventClosed = 1;
constexpr uint32_t kNetEventError = 2;

constexpr size_t kAppHeaderBytes = 24;
constexpr size_t kPlainHeaderBytes = kAppHeaderBytes + 4;  // header + data length

// Largest chunk any connection may carry in one frame.
constexpr int kMaxPayload = 4000;
constexpr size_t kSegmentHeaderBytes = 52;
// Body length field, segment header, chunk length field.
constexpr size_t kFrameOverhead = 4 + kSegmentHeaderBytes + 4;
// Body length B of a frame with L chunk bytes is kFrameBodyBase + L.
constexpr uint32_t kFrameBodyBase = kSegmentHeaderBytes + 4;
constexpr size_t kMaxFrameBytes = kFrameOverhead + kMaxPayload;

// Frame offsets.
constexpr size_t kFrameCrcFlagOffset = 12;
constexpr size_t kFrameCrcOffset = 16;

constexpr uint32_t kFrameKindMessage = 1;
constexpr uint32_t kFrameKindReply = 2;

// The game connection's greeting, its terminating zero included.
constexpr const char kGameGreeting[] = "Hello! Game Channel.";
constexpr size_t kGameGreetingLength = sizeof kGameGreeting;  // 21

// The 52 header bytes of a segment frame (frame offsets 4..55).
struct SegmentHeader {
    uint32_t kind = 0;
    uint32_t serial = 0;
    uint32_t crcFlag = 0;
    uint32_t crc = 0;
    uint32_t reserved20 = 0;
    uint32_t reserved24 = 0;
    int32_t messageId = 0;
    int32_t segmentIndex = 0;
    uint32_t lastSegment = 0;
    uint32_t reserved40 = 0;
    uint32_t replyWanted = 0;
    uint32_t reserved48 = 0;
    uint32_t reserved52 = 0;
};

// A received or outgoing application message.
struct MessageRecord {
    uint32_t reserved0 = 0;
    uint32_t id = 0;  // request id, notification id or reply code
    uint32_t reserved[4] = {0, 0, 0, 0};
    int32_t length = 0;       // data bytes
    uint8_t* data = nullptr;  // new[] block of length bytes, or null

    // Frees the data block (delete[]) and nulls the pointer; null is allowed.
    static void FreeData(MessageRecord* record);
    // Copies every field; target gets its own copy of the data (null for 0).
    // False when the copy cannot be made (target then has no data).
    static bool CopyFrom(MessageRecord* target, const MessageRecord* source);
};

// Travels beside a received record (in memory only).
struct MessageEnvelope {
    uintptr_t socket = 0;
    uint32_t messageId = 0;
    uint32_t replyWanted = 0;
    uint32_t connId = 0;
    uint32_t reserved[2] = {0, 0};
};

// Frees a handed-over message: the data block, the record and the envelope.
void FreeNetMessage(MessageEnvelope* envelope, MessageRecord* record);

// Plain form: 24-byte header, u32 data length, data. Appends to out.
bool WritePlainForm(const MessageRecord& record, ByteBuffer& out);

// Empties out and moves the input into it as a chunk list of at most
// maxPayload (1..kMaxPayload) bytes per chunk. Returns the chunk count.
size_t SplitChunks(ByteBuffer& input, ByteBuffer& output, int maxPayload);
// Empties out and appends the bytes of every chunk of the list. Returns the
// chunk count, or 0 on a bad list (logged as the game's log lines say).
size_t JoinChunks(const uint8_t* list, size_t length, ByteBuffer& output, int maxPayload);
size_t JoinChunks(const ByteBuffer& input, ByteBuffer& output, int maxPayload);

// Writes one whole frame for the header and chunk into out (replacing its
// contents): B, header, L, chunk; with withCrc the CRC flag and CRC are set.
bool BuildSegmentFrame(const SegmentHeader& header, const uint8_t* chunk, size_t chunkLength, bool withCrc,
                       ByteBuffer& out);
// CRC of a whole frame computed with its CRC flag and CRC fields taken as 0.
uint32_t ComputeFrameCrc(const uint8_t* frame, size_t length);
// A whole frame (length == B + 4): B in range for maxPayload and, when the
// CRC flag is set, a matching CRC.
bool VerifyFrame(const uint8_t* frame, size_t length, int maxPayload);
// Reads a verified frame's header; requires kind 1 or 2, message id and
// segment index above 0 and a chunk length of B - 56.
bool ParseSegmentFrame(const uint8_t* frame, size_t length, SegmentHeader* header, const uint8_t** chunk,
                       size_t* chunkLength);

// Cuts a received byte stream, given in pieces of any size, into verified
// frames. A body length out of range is seen as soon as its 4 bytes are in;
// it is final: reported once, the buffered bytes dropped, later bytes ignored.
// A frame that fails its CRC is dropped and reported; cutting goes on after it.
class FrameCutter {
public:
    enum Result { kNeedMore, kFrame, kBadFrame, kFramingError };

    explicit FrameCutter(int maxPayload = kMaxPayload) : maxPayload_(maxPayload) {}

    // Buffers the bytes (ignored after a framing error). False when memory
    // runs out, which is a framing error too.
    bool Append(const uint8_t* bytes, size_t length);
    // Next whole frame into frame (replacing its contents).
    Result Next(ByteBuffer& frame);
    bool Failed() const { return failed_; }
    size_t Buffered() const { return buffer_.Length(); }
    void Reset();

private:
    int maxPayload_;
    ByteBuffer buffer_;
    bool failed_ = false;
    bool failureReported_ = false;
};

// Decodes a reassembled message: leading envelope, chunk list. On success
// *envelope and *record are new heap blocks the caller frees (FreeNetMessage).
bool DecodeMessage(const uint8_t* bytes, size_t length, const uint8_t* key, int keyBits, uint32_t cipherFlags,
                   uint32_t compressFlags, int maxPayload, MessageEnvelope** envelope,
                   MessageRecord** record);
