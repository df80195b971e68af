// The controller's inputs named as they are printed on it: the face its row or its kind gives,
// each row's printed name (short in its tile, long elsewhere), the DirectInput names of a
// device without a row, and which rows are its sticks and triggers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/controller_status.h"
#include "input/input_table.h"
#include "input/pad_db.h"
#include "platform/win32.h"

constexpr int pad_short_name_size = 12;  // terminator included
constexpr int pad_long_name_size = 32;

enum class pad_layout_kind : uint8_t { none = 0, row, xinput };

// A plain record that starts zeroed (no layout, no names).
struct pad_layout {
    pad_layout_kind kind;
    pad_face face;
    char guid[pad_guid_size];
    char row_name[pad_row_name_size];
    char short_names[max_inputs][pad_short_name_size];  // "" for a row with no printed name
    char long_names[max_inputs][pad_long_name_size];
    // The rows the row binds to leftx, lefty, rightx, righty, lefttrigger, righttrigger; -1 for none.
    int16_t stick_rows[4];
    int16_t trigger_rows[2];
};

// The face a row gives, from its face: field, else from the kind, else from its name.
pad_face pad_face_of(const pad_row& row, pad_kind kind);
const char* pad_face_name(pad_face face);  // "Xbox", "Sony", "Nintendo", "GameCube"

// The printed name of a field on that face (a field's half adds "+" or "-"), or null where
// the face prints nothing for it.
const char* pad_printed_name(pad_field field, pad_face face, pad_kind kind, bool short_form);

// The name DirectInput gives an input without a row: "X Axis", "Throttle", "Button 3",
// "Hat 1 Up"; "" for a row with no number and no such name.
void pad_fallback_name(const input_entry& row, const pad_input& number, char* out, size_t size);

// The layout of a HID controller: from `row` when one matched (null: none), its inputs
// numbered as `numbers` says.
void build_pad_layout(const pad_row* row, pad_kind kind, const input_entry* rows, const pad_input* numbers, int count,
                      pad_layout* layout);
// An XInput pad's layout: the Xbox face over its fixed rows.
void build_xinput_pad_layout(const input_entry* rows, int count, pad_layout* layout);
// Row `index`'s printed names, "" when it has none (or the index is outside the table).
const char* pad_short_name(const pad_layout& layout, int index);
const char* pad_long_name(const pad_layout& layout, int index);
// The printed name if there is one, else `fallback`.
const char* pad_name_or(const pad_layout& layout, int index, const char* fallback);

// The saved report's lines of the layout: "layout: <row name> (<GUID>) face=<face>" (or
// "layout: none", "layout: XInput face=Xbox"), then "input <label>: <printed name>" for each row
// that has a printed name. Newline-separated, no newline at the end; always terminated.
constexpr size_t pad_report_lines_size = 12288;
void format_pad_report_lines(const pad_layout& layout, const input_entry* rows, int count, char* out, size_t size);

// A HID controller's layout: its row found by the GUID of its IDs (the user's rows first),
// its inputs numbered from its capabilities. A device whose IDs are unknown has no row.
void find_hid_pad_layout(const user_pad_rows* user, const device_identity& identity, PHIDP_PREPARSED_DATA preparsed,
                         const HIDP_CAPS& caps, const input_entry* rows, int count, pad_layout* layout);
