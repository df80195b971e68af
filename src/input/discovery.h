// Choosing the one controller at start-up and describing it as the input table.
#pragma once

#include "app/monitor_state.h"

void discover_controller(monitor_state* state);
// Releases what discovery acquired (the preparsed block, the XInput library and its entry
// points) and clears those fields; safe to repeat.
void release_controller(monitor_state* state);
// HID joysticks and gamepads in the raw-input device list now; *xinput_interfaces of them are
// the HID side of an XInput pad.
int count_listed_controllers(int* xinput_interfaces);
