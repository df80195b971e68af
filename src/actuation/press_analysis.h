// What the stamps of a test's counted presses say about how they were made: how many, the
// busiest second, the gaps between them and how even those were. Plain functions over a
// sequence of performance-counter stamps, so that tables of sequences can test them.
#pragma once

#include <cstddef>
#include <cstdint>

// 8 kHz reports can carry 4000 rises a second from an axis hovering at its threshold; past
// this many the gaps come from the first ones, and the count stays the test's own.
constexpr uint32_t max_press_stamps = 8192;

struct press_stamps {
    int64_t stamps[max_press_stamps];  // QueryPerformanceCounter at each counted press, in order
    uint32_t count;
};

enum press_flag : uint32_t {
    press_flag_machine_steady = 0x1,  // at least 10 gaps, varying by less than 3%
    press_flag_bounce = 0x2,          // a gap under 10 ms
    press_flag_rate_limited = 0x4,    // the shortest gap is at most two report periods
};

struct press_analysis {
    int32_t presses;
    int32_t best_1s;  // most presses in any one-second span (half-open: a press 1 s after another is outside it)
    uint32_t gaps;    // presses - 1, or 0
    double min_gap_ms;
    double median_gap_ms;
    double cv_percent;  // standard deviation of the gaps over their mean
    uint32_t flags;
};

constexpr int machine_steady_min_gaps = 10;
constexpr double machine_steady_max_cv = 3.0;
constexpr double bounce_gap_ms = 10.0;

// `report_hz` is the controller's report rate as measured (0 when unknown: no rate-limited flag).
press_analysis analyse_presses(const int64_t* stamps, uint32_t count, int64_t frequency, int32_t report_hz);
// "presses=40 best_1s=9 min_gap_ms=98.0 median_gap_ms=124.0 cv=7.5% flags=none"; with fewer than
// two presses the gap figures read n/a.
void format_press_analysis(char* out, size_t size, const press_analysis& analysis);
// The same figures as the view shows them under the last result, two lines.
void format_press_figures(char* out, size_t size, const press_analysis& analysis);
