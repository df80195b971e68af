// The controls of one input report, each read through its own capability: every value and
// every button that is on by its data index (HidP_GetData), and the fields of a usage value
// array, which that list leaves out (HidP_GetUsageValueArray).
#pragma once

#include <cstdint>

#include "input/hid_rules.h"
#include "input/input_table.h"
#include "platform/win32.h"

// Room for a report's list on the stack; a report with more controls gets a heap block.
constexpr ULONG hid_controls_stack_room = 256;
// A usage value array wider than this is a block of data, not controls a player moves.
constexpr uint32_t max_array_bits = 1024;

struct hid_controls {
    HIDP_DATA stack[hid_controls_stack_room];
    HIDP_DATA* heap;
    const HIDP_DATA* list;  // sorted by data index
    ULONG count;
    // The usage value array last read, so that the four rows of a hat in one read its bits once.
    const input_entry* array_row;
    bool array_ok;
    unsigned char array_bits[max_array_bits / 8];
};

// Reads the report's controls into `c`. False when the report cannot be read (another report
// ID than the collection's, or a list that did not all come back): nothing of it is taken.
// Release what it took with release_hid_controls either way.
bool read_hid_controls(PHIDP_PREPARSED_DATA preparsed, unsigned char* report, ULONG length, hid_controls* c);
void release_hid_controls(hid_controls* c);
// Whether the button of that data index is on in the report.
bool hid_button_on(const hid_controls& c, uint16_t data_index);
// A value row's raw field in the report: through its data index, or as its array's field.
// False when the report does not carry it.
bool hid_row_raw_value(PHIDP_PREPARSED_DATA preparsed, const input_entry& row, unsigned char* report, ULONG length,
                       hid_controls* c, uint32_t* raw);
// The battery's charge from the report, if it carries it.
void take_battery_charge(battery_gauge* battery, const hid_controls& c, UCHAR report_id);
