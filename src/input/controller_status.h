// What the program knows of the controller in use beyond its rows: what a HID device says of
// itself, whether the XInput pad has answered, and whether the controller went away.
#pragma once

#include <cstdint>

#include "input/hid_rules.h"
#include "input/input_table.h"
#include "input/xinput_binding.h"

// Read once at discovery. The manufacturer is empty when the device has none; the rest is
// valid only while `known`.
struct device_identity {
    char product[device_string_size];
    char manufacturer[device_string_size];
    uint16_t vendor_id;
    uint16_t product_id;
    uint8_t known;
    // The IDs alone were read (a device without a product string still has them).
    uint8_t ids_known;
};

struct controller_status {
    device_identity identity;
    // The record's xinput_state holds an answer of the pad, so an unchanged dwPacketNumber
    // means no change.
    uint8_t xinput_state_known;
    // The chosen controller went away: its rows stay, all off, until a controller comes.
    uint8_t removed;
    // Buttons of the HID device that have no row, the table being full (values and hats keep
    // theirs), and its battery, which the device line shows instead of a tile.
    int32_t buttons_not_shown;
    battery_gauge battery;
    // An XInput pad's subtype, flags, battery and Guide button, as far as its library tells.
    xinput_pad_info xinput_pad;
};

// A controller is about to be chosen: nothing is known of it yet (whether one went away is kept).
inline void begin_controller_status(controller_status* c) {
    c->identity = device_identity{};
    c->xinput_state_known = 0;
    c->buttons_not_shown = 0;
    c->battery = battery_gauge{};
    c->battery.percent = -1;
    c->xinput_pad = xinput_pad_info{};
}
// Whether the pad has answered since the controller was chosen (or since it last failed to).
inline void note_xinput_answer(controller_status* c, bool known) { c->xinput_state_known = known ? 1 : 0; }
inline void note_controller_removed(controller_status* c, bool removed) { c->removed = removed ? 1 : 0; }
