// The two lines that say which controller this is and what it offers.
#pragma once

#include <cstddef>

#include "app/monitor_state.h"

// "Device: <maker> <product> (VID 045E, PID 0B13)" for a HID device that told its name, its
// path otherwise, "Device: XInput Controller (user N)" for a pad; then a line with the number
// of inputs, buttons and values. Always terminated within `size`.
void format_device_text(const monitor_state* state, char* out, size_t size);
