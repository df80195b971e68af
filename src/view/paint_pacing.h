// When the main view is painted: a change waits for the next frame tick, at most one frame
// per display refresh, and a flood of input that keeps WM_PAINT and WM_TIMER from arriving
// still gets its change on screen within two refreshes. Plain arithmetic on tick counts, so
// a table of cases can hold it.
#pragma once

#include <cstdint>

// The frame timer's period: one 60 Hz refresh, rounded down to whole milliseconds.
constexpr uint32_t frame_interval_ms = 16;
// The longest a change may wait for its paint, whatever keeps the timer from firing.
constexpr uint32_t paint_deadline_ms = 33;

struct paint_pacer {
    uint8_t dirty;         // a change waits to be painted
    uint32_t dirty_since;  // GetTickCount at the first change not yet painted
};

// A change at `now`. The wait is counted from the first unpainted change, not the last, so a
// steady stream of changes cannot push the paint back.
void pacer_mark(paint_pacer* pacer, uint32_t now);
// Whether the waiting change has waited its longest and must be painted now. Ticks wrap every
// 49.7 days; the unsigned difference stays right across the wrap.
bool pacer_overdue(const paint_pacer* pacer, uint32_t now);
// The frame that shows every change so far has been drawn.
void pacer_painted(paint_pacer* pacer);
