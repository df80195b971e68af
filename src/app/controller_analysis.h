// The application's side of the controller analysis, for the rest of app/: the window's
// procedure here, its feeding (analysis_feed) and its motors (analysis_rumble) beside it, and
// the saved report.
#pragma once

#include "app/analysis_feed.h"
#include "app/analysis_rumble.h"
#include "app/monitor_state.h"

// The A key, in either window: creates the window the first time, then hides and shows it.
void toggle_analysis_window(monitor_state* state);
// Teardown: stops the motors, frees the picture and destroys the window. Safe to repeat.
void release_analysis(monitor_state* state);
LRESULT CALLBACK analysis_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
