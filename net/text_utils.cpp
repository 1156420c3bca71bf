/*
 * Copies strings, splits paths into drive, directory, name and extension by scanning characters,
 * and formats bytes as hex, all without system calls.
 */
#include "net/text_utils.h"

#include <cstring>

void CopyString(char* target, const char* source, int n)
{
    if (!target || !source) return;
    // n == -1 selects an unbounded strcpy, and any other n of zero or below copies nothing.
    if (n == -1) {
        std::strcpy(target, source);
        return;
    }
    if (n <= 0) return;
    std::strncpy(target, source, static_cast<size_t>(n));
}

bool GetPathParts(const char* path, unsigned mask, char* target)
{
    if (!target) return false;
    if (!path) {
        target[0] = '\0';
        return false;
    }
    size_t len = std::strlen(path);
    if (len > kMaxPathChars) {
        target[0] = '\0';
        return false;
    }
    // Parts are read from this local copy while target is written, which is what lets target be
    // path itself.
    char copy[kMaxPathChars + 1];
    std::memcpy(copy, path, len + 1);

    // Example "C:\Games\X\game.exe": driveEnd 2, dirEnd 11 (just after the last separator at 10),
    // extStart 15.
    size_t driveEnd = (len >= 2 && copy[1] == ':') ? 2 : 0;
    size_t dirEnd = driveEnd;  // one past the last separator
    for (size_t i = driveEnd; i < len; ++i) {
        if (copy[i] == '\\' || copy[i] == '/') dirEnd = i + 1;
    }
    size_t extStart = len;
    // The dot search stops at dirEnd, so a dot in a directory name never starts the extension.
    // With no dot, extStart stays at len and the extension is empty.
    for (size_t i = len; i > dirEnd; --i) {
        if (copy[i - 1] == '.') {
            extStart = i - 1;
            break;
        }
    }

    size_t out = 0;
    auto put = [&](size_t from, size_t to) {
        std::memcpy(target + out, copy + from, to - from);
        out += to - from;
    };
    if (mask & kPathDrive) put(0, driveEnd);
    if (mask & kPathDirectory) put(driveEnd, dirEnd);
    if (mask & kPathName) put(dirEnd, extStart);
    if (mask & kPathExtension) put(extStart, len);
    target[out] = '\0';
    return true;
}

void BytesToHex(const uint8_t* bytes, size_t count, std::string& text)
{
    static const char kDigits[] = "0123456789abcdef";
    if (!bytes) return;
    text.reserve(text.size() + count * 2);
    for (size_t i = 0; i < count; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0xF]);
    }
}
