// The analysis window's motors: the pad in use run through its XInputSetState, for a second at
// a press, and stopped on every way out.
#pragma once

#include <cstdint>

#include "app/monitor_state.h"

// A motor button (rumble_low, rumble_high or both): the motors run for a second from now.
void start_analysis_rumble(monitor_state* state, uint8_t motors);
// The motors stop: the window hides or goes, its second is up, or the pad in use is about to
// be let go (another is chosen, it went, or discovery runs again) while its XInput library can
// still be asked.
void stop_analysis_rumble(monitor_state* state);
