/*
 * Text helpers that need no system calls. The in-place functions write NULs into the caller's
 * buffer, so the pointers they return point into that buffer and live only as long as it does.
 */
#include "net/client_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char* TrimSpaces(char* text)
{
    if (!text) return text;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
    size_t lead = 0;
    while (text[lead] == ' ') ++lead;
    if (lead) std::memmove(text, text + lead, n - lead + 1);
    return text;
}

int SplitByBar(char* text, char** parts, int maximum, char** rest)
{
    if (rest) *rest = nullptr;
    if (!text || !parts || maximum <= 0) return 0;
    int count = 0;
    char* p = text;
    for (;;) {
        parts[count++] = p;
        char* bar = std::strchr(p, '|');
        if (!bar) return count;
        *bar = '\0';
        p = bar + 1;
        // The maximum is checked only after a bar is cut. With maximum 2, "a|b|c" gives "a", "b"
        // and rest "c". "a|b" returns at the second part because no bar follows it, so rest stays
        // null.
        if (count == maximum) {
            if (rest) *rest = p;
            return count;
        }
    }
}

void GetWealthTitle(int64_t amount, std::string& text)
{
    // Index k is the title from 100 * 2^k on; the last from 100 * 2^18.
    static const char* const kTitles[] = {"临时工", "合同工",   "正式工",     "副主管",  "主管",
                                          "副经理", "经理",     "副总经理",   "总经理",  "副总裁",
                                          "总裁",   "董事",     "副董事长",   "董事长",  "富豪",
                                          "大富豪", "超级富豪", "超级大富豪", "世界首富"};
    if (amount < 0) {
        text = "负债";
        return;
    }
    if (amount < 100) {
        text = "待业";
        return;
    }
    int k = 0;
    while (k + 1 < int(sizeof kTitles / sizeof kTitles[0]) && amount >= (int64_t(100) << (k + 1))) ++k;
    text = kTitles[k];
}

namespace {

// The text after the first blank, trimmed on both sides; null without one.
const char* AfterFirstBlank(const char* text, std::string& holder)
{
    const char* blank = std::strchr(text, ' ');
    if (!blank) return nullptr;
    holder = blank + 1;
    std::string::size_type first = holder.find_first_not_of(' ');
    std::string::size_type last = holder.find_last_not_of(' ');
    holder = first == std::string::npos ? std::string() : holder.substr(first, last - first + 1);
    return holder.c_str();
}

}  // namespace

uint32_t ParseColorText(const char* text, uint32_t defaultColor)
{
    if (!text || !*text) return defaultColor;
    uint32_t red = uint32_t(std::atoi(text)) & 0xFF;
    std::string holdGreen, holdBlue;
    const char* greenText = AfterFirstBlank(text, holdGreen);
    uint32_t green = greenText ? uint32_t(std::atoi(greenText)) & 0xFF : red;
    const char* blueText = greenText ? AfterFirstBlank(greenText, holdBlue) : nullptr;
    uint32_t blue = blueText ? uint32_t(std::atoi(blueText)) & 0xFF : green;
    // Red goes in the low byte. "255 128" has no third number, so blue repeats green, giving 255 +
    // 128 * 256 + 128 * 65536.
    return red + green * 256 + blue * 65536;
}

std::string IntToString(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

void EnsureHttpPrefix(std::string& text)
{
    static const char kPrefix[] = "http://";
    bool has = text.size() >= 7;
    for (size_t i = 0; has && i < 7; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != kPrefix[i]) has = false;
    }
    if (!has) text.insert(0, kPrefix);
}
