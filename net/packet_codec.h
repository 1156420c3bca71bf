// Two-stage message codec: zlib compression inside AES-ECB encipherment. Each
// stage writes a StageHeader, a u32 stage length and the stage data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "net/byte_buffer.h"

// Stage flag words. Bits 1 and 2 select the direction inside the helpers.
constexpr uint32_t kCompressFlag = 0x400;
constexpr uint32_t kCipherFlag = 0x100;
constexpr uint32_t kEncodeBit = 0x1;
constexpr uint32_t kDecodeBit = 0x2;
constexpr uint32_t kDirectionBits = kEncodeBit | kDecodeBit;

// StageHeader (16 bytes) then the u32 stage length.
constexpr size_t kStageHeaderBytes = 16;
constexpr size_t kStagePrefixBytes = kStageHeaderBytes + 4;

// zlib work areas of the deflate and inflate loops.
constexpr size_t kDeflateInputPiece = 32768;
constexpr size_t kDeflateOutputArea = 4096;
constexpr size_t kInflateInputPiece = 4096;
constexpr size_t kInflateOutputArea = 32768;

// Largest plain or encoded message the codec produces or accepts.
constexpr size_t kMaxMessageBytes = 1u << 20;

struct StageHeader {
    uint32_t flags = 0;
    uint32_t inputLength = 0;
    uint32_t reserved[2] = {0, 0};
};

// Sequential byte stream read by the deflate and inflate loops.
class SequentialStream {
public:
    virtual ~SequentialStream() = default;
    // Gives up to size bytes; false when the stream cannot be read.
    virtual bool Read(void* buffer, size_t size, size_t* count) = 0;
    // Takes up to size bytes; false when the stream refuses them.
    virtual bool Write(const void* buffer, size_t size, size_t* count) = 0;
};

// Reads from a memory block; refuses writes.
class MemoryReadStream : public SequentialStream {
public:
    MemoryReadStream(const uint8_t* data, size_t length) : data_(data), length_(length) {}
    bool Read(void* buffer, size_t size, size_t* count) override;
    bool Write(const void*, size_t, size_t* count) override;

private:
    const uint8_t* data_;
    size_t length_;
    size_t position_ = 0;
};

// Appends to a growable byte array, up to a limit; refuses reads.
class ByteArrayWriteStream : public SequentialStream {
public:
    explicit ByteArrayWriteStream(size_t limit) : limit_(limit) {}
    bool Read(void*, size_t, size_t* count) override;
    bool Write(const void* buffer, size_t size, size_t* count) override;
    std::vector<uint8_t>& Bytes() { return bytes_; }
    bool Overflowed() const { return overflowed_; }

private:
    std::vector<uint8_t> bytes_;
    size_t limit_;
    bool overflowed_ = false;
};

// Deflates (default level, zlib wrapper, sync flush, never finished) the whole
// input into out. True only when there is output.
bool CompressBuffer(const uint8_t* data, size_t length, std::vector<uint8_t>* out);
// Inflates into out, producing at most maxOutput bytes: more output, corrupt
// data or no output at all is a failure. A stream without final block passes.
bool DecompressBuffer(const uint8_t* data, size_t length, std::vector<uint8_t>* out, size_t maxOutput);

class CompressHelper {
public:
    virtual ~CompressHelper() = default;
    // Without kCompressFlag false; bit 1 compresses, else bit 2 decompresses
    // (at most maxOutput bytes), else false.
    bool Apply(const uint8_t* data, size_t length, std::vector<uint8_t>* out, uint32_t flags,
               size_t maxOutput = kMaxMessageBytes) const;
};

class CipherHelper {
public:
    virtual ~CipherHelper() = default;
    // Sets *outLength to L - L % 16 + 16. Without kCipherFlag false; a null
    // output only computes the length (true). Otherwise bit 1 enciphers, else
    // bit 2 deciphers, else false; out must hold *outLength bytes. A key of a
    // length AES does not have fails.
    bool Apply(const uint8_t* key, int keyBits, const uint8_t* input, size_t length, uint8_t* out,
               size_t* outLength, uint32_t flags) const;
};

class PacketCodec {
public:
    enum Mode { kEncode = 1, kDecode = 2 };

    PacketCodec(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressFlags);
    virtual ~PacketCodec() = default;

    // Mode 1: compression stage, then cipher stage; mode 2 the reverse. The
    // buffer is replaced by the result. False on the first failing stage or
    // another mode.
    virtual bool Process(ByteBuffer& buffer, int mode);
    virtual int Init(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressFlags);
    virtual bool CompressStage(ByteBuffer& buffer, int mode);
    virtual bool CipherStage(ByteBuffer& buffer, int mode);
    // Passes the source file block by block (blockSize bytes, the last one
    // shorter) through the cipher stage into the target file, which it
    // creates. The target of mode 1 holds one stage per block (StageHeader,
    // stage length, stage data); mode 2 reads such stages back, each at most
    // one block's stage long, and writes their data. False when either file
    // cannot be opened, on another mode or block size, or a malformed stage.
    virtual bool CipherFile(const char* source, const char* target, int blockSize, int mode);

private:
    bool EncipherBlocks(FILE* source, FILE* target, size_t blockSize);
    bool DecipherBlocks(FILE* source, FILE* target, size_t blockSize);

    const uint8_t* key_ = nullptr;
    int keyBits_ = 0;
    uint32_t cipherFlags_ = 0;
    uint32_t compressFlags_ = 0;
    CompressHelper compress_;
    CipherHelper cipher_;
};

// Little-endian access shared by the wire code.
inline uint32_t ReadU32Le(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void WriteU32Le(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
