/*
 * Screen size comes from a replaceable function pointer that defaults to GetSystemMetrics; null
 * restores the default.
 */
#include "game/rules/screen_metrics.h"

#include <windows.h>

namespace {

ScreenSize SystemScreenSize() {
    return ScreenSize{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

ScreenSizeSource g_source = &SystemScreenSize;

}  // namespace

ScreenSize GetScreenSize() { return g_source(); }

void SetScreenSizeSource(ScreenSizeSource source) { g_source = source ? source : &SystemScreenSize; }
