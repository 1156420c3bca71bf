// System services of the network library: program folder, file checks,
// Windows version bits and random identifiers.
#pragma once

#include <cstddef>
#include <cstdint>

// Windows version bits returned by GetOsVersionFlags.
enum OsVersionBits : uint32_t {
    kOsWin32s = 0x1,
    kOsWin95 = 0x2,
    kOsWin98 = 0x4,
    kOsWinMe = 0x8,
    kOsNt4 = 0x10,
    kOsWin2000 = 0x20,
    kOsWinXp = 0x40,
    kOsVista = 0x80,
    kOsWin7 = 0x100,
    kOsWin8 = 0x200,
    kOsNtAbove6 = 0x10000000,
    kOsWorkstationRegistry = 0x10000,
    kOsWorkstation = 0x20000,
    kOsServer = 0x40000,
    kOsDomainController = 0x80000,
};

// What the version queries answered; filled by the system or by a test.
struct OsVersionInfo {
    bool haveExtended = false;  // extended information was given
    uint32_t platformId = 0;    // VER_PLATFORM_WIN32s / _WINDOWS / _NT
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t productType = 0;               // extended only: 1, 2 or 3
    const char* registryProduct = nullptr;  // ProductType value, plain only
};

// Version bits for the given answers.
uint32_t OsVersionFlagsFrom(const OsVersionInfo& info);
// FALSE only when the version cannot be read at all.
bool GetOsVersionFlags(uint32_t* bits);

// TRUE when an entry of that name exists and is a directory (wantDirectory
// non-zero) or is not one (wantDirectory 0).
bool PathExists(const char* path, int wantDirectory);
// Drive and directory of the running program, ending in a separator.
// target holds at least kMaxPathChars + 1 characters.
bool GetExeDirectory(char* target);

// Fills n bytes from consecutive new UUIDs; FALSE when the generator has no
// address to work from. Unfilled bytes are zero.
bool FillRandomBytes(uint8_t* target, size_t n);
// Digits of a random identifier written by MakeRandomId.
constexpr size_t kRandomIdDigits = 30;
// Only when text is empty: writes kRandomIdDigits lowercase hex digits
// (text holds at least kRandomIdDigits + 1 characters). FALSE otherwise.
bool MakeRandomId(char* text);
