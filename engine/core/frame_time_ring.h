// The host's ring of the last frame times; the average is the ring's sum
// divided by its size, so entries not yet written count as 0.
#pragma once

#include <cstdint>

constexpr int kFrameTimeRingSize = 100;

class FrameTimeRing {
public:
    void Add(uint32_t ms);
    int Average() const;

private:
    uint32_t times_[kFrameTimeRingSize] = {};
    int next_ = 0;
};
