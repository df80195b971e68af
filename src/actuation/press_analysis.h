// What the stamps of a test's counted presses say about how they were made: how many, the
// busiest second, the gaps between them and how even those were. Plain functions over a
// sequence of performance-counter stamps, so that tables of sequences can test them; and the
// running test's log of them, stamped on the counter.
#pragma once

#include <cstddef>
#include <cstdint>

// 8 kHz reports can carry 4000 rises a second from an axis hovering at its threshold, so the
// ring always holds more than a second of presses; past this many the gaps come from the
// latest ones, while the count and the best second still cover the whole test.
constexpr uint32_t max_press_stamps = 8192;

struct press_stamps {
    // QueryPerformanceCounter at each counted press: a ring whose oldest stamps give way.
    int64_t stamps[max_press_stamps];
    uint32_t count;         // presses stamped since the test started, all of them
    uint32_t window_first;  // the first press less than a second before the latest one
    int32_t best_1s;        // most presses inside any one second so far
};

void clear_press_stamps(press_stamps* presses);
void add_press_stamp(press_stamps* presses, int64_t stamp, int64_t frequency);
// Puts the stamps the ring kept in order, oldest first, from stamps[0], and returns how many
// there are. No press may be added afterwards until the stamps are cleared.
uint32_t order_press_stamps(press_stamps* presses);

enum press_flag : uint32_t {
    press_flag_machine_steady = 0x1,  // at least 10 gaps, varying by less than 3%
    press_flag_bounce = 0x2,          // a gap under 10 ms
    press_flag_rate_limited = 0x4,    // the shortest gap is at most two report periods
};

struct press_analysis {
    int32_t presses;
    int32_t best_1s;  // most presses in any one-second span (half-open: a press 1 s after another is outside it)
    uint32_t gaps;    // gap_presses - 1, or 0
    double min_gap_ms;
    double p10_gap_ms;  // 10th and 90th percentile, interpolated between neighbouring gaps
    double median_gap_ms;
    double p90_gap_ms;
    double cv_percent;  // standard deviation of the gaps over their mean
    // The same over the gaps nearest the median, the 10% farthest from it left out: a few late
    // presses (a busy system, a dropped report) do not hide a machine's pace.
    double steady_cv_percent;
    uint32_t gap_presses;  // the presses the gap figures come from: all, or the latest ones kept
    uint32_t flags;
};

constexpr int machine_steady_min_gaps = 10;
constexpr double machine_steady_max_cv = 3.0;  // on steady_cv_percent
constexpr double bounce_gap_ms = 10.0;

// `report_hz` is the controller's report rate as measured (0 when unknown: no rate-limited flag).
// Of more than max_press_stamps stamps the gaps are those of the latest max_press_stamps.
press_analysis analyse_presses(const int64_t* stamps, uint32_t count, int64_t frequency, int32_t report_hz);
// "presses=40 best_1s=9 min_gap_ms=98.0 p10_gap_ms=104.0 median_gap_ms=124.0 p90_gap_ms=140.5 cv=7.5%
// flags=none"; with fewer than two presses the gap figures read n/a. When the gaps come from only
// the latest presses, "gaps_of_last=N" comes before the flags.
void format_press_analysis(char* out, size_t size, const press_analysis& analysis);
// The same figures as the view shows them under the last result, two lines.
void format_press_figures(char* out, size_t size, const press_analysis& analysis);

// The stamps of the running test's counted presses and what the last test's stamps showed.
// Measurements for the view, never stored.
struct press_log {
    press_stamps presses;
    press_analysis last_analysis;
    uint8_t last_analysis_valid;  // shown under the last result until the next test starts
};

// A test starts: no stamps yet, and the last test's figures go.
void begin_press_log(press_log* log);
// A counted press, stamped with the performance counter now: it counts for the best second,
// and past the ring's room the oldest stamps give way.
void stamp_press(press_log* log);
// The test has ended after `test_count` presses, against the controller's report rate (0:
// unknown). Logs the figures and keeps them for the view.
void close_press_log(press_log* log, int32_t test_count, int32_t report_hz);
