// The main view's frames on the record: changes mark the view, the message step that draws
// first moves what time moves, the frame is built from the record read as const, drawn where
// it changed into the kept back buffer, and copied from there straight to the window.
#pragma once

#include "app/monitor_state.h"
#include "platform/counter_clock.h"
#include "view/view_model.h"

// A change to anything the view shows. Arms the frame timer for it.
void mark_view_dirty(monitor_state* state);
// A change that the message step at hand draws itself when due (paint_if_due) and then arms
// the timer for (keep_frame_timer).
void note_view_changed(monitor_state* state);
// The controller's part of a view model (rows, name, battery, removal), as the device line reads it.
void take_device_fields(const monitor_state& s, view_model* m);
// Draws what waits at once, for a caller that is about to hold the thread.
void paint_view_now(monitor_state* state);
// WM_TIMER of the frame timer.
void on_frame_tick(monitor_state* state);
// After each input event: a change that finds the last frame a whole frame old is drawn now.
// A report after a quiet spell shows at once, and a flood of input, which keeps WM_PAINT and
// WM_TIMER from being retrieved, is still drawn once a frame.
// Returns whether it drew. `now_us` is when the message is handled.
bool paint_if_due(monitor_state* state, uint64_t now_us);
// Ends a running test whose 5000 ms are up. Every end of a test by time comes through here.
void end_test_on_time(monitor_state* state);
// Whether something on the view moves by itself: a running test, a meter still falling, or a
// report-rate readout that has not yet come down to the 0/s it will show.
bool main_view_animating(const monitor_state* state);
// Sets the frame timer to what the record needs now, without marking anything: ticking at the
// frame rate when something moves by itself or an XInput pad is awake (the ticks then mark and
// read them), slowly for an XInput pad at rest. A report that changes only the rate readout
// is drawn this way, once a frame, however many reports come.
// `now` is when the message is handled, after any frame it drew.
void keep_frame_timer(monitor_state* state, const counter_moment& now);

// The frame for the record as it stands, a pure read of it: built from the record as const,
// drawn where it changed into the back buffer and those rectangles copied straight to the
// window. Only the view's own frame state changes. What time moves (the test's end, the
// meter's rates, the readout's steadiness) the message steps move before they draw.
void render_view(monitor_state* state);
// The frame a message step draws (the frame timer, an input event, a paint): the meter's rates
// and the readout's look moved on by the time since the last frame, then render_view. A test
// whose time is up is ended by the step before it (end_test_on_time), never here.
void render_next_frame(monitor_state* state);
// Whether the last frame is there for a WM_PAINT to show as it is (in the back buffer, for
// the window's present size); otherwise (none yet, resized, a new DPI) the paint draws one.
bool view_frame_ready(const monitor_state* state);
// WM_PAINT: copies `area` of the back buffer to the window, or draws the whole frame into it
// when there is no back buffer.
void paint_main_view(monitor_state* state, HDC hdc, const RECT& area);
// The next frame draws everything again, as after anything that spoils the kept picture.
void repaint_whole_view(monitor_state* state);
// The back buffer and the fonts; the next frame makes them again. Safe to repeat.
void release_view_resources(monitor_state* state);
