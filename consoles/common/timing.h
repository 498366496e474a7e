#pragma once
// Wall-clock stamps for the timing columns the commands print.

#include <sys/time.h>

extern struct timezone _tz;

// The current time.
timeval start_time();
// Seconds elapsed since `start`, as a double.
double end_time(timeval start);
