// Bounds the log lines of an event that anybody may cause as often as they
// like (a message forged by another process and dropped): of each kind the
// first kBoundFirstLines are written, later ones are only counted, and the
// count is written once kBoundCountMs have passed since the first one
// counted, again and again while they go on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Enough lines to see the values a sender used.
constexpr unsigned kBoundFirstLines = 5;
// One count line a minute per kind.
constexpr uint64_t kBoundCountMs = 60000;
// More than the program's kinds; further kinds share one entry.
constexpr size_t kMaxBoundKinds = 64;
// The kind of that shared entry.
constexpr const char kOtherBoundKinds[] = "(other kinds)";

class LogBound {
public:
    // Milliseconds of a clock that never goes back.
    using MsClock = uint64_t (*)();
    struct Count {
        std::string kind;
        unsigned long events = 0;  // counted, not written, since the last count line
    };
    struct Verdict {
        bool write = false;         // write the event's own line
        std::vector<Count> counts;  // count lines due now (of any kind), to write first
    };

    explicit LogBound(MsClock clock = nullptr) : clock_(clock) {}
    // Null: the steady clock.
    void SetClock(MsClock clock);
    // One event of kind (not null): whether its line is written, and the
    // counts that are due.
    Verdict Note(const char* kind);
    // The counts not yet written (when the log closes); they start again at 0.
    std::vector<Count> TakeCounts();
    // Forgets every kind.
    void Reset();

private:
    struct Kind {
        unsigned written = 0;
        unsigned long counted = 0;
        uint64_t countStart = 0;  // when the first of the counted ones came
    };
    uint64_t Now() const;

    std::mutex lock_;
    MsClock clock_;
    std::map<std::string, Kind> kinds_;
};
