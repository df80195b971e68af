// The rules that turn one reported value into a row's state, and the size check of a raw HID
// packet, as plain functions so that each can be held against a table of cases.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

constexpr int32_t hid_usage_hat_switch = 0x39;
// Generic Desktop Vx and Vy: velocities, which rest at 0 and count as active only there.
constexpr int32_t hid_usage_vx = 0x20;
constexpr int32_t hid_usage_vy = 0x21;
constexpr uint32_t hid_axis_threshold = 128;

enum hat_direction : int32_t { hat_up = 0, hat_right = 1, hat_down = 2, hat_left = 3 };

// HID 1.11 (usage 0x39): a hat counts its positions clockwise from north, starting at its
// logical minimum; a value outside the eight positions is the null state (centred). Plenty of
// devices count from 1 with 0 as centred, so the minimum must come from the capability.
// A diagonal lights the horizontal row alone, so a hat never lights two rows at once.
inline bool hat_direction_active(uint32_t value, int32_t logical_min, int32_t direction) {
    const int64_t d = static_cast<int64_t>(value) - logical_min;
    if (d < 0 || d > 7) return false;
    switch (direction) {
        case hat_up: return d == 0;
        case hat_right: return d >= 1 && d <= 3;
        case hat_down: return d == 4;
        case hat_left: return d >= 5;
        default: return false;
    }
}

// A HID value row's state from the raw value HidP_GetUsageValue reports for its usage.
inline bool hid_value_active(int32_t code, int32_t direction, int32_t logical_min, uint32_t value) {
    if (code == hid_usage_hat_switch) return hat_direction_active(value, logical_min, direction);
    if (code == hid_usage_vx || code == hid_usage_vy) return value == 0;
    return value > hid_axis_threshold;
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
