/*
 * Backs SystemClock with GetTickCount; DefaultClock returns one function-static instance.
 */
#include "engine/core/clock.h"

#include <windows.h>

uint32_t SystemClock::NowMs() { return static_cast<uint32_t>(GetTickCount()); }

SystemClock* DefaultClock() {
    static SystemClock clock;
    return &clock;
}
