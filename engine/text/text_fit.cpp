// FitTextToBox: size, pitch and margin that centre a text in a box, on one
// line or, for an even count of double-byte characters, on two.
#include <cstring>

#include "engine/text/text_layout.h"

namespace {

// Bytes of 0x80 or above start a double-byte character.
bool IsLead(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Shortens a text of more than 4 bytes to end in "..": an odd count of high
// bytes among the last four means a character straddles them, so the last
// three go (one byte lost), else the last four (two lost).
void EndInDots(char* text, size_t length) {
    int high = 0;
    for (size_t i = length - 4; i < length; ++i)
        if (IsLead(text[i])) ++high;
    const size_t cut = (high % 2) ? length - 3 : length - 4;
    text[cut] = '.';
    text[cut + 1] = '.';
    text[cut + 2] = '\0';
}

int Min(int a, int b) { return a < b ? a : b; }
int Max(int a, int b) { return a > b ? a : b; }

// A / len as unsigned division (the length is unsigned).
int DivByLength(int a, unsigned length) {
    return length ? static_cast<int>(static_cast<unsigned>(a) / length) : 0;
}

// b == 0 gives 0.
int Div(int a, int b) { return b ? a / b : 0; }

}  // namespace

void FitTextToBox(int W, int H, char* text, TextStyle* style, int mx, int my, int s, int* x, int* y) {
    int localX = 0, localY = 0;
    if (!x) x = &localX;
    if (!y) y = &localY;
    if (!text || !style) return;
    for (;;) {
        if (text[0] == '\0') {
            *x = *y = 0;
            return;
        }
        unsigned len = static_cast<unsigned>(std::strlen(text));
        int f = mx, h = my;

        int r = mx ? DivByLength(2 * W - 4 * f, len) : DivByLength(2 * W, len + 2);
        r = Min(r, my ? H - 2 * h : static_cast<int>(H / 1.5));
        if (!mx) f = r / 2;
        if (!my) h = r / 4;

        int size = s ? s : r;
        size = (size / 2) * 2;
        const int m = Max(Min(W, H) / 5, 12);

        bool shortened = false;
        if (s) {
            while (W - 2 * f - size * static_cast<int>(len) / 2 < 0) {
                if (len <= 2) {
                    text[0] = '\0';
                    return;
                }
                if (len <= 4)
                    text[IsLead(text[0]) ? 2 : 1] = '\0';
                else
                    EndInDots(text, len);
                shortened = true;
                len = static_cast<unsigned>(std::strlen(text));
            }
        }

        int n = 0, g = 0;
        for (unsigned i = 0; i < len;) {
            if (IsLead(text[i])) {
                ++g;
                i += 2;
            } else {
                ++n;
                ++i;
            }
        }
        const bool hasSingle = n != 0;
        const bool allDouble = n == 0;
        if (IsLead(text[0]))
            --g;
        else
            --n;

        const int textWidth = size * static_cast<int>(len) / 2;
        int B = Max(f, Div(W - textWidth, n + 2 * g + 2));
        int ty = (H - size) / 2;
        int pitch = (len > 2 || (len == 2 && hasSingle)) ? Div(W - 2 * B - textWidth, n + 2 * g) : 0;
        int rowSpace = 0;
        int tx = (W - (n + 2 * g) * pitch - textWidth) / 2;

        if (len % 4 == 0 && allDouble && !shortened && s == 0) {
            int C = mx ? DivByLength(4 * W - 8 * f, len) : DivByLength(2 * W, len / 2 + 2);
            C = Min(C, my ? (H - 2 * h) / 2 : H / 3);
            const int E = C / 2;
            if (!mx) f = E;
            if (!my) h = E;
            if (C >= size) {
                size = 2 * E;
                const int k = n != 0 ? n - 1 : 2 * g - 2;
                const int lineWidth = size * static_cast<int>(len) / 4;
                const int s2 = k / 2;
                B = Max(f, Div(W - lineWidth, s2 + 2));
                ty = Max(my, (H - 2 * size) / 3);
                pitch = len > 4 ? Div(W - 2 * B - lineWidth, s2) : 0;
                rowSpace = H - 2 * (size + ty);
                tx = (W - s2 * pitch - lineWidth) / 2;
            }
        }

        style->size = size;
        style->advance = size;
        style->pitch = pitch;
        style->rowSpace = rowSpace;
        style->leftMargin = tx;
        if (size < m && len > 4 && s == 0) {
            EndInDots(text, len);
            continue;
        }
        *x = tx;
        *y = ty;
        return;
    }
}
