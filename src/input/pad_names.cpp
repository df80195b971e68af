/*
 * Gives each input of a controller the name printed on the pad, in a short and a long form.
 * find_hid_pad_layout numbers the inputs, looks up a database row and a kind by the device's IDs,
 * and build_pad_layout joins each input with the bindings that carry its number. Inputs left
 * without a name get a generic one from pad_fallback_name. XInput pads need no row, as
 * build_xinput_pad_layout works from a fixed field order. Input rows, numbers and layout names
 * share one index throughout, and the report and the name getters read the finished layout by it.
 */
#include "input/pad_names.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "input/hid_rules.h"
#include "input/pad_numbering.h"

namespace {

// Per field: Xbox, Sony, Nintendo, GameCube; null where that face prints nothing.
struct printed {
    // The column is not the pad_face value, since that enum starts with none; pad_printed_name
    // translates.
    const char* face[4];
};

// Entries follow the order of pad_field. The list ends at misc6, so the fields from dpup on have
// null names here; pad_printed_name takes those from the common tables instead.
constexpr printed printed_names[pad_field_count] = {
    {{"A", "Cross", "B", "A"}},
    {{"B", "Circle", "A", "X"}},
    {{"X", "Square", "Y", "B"}},
    {{"Y", "Triangle", "X", "Y"}},
    {{"Back", "Share", "Minus", nullptr}},
    {{"Guide", "PS", "Home", nullptr}},
    {{"Start", "Options", "Plus", "Start"}},
    {{"LB", "L1", "L", "L"}},
    {{"RB", "R1", "R", "Z"}},
    {{"LT", "L2", "ZL", "L"}},
    {{"RT", "R2", "ZR", "R"}},
    {{"LS", "L3", "LS", nullptr}},
    {{"RS", "R3", "RS", nullptr}},
    {{nullptr, "Touchpad", nullptr, nullptr}},
    {{"Share", "Mute", "Capture", nullptr}},
    {{nullptr, nullptr, nullptr, nullptr}},
    {{nullptr, nullptr, nullptr, nullptr}},
    {{nullptr, nullptr, nullptr, nullptr}},
    {{nullptr, nullptr, nullptr, nullptr}},
    {{nullptr, nullptr, nullptr, nullptr}},
};
// Fields below this one depend on the face. From it on, a field's place in the common tables is f
// - face_named_fields: leftx is 24 - 20 = 4, "Left Stick X".
constexpr int face_named_fields = static_cast<int>(pad_field::dpup);
static_assert(sizeof(printed_names) / sizeof(printed_names[0]) == pad_field_count, "one entry per field");

// The same on every face, long and short.
constexpr const char* common_long[] =
    {"D-pad Up",      "D-pad Down",    "D-pad Left", "D-pad Right", "Left Stick X", "Left Stick Y",
     "Right Stick X", "Right Stick Y", "P1",         "P2",          "P3",           "P4"};
// Shares its index with the long table, so both must keep the same order and length.
constexpr const char* common_short[] = {"Up", "Down", "Left", "Right", "LX", "LY", "RX", "RY", "P1", "P2", "P3", "P4"};
static_assert(sizeof(common_long) / sizeof(common_long[0]) == pad_field_count - face_named_fields, "every field");

// Indexed by an input's direction, 0 to 3 clockwise from up, not by the bits of a hat mask.
const char* const hat_directions[4] = {"Up", "Right", "Down", "Left"};

// Finds the word anywhere in the name in any case: setting bit 0x20 turns 'G' into 'g' and leaves
// small letters alone. The test for 0 keeps a partial match from running past the end.
bool name_says_gamecube(const char* name) {
    const char word[] = "gamecube";
    const size_t n = sizeof(word) - 1;
    for (const char* p = name; *p != 0; ++p) {
        size_t i = 0;
        while (i < n && p[i] != 0 && (p[i] | 0x20) == word[i]) ++i;
        if (i == n) return true;
    }
    return false;
}

// Joins names with a slash: "Up" and then "Down" give "Up/Down". What does not fit is cut, and a
// full buffer is left as it is.
void append_name(char* out, size_t size, const char* name) {
    const size_t used = std::strlen(out);
    if (used == 0) {
        std::snprintf(out, size, "%s", name);
    } else if (used + 1 < size) {
        std::snprintf(out + used, size - used, "/%s", name);
    }
}

// The printed name of one binding, its field's half marked.
void binding_name(const pad_binding& b, pad_face face, pad_kind kind, bool short_form, char* out, size_t size) {
    // Stays empty when the face prints nothing for the field, which the caller takes as nothing to
    // add. The positive half of leftx reads "LX+" in the short form.
    out[0] = '\0';
    const char* name = pad_printed_name(b.field, face, kind, short_form);
    if (name == nullptr) return;
    if (b.field_half == 0) {
        std::snprintf(out, size, "%s", name);
    } else {
        std::snprintf(out, size, "%s%c", name, b.field_half > 0 ? '+' : '-');
    }
}

// A number of type 0 matches no binding. Hats need the very same mask, so a binding to two
// directions at once names neither single one. The half is not looked at here; build_pad_layout
// selects by it.
bool binds_row(const pad_input& bound, const pad_input& number) {
    if (number.type == 0 || bound.type != number.type || bound.index != number.index) return false;
    if (bound.type == 'h') return bound.hat_mask == number.hat_mask;
    return true;
}

void note_row_role(const pad_binding& b, int16_t row, pad_layout* layout) {
    if (b.field_half != 0) return;  // a half is no whole stick axis
    const int field = static_cast<int>(b.field);
    if (field >= static_cast<int>(pad_field::leftx) && field <= static_cast<int>(pad_field::righty)) {
        // leftx, lefty, rightx and righty follow each other in pad_field, so the difference is a
        // slot from 0 to 3.
        int16_t& slot = layout->stick_rows[field - static_cast<int>(pad_field::leftx)];
        // The first binding found keeps the slot; a later one for the same stick axis changes
        // nothing.
        if (slot < 0) slot = row;
    } else if (b.field == pad_field::lefttrigger || b.field == pad_field::righttrigger) {
        int16_t& slot = layout->trigger_rows[b.field == pad_field::lefttrigger ? 0 : 1];
        if (slot < 0) slot = row;
    }
}

void begin_layout(pad_layout* layout, pad_layout_kind kind, pad_face face) {
    std::memset(layout, 0, sizeof(*layout));
    layout->kind = kind;
    layout->face = face;
    // Must come after the memset, because the 0 it leaves is a valid row index. Only a negative
    // value marks a role as free for note_row_role.
    for (int16_t& r : layout->stick_rows) r = -1;
    for (int16_t& r : layout->trigger_rows) r = -1;
}

void name_row(pad_layout* layout, int index, const char* short_name, const char* long_name) {
    std::snprintf(layout->short_names[index], pad_short_name_size, "%s", short_name);
    std::snprintf(layout->long_names[index], pad_long_name_size, "%s", long_name);
}

}  // namespace

