#include "input/hid_rows.h"

#include <algorithm>
#include <cstring>

#include "input/hid_controls.h"
#include "input/hid_names.h"
#include "input/hid_rules.h"

namespace {

// A Consumer capability over more usages than this is a media-key array listing every key the
// page has; only the keys controllers use get rows from it.
constexpr int32_t consumer_wide_range = 16;

void heap_free(void* block) {
    if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

template <typename Caps>
Caps* fetch_caps(USHORT count, NTSTATUS (*get)(HIDP_REPORT_TYPE, Caps*, PUSHORT, PHIDP_PREPARSED_DATA),
                 PHIDP_PREPARSED_DATA data, USHORT* listed) {
    *listed = 0;
    if (count == 0) return nullptr;
    auto* caps = static_cast<Caps*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Caps) * count));
    if (caps == nullptr) return nullptr;
    // The platform leaves the fields of the view that IsRange does not select unwritten.
    std::memset(caps, 0, sizeof(Caps) * count);
    USHORT length = count;
    if (get(HidP_Input, caps, &length, data) != HIDP_STATUS_SUCCESS) {
        heap_free(caps);
        return nullptr;
    }
    *listed = length < count ? length : count;
    return caps;
}

NTSTATUS get_button_caps(HIDP_REPORT_TYPE t, HIDP_BUTTON_CAPS* c, PUSHORT n, PHIDP_PREPARSED_DATA d) {
    return HidP_GetButtonCaps(t, c, n, d);
}
NTSTATUS get_value_caps(HIDP_REPORT_TYPE t, HIDP_VALUE_CAPS* c, PUSHORT n, PHIDP_PREPARSED_DATA d) {
    return HidP_GetValueCaps(t, c, n, d);
}

// HID 1.11, Unit: the system in the low nibble (4: English Rotation), the rotation's exponent
// in the next; degrees are 0x14, and some hats declare other exponents of the same system.
bool unit_in_degrees(ULONG units) { return (units & 0x0F) == 0x04 && (units & 0xF0) != 0 && (units >> 8) == 0; }

// Sticks and hats live on Generic Desktop, and a HOTAS throttle's mini-stick or a
// point-of-view control on Game Controls; many pads put their triggers and pedals on
// Simulation Controls. Any other page's value is not one a player moves.
bool is_row_value(const HIDP_VALUE_CAPS& cap) {
    return cap.UsagePage == hid_page_generic_desktop || cap.UsagePage == hid_page_simulation ||
           cap.UsagePage == hid_page_game_controls;
}

// A hat switch, or another value declared the way a hat is: four or eight steps, a null state
// for the centre and a unit of degrees (a Dial or a point of view used as a hat). A usage value
// array of such fields is read through its own usage, so it stays what it is declared as.
bool is_hat_cap(const HIDP_VALUE_CAPS& cap) {
    if (cap.UsagePage == hid_page_generic_desktop && cap.Range.UsageMin == hid_usage_hat_switch) return true;
    if (cap.UsagePage != hid_page_generic_desktop && cap.UsagePage != hid_page_game_controls) return false;
    if (!cap.HasNull || !unit_in_degrees(cap.Units) || (!cap.IsRange && cap.ReportCount > 1)) return false;
    const hid_field_range r = hid_range_of(cap.LogicalMin, cap.LogicalMax, cap.BitSize);
    const int64_t steps = r.max - r.min + 1;
    return steps == 4 || steps == 8;
}

bool consumer_usage_wanted(int32_t first, int32_t last, int32_t usage) {
    if (usage == 0) return false;  // "Unassigned": an array's empty slot
    return last - first < consumer_wide_range || consumer_usage_name(static_cast<uint16_t>(usage)) != nullptr;
}

// Where a row's control sits in the reports: its data index, and its field within a usage
// value array. Windows lists one main item's capabilities last usage first, so this, not the
// list's order, says which copy of a usage comes first.
uint32_t report_place(const input_entry& row) { return static_cast<uint32_t>(row.data_index) << 16 | row.array_field; }

// How many rows of the table read the same page and usage as row i, of its kind, before it in
// the reports, plus one. A hat's rows count the hats that come first (their rows of the same
// direction).
int ordinal_in_reports(const input_entry* rows, int count, int i) {
    const input_entry& row = rows[i];
    int n = 1;
    for (int k = 0; k < count; ++k) {
        const input_entry& r = rows[k];
        if (k == i || r.kind != row.kind || r.usage_page != row.usage_page || r.code != row.code) continue;
        if (r.direction != row.direction) continue;
        if (report_place(r) < report_place(row) || (report_place(r) == report_place(row) && k < i)) ++n;
    }
    return n;
}

