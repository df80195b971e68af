// The input table: one row per button, value or hat direction of the controller in use, and
// where its rows come from.
#pragma once

#include <cstdint>

#include "input/rest_return.h"

enum class input_kind : int32_t {
    button = 0,  // a two-state input: a button, or one XInput D-pad direction
    value = 1,   // derived from a reported value: trigger, stick or axis, one hat direction
};

enum class input_source : int32_t {
    none = 0,  // no usable controller
    hid = 1,
    xinput = 2,
};

constexpr int max_inputs = 128;
constexpr int input_name_size = 32;    // terminator included
constexpr int device_name_size = 256;  // terminator included
// A USB string is at most 126 wide characters; in a multi-byte code page each may take two bytes.
constexpr int device_string_size = 256;  // terminator included

struct input_entry {
    input_kind kind;
    int32_t code;       // XInput: a position number; HID: the usage (Button, Consumer, Generic Desktop, ...)
    int32_t state;      // 0 inactive, nonzero active
    int32_t direction;  // 0..3 for hat and D-pad rows, -1 otherwise (XInput triggers keep 0)
    char name[input_name_size];
    // A HID value row's capability as Windows reports it (items are signed: a two-byte 0xFFFF
    // maximum is -1); the value rule cuts both ends to bit_size bits. 0 for other rows.
    int32_t logical_min;
    int32_t usage_page;  // the capability's UsagePage (HID rows; 0 otherwise)
    int32_t logical_max;
    int32_t bit_size;
    // A HID row is read through its own capability: the control's data index in the reports of
    // report_id (a usage the device declares twice has two).
    uint16_t data_index;
    uint8_t report_id;
    // A usage value array (one usage over several fields, as Wine gives a joystick's hats):
    // its fields share one data index, so the row reads field array_field of array_fields
    // through its usage and link collection instead. array_fields is 0 for any other row.
    uint16_t link_collection;
    uint16_t array_fields;
    uint16_t array_field;
    float rest;  // position at rest, 0..1; valid once rest_known
    // 0 until the device's answer at discovery or the first report that carries the row
    uint8_t rest_known;
    // The last value as the device reports it, cut to bit_size and sign-extended (XInput: the
    // SHORT or BYTE value), and its place in the logical range, 0..1.
    int32_t raw_value;
    float position;
    // Where a HID value row comes back to and stops, which says where it rests (values other
    // than hats and usages 0x20/0x21 only).
    rest_return spring;
};

// The rows of a table that hold data: its count, kept within the table.
inline int rows_within_table(int32_t count) {
    if (count < 0) return 0;
    return count < max_inputs ? count : max_inputs;
}
