/*
 * Parses the hall's launch text into a HallCommandLine and formats the text used to relaunch the
 * client. ParseHallCommandLine strips an opening quote together with the last character, splits
 * the rest with SplitByBar and reads fields 0 to 8, taking later ones only when present. Numbers
 * are read by ParseHallInteger and texts are cut to their arrays by CopyBounded.
 * FormatRelaunchCommandLine writes fifteen fields back in the same order.
 */
#include "shell/framework/hall_command_line.h"

#include <climits>
#include <cstring>
#include <vector>

#include "net/client_text.h"

const char kNotFromHallQuestion[] = "该程序必须从游戏大厅中启动,是否启动游戏大厅？";

int ParseHallInteger(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text++ - '0');
        // The cap at INT_MAX + 1 keeps the sum from overflowing and lets "-2147483648" reach
        // INT_MIN, while "+2147483648" or longer is clamped to INT_MAX below.
        if (value > (long long)INT_MAX + 1) value = (long long)INT_MAX + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return int(value);
}

namespace {

void CopyBounded(char* target, size_t size, const char* text) {
    size_t n = std::strlen(text);
    // Needs size of at least 1. Longer texts are cut: 40 characters into a 32-byte array keep 31
    // plus the terminator.
    if (n > size - 1) n = size - 1;
    std::memcpy(target, text, n);
    target[n] = 0;
}

}  // namespace

bool ParseHallCommandLine(const char* commandLine, HallCommandLine* out) {
    std::vector<char> text;
    const char* begin = commandLine ? commandLine : "";
    size_t length = std::strlen(begin);
    if (length > 0 && begin[0] == '"') {
        // The first and the last character go, whatever the last one is.
        ++begin;
        // For "\"1|a\"" the length 5 becomes 3, starting at '1'. A lone quote leaves an empty
        // text.
        length = length >= 2 ? length - 2 : 0;
    }
    text.assign(begin, begin + length);
    text.push_back(0);

    char* parts[kHallMaxFields];
    char* rest = nullptr;
    int count = SplitByBar(text.data(), parts, kHallMaxFields, &rest);
    if (count < kHallMinFields) return false;

    HallCommandLine line;
    line.fieldCount = count;
    line.gameId = ParseHallInteger(parts[0]);
    CopyBounded(line.serverAddress, sizeof line.serverAddress, parts[1]);
    line.roomId = ParseHallInteger(parts[2]);
    line.hallWindow = ParseHallInteger(parts[3]);
    line.field4 = ParseHallInteger(parts[4]);
    line.myUserId = ParseHallInteger(parts[5]);
    line.myTable = ParseHallInteger(parts[6]);
    line.myChair = ParseHallInteger(parts[7]);
    line.lookerFlag = ParseHallInteger(parts[8]);
    if (count > 9) line.restartFlag = ParseHallInteger(parts[9]);
    if (count > 10) CopyBounded(line.title, sizeof line.title, parts[10]);
    if (count > 11) line.port = ParseHallInteger(parts[11]);
    if (line.port == 0) line.port = kDefaultGamePort;
    if (count > 12) line.roomOptionsA = ParseHallInteger(parts[12]);
    if (count > 13) line.roomOptionsB = ParseHallInteger(parts[13]);
    if (count > 14) line.roomWord308 = ParseHallInteger(parts[14]);
    *out = line;
    return true;
}

CString FormatRelaunchCommandLine(const HallCommandLine& line, int roomOptionsA, int roomOptionsB,
                                  int roomWord308) {
    CString text;
    // Fields 8 and 9 are written as 0 and 1, so the relaunched client reads lookerFlag 0 and
    // restartFlag 1 whatever this line held.
    text.Format("\"%d|%s|%d|%d|%d|%d|%d|%d|%d|%d|%s|%d|%d|%d|%d\"", line.gameId, line.serverAddress,
                line.roomId, line.hallWindow, line.field4, line.myUserId, line.myTable, line.myChair, 0, 1,
                line.title, line.port, roomOptionsA, roomOptionsB, roomWord308);
    return text;
}
