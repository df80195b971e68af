// Raw-input events of a HID controller: the reports an event carries, and each report read
// into the rows.
#pragma once

#include "input/hid_rules.h"
#include "input/input_table.h"
#include "input/row_changes.h"
#include "platform/win32.h"

// The reports of one WM_INPUT's data block, once it has passed every check.
struct hid_event {
    unsigned char* reports;  // into the block
    DWORD size_hid;
    DWORD count;
};

// The block of `size` bytes that GetRawInputData filled with `read`: a HID event of `device`
// whose counts fit the bytes read. False for anything else.
bool hid_event_of(unsigned char* packet, UINT size, UINT read, HANDLE device, hid_event* out);

// One input report, each row read through its own capability: all button rows first, then all
// value rows, so that a button pressed in the same report as an axis movement is the one an
// armed test sees first; rows of another report ID stay as they were. `now` (ms) stamps where
// each value sits, which says where it rests. Writes the battery's charge, and notes each
// row's change. True when a row's state turned on or off, a value row's value, place or rest
// changed, or the battery's charge did.
bool decode_hid_report(PHIDP_PREPARSED_DATA preparsed, unsigned char* report, ULONG length, input_entry* rows,
                       int count, battery_gauge* battery, uint32_t now, row_changes* changes);

// Time with no report: each value row's rest follows where the row has been sitting until
// `now`; a row that comes to rest darkens. True when a row's state or rest changed.
bool settle_hid_rests(input_entry* rows, int count, uint32_t now, row_changes* changes);
// Milliseconds from `now` until settle_hid_rests would change a row, or rest_never.
uint32_t next_hid_rest_change(const input_entry* rows, int count, uint32_t now);
