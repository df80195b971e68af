// The rows of a HID controller, from its button and value capabilities, and where its values
// were found at start-up, asked of the device itself. Both work on one device, so that whoever
// chooses among devices can use them.
#pragma once

#include "input/hid_rules.h"
#include "input/input_table.h"
#include "platform/win32.h"

// Appends Button-page buttons, then Consumer-page buttons, then the Generic Desktop and
// Simulation values in the order Windows lists them (a hat gives four rows, a usage value
// array a row or a hat per field), to rows[0..*count), up to max_inputs. Every value keeps its
// row while there is room; the last buttons go first, then the values past the table, each
// counted in *not_shown. A Battery Strength value becomes *battery. A capability list that
// cannot be read or held adds nothing.
void build_hid_rows(PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& caps, input_entry* rows, int32_t* count,
                    rows_not_shown* not_shown, battery_gauge* battery);

// The device's input button and value capabilities as the platform lists them, in a heap block
// that free_hid_caps gives back; null and *listed 0 when there are none or they cannot be read.
HIDP_BUTTON_CAPS* fetch_button_caps(PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& caps, USHORT* listed);
HIDP_VALUE_CAPS* fetch_value_caps(PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& caps, USHORT* listed);
void free_hid_caps(void* caps);  // a null block is nothing to free

// The report IDs to ask the device for, to learn where its values sit now and its battery's
// charge: at most `room`, written to ids; returns how many.
int wanted_report_ids(const input_entry* rows, int count, const battery_gauge& battery, UCHAR* ids, int room);
// One current input report the device gave (its ID in the first byte): each value row's
// position, which begins its rest (a stick found pushed is lit), and the battery's charge.
// A device that does not answer leaves that to its first report.
void take_current_report(PHIDP_PREPARSED_DATA preparsed, input_entry* rows, int count, battery_gauge* battery,
                         unsigned char* report, ULONG length);
