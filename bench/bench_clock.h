// Clocks for the figures that time one turn or one call.
#ifndef TOVIC_BENCH_CLOCK_H
#define TOVIC_BENCH_CLOCK_H

#include <time.h>

#include <chrono>

// Milliseconds of this thread's CPU time: other processes on a busy machine
// do not count.
inline double thread_ms() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double wall_ms() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#endif
