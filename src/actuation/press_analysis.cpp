#include "actuation/press_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/counter_clock.h"
#include "platform/diag.h"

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

// The gap at fraction p of the sorted gaps, between the two nearest ranks (p = 0.5 is the median).
double percentile(const double* sorted, uint32_t n, double p) {
    const double at = p * static_cast<double>(n - 1);
    const uint32_t below = static_cast<uint32_t>(at);
    if (below + 1 >= n) return sorted[n - 1];
    return sorted[below] + (sorted[below + 1] - sorted[below]) * (at - static_cast<double>(below));
}

double cv_percent_of(const double* gaps, uint32_t n) {
    double sum = 0.0;
    for (uint32_t i = 0; i < n; ++i) sum += gaps[i];
    const double mean = sum / n;
    double squares = 0.0;
    for (uint32_t i = 0; i < n; ++i) squares += (gaps[i] - mean) * (gaps[i] - mean);
    return mean > 0.0 ? std::sqrt(squares / n) / mean * 100.0 : 0.0;
}

// The variation of the sorted gaps without the tenth that lie farthest from the median: those
// nearest it are a run of the sorted gaps, found by dropping the farther end one at a time.
double steady_cv_percent_of(const double* sorted, uint32_t n, double median) {
    uint32_t lo = 0;
    uint32_t hi = n;  // past the last kept
    for (uint32_t drop = n / 10; drop > 0; --drop) {
        if (median - sorted[lo] > sorted[hi - 1] - median) {
            ++lo;
        } else {
            --hi;
        }
    }
    return cv_percent_of(sorted + lo, hi - lo);
}

}  // namespace

void clear_press_stamps(press_stamps* presses) {
    presses->count = 0;
    presses->window_first = 0;
    presses->best_1s = 0;
}

void add_press_stamp(press_stamps* presses, int64_t stamp, int64_t frequency) {
    presses->stamps[presses->count % max_press_stamps] = stamp;
    ++presses->count;
    // More presses in a second than the ring holds cannot come from any controller; should they,
    // the window starts at the oldest stamp still kept.
    if (presses->count - presses->window_first > max_press_stamps) {
        presses->window_first = presses->count - max_press_stamps;
    }
    while (stamp - presses->stamps[presses->window_first % max_press_stamps] >= frequency) {
        ++presses->window_first;
    }
    const int32_t in_window = static_cast<int32_t>(presses->count - presses->window_first);
    if (in_window > presses->best_1s) presses->best_1s = in_window;
}

uint32_t order_press_stamps(press_stamps* presses) {
    if (presses->count <= max_press_stamps) return presses->count;
    const uint32_t oldest = presses->count % max_press_stamps;
    std::rotate(presses->stamps, presses->stamps + oldest, presses->stamps + max_press_stamps);
    return max_press_stamps;
}

press_analysis analyse_presses(const int64_t* stamps, uint32_t count, int64_t frequency, int32_t report_hz) {
    press_analysis a = {};
    a.presses = static_cast<int32_t>(count);
    if (count == 0 || frequency <= 0) return a;
    a.best_1s = best_one_second(stamps, count, frequency);
    a.gap_presses = count < max_press_stamps ? count : max_press_stamps;
    if (count < 2) return a;

    // The gaps of the latest presses, as many as the ring would keep.
    const int64_t* kept = stamps + (count - a.gap_presses);
    const uint32_t n = a.gap_presses - 1;
    a.gaps = n;
    double gaps_ms[max_press_stamps];
    for (uint32_t i = 0; i < n; ++i) {
        gaps_ms[i] = static_cast<double>(kept[i + 1] - kept[i]) * 1000.0 / static_cast<double>(frequency);
    }
    a.cv_percent = cv_percent_of(gaps_ms, n);

    std::sort(gaps_ms, gaps_ms + n);
    a.min_gap_ms = gaps_ms[0];
    a.p10_gap_ms = percentile(gaps_ms, n, 0.1);
    a.median_gap_ms = n % 2 == 1 ? gaps_ms[n / 2] : (gaps_ms[n / 2 - 1] + gaps_ms[n / 2]) / 2.0;
    a.p90_gap_ms = percentile(gaps_ms, n, 0.9);
    a.steady_cv_percent = steady_cv_percent_of(gaps_ms, n, a.median_gap_ms);

    if (n >= machine_steady_min_gaps && a.steady_cv_percent < machine_steady_max_cv) {
        a.flags |= press_flag_machine_steady;
    }
    if (a.min_gap_ms < bounce_gap_ms) a.flags |= press_flag_bounce;
    // A press and its release take two reports at least: gaps that short are the controller's.
    if (report_hz > 0 && a.min_gap_ms <= 2.0 * 1000.0 / report_hz) a.flags |= press_flag_rate_limited;
    return a;
}

