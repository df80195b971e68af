// Controllers plugged in and pulled out while the program runs, on the record: the looks of
// input/hotplug.h are acted on here, and everything that follows from them is settled here,
// with one look at the devices per event: the rows, the test, the analysis, the mappings, the
// window's size and the Controller menu. What is drawn is the caller's.
#pragma once

#include "app/monitor_state.h"

// What a device change did to the controller in use.
enum class controller_change {
    none,
    removed,          // the one in use went away; its rows stay, all off
    new_controller,   // another controller (or none usable) now: the mappings name rows it lacks
    same_controller,  // the one that went away is back, with the same rows
};

// WM_INPUT_DEVICE_CHANGE: change is GIDC_ARRIVAL or GIDC_REMOVAL, device the raw-input handle.
// Returns what it did to the controller in use, all of it settled.
controller_change handle_device_change(monitor_state* state, WPARAM change, HANDLE device);
// The frame timer's share: while a device change settles, looks again now and then, each look
// settled as a device change is.
controller_change hotplug_tick(monitor_state* state);
