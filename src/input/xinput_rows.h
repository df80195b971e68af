// The rows of an XInput pad: their order is where discovery puts each input and where sampling
// reads it back, so both take it from here; and when the pad is read besides its events.
#pragma once

#include <cstdint>

#include "input/input_table.h"
#include "input/row_changes.h"
#include "platform/win32.h"

constexpr int xinput_button_rows = 10;        // rows 0..9: A, B, X, Y, LB, RB, Back, Start, the stick clicks
constexpr int xinput_first_trigger_row = 10;  // left, then right
constexpr int xinput_first_stick_row = 12;    // LX, LY, RX, RY
constexpr int xinput_last_stick_row = 15;
constexpr int xinput_row_count = 20;  // the D-pad's four rows close the table

// Writes the pad's rows into a zeroed table; returns how many.
int build_xinput_rows(input_entry* rows);

// Brings the rows up to date from the pad's state and notes each row's change. True when a
// row's state, value or place changed.
bool update_xinput_rows(const XINPUT_GAMEPAD& pad, input_entry* rows, int count, row_changes* changes);

// When the XInput pad is read besides its raw-input events. XInput's state can reach the pad's
// reader after the raw-input event that announced it (Wine's does), so for a while after each
// event from the pad, and after each change it showed, it is read at every frame tick. At rest
// it is read only now and then: often enough that a pad whose HID side sends nothing still
// shows its changes within a quarter of a second, seldom enough that an idle pad costs about
// what the splash does. Plain arithmetic on the performance counter's microseconds.
// How long the pad stays awake after an event or a change, and how often it is read at rest.
constexpr uint64_t xinput_awake_us = 250000;
constexpr uint64_t xinput_rest_poll_us = 250000;

struct xinput_poll_clock {
    uint8_t active;  // an event or a change was seen, at last_activity_us
    uint8_t polled;  // the pad was read, last at last_poll_us
    uint64_t last_activity_us;
    uint64_t last_poll_us;
};

// An event from the pad, or a change it showed, at `now_us`.
void xinput_note_activity(xinput_poll_clock* clock, uint64_t now_us);
void xinput_note_poll(xinput_poll_clock* clock, uint64_t now_us);
// Within the awake spell after the last event or change: read at every frame tick.
bool xinput_pad_awake(const xinput_poll_clock* clock, uint64_t now_us);
// Whether a frame tick at `now_us` reads the pad: while awake, or once a rest period has gone
// by since the last read (or when it was never read).
bool xinput_poll_due(const xinput_poll_clock* clock, uint64_t now_us);
