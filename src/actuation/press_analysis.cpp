#include "actuation/press_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

int32_t best_one_second(const int64_t* stamps, uint32_t count, int64_t frequency) {
    int32_t best = 0;
    uint32_t first = 0;
    for (uint32_t last = 0; last < count; ++last) {
        while (stamps[last] - stamps[first] >= frequency) ++first;
        const int32_t in_window = static_cast<int32_t>(last - first + 1);
        if (in_window > best) best = in_window;
    }
    return best;
}

// Comma-separated names of the flags that hold, or "none".
void format_flags(char* out, size_t size, uint32_t flags, const char* separator) {
    if (flags == 0) {
        std::snprintf(out, size, "none");
        return;
    }
    const char* names[] = {"machine-steady", "bounce?", "rate-limited"};
    const uint32_t bits[] = {press_flag_machine_steady, press_flag_bounce, press_flag_rate_limited};
    size_t used = 0;
    out[0] = '\0';
    for (int i = 0; i < 3; ++i) {
        if ((flags & bits[i]) == 0) continue;
        const int n = std::snprintf(out + used, size - used, "%s%s", used > 0 ? separator : "", names[i]);
        if (n < 0 || static_cast<size_t>(n) >= size - used) return;
        used += static_cast<size_t>(n);
    }
}

}  // namespace

press_analysis analyse_presses(const int64_t* stamps, uint32_t count, int64_t frequency, int32_t report_hz) {
    press_analysis a = {};
    a.presses = static_cast<int32_t>(count);
    if (count == 0 || frequency <= 0) return a;
    a.best_1s = best_one_second(stamps, count, frequency);
    if (count < 2) return a;

    a.gaps = count - 1;
    double gaps_ms[max_press_stamps];
    const uint32_t n = a.gaps < max_press_stamps ? a.gaps : max_press_stamps - 1;
    double sum = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        gaps_ms[i] = static_cast<double>(stamps[i + 1] - stamps[i]) * 1000.0 / static_cast<double>(frequency);
        sum += gaps_ms[i];
    }
    const double mean = sum / n;
    double squares = 0.0;
    for (uint32_t i = 0; i < n; ++i) squares += (gaps_ms[i] - mean) * (gaps_ms[i] - mean);
    a.cv_percent = mean > 0.0 ? std::sqrt(squares / n) / mean * 100.0 : 0.0;

    std::sort(gaps_ms, gaps_ms + n);
    a.min_gap_ms = gaps_ms[0];
    a.median_gap_ms = n % 2 == 1 ? gaps_ms[n / 2] : (gaps_ms[n / 2 - 1] + gaps_ms[n / 2]) / 2.0;

    if (n >= machine_steady_min_gaps && a.cv_percent < machine_steady_max_cv) a.flags |= press_flag_machine_steady;
    if (a.min_gap_ms < bounce_gap_ms) a.flags |= press_flag_bounce;
    // A press and its release take two reports at least: gaps that short are the controller's.
    if (report_hz > 0 && a.min_gap_ms <= 2.0 * 1000.0 / report_hz) a.flags |= press_flag_rate_limited;
    return a;
}

void format_press_analysis(char* out, size_t size, const press_analysis& a) {
    char flags[64];
    format_flags(flags, sizeof(flags), a.flags, ",");
    if (a.gaps == 0) {
        std::snprintf(out, size, "presses=%d best_1s=%d min_gap_ms=n/a median_gap_ms=n/a cv=n/a flags=%s", a.presses,
                      a.best_1s, flags);
        return;
    }
    std::snprintf(out, size, "presses=%d best_1s=%d min_gap_ms=%.1f median_gap_ms=%.1f cv=%.1f%% flags=%s",
                  a.presses, a.best_1s, a.min_gap_ms, a.median_gap_ms, a.cv_percent, flags);
}

void format_press_figures(char* out, size_t size, const press_analysis& a) {
    char flags[64];
    format_flags(flags, sizeof(flags), a.flags, ", ");
    if (a.gaps == 0) {
        std::snprintf(out, size, "Presses %d, best second %d, no gaps to measure\nFlags: %s", a.presses, a.best_1s,
                      flags);
        return;
    }
    std::snprintf(out, size,
                  "Presses %d, best second %d, gaps: shortest %.1f ms, median %.1f ms, variation %.1f%%\nFlags: %s",
                  a.presses, a.best_1s, a.min_gap_ms, a.median_gap_ms, a.cv_percent, flags);
}
