// The application shell: the main window's procedure, raw-input registration and teardown.
#pragma once

#include "app/monitor_state.h"

LRESULT CALLBACK main_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
void register_raw_input(monitor_state* state);
// Releases what the record owns (font, preparsed data, XInput library); safe to repeat.
void release_resources(monitor_state* state);
// Makes the main window's client area tall enough for the view of the rows discovery found
// (after every discovery); it never shrinks or widens the window.
void fit_main_window(monitor_state* state);
