// Size of the primary screen, behind a seam so that tests can set it.
#pragma once

struct ScreenSize {
    int width;
    int height;
};

typedef ScreenSize (*ScreenSizeSource)();

// The primary screen's size in pixels (GetSystemMetrics unless replaced).
ScreenSize GetScreenSize();
// Replaces the source; null restores GetSystemMetrics.
void SetScreenSizeSource(ScreenSizeSource source);
