// The controller in use named as it is printed: its rows' printed names from the controller
// database, and what an XInput pad tells beyond its state (its Guide button), for the views
// and the saved report.
#pragma once

#include <cstddef>

#include "app/monitor_state.h"

// The layout and printed names of the rows discovery just built (the user's rows first).
void name_controller_inputs(monitor_state* state);
// Reads an XInput pad's Guide button (XInputGetStateEx, where exported); whether that changed.
bool note_xinput_guide(monitor_state* state);
// "Guide: up" or "Guide: down" for the analysis window where the Guide button can be read;
// null otherwise.
const char* guide_state_text(const monitor_state* state);
// The report's layout lines, the Guide button's after them; returns `out`.
const char* format_controller_layout_lines(const monitor_state* state, char* out, size_t size);
