/*
 * Keeps a queue of bytes in one malloc block whose capacity grows in kGrowStep steps. Writers add
 * at either end with Append or Prepend. Readers take from the front with Read or Discard, which
 * move the remaining bytes down, so the data always starts at offset 0. Reserve is the only place
 * that allocates, and a failed allocation leaves the old block and contents as they were.
 */
#include "net/byte_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

ByteBuffer::~ByteBuffer() { std::free(data_); }

void ByteBuffer::Reset()
{
    length_ = 0;
    if (capacity_ < kGrowStep) Reserve(kGrowStep);
}

uint8_t* ByteBuffer::Data(size_t offset)
{
    if (!data_ || offset > length_) return nullptr;
    return data_ + offset;
}

const uint8_t* ByteBuffer::Data(size_t offset) const
{
    if (!data_ || offset > length_) return nullptr;
    return data_ + offset;
}

bool ByteBuffer::Reserve(size_t total)
{
    // A buffer without a block always allocates, even for total 0, which becomes one step.
    if (total <= capacity_ && data_) return true;
    if (total == 0) total = 1;
    // Checked before rounding so that total + kGrowStep - 1 cannot wrap.
    if (total > std::numeric_limits<size_t>::max() - (kGrowStep - 1)) return false;
    // For example, 1500 rounds up to 2048.
    size_t rounded = (total + kGrowStep - 1) / kGrowStep * kGrowStep;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(rounded));
    if (!block) return false;
    // Only the used bytes are copied.
    if (data_ && length_) std::memcpy(block, data_, length_);
    std::free(data_);
    data_ = block;
    capacity_ = rounded;
    return true;
}

size_t ByteBuffer::Append(const void* bytes, size_t n)
{
    if (n == 0) return 0;
    if (!bytes) return 0;
    if (n > std::numeric_limits<size_t>::max() - length_) return 0;
    if (!Reserve(length_ + n)) return 0;
    std::memcpy(data_ + length_, bytes, n);
    length_ += n;
    return n;
}

size_t ByteBuffer::Prepend(const void* bytes, size_t n)
{
    if (n == 0) return 0;
    if (!bytes) return 0;
    if (n > std::numeric_limits<size_t>::max() - length_) return 0;
    if (!Reserve(length_ + n)) return 0;
    // memmove, because the old and shifted ranges overlap.
    if (length_) std::memmove(data_ + n, data_, length_);
    std::memcpy(data_, bytes, n);
    length_ += n;
    return n;
}

size_t ByteBuffer::Read(void* target, size_t n)
{
    size_t count = n < Length() ? n : Length();
    if (count == 0) return 0;
    // A null target drops the bytes as Discard does.
    if (target) std::memcpy(target, data_, count);
    return Discard(count);
}

size_t ByteBuffer::Discard(size_t n)
{
    size_t count = n < Length() ? n : Length();
    if (count == 0) return 0;
    // The remaining bytes move to the front, so each removal costs time in proportion to what is
    // left.
    std::memmove(data_, data_ + count, length_ - count);
    length_ -= count;
    return count;
}

void ByteBuffer::Swap(ByteBuffer& other)
{
    uint8_t* d = data_;
    size_t l = length_, c = capacity_;
    data_ = other.data_;
    length_ = other.length_;
    capacity_ = other.capacity_;
    other.data_ = d;
    other.length_ = l;
    other.capacity_ = c;
}
