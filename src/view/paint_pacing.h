// When the main view is painted: about one frame per display refresh, on Windows' 64 Hz timer
// tick as well as on Wine's millisecond timers; a change that finds the last frame a refresh old
// painted at once; and a flood of input that keeps WM_PAINT and WM_TIMER from arriving still
// painted once a refresh. Plain arithmetic on the performance counter's microseconds, so a
// table of cases can hold it.
#pragma once

#include <cstdint>

// A frame is accepted this long after the last one's place in the schedule. Below the 15.625 ms
// of Windows' default timer tick, with room for the tick's jitter, so that a timer firing at
// every tick paints at every tick; a rule of 16 ms (one 60 Hz refresh) would miss every other
// tick there and give 32 frames a second.
constexpr uint64_t frame_min_gap_us = 14000;
// The schedule's step: each frame's place is at least one 64 Hz period after the last one's,
// so frames accepted early (14 ms apart, as Wine's millisecond clock allows) never add up to
// more than 64 a second.
constexpr uint64_t frame_period_us = 15625;

struct paint_pacer {
    uint8_t dirty;    // a change waits to be painted
    uint8_t painted;  // a frame has been painted since start-up
    // The last frame's place in the schedule: at or after the moment it was drawn, and at most
    // frame_period_us - frame_min_gap_us after it.
    uint64_t slot_us;
};

// A change; the next frame shows it.
void pacer_mark(paint_pacer* pacer);
// Whether the waiting change may be painted from the message at hand.
bool pacer_may_paint_now(const paint_pacer* pacer, uint64_t now_us);
// A frame that shows every change so far, drawn at `now_us`.
void pacer_painted(paint_pacer* pacer, uint64_t now_us);
