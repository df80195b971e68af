// Listing every connected controller the program can read, from XInput and Raw Input as they
// are now.
#pragma once

#include "input/controller_list.h"
#include "input/controller_status.h"
#include "input/pad_db.h"
#include "input/xinput_binding.h"

// Who a HID device says it is, if that is known by now (asking the device is the caller's
// business, off the window's thread).
struct identity_lookup {
    bool (*find)(void* context, const char* path, device_identity* out);
    void* context;
};

// XInput users 0-3 whose pads answer (none without an entry point), then each HID joystick or
// gamepad in raw-input list order whose capabilities give rows, with its name and marks. A
// device that cannot be read now (not yet listed, its capabilities unreadable, no path to know
// it by) is left out; a later look finds it. A device the controller database knows (the user's
// rows first) carries the row's name. A device whose identity is not known yet is named by its
// path until fill_in_identity.
void scan_controllers(controller_list* list, xinput_get_state_fn get_state, const user_pad_rows* user = nullptr,
                      identity_lookup identities = {});
// The device at `path` has told who it is: its entry is named and marked by it.
void fill_in_identity(controller_list* list, const char* path, const device_identity& identity,
                      const user_pad_rows* user);
