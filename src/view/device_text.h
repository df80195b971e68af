// The two lines that say which controller this is and what it offers.
#pragma once

#include <cstddef>

#include "view/view_model.h"

// "Device: <maker> <product> (VID 045E, PID 0B13)" for a HID device that told its name, its
// path otherwise, "Device: XInput Controller (user N)" for a pad; "Disconnected: " in place of
// "Device: " once the controller has gone. A HID device's battery charge follows as
// " - Battery: N%" once known. Always terminated.
void format_device_name_line(const view_model& model, char* out, size_t size);
// "Inputs: N (B buttons, V values)": every row, then the rows of each kind; for a device with
// more than the table holds, "Inputs: N (B buttons, V values; D buttons not shown)" with the
// device's own numbers; " - Layout: <row name> (<face>)" follows for a HID device whose row
// the controller database has.
void format_device_counts_line(const view_model& model, char* out, size_t size);
