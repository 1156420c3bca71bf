/*
 * Each frame time fills the next of 100 slots, wrapping around, and the average always divides by
 * 100.
 */
#include "engine/core/frame_time_ring.h"

void FrameTimeRing::Add(uint32_t ms) {
    times_[next_] = ms;
    next_ = (next_ + 1) % kFrameTimeRingSize;
}

int FrameTimeRing::Average() const {
    uint64_t sum = 0;
    for (uint32_t t : times_) sum += t;
    return static_cast<int>(sum / kFrameTimeRingSize);
}
