#include "input/hid_controls.h"

#include <algorithm>
#include <cstring>

namespace {

const HIDP_DATA* find_control(const hid_controls& c, uint16_t index) {
    const HIDP_DATA* end = c.list + c.count;
    const HIDP_DATA* at =
        std::lower_bound(c.list, end, index, [](const HIDP_DATA& d, uint16_t i) { return d.DataIndex < i; });
    return at != end && at->DataIndex == index ? at : nullptr;
}

bool same_array(const input_entry& a, const input_entry& b) {
    return a.code == b.code && a.usage_page == b.usage_page && a.link_collection == b.link_collection &&
           a.report_id == b.report_id;
}

}  // namespace

bool read_hid_controls(PHIDP_PREPARSED_DATA preparsed, unsigned char* report, ULONG length, hid_controls* c) {
    c->heap = nullptr;
    c->list = nullptr;
    c->count = 0;
    c->array_row = nullptr;
    c->array_ok = false;
    // The list is sized before the report is read: asking with too little room first would make
    // the platform walk every field of a long report twice, at every report.
    const ULONG room = HidP_MaxDataListLength(HidP_Input, preparsed);
    HIDP_DATA* out = c->stack;
    if (room > hid_controls_stack_room) {
        c->heap = static_cast<HIDP_DATA*>(HeapAlloc(GetProcessHeap(), 0, sizeof(HIDP_DATA) * room));
        if (c->heap == nullptr) return false;
        out = c->heap;
    }
    c->count = room > hid_controls_stack_room ? room : hid_controls_stack_room;
    const ULONG given = c->count;
    PCHAR bytes = reinterpret_cast<PCHAR>(report);
    const NTSTATUS status = HidP_GetData(HidP_Input, out, &c->count, preparsed, bytes, length);
    if (c->count > given) c->count = given;
    // A report of another ID than the collection's (a vendor report beside it), or one whose
    // controls did not all come back, changes nothing: half a list would darken held buttons.
    if (status != HIDP_STATUS_SUCCESS) return false;
    // The platform lists controls in data index order; sorting is only for one that does not.
    const auto by_index = [](const HIDP_DATA& a, const HIDP_DATA& b) { return a.DataIndex < b.DataIndex; };
    if (!std::is_sorted(out, out + c->count, by_index)) std::sort(out, out + c->count, by_index);
    c->list = out;
    return true;
}

void release_hid_controls(hid_controls* c) {
    if (c->heap != nullptr) HeapFree(GetProcessHeap(), 0, c->heap);
    c->heap = nullptr;
    c->list = nullptr;
    c->count = 0;
}

bool hid_button_on(const hid_controls& c, uint16_t data_index) { return find_control(c, data_index) != nullptr; }

bool hid_row_raw_value(PHIDP_PREPARSED_DATA preparsed, const input_entry& row, unsigned char* report, ULONG length,
                       hid_controls* c, uint32_t* raw) {
    if (row.array_fields == 0) {
        const HIDP_DATA* d = find_control(*c, row.data_index);
        if (d == nullptr) return false;
        *raw = d->RawValue;
        return true;
    }
    if (c->array_row == nullptr || !same_array(*c->array_row, row)) {
        c->array_row = &row;
        std::memset(c->array_bits, 0, sizeof(c->array_bits));
        c->array_ok = HidP_GetUsageValueArray(HidP_Input, static_cast<USAGE>(row.usage_page), row.link_collection,
                                              static_cast<USAGE>(row.code), reinterpret_cast<PCHAR>(c->array_bits),
                                              static_cast<USHORT>(sizeof(c->array_bits)), preparsed,
                                              reinterpret_cast<PCHAR>(report), length) == HIDP_STATUS_SUCCESS;
    }
    if (!c->array_ok) return false;
    // The fields come packed, bit_size bits each, least significant bit first.
    const uint32_t bits = row.bit_size > 0 && row.bit_size <= 32 ? static_cast<uint32_t>(row.bit_size) : 32;
    const uint32_t first = static_cast<uint32_t>(row.array_field) * bits;
    if (first + bits > max_array_bits) return false;
    uint32_t v = 0;
    for (uint32_t b = 0; b < bits; ++b) {
        const uint32_t at = first + b;
        if ((c->array_bits[at / 8] >> (at % 8)) & 1u) v |= 1u << b;
    }
    *raw = v;
    return true;
}

void take_battery_charge(battery_gauge* battery, const hid_controls& c, UCHAR report_id) {
    if (!battery->present || battery->report_id != report_id) return;
    const HIDP_DATA* d = find_control(c, battery->data_index);
    if (d != nullptr) battery->percent = battery_percent_of(*battery, d->RawValue);
}
