// Listing every connected controller the program can read, from XInput and Raw Input as they
// are now.
#pragma once

#include "input/controller_list.h"
#include "input/pad_db.h"
#include "input/xinput_binding.h"

// XInput users 0-3 whose pads answer (none without an entry point), then each HID joystick or
// gamepad in raw-input list order whose capabilities give rows, with its name and marks. A
// device that cannot be read now (not yet listed, its capabilities unreadable, no path to know
// it by) is left out; a later look finds it.
// A device the controller database knows (the user's rows first) carries the row's name.
void scan_controllers(controller_list* list, xinput_get_state_fn get_state, const user_pad_rows* user = nullptr);
