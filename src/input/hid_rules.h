// The rules that turn one reported value into a row's state and the size check of a raw HID
// packet, as plain functions so that each can be held against a table of cases.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/input_table.h"
#include "platform/win32.h"

// HID Usage Tables 1.3: the pages and usages the program reads. Raw Input and the HidP_
// routines take them as USAGE.
constexpr USAGE hid_page_generic_desktop = 0x01;
constexpr USAGE hid_page_simulation = 0x02;     // Accelerator, Brake, Throttle, Rudder, Steering
constexpr USAGE hid_page_game_controls = 0x05;  // a throttle's mini-stick, a point of view
constexpr USAGE hid_page_button = 0x09;
constexpr USAGE hid_usage_joystick = 0x04;
constexpr USAGE hid_usage_gamepad = 0x05;
constexpr USAGE hid_usage_hat_switch = 0x39;
// Reserved on the Generic Desktop page (Vx and Vy are 0x40 and 0x41). Rows of these two
// usages have always counted as active at 0, and they keep that rule.
constexpr USAGE hid_usage_reserved_20 = 0x20;
constexpr USAGE hid_usage_reserved_21 = 0x21;
// The old rule for a value whose range says nothing (empty or inverted): past an 8-bit centre.
constexpr uint32_t hid_axis_threshold = 128;

// A value capability's range as its report field holds it. HID items are signed, so Windows
// gives a 16-bit axis declared 0..65535 with a two-byte maximum as LogicalMax -1; cut to the
// field's width the two ends compare as the device meant them. A minimum that is not below
// the maximum after that only makes sense read as signed numbers of the field's width.
struct hid_field_range {
    int64_t min;
    int64_t max;
    bool is_signed;
    int32_t bits;  // 1..32
};

hid_field_range hid_range_of(int32_t logical_min, int32_t logical_max, int32_t bit_size);
// A raw field value read as the range reads it: cut to its width, sign-extended if signed.
int64_t hid_field_value(const hid_field_range& range, uint32_t raw);

enum hat_direction : int32_t { hat_up = 0, hat_right = 1, hat_down = 2, hat_left = 3 };

// Whether a hat value in min..max lights the row of that direction. A diagonal lights both of
// its directions.
bool hat_direction_active(int64_t value, int64_t min, int64_t max, int32_t direction);

// A HID value row's new state (0 or 1) from the raw value the report holds for it, reported at
// tick `now` (ms). Keeps the value and its place in the range on the row, and learns where the
// row rests from where it comes back to and stops (the first value it sees begins it).
int32_t hid_value_state(input_entry* row, uint32_t raw, uint32_t now);
// Whether the row's rest is learned (not a hat, not 0x20/0x21, a range that says something).
bool hid_row_learns_rest(const input_entry& row);
// After the report that gave rows their first positions, for a row first seen at an end: if
// its pair's other axis (Z and Rz, Rx and Ry) was first seen centred, it is a stick pushed, not
// a trigger at rest; if it is at the top while its pair's other trigger (those two, or
// Accelerator and Brake) is at the bottom, it is the one held, and rests where it stops once
// let go. Returns whether row i's state or rest changed; its state is set anew.
bool hid_pair_first_rest(input_entry* rows, int count, int i);

// What a row reads: its code and, for a HID row, the capability it is read through, with what
// its reports showed of where it rests. A swap exchanges this between two rows; a controller
// that comes back carries it over. The kind, direction, name and state stay with the tile.
inline void exchange_row_reading(input_entry* a, input_entry* b, bool with_capability) {
    const auto exchange = [](auto& p, auto& q) {
        const auto kept = p;
        p = q;
        q = kept;
    };
    exchange(a->code, b->code);
    if (!with_capability) return;
    exchange(a->usage_page, b->usage_page);
    exchange(a->logical_min, b->logical_min);
    exchange(a->logical_max, b->logical_max);
    exchange(a->bit_size, b->bit_size);
    exchange(a->data_index, b->data_index);
    exchange(a->report_id, b->report_id);
    exchange(a->link_collection, b->link_collection);
    exchange(a->array_fields, b->array_fields);
    exchange(a->array_field, b->array_field);
    exchange(a->rest, b->rest);
    exchange(a->rest_known, b->rest_known);
    exchange(a->spring, b->spring);
}

// The capability a row reads through, taken from another row (its rest is learned anew).
inline void copy_row_capability(input_entry* to, const input_entry& from) {
    to->code = from.code;
    to->usage_page = from.usage_page;
    to->logical_min = from.logical_min;
    to->logical_max = from.logical_max;
    to->bit_size = from.bit_size;
    to->data_index = from.data_index;
    to->report_id = from.report_id;
    to->link_collection = from.link_collection;
    to->array_fields = from.array_fields;
    to->array_field = from.array_field;
}

inline bool xinput_trigger_active(BYTE value) { return value > XINPUT_GAMEPAD_TRIGGER_THRESHOLD; }

// Both sticks use the left stick's dead zone. The magnitude is taken in 32 bits so that -32768
// counts as fully deflected instead of overflowing.
inline bool xinput_thumb_active(SHORT value) {
    const int32_t v = value;
    return (v < 0 ? -v : v) > XINPUT_GAMEPAD_LEFT_THUMB_DEADZONE;
}

// The usages a button capability stands for, first to last. A single-usage capability
// contributes NotRange.Usage alone: the platform promises nothing about Range.UsageMax there
// (some stacks leave it unwritten), which read as a range could add no row or dozens of wrong ones.
inline void hid_button_usages(const HIDP_BUTTON_CAPS& cap, int32_t* first, int32_t* last) {
    if (cap.IsRange) {
        *first = cap.Range.UsageMin;
        *last = cap.Range.UsageMax;
    } else {
        *first = cap.NotRange.Usage;
        *last = cap.NotRange.Usage;
    }
}

// Where the reports start in a RAWINPUT packet: after the header and RAWHID's two counts.
constexpr size_t raw_hid_reports_offset = sizeof(RAWINPUTHEADER) + offsetof(RAWHID, bRawData);

// A RAWHID carries dwCount reports of dwSizeHid bytes each. The packet is only trusted if the
// bytes actually read hold all of them; the product is taken in 64 bits so that no pair of
// counts can wrap around to a small size.
inline bool raw_hid_reports_fit(size_t bytes_read, DWORD size_hid, DWORD count) {
    if (bytes_read < raw_hid_reports_offset) return false;
    const uint64_t reports = static_cast<uint64_t>(size_hid) * static_cast<uint64_t>(count);
    return reports <= bytes_read - raw_hid_reports_offset;
}

// A controller's Battery Strength (Generic Device Controls page 0x06, usage 0x20), which the
// device line shows instead of a tile: it is nothing a player moves.
constexpr uint16_t hid_page_generic_device = 0x06;
constexpr uint16_t hid_usage_battery_strength = 0x20;

struct battery_gauge {
    uint8_t present;  // the device has one; the rest describes its capability
    uint8_t report_id;
    uint16_t data_index;
    int32_t logical_min;  // as Windows reports it
    int32_t logical_max;
    int32_t bit_size;
    int32_t percent;  // -1 until a report or the device's answer carried it
};

// The charge in whole percent (0..100) of a raw field, over the capability's range; -1 when
// the range says nothing.
int32_t battery_percent_of(const battery_gauge& gauge, uint32_t raw);