// The row's own face field wins over the kind, and the kind over the name. The result is never
// none, so a row that tells nothing is printed as Xbox.
pad_face pad_face_of(const pad_row& row, pad_kind kind) {
    if (row.face != pad_face::none) return row.face;
    if (kind == pad_kind::ps3 || kind == pad_kind::ps4 || kind == pad_kind::ps5) return pad_face::sony;
    if (kind == pad_kind::nintendo) return pad_face::nintendo;
    if (name_says_gamecube(row.name)) return pad_face::gamecube;
    return pad_face::xbox;
}

const char* pad_face_name(pad_face face) {
    switch (face) {
    case pad_face::sony:
        return "Sony";
    case pad_face::nintendo:
        return "Nintendo";
    case pad_face::gamecube:
        return "GameCube";
    // Takes in none as well as xbox.
    default:
        return "Xbox";
    }
}

const char* pad_printed_name(pad_field field, pad_face face, pad_kind kind, bool short_form) {
    const int f = static_cast<int>(field);
    if (f < 0 || f >= pad_field_count) return nullptr;
    // Answered before the face is looked at, so these names never vary with it and are never null.
    if (f >= face_named_fields) return (short_form ? common_short : common_long)[f - face_named_fields];
    if (face == pad_face::sony && (field == pad_field::back || field == pad_field::start)) {
        // The select and start buttons were renamed with each generation.
        if (kind == pad_kind::ps3) return field == pad_field::back ? "Select" : "Start";
        // Only the back button differs here; start falls through to the table's "Options".
        if (kind == pad_kind::ps5 && field == pad_field::back) return "Create";
    }
    const int column = face == pad_face::sony ? 1 : face == pad_face::nintendo ? 2 : face == pad_face::gamecube ? 3 : 0;
    return printed_names[f].face[column];
}

