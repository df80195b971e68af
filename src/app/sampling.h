// Bringing the record's input rows up to date from each raw-input event, and from the XInput
// pad: the rows are read, the test sees each row's change in the order read, and the mappings
// follow; the mapping table's operations on the record's rows, and the state line from them.
#pragma once

#include "app/monitor_state.h"
#include "mapping/mapping_table.h"
#include "platform/counter_clock.h"

// One WM_INPUT. True when anything a user sees may have changed: a row turned on or off, a
// shown value moved, or the test's figures changed. `now` is when the message is handled (its
// reports are stamped with it); without it, the counter is read.
bool sample_input(monitor_state* state, HRAWINPUT raw, const counter_moment& now);
bool sample_input(monitor_state* state, HRAWINPUT raw);

// Reads the XInput pad and updates the rows when its state moved on since the last read (an
// unchanged dwPacketNumber leaves them alone). XInput's state can reach the pad's reader after
// the raw-input event that announced it, so the frame timer polls too. True when any row's
// state or value changed, or the pad's first answer came; false for a HID controller or none.
bool poll_xinput_pad(monitor_state* state);

// The frame timer's share: reads the pad when the rule of input/xinput_rows.h says so (at every
// tick while it is awake, every rest period otherwise). True when a row changed.
bool poll_xinput_pad_on_tick(monitor_state* state);
// Whether the frame timer must tick at the frame rate for the pad (it is awake), or may slow
// down to the rest period (an XInput pad in use, at rest). A HID controller needs neither.
bool xinput_pad_needs_frame_ticks(const monitor_state* state);
bool xinput_pad_needs_rest_ticks(const monitor_state* state);

// Applies the mapping table to the rows as sampling left them, then shows them on the state
// line. Returns whether a row's state turned on or off.
bool apply_mappings(monitor_state* state);
// The state line from the rows' states, as they stand after the mappings: its one writer,
// called wherever the rows' states change.
void show_row_states(monitor_state* state);
void append_duplicate_mapping(monitor_state* state, int32_t source, int32_t target);
void swap_input_codes(monitor_state* state, int32_t a, int32_t b);
