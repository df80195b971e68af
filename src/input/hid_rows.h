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
// row; the last buttons go, counted in *buttons_not_shown. A Battery Strength value becomes
// *battery. A capability list that cannot be read or held adds nothing.
void build_hid_rows(PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& caps, input_entry* rows, int32_t* count,
                    int32_t* buttons_not_shown, battery_gauge* battery);

// The device's input button and value capabilities as the platform lists them, in a heap block
// that free_hid_caps gives back; null and *listed 0 when there are none or they cannot be read.
HIDP_BUTTON_CAPS* fetch_button_caps(PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& caps, USHORT* listed);
HIDP_VALUE_CAPS* fetch_value_caps(PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& caps, USHORT* listed);
void free_hid_caps(void* caps);  // a null block is nothing to free

// Asks the device, through `file` (opened on its path with no access rights), for its current
// input reports, and takes each value row's position, which begins its rest (a stick found
// pushed is lit), and the battery's charge from them. A device that does not answer leaves
// that to its first report.
void take_current_input(HANDLE file, PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& caps, input_entry* rows,
                        int count, battery_gauge* battery);
