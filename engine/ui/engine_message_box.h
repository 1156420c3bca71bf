// The engine's own message box and floating text: a green plane with mark-up
// text, optionally with 确定 / 取消 buttons that send a command and delete it.
#pragma once

#include <cstdint>

// Bytes of the box text, its NUL included.
constexpr int kMessageBoxTextBytes = 1024;
// Flag bits.
constexpr int32_t kMessageBoxButtons = 0x1;   // an OK button (and the box stays)
constexpr int32_t kMessageBoxOkCancel = 0x8;  // OK and Cancel
// x or y of ShowFloatText that means the centre of the view.
constexpr int kFloatTextCentre = -1000;
// The plane's layer and its background before the box is drawn.
constexpr int kMessageBoxLayer = 4;
constexpr int kMessageBoxBaseZ = 10000;
constexpr int kMessageBoxZRange = 10000;
// Binding of the box's control (it and its plane delete each other).
constexpr uint32_t kMessageBoxBinding = 0x90;
// What the buttons follow of the box: delete, rotate, show, alpha, commit, z, move.
constexpr uint32_t kMessageBoxButtonLinks = 0x1802f;

struct MessageBoxSpec {
    int32_t flags;
    char text[kMessageBoxTextBytes];
    int32_t okCode;
    int32_t cancelCode;
    int32_t target;
    int32_t width, height;
    int32_t planeId;
    int32_t duration;
};

// Copies at most kMessageBoxTextBytes - 1 bytes of `text` into `out` (NUL
// ended), never splitting a double-byte character.
void CopyMessageBoxText(char* out, const char* text);
// Per-frame alpha step of the fade-out for a duration in ms.
double FloatTextFadeOutStep(int duration);
