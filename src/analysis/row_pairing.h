// Which value rows make a stick and which stand alone. XInput's are fixed; a HID device's X/Y,
// Z/Rz and Rx/Ry are a stick when both rows of the pair rest near their centre, and two rows
// that rest at an end are triggers (DualShock-style pads report theirs as Rx/Ry or Z/Rz).
#pragma once

#include <cstdint>

#include "input/input_table.h"
#include "input/pad_names.h"

constexpr int analysis_max_sticks = 3;
constexpr int analysis_max_rows = max_inputs;
// A row whose rest is within this much of its range's centre rests at its centre.
constexpr float stick_rest_band = 0.25f;

// What a controller's database row says a value row is: one axis of a stick, or a trigger.
enum analysis_role : uint8_t {
    role_none = 0,
    role_left_x,
    role_left_y,
    role_right_x,
    role_right_y,
    role_left_trigger,
    role_right_trigger,
};

// What pairing reads of one input row.
struct analysis_row {
    const char* name;
    uint8_t is_value;  // a value row (not a button)
    uint8_t is_hat;    // one direction of a hat switch: no travel of its own
    int32_t usage_page;
    int32_t code;  // HID: the usage; XInput: the row's position
    float rest;    // 0..1, valid once rest_known
    uint8_t rest_known;
    uint8_t role;  // analysis_role: where a row names the inputs, its sticks come from it
};

struct analysis_pairing {
    int32_t stick_count;
    int32_t stick_x[analysis_max_sticks];
    int32_t stick_y[analysis_max_sticks];
    uint8_t stick_y_up[analysis_max_sticks];
    int32_t value_count;
    int32_t value_rows[analysis_max_rows];
    // Some row of a pair has not reported yet, so where it rests is unknown: pair again later.
    uint8_t waiting_for_rest;
};

// A HID device with roles gets the sticks they name (left, then right), each whole pair of
// value rows, and every other value row (its triggers among them) stands alone.
analysis_pairing pair_rows(const analysis_row* rows, int count, bool xinput);
// What the controller's database row makes of row `index` (role_none without a row), and the
// name the analysis gives it: its printed name where the row gives one, else `label`.
uint8_t layout_role_of(const pad_layout& layout, int index);
const char* layout_name_of(const pad_layout& layout, int index, const char* label);
// The name the window and the report give a stick whose rows have these roles, or null.
const char* stick_name_of_roles(uint8_t x_role, uint8_t y_role);
// Whether a row that rests there rests near its centre (a stick's row, not a trigger's).
bool rests_near_centre(float rest);
