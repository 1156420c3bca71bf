// The command line with which the game hall starts the client: one text of
// fields separated by '|', optionally enclosed in double quotes.
#pragma once
#include <windows.h>
#include <cstdint>

#include "platform/classlib/cstring.h"

constexpr int kHallMinFields = 9;        // fields 0..8 must be present
constexpr int kHallMaxFields = 30;       // the split stops after this many
constexpr int kDefaultGamePort = 21247;  // port 0 or absent
constexpr int kServerAddressChars = 31;
constexpr int kHallTitleChars = 127;

// Asked when the program was not started by the hall.
extern const char kNotFromHallQuestion[];

struct HallCommandLine {
    int gameId = 0;                                    // 0
    char serverAddress[kServerAddressChars + 1] = {};  // 1
    int roomId = 0;                                    // 2
    int hallWindow = 0;                                // 3: the hall's main window handle
    int field4 = 0;                                    // 4: written back by Relaunch
    int myUserId = 0;                                  // 5
    int myTable = 0;                                   // 6
    int myChair = -1;                                  // 7
    int lookerFlag = 0;                                // 8
    int restartFlag = 0;                               // 9
    char title[kHallTitleChars + 1] = {};              // 10
    int port = kDefaultGamePort;                       // 11
    int roomOptionsA = 0;                              // 12
    int roomOptionsB = 0;                              // 13
    int roomWord308 = 0;                               // 14
    int fieldCount = 0;                                // fields the split gave

    bool HasField(int index) const { return index < fieldCount; }
    HWND HallWindow() const { return reinterpret_cast<HWND>(static_cast<LONG_PTR>(hallWindow)); }
};

// Optionally signed decimal after leading blanks, up to the first non-digit;
// empty or non-numeric gives 0 (values beyond 32 bits saturate).
int ParseHallInteger(const char* text);

// Reads a raw process command line (GetCommandLine). False with fewer than 9
// fields: the program was not started by the hall (the caller asks
// kNotFromHallQuestion). The caller's record is written only on success.
bool ParseHallCommandLine(const char* commandLine, HallCommandLine* out);

// Relaunch's command line, quoted, from the fields and the room's words.
CString FormatRelaunchCommandLine(const HallCommandLine& line, int roomOptionsA, int roomOptionsB,
                                  int roomWord308);
