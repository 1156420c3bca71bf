// The network library's log: stamped lines appended to the daily log file.
#pragma once

#include <cstdint>

#include "base/log_bound.h"

// Default prefix and flags before InitLog.
constexpr const char* kDefaultLogPrefix = "PXNLog";
constexpr uint32_t kDefaultLogFlags = 0x80008;
// Flag bits.
constexpr uint32_t kLogFlagCrLf = 0x8;        // end every line with "\r\n"
constexpr uint32_t kLogFlagToFile = 0x80000;  // write lines to the file
// Room for the formatted text and for the stamped line.
constexpr int kLogTextBytes = 4096;

// A non-null name replaces the prefix, non-zero flags replace the flag word.
void InitLog(const char* name, uint32_t flags);
// printf-style; safe from any thread. Longer texts are cut to fit.
void WriteLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// A line about a message that was dropped and that anybody may forge as
// often as they like (another process posting to the program's windows and
// threads): bounded kind by kind (base/log_bound.h), the kind being the
// format, or the kind given. A count line reads
// "N more not logged one by one: <kind>".
void WriteDropLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void WriteDropLogOf(const char* kind, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// The drop lines' clock (null: the steady clock), for tests.
void SetDropLogClock(LogBound::MsClock clock);
// Writes the counts of dropped messages not yet written; lines written
// afterwards are dropped.
void CloseLog();

// Back to the state before InitLog: default prefix and flags, no drop
// counted (for tests).
void ResetLogState();
// The prefix and flags in use (for tests).
const char* GetLogPrefix();
uint32_t GetLogFlags();
