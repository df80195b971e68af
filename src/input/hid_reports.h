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

// The last report read into the rows, byte for byte. Most controllers report on a clock and
// repeat themselves; a report the same as the last one read would change nothing, and reading
// one costs a walk of every field its descriptor declares, which a descriptor can make as long
// as it likes. Comparing costs a pass over the bytes.
// Room for the longest report a HID device can declare (its length is 16 bits).
constexpr uint32_t decoded_report_room = 0x10000;
struct decoded_report {
    uint32_t length;  // 0: nothing to compare with
    unsigned char bytes[decoded_report_room];
};

// Whether `report` is the one read last.
bool same_as_decoded(const decoded_report& last, const unsigned char* report, uint32_t length);
// Keeps `report` as the one read last (one too long to keep is not: the next one is read).
void keep_decoded(decoded_report* last, const unsigned char* report, uint32_t length);
// Nothing kept: the next report is read whatever it holds.
void forget_decoded(decoded_report* last);

// One input report, each row read through its own capability: all button rows first, then all
// value rows, so that a button pressed in the same report as an axis movement is the one an
// armed test sees first; rows of another report ID stay as they were. `now` (ms) stamps where
// each value comes to a stop, which says where it rests. Writes the battery's charge, and
// notes each row's change. True when a row's state turned on or off, a value row's value, place
// or rest changed, or the battery's charge did.
bool decode_hid_report(PHIDP_PREPARSED_DATA preparsed, unsigned char* report, ULONG length, input_entry* rows,
                       int count, battery_gauge* battery, uint32_t now, row_changes* changes);
