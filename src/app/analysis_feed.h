// What of the record feeds the controller analysis, and when its window's picture is drawn:
// the rows after each report, the controller in use followed, the report stamps' intervals.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/report_timing.h"
#include "app/monitor_state.h"

// After the rows took a report (or an XInput poll): the figures follow, while the window shows.
void analysis_after_input(monitor_state* state);
// After input and at each frame tick: the window's picture drawn again when its figures changed,
// on the main view's frame schedule from either message; between whole pictures, at most ten a
// second, only the stick plots.
void analysis_frame(monitor_state* state);
// A device came or went: a controller that went stops its motors at once and empties the
// window, a new one is paired. Only while the window shows.
void analysis_follow_controller(monitor_state* state);

// The controller in use now against the one the figures are of, shown or not: another one
// stops the motors and starts the figures afresh.
void follow_analysed_controller(monitor_state* state);
// The picture drawn from the record now and copied straight into the window; the figures'
// change is then shown.
void draw_analysis_now(monitor_state* state);
// The intervals between the report stamps of the last 2000 reports or 10 s, at `now`.
void take_interval_figures(const monitor_state* state, int64_t now, int64_t frequency, interval_figures* all,
                           interval_figures* changed);
// The main view's device line, from what it reads of the record.
void analysis_device_line(const monitor_state* state, char* out, size_t size);
