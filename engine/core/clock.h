// Millisecond clock seam of the engine.
#pragma once

#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since system start; wraps after about 49.7 days.
    virtual uint32_t NowMs() = 0;
};

// The operating system's tick count.
class SystemClock : public Clock {
public:
    uint32_t NowMs() override;
};

// A clock a test sets by hand.
class ManualClock : public Clock {
public:
    explicit ManualClock(uint32_t start = 0) : now_(start) {}
    uint32_t NowMs() override { return now_; }
    void Set(uint32_t ms) { now_ = ms; }
    void Advance(uint32_t ms) { now_ += ms; }

private:
    uint32_t now_;
};

SystemClock* DefaultClock();
