// The main window: its procedure, raw-input registration, teardown and fitting the window to the view.
#pragma once

#include "app/monitor_state.h"

LRESULT CALLBACK main_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
void register_raw_input(monitor_state* state);
// Releases what the record owns (font, preparsed data, XInput library, the view's back buffer and
// fonts); safe to repeat.
void release_resources(monitor_state* state);
// Makes the main window's client area as large as the view of the rows discovery found, at the
// window's DPI (after every discovery). It never makes the window smaller than the user made it,
// nor taller than its monitor's work area: there the view scrolls, and the window is as much
// wider as its scroll bar takes.
void fit_main_window(monitor_state* state);
