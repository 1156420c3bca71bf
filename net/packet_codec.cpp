/*
 * Implements the two codec stages and the memory streams their zlib loops run on. On encode,
 * Process compresses and then enciphers, and each stage replaces the buffer with a 20-byte prefix
 * followed by that stage's data, so the cipher prefix wraps the compression prefix and its data.
 * The prefix holds the flags, the pre-stage length, two zero reserved words and the stage data
 * length. Decode peels the prefixes off in reverse order, using the recorded length to bound
 * inflation and to trim the cipher padding. A flags word of zero marks a stage passed through
 * unchanged, and CipherFile runs only the cipher stage, one stage per file block.
 */
#include "net/packet_codec.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "net/aes_cipher.h"

bool MemoryReadStream::Read(void* buffer, size_t size, size_t* count)
{
    size_t remaining = length_ - position_;
    // Clamped to what remains after position_, so a read at the end returns true with a count of
    // 0, which the deflate and inflate loops take as the end of input.
    size_t n = size < remaining ? size : remaining;
    if (n) std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    if (count) *count = n;
    return true;
}

bool MemoryReadStream::Write(const void*, size_t, size_t* count)
{
    if (count) *count = 0;
    return false;
}

bool ByteArrayWriteStream::Read(void*, size_t, size_t* count)
{
    if (count) *count = 0;
    return false;
}

