// The bound of repeated log lines (base/log_bound.h), on a clock the test sets.
#include "base/log_bound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

uint64_t g_ms = 0;
uint64_t TestClock() { return g_ms; }

// Notes n events of kind; the lines written and the counts given meanwhile.
struct Noted {
    unsigned written = 0;
    std::vector<LogBound::Count> counts;
};
Noted NoteMany(LogBound& bound, const char* kind, unsigned n) {
    Noted run;
    for (unsigned i = 0; i < n; ++i) {
        LogBound::Verdict v = bound.Note(kind);
        if (v.write) ++run.written;
        run.counts.insert(run.counts.end(), v.counts.begin(), v.counts.end());
    }
    return run;
}

class LogBoundTest : public ::testing::Test {
protected:
    void SetUp() override { g_ms = 1000; }
    LogBound bound_{TestClock};
};

}  // namespace

// A flood of one kind: its first lines, then one count a minute of the rest.
TEST_F(LogBoundTest, FirstLinesThenOneCountAMinute) {
    const unsigned flood = 100000;
    Noted first = NoteMany(bound_, "forged", flood);
    EXPECT_EQ(first.written, kBoundFirstLines);
    EXPECT_TRUE(first.counts.empty()) << "no minute has passed";

    g_ms += kBoundCountMs - 1;
    EXPECT_TRUE(NoteMany(bound_, "forged", 1).counts.empty()) << "a minute less a millisecond";
    // The minute since the first counted one is over: the count of all of them
    // comes with the next event, which itself starts the next count.
    g_ms += 1;
    Noted next = NoteMany(bound_, "forged", 1);
    EXPECT_EQ(next.written, 0u);
    ASSERT_EQ(next.counts.size(), 1u);
    EXPECT_EQ(next.counts[0].kind, "forged");
    EXPECT_EQ(next.counts[0].events, flood - kBoundFirstLines + 1);

    g_ms += kBoundCountMs / 2;
    NoteMany(bound_, "forged", 9);
    g_ms += kBoundCountMs / 2;
    Noted third = NoteMany(bound_, "forged", 1);
    ASSERT_EQ(third.counts.size(), 1u);
    EXPECT_EQ(third.counts[0].events, 1u + 9u);
    // What is left is given when the log closes, and only once.
    std::vector<LogBound::Count> left = bound_.TakeCounts();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].events, 1u);
    EXPECT_TRUE(bound_.TakeCounts().empty());
}

// Each kind has lines of its own; a quiet kind's count comes with any event.
TEST_F(LogBoundTest, KindsAreBoundApart) {
    EXPECT_EQ(NoteMany(bound_, "a", 50).written, kBoundFirstLines);
    EXPECT_EQ(NoteMany(bound_, "b", 3).written, 3u);
    EXPECT_EQ(NoteMany(bound_, "b", 10).written, kBoundFirstLines - 3);
    g_ms += kBoundCountMs;
    Noted later = NoteMany(bound_, "c", 1);
    EXPECT_EQ(later.written, 1u);
    ASSERT_EQ(later.counts.size(), 2u);
    EXPECT_EQ(later.counts[0].kind, "a");
    EXPECT_EQ(later.counts[0].events, 50u - kBoundFirstLines);
    EXPECT_EQ(later.counts[1].kind, "b");
    EXPECT_EQ(later.counts[1].events, 13u - kBoundFirstLines);
}

// Kinds beyond the limit share one entry: the bound's memory stays bounded too.
TEST_F(LogBoundTest, KindsBeyondTheLimitShareOne) {
    for (size_t i = 0; i < kMaxBoundKinds; ++i) NoteMany(bound_, ("kind " + std::to_string(i)).c_str(), 1);
    unsigned written = 0;
    for (size_t i = 0; i < 1000; ++i)
        written += NoteMany(bound_, ("new kind " + std::to_string(i)).c_str(), 1).written;
    EXPECT_EQ(written, kBoundFirstLines);
    std::vector<LogBound::Count> left = bound_.TakeCounts();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].kind, kOtherBoundKinds);
    EXPECT_EQ(left[0].events, 1000u - kBoundFirstLines);
    // A kind known before the limit keeps its own entry.
    EXPECT_EQ(NoteMany(bound_, "kind 0", 1).written, 1u);
}
