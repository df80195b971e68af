#include "platform/counter_clock.h"

#include "platform/win32.h"

namespace {

// The frequency is fixed at boot: read once it is known.
int64_t frequency_read() {
    static int64_t frequency = 0;
    if (frequency <= 0) {
        LARGE_INTEGER f;
        f.QuadPart = 0;
        QueryPerformanceFrequency(&f);
        frequency = f.QuadPart;
    }
    return frequency;
}

}  // namespace

int64_t counter_ticks() {
    LARGE_INTEGER now;
    now.QuadPart = 0;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int64_t counter_frequency() {
    const int64_t frequency = frequency_read();
    return frequency > 0 ? frequency : 1;
}

uint64_t counter_now_us() { return counter_us_of(counter_ticks()); }

counter_moment counter_moment_now() {
    const int64_t ticks = counter_ticks();
    return counter_moment{ticks, counter_us_of(ticks)};
}

uint64_t counter_us_of(int64_t now) {
    const int64_t frequency = frequency_read();
    if (frequency <= 0) return 0;
    if (now <= 0) return 0;
    const uint64_t count = static_cast<uint64_t>(now);
    const uint64_t hz = static_cast<uint64_t>(frequency);
    // Whole seconds and the rest apart, so that no product overflows at any uptime.
    return count / hz * 1000000 + count % hz * 1000000 / hz;
}
