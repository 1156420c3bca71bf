// Growable first-in, first-out byte queue used by the framing and codec code.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteBuffer {
public:
    // Capacity always grows in whole steps of this many bytes.
    static constexpr size_t kGrowStep = 1024;

    ByteBuffer() = default;
    virtual ~ByteBuffer();

    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Empties the buffer; afterwards the capacity is at least kGrowStep.
    void Reset();
    size_t Length() const { return data_ ? length_ : 0; }
    size_t Capacity() const { return capacity_; }
    // Pointer to the stored byte at offset (offset == Length() gives the end);
    // null beyond that or without a block.
    uint8_t* Data(size_t offset = 0);
    const uint8_t* Data(size_t offset = 0) const;

    // Adds n bytes at the end / in front. Returns n, or 0 when the room
    // cannot be had (size overflow or no memory); the buffer is then unchanged.
    size_t Append(const void* bytes, size_t n);
    size_t Prepend(const void* bytes, size_t n);
    // Copies min(n, Length()) bytes from the front to target and removes them.
    size_t Read(void* target, size_t n);
    // Removes min(n, Length()) bytes from the front.
    size_t Discard(size_t n);
    // Makes the capacity at least total bytes. False when it cannot.
    bool Reserve(size_t total);

    // Exchanges the contents of the two buffers.
    void Swap(ByteBuffer& other);

private:
    uint8_t* data_ = nullptr;
    size_t length_ = 0;
    size_t capacity_ = 0;
};
