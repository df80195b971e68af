// Controllers plugged in and pulled out while the program runs: when to look at the devices
// again, and what a look finds. What follows from it (rediscovery, the window, the mappings)
// is the caller's.
#pragma once

#include <cstdint>

#include "input/xinput_binding.h"
#include "platform/win32.h"

// A device came or went at change_tick; until it has settled, the frame timer looks again
// every little while (probe_tick: the last look).
struct hotplug_state {
    uint8_t change_pending;
    // A device arrived while no controller was in use: the looks search for one.
    uint8_t arrival_pending;
    uint32_t change_tick;
    uint32_t probe_tick;
    HANDLE arrived;  // the device of the last arrival notice, asked about at each look
};

// What the looks need to know of the controller in use.
struct controller_facts {
    bool wants_controller;  // none in use, or the one in use went away
    bool xinput_pad_in_use;
    xinput_get_state_fn get_state;
    int32_t xinput_user;
};

enum class hotplug_finding {
    nothing,
    pad_gone,         // the XInput pad in use stopped answering
    controller_seen,  // a controller to be taken arrived while none was in use
};

// WM_INPUT_DEVICE_CHANGE for `device` at `now`: the looks that follow are due from here on.
void note_device_change(hotplug_state* hotplug, WPARAM change, HANDLE device, bool wants_controller, uint32_t now);
// The frame timer's share: whether a look is due at `now`, and whether it is the last one
// (the change has settled; the looks end with it).
bool hotplug_look_due(const hotplug_state* hotplug, uint32_t now, bool* last_look);
void end_hotplug_looks(hotplug_state* hotplug);
// A usable controller was taken after an arrival: the looks stop searching for one.
void controller_taken(hotplug_state* hotplug);
// One look at the devices now.
hotplug_finding look_at_devices(hotplug_state* hotplug, const controller_facts& facts, bool last_look, uint32_t now);
