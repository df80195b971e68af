// The main view's frame timer: changes mark the view; a frame is drawn from the message that
// brought the change when the pacing rule lets it through, and otherwise by the timer. The timer
// runs only while there is something to draw, to animate or to look at again (the caller says
// which), and stops at the first tick that finds none of them.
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

// What the timer is for now: nothing; an XInput pad at rest, read slowly; the rate line's count
// falling, redrawn when the line may change; or frames at the frame rate.
enum class frame_timer_need { none, rest, readout, frames };

// The timer at `elapse_ms` (0: off), due `elapse_ms` after `now_us`. Setting it again with the
// same elapse does nothing.
void set_frame_timer(view_frame* v, HWND hwnd, UINT elapse_ms, uint64_t now_us);
// A change to anything the view shows. Starts the frame timer at the frame rate; without one,
// the window system is asked to paint it. A message step that draws the change itself marks
// the pacer alone and arms the timer after it has drawn (arm_frame_timer).
void mark_frame_dirty(view_frame* v, HWND hwnd);
// Whether a tick at `now_us` draws: a change waits and the pacing rule lets it through. A change
// waiting starts the count of idle ticks again.
bool frame_tick_draws(view_frame* v, uint64_t now_us);
// After a message step at `now_us`: the timer armed for the next moment `need` asks to look
// again (for the rate line: when it may change, or at `line_zero_us`, when its count reaches
// 0/s, if sooner; 0 when not known). Outside a tick a timer due in time is left as it is and
// none is stopped; at a tick (`at_tick`) the timer that fired is kept, set again or stopped.
void arm_frame_timer(view_frame* v, HWND hwnd, frame_timer_need need, uint64_t now_us, bool at_tick,
                     uint64_t line_zero_us);