void pad_fallback_name(const input_entry& row, const pad_input& number, char* out, size_t size) {
    if (size == 0) return;
    // Left empty if no case below applies, so an input may end up with no name at all.
    out[0] = '\0';
    if (number.type == 'b') {
        // Numbers start at 0 in the database but at 1 in the name: index 0 is "Button 1".
        std::snprintf(out, size, "Button %d", number.index + 1);
        return;
    }
    // The range test guards the lookup in hat_directions. A hat without a direction goes on to the
    // tests for values.
    if (number.type == 'h' && row.direction >= 0 && row.direction < 4) {
        std::snprintf(out, size, "Hat %d %s", number.index + 1, hat_directions[row.direction]);
        return;
    }
    if (row.kind != input_kind::value) return;
    static const char* const desktop[] = {"X Axis",     "Y Axis", "Z Axis", "X Rotation", "Y Rotation",
                                          "Z Rotation", "Slider", "Dial",   "Wheel"};
    const int usage = row.code;
    // These usages run without a gap from X to Wheel, so the offset picks the name: 0x35 - 0x30 =
    // 5 is "Z Rotation".
    if (row.usage_page == hid_page_generic_desktop && usage >= 0x30 && usage <= 0x38) {
        std::snprintf(out, size, "%s", desktop[usage - 0x30]);
    } else if (row.usage_page == hid_page_simulation) {
        const char* name = usage == 0xBA   ? "Rudder"
                           : usage == 0xBB ? "Throttle"
                           : usage == 0xC4 ? "Accelerator"
                           : usage == 0xC5 ? "Brake"
                           : usage == 0xC8 ? "Steering"
                                           : nullptr;
        if (name != nullptr) std::snprintf(out, size, "%s", name);
    }
}

void build_pad_layout(const pad_row* row, pad_kind kind, const input_entry* rows, const pad_input* numbers, int count,
                      pad_layout* layout) {
    const int n = rows_within_table(count);
    // Without a row both the layout kind and the face are none, and each input below gets its
    // fallback name.
    begin_layout(layout, row != nullptr ? pad_layout_kind::row : pad_layout_kind::none,
                 row != nullptr ? pad_face_of(*row, kind) : pad_face::none);
    if (row != nullptr) {
        std::snprintf(layout->guid, sizeof(layout->guid), "%s", row->guid);
        std::snprintf(layout->row_name, sizeof(layout->row_name), "%s", row->name);
    }
    for (int i = 0; i < n; ++i) {
        char short_name[pad_short_name_size] = "";
        char long_name[pad_long_name_size] = "";
        if (row != nullptr) {
            // The negative half first, so that one axis over two directions reads "Up/Down".
            for (int8_t half : {int8_t{-1}, int8_t{0}, int8_t{1}}) {
                for (int b = 0; b < row->binding_count; ++b) {
                    const pad_binding& binding = row->bindings[b];
                    // Each binding has one half value, so it is taken in just one of the three
                    // passes. With dpdown on +a1 and dpup on -a1 the result is "Up/Down",
                    // whichever the row lists first.
                    if (binding.input.half != half || !binds_row(binding.input, numbers[i])) continue;
                    char name[pad_long_name_size];
                    binding_name(binding, layout->face, kind, true, name, sizeof(name));
                    if (name[0] != '\0') append_name(short_name, sizeof(short_name), name);
                    binding_name(binding, layout->face, kind, false, name, sizeof(name));
                    if (name[0] != '\0') append_name(long_name, sizeof(long_name), name);
                    // Only a whole input can stand for a stick axis or trigger; one half of an
                    // axis would cover just part of its travel.
                    if (binding.input.half == 0) note_row_role(binding, static_cast<int16_t>(i), layout);
                }
            }
        }
        // Also true when bindings matched but print nothing on this face, such as misc2.
        if (long_name[0] == '\0') {
            // An input the row leaves out, or a device with none: what DirectInput calls it.
            pad_fallback_name(rows[i], numbers[i], long_name, sizeof(long_name));
            // The short form is the start of the fallback name, cut to what its buffer holds.
            std::snprintf(short_name, sizeof(short_name), "%.*s", pad_short_name_size - 1, long_name);
        }
        name_row(layout, i, short_name, long_name);
    }
}

