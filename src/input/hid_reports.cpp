#include "input/hid_reports.h"

#include <cstring>

#include "input/hid_controls.h"
#include "input/hid_rules.h"

namespace {

// A position that is no number still compares equal to itself.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

}  // namespace

bool same_as_decoded(const decoded_report& last, const unsigned char* report, uint32_t length) {
    return last.length != 0 && last.length == length && std::memcmp(last.bytes, report, length) == 0;
}

void keep_decoded(decoded_report* last, const unsigned char* report, uint32_t length) {
    last->length = 0;
    if (length == 0 || length > sizeof(last->bytes)) return;
    std::memcpy(last->bytes, report, length);
    last->length = length;
}

void forget_decoded(decoded_report* last) { last->length = 0; }

bool hid_event_of(unsigned char* packet, UINT size, UINT read, HANDLE device, hid_event* out) {
    if (read != size || !raw_hid_reports_fit(size, 0, 0)) return false;
    // The block is only as long as the platform said, which may be shorter than RAWINPUT.
    RAWINPUTHEADER header;
    std::memcpy(&header, packet, sizeof(header));
    if (header.dwType != RIM_TYPEHID || header.hDevice != device) return false;
    DWORD size_hid = 0;
    DWORD count = 0;
    std::memcpy(&size_hid, packet + sizeof(RAWINPUTHEADER) + offsetof(RAWHID, dwSizeHid), sizeof(size_hid));
    std::memcpy(&count, packet + sizeof(RAWINPUTHEADER) + offsetof(RAWHID, dwCount), sizeof(count));
    if (!raw_hid_reports_fit(size, size_hid, count) || size_hid == 0) return false;
    out->reports = packet + raw_hid_reports_offset;
    out->size_hid = size_hid;
    out->count = count;
    return true;
}

bool decode_hid_report(PHIDP_PREPARSED_DATA preparsed, unsigned char* report, ULONG length, input_entry* rows,
                       int count, battery_gauge* battery, uint32_t now, row_changes* changes) {
    hid_controls controls;
    if (!read_hid_controls(preparsed, report, length, &controls)) {
        release_hid_controls(&controls);
        return false;
    }
    const UCHAR id = report[0];
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        input_entry& row = rows[i];
        if (row.kind != input_kind::button || row.report_id != id) continue;
        const int32_t previous = row.state;
        const bool down = hid_button_on(controls, row.data_index);
        row.state = down ? 1 : 0;
        note_row_change(changes, i, previous, row.state);
        changed |= (previous != 0) != down;
    }
    for (int i = 0; i < count; ++i) {
        input_entry& row = rows[i];
        if (row.kind != input_kind::value || row.report_id != id) continue;
        // A control the report does not hold leaves its row as it was.
        uint32_t raw = 0;
        if (!hid_row_raw_value(preparsed, row, report, length, &controls, &raw)) continue;
        const int32_t previous = row.state;
        const int32_t previous_raw = row.raw_value;
        const float previous_position = row.position;
        const float previous_rest = row.rest;
        const uint8_t previous_rest_known = row.rest_known;
        const int32_t n = hid_value_state(&row, raw, now);
        row.state = n;
        note_row_change(changes, i, previous, n);
        changed |= (previous != 0) != (n != 0) || previous_raw != row.raw_value ||
                   !same_bits(previous_position, row.position) || !same_bits(previous_rest, row.rest) ||
                   previous_rest_known != row.rest_known;
    }
    // A value first seen in this report may be told apart by its pair's other axis.
    for (int i = 0; i < count; ++i) {
        input_entry& row = rows[i];
        if (row.kind != input_kind::value || row.report_id != id) continue;
        const int32_t previous = row.state;
        if (!hid_pair_first_rest(rows, count, i)) continue;
        note_row_change(changes, i, previous, row.state);
        changed = true;
    }
    const int32_t charge = battery->percent;
    take_battery_charge(battery, controls, id);
    changed |= charge != battery->percent;
    release_hid_controls(&controls);
    return changed;
}
