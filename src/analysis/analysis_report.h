// The saved report: plain "key: field=value ..." lines that a person reads and a script splits
// on spaces and "=", written over vantorel-report.txt in one move.
#pragma once

#include <cstddef>

#include "analysis/analysis_state.h"
#include "analysis/report_timing.h"
#include "platform/file_replace.h"

extern const char analysis_report_file[];

struct analysis_report {
    const char* device_line;
    const char* layout_lines;  // the controller's layout and its inputs' printed names; null: none
    interval_figures all_reports;
    interval_figures changed_reports;
    const char* press_line;  // the last test's press analysis, or null before any test
    const analysis_state* analysis;
};

// A figure that shows as 0.0 shows without a sign: -0.0% would read as a direction.
double tidy_percent(double percent);
// "reports: all median_ms=8.00 p1_ms=7.00 p99_ms=9.00 max_ms=40.00 hiccups=1"
void format_timing_line(char* out, size_t size, const char* which, const interval_figures& f);
// "stick L-Stick X/L-Stick Y: rest_x=8.0% rest_y=-5.0% wander=0.3% circularity=1.2% sectors=72/72
// deadzone=11.4% step=1"; figures not yet known read n/a.
void format_stick_line(char* out, size_t size, const char* x_name, const char* y_name, const stick_figures& f);
// "value Left Trigger: min=0 max=255 rest=0 low_end=yes high_end=yes"
void format_value_line(char* out, size_t size, const char* name, const value_figures& f);
// The whole report; returns its length (at most size - 1, always terminated).
size_t format_analysis_report(char* out, size_t size, const analysis_report& report);
// Replaces the report file with `text`; on any failure, a read-only file among them, the old
// file stays as it was.
file_replace_result save_analysis_report(const char* text, size_t length);