// Every HID row's label, once all of them are built.
void name_rows(input_entry* rows, int count) {
    for (int i = 0; i < count; ++i) {
        input_entry& e = rows[i];
        format_hid_row_name(e.name, sizeof(e.name), static_cast<uint16_t>(e.usage_page), static_cast<uint16_t>(e.code),
                            e.kind == input_kind::button, e.direction, ordinal_in_reports(rows, count, i));
    }
}

// The fields a value capability stands for: more than one for a usage value array (one usage
// over several fields, which HidP_GetData does not return), else one.
int fields_of_value(const HIDP_VALUE_CAPS& cap) {
    if (cap.IsRange || cap.ReportCount < 2) return 1;
    if (static_cast<uint32_t>(cap.ReportCount) * cap.BitSize > max_array_bits) return 0;
    return cap.ReportCount;
}

// The rows of one field of a value capability: four for a hat, one for any other stick,
// trigger or pedal value, none for what a player does not move.
int rows_of_field(const HIDP_VALUE_CAPS& cap) {
    if (!is_row_value(cap)) return 0;
    return is_hat_cap(cap) ? 4 : 1;
}

void take_battery_cap(battery_gauge* battery, const HIDP_VALUE_CAPS& cap) {
    if (battery->present) return;
    battery->present = 1;
    battery->report_id = cap.ReportID;
    battery->data_index = cap.Range.DataIndexMin;
    battery->logical_min = cap.LogicalMin;
    battery->logical_max = cap.LogicalMax;
    battery->bit_size = cap.BitSize;
}

// The value rows there is room for, in capability order. A hat goes in whole or not at all.
int count_value_rows(const HIDP_VALUE_CAPS* caps, USHORT listed) {
    int n = 0;
    for (USHORT c = 0; c < listed; ++c) {
        const int rows = rows_of_field(caps[c]);
        for (int f = 0; f < fields_of_value(caps[c]); ++f) {
            if (n + rows <= max_inputs) n += rows;
        }
    }
    return n;
}

// The value rows after the rows already built, in capability order, as count_value_rows
// counted them; the battery is kept apart.
void add_value_rows(const HIDP_VALUE_CAPS* caps, USHORT listed, input_entry* table, int32_t* count,
                    battery_gauge* battery) {
    int added = 0;
    for (USHORT c = 0; c < listed; ++c) {
        const HIDP_VALUE_CAPS& cap = caps[c];
        // Range.UsageMin shares its storage with NotRange.Usage, and Range.DataIndexMin with
        // NotRange.DataIndex; a range yields one row, read through its first usage.
        const int32_t usage = cap.Range.UsageMin;
        if (cap.UsagePage == hid_page_generic_device && usage == hid_usage_battery_strength) {
            take_battery_cap(battery, cap);
            continue;
        }
        const int rows = rows_of_field(cap);
        const int fields = fields_of_value(cap);
        for (int field = 0; field < fields; ++field) {
            // Half a hat would be a hat whose missing directions never light: leave it out, and
            // let a later single-row value use the room that is left.
            if (rows == 0 || added + rows > max_inputs || *count + rows > max_inputs) continue;
            const bool hat = rows == 4;
            for (int32_t dir = 0; dir < rows; ++dir) {
                input_entry& e = table[(*count)++];
                ++added;
                e.kind = input_kind::value;
                // A value declared as a hat reads as one wherever it is declared.
                e.code = hat ? hid_usage_hat_switch : usage;
                e.direction = hat ? dir : -1;
                e.usage_page = hat ? hid_page_generic_desktop : cap.UsagePage;
                e.logical_min = cap.LogicalMin;
                e.logical_max = cap.LogicalMax;
                e.bit_size = cap.BitSize;
                e.data_index = cap.Range.DataIndexMin;
                e.report_id = cap.ReportID;
                e.link_collection = cap.LinkCollection;
                e.array_fields = static_cast<uint16_t>(fields > 1 ? fields : 0);
                e.array_field = static_cast<uint16_t>(field);
            }
        }
    }
}