void format_press_analysis(char* out, size_t size, const press_analysis& a) {
    char flags[64];
    format_flags(flags, sizeof(flags), a.flags, ",");
    if (a.gaps == 0) {
        std::snprintf(out, size,
                      "presses=%d best_1s=%d min_gap_ms=n/a p10_gap_ms=n/a median_gap_ms=n/a p90_gap_ms=n/a "
                      "cv=n/a flags=%s",
                      a.presses, a.best_1s, flags);
        return;
    }
    char coverage[32] = "";
    if (a.presses > 0 && a.gap_presses < static_cast<uint32_t>(a.presses)) {
        std::snprintf(coverage, sizeof(coverage), " gaps_of_last=%lu", static_cast<unsigned long>(a.gap_presses));
    }
    // clang-format off
    std::snprintf(out, size,
                  "presses=%d best_1s=%d min_gap_ms=%.1f p10_gap_ms=%.1f median_gap_ms=%.1f p90_gap_ms=%.1f cv=%.1f%%%s "
                  "flags=%s",
                  a.presses, a.best_1s, a.min_gap_ms, a.p10_gap_ms, a.median_gap_ms, a.p90_gap_ms, a.cv_percent,
                  coverage, flags);
    // clang-format on
}

void format_press_figures(char* out, size_t size, const press_analysis& a) {
    char flags[64];
    format_flags(flags, sizeof(flags), a.flags, ", ");
    if (a.gaps == 0) {
        std::snprintf(out, size, "Presses %d, best second %d, no gaps to measure\nFlags: %s", a.presses, a.best_1s,
                      flags);
        return;
    }
    char coverage[48] = "";
    if (a.presses > 0 && a.gap_presses < static_cast<uint32_t>(a.presses)) {
        std::snprintf(coverage, sizeof(coverage), " (gaps of the last %lu presses)",
                      static_cast<unsigned long>(a.gap_presses));
    }
    std::snprintf(out, size,
                  "Presses %d, best second %d, gaps: shortest %.1f ms, median %.1f ms, variation %.1f%%\nFlags: %s%s",
                  a.presses, a.best_1s, a.min_gap_ms, a.median_gap_ms, a.cv_percent, flags, coverage);
}

void begin_press_log(press_log* log) {
    clear_press_stamps(&log->presses);
    log->last_analysis_valid = 0;
}

void stamp_press(press_log* log) { add_press_stamp(&log->presses, counter_ticks(), counter_frequency()); }

void close_press_log(press_log* log, int32_t test_count, int32_t report_hz) {
    const uint32_t kept = order_press_stamps(&log->presses);
    press_analysis analysis = analyse_presses(log->presses.stamps, kept, counter_frequency(), report_hz);
    // Past the ring's capacity the count and the best second are still the whole test's.
    analysis.presses = test_count;
    analysis.best_1s = log->presses.best_1s;
    log->last_analysis = analysis;
    log->last_analysis_valid = 1;
    // Room for every figure at its widest, all three flags and the gaps' coverage.
    char line[256];
    format_press_analysis(line, sizeof(line), analysis);
    diag_line("Press analysis: %s\n", line);
}
