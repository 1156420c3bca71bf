/*
 * Keeps a tally per kind in one map, guarded by one mutex: Note decides for each event whether its
 * own line is written and gathers the count lines that have come due across all kinds, TakeCounts
 * drains whatever is still counted, and Reset forgets every kind.
 */
#include "base/log_bound.h"

#include <chrono>

void LogBound::SetClock(MsClock clock)
{
    std::lock_guard<std::mutex> hold(lock_);
    clock_ = clock;
}

uint64_t LogBound::Now() const
{
    if (clock_) return clock_();
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

LogBound::Verdict LogBound::Note(const char* kind)
{
    Verdict verdict;
    std::lock_guard<std::mutex> hold(lock_);
    const uint64_t now = Now();
    for (auto& entry : kinds_) {
        Kind& k = entry.second;
        // A kind's window starts at its first counted event; first counted at 1000 ms, its count
        // comes due on the first Note of any kind at or after 61000 ms.
        if (k.counted > 0 && now - k.countStart >= kBoundCountMs) {
            verdict.counts.push_back(Count{entry.first, k.counted});
            k.counted = 0;
        }
    }
    std::string name = kind ? kind : "";
    auto it = kinds_.find(name);
    if (it == kinds_.end()) {
        // A new kind past the cap goes under the shared entry, which emplace returns as it is if
        // it already exists.
        if (kinds_.size() >= kMaxBoundKinds) name = kOtherBoundKinds;
        it = kinds_.emplace(name, Kind()).first;
    }
    Kind& k = it->second;
    if (k.written < kBoundFirstLines) {
        ++k.written;
        verdict.write = true;
    } else {
        if (k.counted == 0) k.countStart = now;
        ++k.counted;
    }
    return verdict;
}

std::vector<LogBound::Count> LogBound::TakeCounts()
{
    std::vector<Count> counts;
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& entry : kinds_) {
        if (entry.second.counted == 0) continue;
        counts.push_back(Count{entry.first, entry.second.counted});
        entry.second.counted = 0;
    }
    return counts;
}

void LogBound::Reset()
{
    std::lock_guard<std::mutex> hold(lock_);
    kinds_.clear();
}
