// A reassembled message through DecodeMessage: envelope, chunk list, cipher
// stage and compression stage, as a connection with a key decodes it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/wire_format.h"
#include "tools/fuzz/fuzz_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MessageEnvelope* envelope = nullptr;
    MessageRecord* record = nullptr;
    if (DecodeMessage(data, size, kFuzzKey, kFuzzKeyBits, kCipherFlag, kCompressFlag, kMaxPayload, &envelope,
                      &record)) {
        if (!envelope || !record || record->length < 0 || size_t(record->length) > kMaxMessageBytes ||
            (record->length > 0 && !record->data))
            std::abort();
        // Every data byte is readable.
        volatile uint8_t sum = 0;
        for (int32_t i = 0; i < record->length; ++i) sum ^= record->data[i];
        FreeNetMessage(envelope, record);
    }
    // The chunk list alone, read from the exact input.
    ByteBuffer joined;
    JoinChunks(data, size, joined, kMaxPayload);
    return 0;
}
