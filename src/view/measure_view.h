// The measurements on the main view: the report-rate line under the device text and the last
// test's press figures under the last result line.
#pragma once

#include "app/monitor_state.h"

void paint_report_rate(monitor_state* state, HDC hdc);
void paint_press_figures(monitor_state* state, HDC hdc);
