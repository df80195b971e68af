// What the main view keeps between paints: when the next frame is due and whether the frame
// timer runs. Lives in the state record as its `view` member.
#pragma once

#include <cstdint>

#include "view/paint_pacing.h"

struct view_cache {
    paint_pacer pacer;
    uint8_t frame_timer_on;
    uint8_t idle_ticks;  // frame ticks in a row that found nothing to draw
    // A test has just ended outside a paint: the next frame still shows it as the frame that
    // ends a test does (the meter measuring it, no button yet), and the one after shows the result.
    uint8_t test_end_frame;
};
