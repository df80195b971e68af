// The main view's frame timer: changes mark the view, the timer draws what is marked when the
// pacing rule allows, and it runs only while there is something to draw, to animate or to look
// at again (the caller says which).
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "view/view_frame.h"

constexpr UINT_PTR frame_timer_id = 1;
// Below any timer tick, so that the timer fires at every tick: on Windows at every one of its
// 15.625 ms interrupts, under Wine every 10 ms. The pacing rule decides which ticks draw.
constexpr UINT frame_timer_elapse_ms = USER_TIMER_MINIMUM;
// With nothing to draw but an XInput pad at rest to read now and then.
constexpr UINT pad_rest_elapse_ms = 250;

// What the timer is for now: ticking at the frame rate, ticking slowly, or nothing.
enum class frame_timer_need { none, rest, frames };

// The timer at `elapse_ms` (0: off). Setting it again with the same elapse does nothing.
void set_frame_timer(view_frame* v, HWND hwnd, UINT elapse_ms);
// A change to anything the view shows. Starts the frame timer at the frame rate; without one,
// the window system is asked to paint it.
void mark_frame_dirty(view_frame* v, HWND hwnd);
// One tick of the frame timer at `now_us`: true when a frame is to be drawn now (a change
// waits and the pacing rule lets it through). A run of ticks with nothing waiting slows the
// timer or stops it, as `need` says.
bool frame_tick_draws(view_frame* v, HWND hwnd, frame_timer_need need, uint64_t now_us);
// The timer for `need`, outside a tick: started or quickened at once, never slowed here.
void keep_frame_timer_for(view_frame* v, HWND hwnd, frame_timer_need need);
