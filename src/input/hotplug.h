// Controllers plugged in and pulled out while the program runs.
#pragma once

#include "app/monitor_state.h"

// Discovery once more, after releasing what the last one held (preparsed block, XInput library,
// the controller's handle and name); the mapping table is the caller's to keep or clear.
void rediscover_controller(monitor_state* state);
// WM_INPUT_DEVICE_CHANGE: change is GIDC_ARRIVAL or GIDC_REMOVAL, device the raw-input handle.
// True when what the main view shows has changed.
bool handle_device_change(monitor_state* state, WPARAM change, HANDLE device);
// The frame timer's share: while a device change settles, looks again now and then. True when
// what the main view shows has changed.
bool hotplug_tick(monitor_state* state);
