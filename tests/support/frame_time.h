// How long a test lets the clock run for "the next frame": in either tick model the frame timer
// has fired by then (Windows' interrupt comes every 15.625 ms, Wine's timers every 10) and the
// pacing rule accepts a frame (14 ms after the last one's place, at most 1.625 ms after it).
#pragma once

#include "app/main_window.h"
#include "platform/win32.h"
#include "winsim/control.h"

namespace test_support {

constexpr DWORD frame_ms = 16;

// A key burst ends once no press of it has come for a gap: the clock moves on to the timer
// interrupt that fires its timer.
inline void let_key_burst_end() {
    winsim::advance(key_fold_gap_ms);
    winsim::advance_to_next_tick();
}

}  // namespace test_support
