// The engine's log: one line per call in the daily "Game<yyyymmdd>.log" of the
// program folder, shared with the network library's writer.
#pragma once

// Line sink seam: receives each message (without stamp); null restores the
// file writer.
using EngineLogSink = void (*)(const char* text);
void SetEngineLogSink(EngineLogSink sink);

// Writes the text as it stands (never used as a format).
void WriteGameLog(const char* text);
// printf-style, bounded to kEngineLogMessageMax characters.
void WriteGameLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));

constexpr int kEngineLogMessageMax = 1023;