// All or nothing: a write that would take bytes_ past limit_ adds nothing and sets overflowed_.
// Because bytes_ never grows beyond limit_, the subtraction cannot wrap.
bool ByteArrayWriteStream::Write(const void* buffer, size_t size, size_t* count)
{
    if (count) *count = 0;
    if (size > limit_ - bytes_.size()) {
        overflowed_ = true;
        return false;
    }
    try {
        const uint8_t* p = static_cast<const uint8_t*>(buffer);
        bytes_.insert(bytes_.end(), p, p + size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (count) *count = size;
    return true;
}

bool CompressBuffer(const uint8_t* data, size_t length, std::vector<uint8_t>* out)
{
    if (!out) return false;
    out->clear();
    if (!data || length == 0) return false;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    MemoryReadStream source(data, length);
    // Twice kMaxMessageBytes leaves room for deflate's growth of incompressible input, since
    // CompressStage never passes more than kMaxMessageBytes.
    ByteArrayWriteStream sink(kMaxMessageBytes * 2);
    static_assert(kDeflateInputPiece <= 0xFFFFFFFFu, "zlib counts are 32-bit");
    // The 32 KiB input piece is taken from the heap and the 4 KiB output area lives on the stack;
    // a failed allocation skips the loop and ends in false.
    uint8_t* input = new (std::nothrow) uint8_t[kDeflateInputPiece];
    uint8_t area[kDeflateOutputArea];
    bool failed = input == nullptr;
    while (!failed) {
        size_t got = 0;
        if (!source.Read(input, kDeflateInputPiece, &got) || got == 0) break;
        z.next_in = input;
        z.avail_in = static_cast<uInt>(got);
        for (;;) {
            z.next_out = area;
            z.avail_out = sizeof area;
            // Each piece is flushed with Z_SYNC_FLUSH and Z_FINISH is never used, so the stream
            // carries no final block, which DecompressBuffer accepts.
            int ret = deflate(&z, Z_SYNC_FLUSH);
            size_t produced = sizeof area - z.avail_out;
            size_t taken = 0;
            if (produced && (!sink.Write(area, produced, &taken) || taken == 0)) {
                failed = true;
                break;
            }
            // A completely filled output area means deflate may still hold output for this piece,
            // so the area is drained again. A partly filled area means the piece is consumed and
            // flushed, and a non-Z_OK result also stops draining.
            if (ret != Z_OK || z.avail_out != 0) break;
        }
    }
    deflateEnd(&z);
    delete[] input;
    // Empty output counts as failure, so CompressStage falls back to a plain stage.
    if (failed || sink.Bytes().empty()) return false;
    out->swap(sink.Bytes());
    return true;
}

bool DecompressBuffer(const uint8_t* data, size_t length, std::vector<uint8_t>* out, size_t maxOutput)
{
    if (!out) return false;
    out->clear();
    if (!data || length == 0) return false;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) return false;
    MemoryReadStream source(data, length);
    // The limit is the caller's maxOutput. CompressStage passes the recorded input length, so a
    // stage recorded as 7180 bytes fails as soon as a chunk would take the total past 7180.
    ByteArrayWriteStream sink(maxOutput);
    uint8_t input[kInflateInputPiece];
    uint8_t* area = new (std::nothrow) uint8_t[kInflateOutputArea];
    bool failed = area == nullptr;
    bool ended = false;
    while (!failed && !ended) {
        size_t got = 0;
        if (!source.Read(input, sizeof input, &got) || got == 0) break;
        z.next_in = input;
        z.avail_in = static_cast<uInt>(got);
        for (;;) {
            z.next_out = area;
            z.avail_out = static_cast<uInt>(kInflateOutputArea);
            int ret = inflate(&z, Z_SYNC_FLUSH);
            // Z_BUF_ERROR is not among these, because it only means that no progress was possible;
            // it ends the inner loop at the ret != Z_OK test below.
            if (ret == Z_NEED_DICT || ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) {
                failed = true;
                break;
            }
            size_t produced = kInflateOutputArea - z.avail_out;
            size_t taken = 0;
            if (produced && (!sink.Write(area, produced, &taken) || taken == 0)) {
                failed = true;
                break;
            }
            // Reaching the end of the stream stops both loops, and any input bytes after it are
            // not read.
            if (ret == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (ret != Z_OK || z.avail_out != 0) break;
        }
    }
    inflateEnd(&z);
    delete[] area;
    if (failed || sink.Bytes().empty()) return false;
    out->swap(sink.Bytes());
    return true;
}

bool CompressHelper::Apply(const uint8_t* data, size_t length, std::vector<uint8_t>* out, uint32_t flags,
                           size_t maxOutput) const
{
    if (!(flags & kCompressFlag)) return false;
    // The encode bit is tested first, so a flags word with both direction bits compresses.
    if (flags & kEncodeBit) return CompressBuffer(data, length, out);
    if (flags & kDecodeBit) return DecompressBuffer(data, length, out, maxOutput);
    return false;
}

bool CipherHelper::Apply(const uint8_t* key, int keyBits, const uint8_t* input, size_t length, uint8_t* out,
                         size_t* outLength, uint32_t flags) const
{
    // The length is reported before any flag check, so a caller can size its output with a null
    // out.
    size_t total = AesCipher::EcbOutputLength(length);
    if (outLength) *outLength = total;
    if (!(flags & kCipherFlag)) return false;
    if (!out) return true;
    if (length && !input) return false;
    AesCipher aes;
    // A key size AES does not support fails here, before anything is written to out.
    if (!aes.SetKey(key, keyBits)) return false;
    if (flags & kEncodeBit) {
        aes.EncryptEcb(input, length, out, nullptr);
        return true;
    }
    if (flags & kDecodeBit) {
        aes.DecryptEcb(input, length, out, nullptr);
        return true;
    }
    return false;
}

namespace {

// Rebuilds the buffer as prefix and stage data: flags at offset 0, the pre-stage length at 4 and
// the stage data length at 16, with bytes 8 to 15 left zero as the reserved words. The buffer can
// be reset first because data always comes from a separate vector.
bool ReplaceWithStage(ByteBuffer& buffer, uint32_t flags, uint32_t inputLength, const uint8_t* data,
                      size_t length)
{
    uint8_t prefix[kStagePrefixBytes] = {0};
    WriteU32Le(prefix, flags);
    WriteU32Le(prefix + 4, inputLength);
    WriteU32Le(prefix + 16, static_cast<uint32_t>(length));
    buffer.Reset();
    if (buffer.Append(prefix, sizeof prefix) != sizeof prefix) return false;
    if (length && buffer.Append(data, length) != length) return false;
    return true;
}

// Zero flags mark a passthrough stage; the input and stage lengths are both the current length,
// and the data stays where it is behind the new prefix.
bool PrependPlainStage(ByteBuffer& buffer)
{
    uint8_t prefix[kStagePrefixBytes] = {0};
    uint32_t length = static_cast<uint32_t>(buffer.Length());
    WriteU32Le(prefix + 4, length);
    WriteU32Le(prefix + 16, length);
    return buffer.Prepend(prefix, sizeof prefix) == sizeof prefix;
}

// Takes the StageHeader and stage length off the front.
bool TakeStagePrefix(ByteBuffer& buffer, StageHeader* header, uint32_t* stageLength)
{
    if (buffer.Length() < kStagePrefixBytes) return false;
    const uint8_t* p = buffer.Data();
    header->flags = ReadU32Le(p);
    header->inputLength = ReadU32Le(p + 4);
    header->reserved[0] = ReadU32Le(p + 8);
    header->reserved[1] = ReadU32Le(p + 12);
    *stageLength = ReadU32Le(p + 16);
    buffer.Discard(kStagePrefixBytes);
    return true;
}

// An empty buffer counts as written, without calling fwrite.
bool WriteAll(FILE* target, const ByteBuffer& bytes)
{
    return bytes.Length() == 0 || std::fwrite(bytes.Data(), 1, bytes.Length(), target) == bytes.Length();
}

}  // namespace

PacketCodec::PacketCodec(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressFlags)
{
    Init(key, keyBits, cipherFlags, compressFlags);
}

// Only the key pointer is stored, and CipherStage reads the bytes behind it on every call, so they
// must stay valid while the codec is in use.
int PacketCodec::Init(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressFlags)
{
    key_ = key;
    keyBits_ = keyBits;
    cipherFlags_ = cipherFlags;
    compressFlags_ = compressFlags;
    return 1;
}

bool PacketCodec::Process(ByteBuffer& buffer, int mode)
{
    // Compression sits inside the cipher, so decode must decipher first to reach the compression
    // prefix. If the second stage fails, the buffer keeps the first stage's output.
    if (mode == kEncode) return CompressStage(buffer, mode) && CipherStage(buffer, mode);
    if (mode == kDecode) return CipherStage(buffer, mode) && CompressStage(buffer, mode);
    return false;
}

bool PacketCodec::CompressStage(ByteBuffer& buffer, int mode)
{
    try {
        if (mode == kEncode) {
            size_t length = buffer.Length();
            if (length > kMaxMessageBytes) return false;
            std::vector<uint8_t> out;
            uint32_t flags = compressFlags_ & ~kDirectionBits;
            // With compression turned off, or when compression fails (an empty buffer, for
            // instance, or flags without kCompressFlag), the message goes out as a plain stage
            // instead.
            if (compressFlags_ != 0 && compress_.Apply(buffer.Data(), length, &out, flags | kEncodeBit)) {
                return ReplaceWithStage(buffer, flags, static_cast<uint32_t>(length), out.data(), out.size());
            }
            return PrependPlainStage(buffer);
        }
        if (mode == kDecode) {
            StageHeader header;
            uint32_t stageLength = 0;
            if (!TakeStagePrefix(buffer, &header, &stageLength)) return false;
            // A plain stage: the prefix is gone and what remains is the message, so stageLength is
            // not checked.
            if (header.flags == 0) return true;
            if (buffer.Length() != stageLength) return false;
            // The recorded length becomes the inflation limit below, so a stream cannot expand
            // beyond what the sender claimed or beyond kMaxMessageBytes.
            if (header.inputLength == 0 || header.inputLength > kMaxMessageBytes) return false;
            std::vector<uint8_t> out;
            uint32_t flags = (header.flags & ~kDirectionBits) | kDecodeBit;
            if (!compress_.Apply(buffer.Data(), stageLength, &out, flags, header.inputLength)) return false;
            buffer.Reset();
            return buffer.Append(out.data(), out.size()) == out.size();
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}

bool PacketCodec::CipherStage(ByteBuffer& buffer, int mode)
{
    try {
        if (mode == kEncode) {
            size_t length = buffer.Length();
            if (length > kMaxMessageBytes) return false;
            if (cipherFlags_ == 0) return PrependPlainStage(buffer);
            uint32_t flags = cipherFlags_ & ~kDirectionBits;
            size_t stageLength = 0;
            // This first call, with a null output, only sizes the padded result.
            cipher_.Apply(key_, keyBits_, nullptr, length, nullptr, &stageLength, flags);
            std::vector<uint8_t> out(stageLength);
            // A flags word without the cipher bit, or a bad key, is refused
            // rather than sent in the clear.
            if (!cipher_.Apply(key_, keyBits_, buffer.Data(), length, out.data(), &stageLength,
                               flags | kEncodeBit))
                return false;
            // The unpadded length goes into the prefix; decode keeps only that many deciphered
            // bytes, which drops the block padding.
            return ReplaceWithStage(buffer, flags, static_cast<uint32_t>(length), out.data(), out.size());
        }
        if (mode == kDecode) {
            StageHeader header;
            uint32_t stageLength = 0;
            if (!TakeStagePrefix(buffer, &header, &stageLength)) return false;
            if (header.flags == 0) return true;
            if (buffer.Length() != stageLength) return false;
            // Only inputLength deciphered bytes are kept, so a claim longer than the stage is
            // refused.
            if (header.inputLength > stageLength) return false;
            // Allows kMaxMessageBytes plus one AES block of padding.
            if (stageLength > kMaxMessageBytes + AesCipher::kBlockBytes) return false;
            // The peer's flags decide the helper call; flags without kCipherFlag make Apply return
            // false, and the stage is refused.
            uint32_t flags = (header.flags & ~kDirectionBits) | kDecodeBit;
            size_t outLength = 0;
            cipher_.Apply(key_, keyBits_, nullptr, stageLength, nullptr, &outLength, flags);
            std::vector<uint8_t> out(outLength);
            if (!cipher_.Apply(key_, keyBits_, buffer.Data(), stageLength, out.data(), &outLength, flags))
                return false;
            buffer.Reset();
            if (header.inputLength == 0) return true;
            return buffer.Append(out.data(), header.inputLength) == header.inputLength;
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}

bool PacketCodec::CipherFile(const char* source, const char* target, int blockSize, int mode)
{
    // The block size is capped like CipherStage's input, which refuses anything above
    // kMaxMessageBytes.
    if (!source || !target || blockSize <= 0 || size_t(blockSize) > kMaxMessageBytes) return false;
    if (mode != kEncode && mode != kDecode) return false;
    FILE* in = std::fopen(source, "rb");
    if (!in) return false;
    FILE* out = std::fopen(target, "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    bool ok = mode == kEncode ? EncipherBlocks(in, out, size_t(blockSize))
                              : DecipherBlocks(in, out, size_t(blockSize));
    // Buffered writes can still fail on closing, so a failed fclose of the target also makes the
    // result false.
    if (std::fclose(out) != 0) ok = false;
    std::fclose(in);
    return ok;
}

bool PacketCodec::EncipherBlocks(FILE* source, FILE* target, size_t blockSize)
{
    try {
        // Blocks are read with fread into one reused buffer; a 2500-byte file with blockSize 1024
        // gives three stages, of 1024, 1024 and 452 plain bytes.
        std::vector<uint8_t> block(blockSize);
        for (;;) {
            size_t n = std::fread(block.data(), 1, blockSize, source);
            // A zero count means either end of file (true) or a read error (false), which ferror
            // tells apart.
            if (n == 0) return !std::ferror(source);
            ByteBuffer stage;
            if (stage.Append(block.data(), n) != n || !CipherStage(stage, kEncode)) return false;
            if (!WriteAll(target, stage)) return false;
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}

bool PacketCodec::DecipherBlocks(FILE* source, FILE* target, size_t blockSize)
{
    try {
        // No valid stage is longer than the enciphered size of a full block, so a larger stage
        // length is refused before any allocation.
        const size_t longest = AesCipher::EcbOutputLength(blockSize);
        std::vector<uint8_t> data;
        for (;;) {
            uint8_t prefix[kStagePrefixBytes];
            size_t n = std::fread(prefix, 1, sizeof prefix, source);
            if (n == 0) return !std::ferror(source);
            // A prefix cut short by the end of the file is a truncated stage.
            if (n != sizeof prefix) return false;
            const uint32_t stageLength = ReadU32Le(prefix + 16);
            if (stageLength > longest) return false;
            data.resize(stageLength);
            if (stageLength && std::fread(data.data(), 1, stageLength, source) != stageLength) return false;
            ByteBuffer stage;
            // The prefix is put back in front because CipherStage's decode takes it off the buffer
            // itself.
            if (stage.Append(prefix, sizeof prefix) != sizeof prefix) return false;
            if (stageLength && stage.Append(data.data(), stageLength) != stageLength) return false;
            if (!CipherStage(stage, kDecode)) return false;
            if (!WriteAll(target, stage)) return false;
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}
