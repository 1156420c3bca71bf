// The benchmarks' clock: seconds from the performance counter.
#pragma once

#include <windows.h>

#include <functional>

inline double Now() {
    static LARGE_INTEGER f = [] {
        LARGE_INTEGER v;
        QueryPerformanceFrequency(&v);
        return v;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// Mean time of one call over `reps` calls, in seconds (`before` runs untimed before each).
inline double MeanCallSeconds(const std::function<void()>& fn, int reps,
                              const std::function<void()>& before = nullptr) {
    double total = 0;
    for (int i = 0; i < reps; ++i) {
        if (before) before();
        const double t0 = Now();
        fn();
        total += Now() - t0;
    }
    return total / reps;
}
