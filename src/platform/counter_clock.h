// The performance counter, the clock of what is timed finer than the tick count (frames, the
// XInput pad's reads, report stamps, press stamps, the analysis). On Windows the tick count
// moves in 15.6 ms steps; the counter keeps its resolution whatever the timer tick.
#pragma once

#include <cstdint>

// The count now; 0 when it cannot be read.
int64_t counter_ticks();
// Counts per second, fixed at boot; never below 1, so that it always divides.
int64_t counter_frequency();
// The count now in microseconds; 0 when the counter cannot be read.
uint64_t counter_now_us();
// A count in microseconds; 0 for none.
uint64_t counter_us_of(int64_t ticks);

// One reading of the counter in both its forms, for a message step that times several things
// with it: each reading is a trip into the system (some 80 ns under Wine), and at 8,000 reports
// a second a report would otherwise read it five times.
struct counter_moment {
    int64_t ticks;
    uint64_t us;
};
counter_moment counter_moment_now();