// Button-page buttons, then Consumer buttons, each capability in the order listed and its
// usages ascending, while there is room; the ones past it are counted.
void add_button_rows(PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& hid_caps, int room, input_entry* table,
                     int32_t* count, int32_t* not_shown) {
    USHORT listed = 0;
    HIDP_BUTTON_CAPS* caps =
        fetch_caps<HIDP_BUTTON_CAPS>(hid_caps.NumberInputButtonCaps, get_button_caps, preparsed, &listed);
    const USAGE pages[2] = {hid_page_button, hid_page_consumer};
    for (USAGE page : pages) {
        for (USHORT c = 0; c < listed; ++c) {
            const HIDP_BUTTON_CAPS& cap = caps[c];
            // Vendor-page bits have no name a user would know, nor a fixed meaning.
            if (cap.UsagePage != page) continue;
            int32_t first = 0;
            int32_t last = 0;
            hid_button_usages(cap, &first, &last);
            for (int32_t usage = first; usage <= last; ++usage) {
                if (page == hid_page_consumer && !consumer_usage_wanted(first, last, usage)) continue;
                if (*count >= room) {
                    ++*not_shown;
                    continue;
                }
                input_entry& e = table[*count];
                ++*count;
                e.kind = input_kind::button;
                e.code = usage;
                e.direction = -1;
                e.usage_page = page;
                e.report_id = cap.ReportID;
                const int32_t index = cap.IsRange ? cap.Range.DataIndexMin + (usage - first) : cap.NotRange.DataIndex;
                e.data_index = static_cast<uint16_t>(index);
            }
        }
    }
    heap_free(caps);
}

}  // namespace

void free_hid_caps(void* caps) { heap_free(caps); }

HIDP_BUTTON_CAPS* fetch_button_caps(PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& caps, USHORT* listed) {
    return fetch_caps<HIDP_BUTTON_CAPS>(caps.NumberInputButtonCaps, get_button_caps, preparsed, listed);
}

HIDP_VALUE_CAPS* fetch_value_caps(PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& caps, USHORT* listed) {
    return fetch_caps<HIDP_VALUE_CAPS>(caps.NumberInputValueCaps, get_value_caps, preparsed, listed);
}

void build_hid_rows(PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& caps, input_entry* rows, int32_t* count,
                    int32_t* buttons_not_shown, battery_gauge* battery) {
    *buttons_not_shown = 0;
    *battery = battery_gauge{};
    battery->percent = -1;
    USHORT values_listed = 0;
    HIDP_VALUE_CAPS* values =
        fetch_caps<HIDP_VALUE_CAPS>(caps.NumberInputValueCaps, get_value_caps, preparsed, &values_listed);
    // Every value keeps its row; the buttons have what is left.
    add_button_rows(preparsed, caps, max_inputs - count_value_rows(values, values_listed), rows, count,
                    buttons_not_shown);
    add_value_rows(values, values_listed, rows, count, battery);
    heap_free(values);
    name_rows(rows, *count);
}

void take_current_input(HANDLE file, PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& caps, input_entry* rows,
                        int count, battery_gauge* battery) {
    const ULONG length = caps.InputReportByteLength;
    if (length == 0 || preparsed == nullptr || count <= 0) return;
    bool wanted[256] = {};
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const input_entry& row = rows[i];
        if (row.kind != input_kind::value || !hid_row_learns_rest(row)) continue;
        wanted[row.report_id] = true;
        any = true;
    }
    if (battery->present) wanted[battery->report_id] = any = true;
    if (!any) return;
    auto* report = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), 0, length));
    if (report == nullptr) return;
    const uint32_t now = GetTickCount();
    for (int id = 0; id < 256; ++id) {
        if (!wanted[id]) continue;
        // The caller names the report it wants in the buffer's first byte (0 without IDs).
        std::memset(report, 0, length);
        report[0] = static_cast<unsigned char>(id);
        if (!HidD_GetInputReport(file, report, length)) continue;
        hid_controls controls;
        if (read_hid_controls(preparsed, report, length, &controls)) {
            for (int i = 0; i < count; ++i) {
                input_entry& row = rows[i];
                if (row.kind != input_kind::value || row.report_id != id || !hid_row_learns_rest(row)) continue;
                uint32_t raw = 0;
                // Where the value sits now begins its rest; a stick found pushed is lit at once.
                if (hid_row_raw_value(preparsed, row, report, length, &controls, &raw)) {
                    row.state = hid_value_state(&row, raw, now);
                }
            }
            for (int i = 0; i < count; ++i) {
                if (rows[i].kind == input_kind::value && rows[i].report_id == id) hid_pair_first_rest(rows, count, i);
            }
            take_battery_charge(battery, controls, static_cast<UCHAR>(id));
        }
        release_hid_controls(&controls);
    }
    heap_free(report);
}
