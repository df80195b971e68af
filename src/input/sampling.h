// Bringing the input rows up to date from each raw-input event, and from the XInput pad.
#pragma once

#include "app/monitor_state.h"

void sample_input(monitor_state* state, HRAWINPUT raw);

// Reads the XInput pad and updates the rows when its state moved on since the last read (an
// unchanged dwPacketNumber leaves them alone). XInput's state can reach the pad's reader after
// the raw-input event that announced it, so the frame timer polls too. True when any row's
// state or value changed; false for a HID controller or none.
bool poll_xinput_pad(monitor_state* state);
