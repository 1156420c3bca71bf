// The frame cutter fed the input in pieces of varying size, each frame it
// cuts then parsed as a segment frame and its chunk joined.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/wire_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // First byte: piece size (1..64, 0 for one piece); second: a small maxPayload now and then.
    const size_t piece = data[0] & 0x3f;
    const int maxPayload = (data[1] & 0x80) ? 1 + (data[1] & 0x7f) * 31 : kMaxPayload;
    data += 2;
    size -= 2;

    FrameCutter cutter(maxPayload);
    ByteBuffer frame;
    ByteBuffer joined;
    size_t at = 0;
    while (at < size) {
        size_t n = piece == 0 ? size - at : (size - at < piece ? size - at : piece);
        cutter.Append(data + at, n);
        at += n;
        for (;;) {
            FrameCutter::Result r = cutter.Next(frame);
            if (r == FrameCutter::kNeedMore) break;
            if (r != FrameCutter::kFrame) continue;
            if (frame.Length() > kMaxFrameBytes) std::abort();
            SegmentHeader header;
            const uint8_t* chunk = nullptr;
            size_t chunkLength = 0;
            if (ParseSegmentFrame(frame.Data(), frame.Length(), &header, &chunk, &chunkLength)) {
                if (chunk < frame.Data() || chunk + chunkLength > frame.Data() + frame.Length()) std::abort();
                JoinChunks(chunk, chunkLength, joined, maxPayload);
            }
        }
    }
    return 0;
}
