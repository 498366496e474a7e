/*
 * Takes wall-clock stamps and subtracts them as seconds; a clock set back in between can give a
 * negative result.
 */
#include "consoles/common/timing.h"

struct timezone _tz;

timeval start_time() {
    timeval now;
    gettimeofday(&now, &_tz);
    return now;
}

double end_time(timeval start) {
    timeval now;
    gettimeofday(&now, &_tz);
    return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1000000.0) -
           (static_cast<double>(start.tv_sec) + static_cast<double>(start.tv_usec) / 1000000.0);
}
