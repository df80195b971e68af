#include "actuation/press_log.h"

#include "platform/counter_clock.h"
#include "platform/diag.h"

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
