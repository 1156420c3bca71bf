// The one writer of the daily log file shared by the network library and the
// engine: <program folder><prefix><yyyymmdd>.log, one finished line at a time.
#pragma once

#include <cstddef>

struct LogTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Clock seam: the local time used for stamps and file names.
using LogClockFn = LogTime (*)();
// Replaces the clock (null restores the system's local time).
void SetLogClock(LogClockFn clock);
LogTime LogNow();

// Folder seam: the folder the files go to, ending in a separator; null or
// empty restores the program's own folder.
void SetLogFolder(const char* folder);

// Replaces every control character (bytes below 0x20 but the tab, and 0x7F)
// of a NUL-terminated text with '?', so that text from outside (a chat line,
// a server's text) cannot end a log line and forge the next one. GBK bytes
// are never below 0x40, so no character is cut.
void ReplaceControlChars(char* text);

// Longest prefix, in characters: MAX_PATH less the terminator, as the
// file name must fit a path.
constexpr size_t kMaxLogPrefixChars = 259;

// Appends the bytes of one finished line (stamp and line end included) to the
// file of prefix and the date of time, under one process-wide lock; the file
// is opened and closed for the line. False when the file cannot be written.
bool AppendLogLine(const char* prefix, const LogTime& time, const char* line, size_t length);
