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

// When the XInput pad is read besides its raw-input events (each event whose report differs
// from the last is read at once, by app/sampling). XInput's state can reach the pad's reader
// after the raw-input event that announced it (Wine's does), so for a while after each event
// from the pad, and after each change it showed, it is read at every frame tick too. At rest it
// is not read at all where its raw input is known to announce its changes: its HID side (an
// IG_ interface) is listed, or a few changes were read within the awake spell of one of its
// events, and no read at rest found a change no event announced. Otherwise it is read now and
// then, often enough that a pad whose HID side sends nothing still shows its changes within a
// quarter of a second. A change that a read at rest finds unannounced means the raw input does
// not (always) come, and the reads at rest go on for good. Plain arithmetic on the performance
// counter's microseconds.
// How long the pad stays awake after an event or a change, and how often it is read at rest.
constexpr uint64_t xinput_awake_us = 250000;
constexpr uint64_t xinput_rest_poll_us = 250000;
// While awake, the ticks' reads at least this far apart: every frame tick reads (the timer's
// shortest period is 10 ms) unless an event's read just came, so that a press held for two
// frames is never missed between two reads a frame and a half apart.
constexpr uint64_t xinput_awake_poll_us = 8000;
// Announced changes before the raw input is trusted to bring every change.
constexpr uint8_t xinput_announced_to_trust = 3;

struct xinput_poll_clock {
    uint8_t active;  // an event or a change was seen, at last_activity_us
    uint8_t polled;  // the pad was read, last at last_poll_us
    uint64_t last_activity_us;
    uint64_t last_poll_us;
    uint8_t evented;  // an event from the pad came, last at last_event_us
    uint64_t last_event_us;
    uint8_t announced;    // changes read within the awake spell of an event (counted up to the trust)
    uint8_t unannounced;  // a read at rest found a change no event announced
    uint8_t listed;       // an XInput pad's HID side (an IG_ interface) is listed: raw input comes
    // The last report of the pad's raw input, by device, so that a repeat is told from a change.
    HANDLE face_device;
    uint8_t face_length;  // 0: none kept (or too long to keep)
    uint8_t face[64];
};

// Whether a raw-input report (from `device`) differs from the last one seen: a change the pad
// announces. A report too long to keep always counts as one.
bool xinput_face_report_new(xinput_poll_clock* clock, HANDLE device, const unsigned char* report, uint32_t length);

// An event from the pad, or a change it showed, at `now_us`.
void xinput_note_activity(xinput_poll_clock* clock, uint64_t now_us);
// A raw-input event from the pad at `now_us` (its activity too).
void xinput_note_event(xinput_poll_clock* clock, uint64_t now_us);
// A read at `now_us` found the pad changed: announced by an event, or not.
void xinput_note_change(xinput_poll_clock* clock, uint64_t now_us);
// Whether the device list holds an XInput pad's HID side, whose raw input announces the pad's
// changes; where none is listed, the pad's raw input does not come.
void xinput_note_listed(xinput_poll_clock* clock, bool listed);
// Whether the pad's raw input is known to announce its changes (its HID side is listed, or it
// has announced a few), and no change came unannounced: then it is not read at rest.
bool xinput_raw_input_trusted(const xinput_poll_clock* clock);
void xinput_note_poll(xinput_poll_clock* clock, uint64_t now_us);
// Within the awake spell after the last event or change: read at every frame tick.
bool xinput_pad_awake(const xinput_poll_clock* clock, uint64_t now_us);
// Whether a frame tick at `now_us` reads: while awake at every tick, at rest once a rest period has
// gone by since the last read (never while the raw input is trusted), and when never read.
bool xinput_poll_due(const xinput_poll_clock* clock, uint64_t now_us);
