#pragma once
// Elapsed time as the timing columns, --stats and the summaries give it:
// seconds on the steady clock.

#include <chrono>

namespace omvik {

using Clock = std::chrono::steady_clock;

inline double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace omvik
