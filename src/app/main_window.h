// The main window: its procedure, raw-input registration, teardown and fitting the window to the view.
#pragma once

#include "app/monitor_state.h"

LRESULT CALLBACK main_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// M, A and Tab act once per burst of presses: the presses are counted until none has come for
// one frame of a 64 Hz display, on the main window's key-fold timer.
constexpr UINT_PTR key_fold_timer_id = 3;
constexpr UINT key_fold_gap_ms = 16;
constexpr WPARAM key_m = 0x4D;  // shows or hides the mapping window
constexpr WPARAM key_a = 0x41;  // shows or hides the analysis window
// A key-down that `hwnd` (the main or the analysis window) got, with the presses of it queued
// right behind it: counted in the record's burst, whose end moves one gap on. Other keys are
// left alone.
void fold_key_press(monitor_state* state, HWND hwnd, WPARAM vk, bool shifted);
void register_raw_input(monitor_state* state);
// Releases what the record owns (font, preparsed data, XInput library, the view's back buffer and
// fonts); safe to repeat.
void release_resources(monitor_state* state);
// Makes the main window's client area as large as the view of the rows discovery found, at the
// window's DPI (after every discovery). It never makes the window smaller than the user made it,
// nor taller than its monitor's work area: there the view scrolls, and the window is as much
// wider as its scroll bar takes.
void fit_main_window(monitor_state* state);