void build_xinput_pad_layout(const input_entry* rows, int count, pad_layout* layout) {
    begin_layout(layout, pad_layout_kind::xinput, pad_face::xbox);
    // The XInput rows in their fixed order, and the field each one is.
    // clang-format off
    static const pad_field fields[] = {
        pad_field::a,           pad_field::b,           pad_field::x,         pad_field::y,
        pad_field::leftshoulder, pad_field::rightshoulder, pad_field::back,   pad_field::start,
        pad_field::leftstick,   pad_field::rightstick,  pad_field::lefttrigger, pad_field::righttrigger,
        pad_field::leftx,       pad_field::lefty,       pad_field::rightx,    pad_field::righty,
        pad_field::dpup,        pad_field::dpdown,      pad_field::dpleft,    pad_field::dpright,
    };
    // clang-format on
    const int n = rows_within_table(count);
    // Stops at the shorter of the caller's rows and the 20 fields; names past that stay empty from
    // begin_layout.
    for (int i = 0; i < n && i < static_cast<int>(sizeof(fields) / sizeof(fields[0])); ++i) {
        (void)rows;
        // The kind has no effect here, since only the Sony face looks at it. Each field in the
        // list has an Xbox name, so no null reaches name_row.
        const char* long_name = pad_printed_name(fields[i], pad_face::xbox, pad_kind::other, false);
        name_row(layout, i, pad_printed_name(fields[i], pad_face::xbox, pad_kind::other, true), long_name);
    }
}

void format_pad_report_lines(const pad_layout& layout, const input_entry* rows, int count, char* out, size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    size_t used = 0;
    // Room for an input name or a row name with its GUID, plus the fixed words around them.
    char line[input_name_size + pad_row_name_size + pad_guid_size + 32];
    const auto put = [&](const char* text) {
        const int n = std::snprintf(out + used, size - used, "%s%s", used > 0 ? "\n" : "", text);
        // snprintf returns the length it wanted, not what it wrote, so used is held at size - 1
        // after a cut. With size 10 and a text of 25 characters used becomes 9, and the loop below
        // ends.
        if (n > 0) used = used + static_cast<size_t>(n) < size ? used + static_cast<size_t>(n) : size - 1;
    };
    if (layout.kind == pad_layout_kind::row) {
        std::snprintf(line, sizeof(line), "layout: %s (%s) face=%s", layout.row_name, layout.guid,
                      pad_face_name(layout.face));
    } else if (layout.kind == pad_layout_kind::xinput) {
        std::snprintf(line, sizeof(line), "layout: XInput face=%s", pad_face_name(pad_face::xbox));
    } else {
        std::snprintf(line, sizeof(line), "layout: none");
    }
    put(line);
    const int n = rows_within_table(count);
    for (int i = 0; i < n && used + 1 < size; ++i) {
        const char* name = pad_long_name(layout, i);
        // An input without a name gets no line, so the report can have fewer lines than there are
        // inputs.
        if (name[0] == '\0') continue;
        std::snprintf(line, sizeof(line), "input %.*s: %s", input_name_size - 1, rows[i].name, name);
        put(line);
    }
}

// An index outside the table gives "", never null, so callers can test the first character
// directly.
const char* pad_short_name(const pad_layout& layout, int index) {
    if (index < 0 || index >= max_inputs) return "";
    return layout.short_names[index];
}

const char* pad_long_name(const pad_layout& layout, int index) {
    if (index < 0 || index >= max_inputs) return "";
    return layout.long_names[index];
}

// Returns a pointer into the layout or fallback itself, copying neither, so the result lasts only
// as long as they do.
const char* pad_name_or(const pad_layout& layout, int index, const char* fallback) {
    const char* name = pad_long_name(layout, index);
    return name[0] != '\0' ? name : fallback;
}

void find_hid_pad_layout(const user_pad_rows* user, const device_identity& identity, PHIDP_PREPARSED_DATA preparsed,
                         const HIDP_CAPS& caps, const input_entry* rows, int count, pad_layout* layout) {
    pad_input numbers[max_inputs];
    const int n = rows_within_table(count);
    number_pad_inputs(preparsed, caps, rows, n, numbers);
    pad_row row;
    bool found = false;
    pad_kind kind = pad_kind::unknown;
    // Without known IDs there is no lookup: the kind stays unknown, no row is passed on, and the
    // inputs get their fallback names.
    if (identity.ids_known) {
        char guid[pad_guid_size];
        windows_pad_guid(identity.vendor_id, identity.product_id, guid);
        // The product name serves only for rows that carry a CRC. row is filled only when this
        // succeeds, which is why found decides whether its address is passed on.
        found = find_pad_row(user, guid, identity.product, &row);
        kind = pad_kind_of(identity.vendor_id, identity.product_id);
    }
    build_pad_layout(found ? &row : nullptr, kind, rows, numbers, n, layout);
}
