// String and path helpers of the network library (no system calls).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Longest path GetPathParts accepts, in characters (without the terminator).
constexpr size_t kMaxPathChars = 259;

// strncpy-like copy. Nothing when either pointer is null. n == -1: plain copy
// of the zero-terminated source. Otherwise at most n characters; a shorter
// source is followed by zeros up to n; a source of n or more characters is not
// terminated (callers pass size - 1 and terminate themselves).
void CopyString(char* target, const char* source, int n);

// Path part selectors for GetPathParts.
enum PathPart : unsigned {
    kPathDrive = 1,      // "C:"
    kPathDirectory = 2,  // "\Games\X\" (with its trailing separator)
    kPathName = 4,       // "game"
    kPathExtension = 8,  // ".exe" (with its dot)
};

// Writes the selected parts of path, in drive, directory, name, extension
// order, to target (room for kMaxPathChars + 1). target may be path itself.
// A null or longer path gives an empty target and false.
bool GetPathParts(const char* path, unsigned mask, char* target);

// Appends two lowercase hexadecimal digits per byte to text.
void BytesToHex(const uint8_t* bytes, size_t count, std::string& text);
