/*
 * Sends engine log text either to a sink installed with SetEngineLogSink or, by default, to a
 * time-stamped line appended through AppendLogLine under the Game prefix. Formatted messages are
 * first built in a bounded buffer and then take the same path.
 */
#include "engine/core/engine_log.h"

#include <cstdarg>
#include <cstdio>

#include "base/log_file.h"

namespace {

constexpr const char* kGameLogPrefix = "Game";
EngineLogSink g_sink = nullptr;

void WriteToFile(const char* text) {
    // One line per call, whatever the text holds (text from outside among it).
    char clean[kEngineLogMessageMax + 1];
    // Copies at most kEngineLogMessageMax characters so ReplaceControlChars works on a local copy
    // and the caller's text stays untouched.
    std::snprintf(clean, sizeof clean, "%s", text);
    ReplaceControlChars(clean);
    text = clean;
    LogTime t = LogNow();
    char line[kEngineLogMessageMax + 64];
    int n = std::snprintf(line, sizeof line, "%02d/%02d/%02d     %02d:%02d:%02d      %.*s\r\n", t.year,
                          t.month, t.day, t.hour, t.minute, t.second, kEngineLogMessageMax, text);
    if (n < 0) return;
    // snprintf reports the untruncated length; clamp it to what the buffer holds, minus the
    // terminator.
    size_t length = static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
    AppendLogLine(kGameLogPrefix, t, line, length);
}

}  // namespace

void SetEngineLogSink(EngineLogSink sink) { g_sink = sink; }

void WriteGameLog(const char* text) {
    if (!text) text = "";
    if (g_sink)
        g_sink(text);
    else
        WriteToFile(text);
}

void WriteGameLogF(const char* format, ...) {
    char message[kEngineLogMessageMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    WriteGameLog(message);
}
