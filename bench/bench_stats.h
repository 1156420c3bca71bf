// Figures of repeated rounds: the median with its spread, and a goal's verdict
// that says when the spread does not decide it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

struct Spread {
    double median = -1, low = -1, high = -1;  // -1: no rounds
};

namespace bench_stats {

// The q-quantile of sorted values, linear between neighbours.
inline double Quantile(const std::vector<double>& sorted, double q) {
    const double at = q * static_cast<double>(sorted.size() - 1);
    const size_t i = static_cast<size_t>(at);
    if (i + 1 >= sorted.size()) return sorted.back();
    return sorted[i] + (at - static_cast<double>(i)) * (sorted[i + 1] - sorted[i]);
}

}  // namespace bench_stats

// The median and the quartiles: the middle half of the rounds (many short rounds,
// where one busy moment of the machine is not the figure's spread).
inline Spread Quartiles(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = bench_stats::Quantile(v, 0.5);
    s.low = bench_stats::Quantile(v, 0.25);
    s.high = bench_stats::Quantile(v, 0.75);
    return s;
}

// The median and the whole range (a few long rounds).
inline Spread Range(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = bench_stats::Quantile(v, 0.5);
    s.low = v.front();
    s.high = v.back();
    return s;
}

// A goal of at most `goal`: met when the whole spread is within it, not met
// when the whole spread is beyond it, undecided when the goal lies inside it.
inline const char* AtMost(const Spread& s, double goal) {
    if (s.median < 0) return "n/a";
    if (s.high <= goal) return "met";
    if (s.low > goal) return "NOT met";
    return "undecided (the goal lies within the spread)";
}
