// What the application keeps of the analysis beside the analysis's own record: who its figures
// are of, and which motors it set running.
#pragma once

#include <cstdint>

#include "view/paint_pacing.h"

struct analysis_session {
    // The controller the figures are of; 0 before the window first showed.
    uint64_t controller_token;
    // Which rows rest near their centre, as the rows last said: when that moves, the rows are
    // paired again.
    uint64_t rest_signature;
    uint8_t rumble_motors;  // rumble_low | rumble_high, running now
    // The window's pictures on the main view's schedule, whichever message draws them.
    paint_pacer pacer;
};
