/*
 * Formats stamped lines into buffers in one static state and appends them to the log file named by
 * the prefix, all under the state's mutex. Drop lines first pass a LogBound keyed by kind, which
 * decides whether the line is written and returns counts to report. CloseLog stops writing until
 * InitLog or ResetLogState.
 */
#include "net/net_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/log_file.h"

namespace {

struct LogState {
    std::mutex lock;
    char prefix[kMaxLogPrefixChars + 1];
    uint32_t flags = kDefaultLogFlags;
    bool closed = false;
    // These buffers live in the shared state rather than on the stack, so the lock is what keeps
    // them to one writer.
    char text[kLogTextBytes];
    char line[kLogTextBytes];

    LogState()
    {
        std::strncpy(prefix, kDefaultLogPrefix, kMaxLogPrefixChars);
        prefix[kMaxLogPrefixChars] = '\0';
    }
};

LogState& State()
{
    static LogState state;
    return state;
}

LogBound& DropBound()
{
    static LogBound bound;
    return bound;
}

void WriteLogV(const char* format, va_list args)
{
    LogState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.closed) return;
    std::vsnprintf(s.text, sizeof s.text, format, args);
    // One line per call, whatever the arguments hold.
    ReplaceControlChars(s.text);
    LogTime t = LogNow();
    const char* end = (s.flags & kLogFlagCrLf) ? "\r\n" : "";
    // The stamp and the line end always fit; the text is cut when it must be.
    int stamp = std::snprintf(s.line, sizeof s.line, "%04d/%02d/%02d  %02d:%02d:%02d  ", t.year, t.month,
                              t.day, t.hour, t.minute, t.second);
    if (stamp < 0) return;
    // The stamp is 22 characters, so with "\r\n" the text keeps at most 4096 - 1 - 22 - 2 = 4071
    // bytes.
    size_t room = sizeof s.line - 1 - static_cast<size_t>(stamp) - std::strlen(end);
    size_t textLength = std::strlen(s.text);
    if (textLength > room) textLength = room;
    std::memcpy(s.line + stamp, s.text, textLength);
    std::strcpy(s.line + stamp + textLength, end);
    if (!(s.flags & kLogFlagToFile)) return;
    AppendLogLine(s.prefix, t, s.line, std::strlen(s.line));
}

void WriteCounts(const std::vector<LogBound::Count>& counts)
{
    for (const LogBound::Count& count : counts)
        WriteLog("%lu more not logged one by one: %s", count.events, count.kind.c_str());
}

void WriteDropLogV(const char* kind, const char* format, va_list args)
{
    LogBound::Verdict verdict = DropBound().Note(kind);
    // Count lines go through WriteLog, which takes the state lock itself, so they are written
    // before this call's own line and outside its lock.
    WriteCounts(verdict.counts);
    if (verdict.write) WriteLogV(format, args);
}

}  // namespace

void InitLog(const char* name, uint32_t flags)
{
    LogState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    if (name) {
        std::strncpy(s.prefix, name, kMaxLogPrefixChars);
        s.prefix[kMaxLogPrefixChars] = '\0';
    }
    // Zero flags keep the current word, so the flags cannot be cleared through InitLog.
    if (flags) s.flags = flags;
    s.closed = false;
}

void WriteLog(const char* format, ...)
{
    if (!format) return;
    va_list args;
    va_start(args, format);
    WriteLogV(format, args);
    va_end(args);
}

void WriteDropLog(const char* format, ...)
{
    if (!format) return;
    va_list args;
    va_start(args, format);
    WriteDropLogV(format, format, args);
    va_end(args);
}

void WriteDropLogOf(const char* kind, const char* format, ...)
{
    if (!format) return;
    va_list args;
    va_start(args, format);
    WriteDropLogV(kind ? kind : format, format, args);
    va_end(args);
}

void SetDropLogClock(LogBound::MsClock clock) { DropBound().SetClock(clock); }

void CloseLog()
{
    // Counts are written before closed is set, or WriteLogV would discard them. They are also
    // written before this function locks, because WriteLog takes the same non-recursive mutex.
    WriteCounts(DropBound().TakeCounts());
    LogState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    s.closed = true;
}

void ResetLogState()
{
    LogState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    std::strncpy(s.prefix, kDefaultLogPrefix, kMaxLogPrefixChars);
    s.prefix[kMaxLogPrefixChars] = '\0';
    s.flags = kDefaultLogFlags;
    s.closed = false;
    DropBound().Reset();
}

const char* GetLogPrefix() { return State().prefix; }
uint32_t GetLogFlags() { return State().flags; }
