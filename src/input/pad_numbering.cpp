#include "input/pad_numbering.h"

#include <cstring>

#include "input/hid_controls.h"
#include "input/hid_rows.h"
#include "input/hid_rules.h"

namespace {

constexpr USAGE vendor_pages_from = 0xFF00;

// A numbered control: which capability field it is, and its number.
struct numbered {
    uint16_t data_index;
    uint16_t field;  // of a usage value array; 0 otherwise
    uint8_t report_id;
    pad_input number;
};

void put_numbered(numbered* list, int* count, int room, uint16_t data_index, uint16_t field, uint8_t report_id,
                  const pad_input& number) {
    if (*count >= room) return;
    list[(*count)++] = numbered{data_index, field, report_id, number};
}

int fields_of(const HIDP_VALUE_CAPS& cap) {
    if (cap.IsRange || cap.ReportCount < 2) return 1;
    if (static_cast<uint32_t>(cap.ReportCount) * cap.BitSize > max_array_bits) return 0;
    return cap.ReportCount;
}

const numbered* find_numbered(const numbered* list, int count, const input_entry& row) {
    const uint16_t field = row.array_fields > 0 ? row.array_field : 0;
    for (int i = 0; i < count; ++i) {
        const numbered& n = list[i];
        if (n.data_index == row.data_index && n.report_id == row.report_id && n.field == field) return &n;
    }
    return nullptr;
}

}  // namespace

int pad_axis_slot(uint16_t page, uint16_t usage) {
    if (page == hid_page_generic_desktop) {
        if (usage >= 0x30 && usage <= 0x35) return usage - 0x30;
        if (usage == 0x36 || usage == 0x37) return pad_slider_slot;  // Slider, Dial
        if (usage == 0x38) return 2;                                 // Wheel
    }
    if (page == hid_page_simulation) {
        if (usage == 0xBB) return pad_slider_slot;     // Throttle
        if (usage == 0xC8) return 0;                   // Steering
        if (usage == 0xC4) return 1;                   // Accelerator
        if (usage == 0xC5 || usage == 0xBA) return 5;  // Brake, Rudder
    }
    return -1;
}

void number_pad_inputs(PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& caps, const input_entry* rows, int count,
                       pad_input* numbers) {
    std::memset(numbers, 0, sizeof(pad_input) * static_cast<size_t>(count > 0 ? count : 0));
    if (count <= 0) return;
    // Room for every control a table of rows can show, and the ones without a row before them.
    constexpr int room = 1024;
    auto* list = static_cast<numbered*>(HeapAlloc(GetProcessHeap(), 0, sizeof(numbered) * room));
    if (list == nullptr) return;
    int listed = 0;

    USHORT button_count = 0;
    HIDP_BUTTON_CAPS* buttons = fetch_button_caps(preparsed, caps, &button_count);
    int button = 0;
    for (USHORT c = 0; c < button_count; ++c) {
        const HIDP_BUTTON_CAPS& cap = buttons[c];
        if (cap.UsagePage >= vendor_pages_from) continue;
        int32_t first = 0;
        int32_t last = 0;
        hid_button_usages(cap, &first, &last);
        for (int32_t usage = first; usage <= last && button <= 255; ++usage, ++button) {
            const int32_t index = cap.IsRange ? cap.Range.DataIndexMin + (usage - first) : cap.NotRange.DataIndex;
            put_numbered(list, &listed, room, static_cast<uint16_t>(index), 0, cap.ReportID,
                         pad_input{'b', static_cast<uint8_t>(button), 0, 0, 0});
        }
    }
    free_hid_caps(buttons);

    USHORT value_count = 0;
    HIDP_VALUE_CAPS* values = fetch_value_caps(preparsed, caps, &value_count);
    // Each slot's first capability, then the axes numbered over the slots that are filled.
    int slot_cap[pad_axis_slots];
    for (int& s : slot_cap) s = -1;
    int hat = 0;
    for (USHORT c = 0; c < value_count; ++c) {
        const HIDP_VALUE_CAPS& cap = values[c];
        const uint16_t usage = cap.Range.UsageMin;
        if (cap.UsagePage == hid_page_generic_desktop && usage == hid_usage_hat_switch) {
            for (int f = 0; f < fields_of(cap) && hat <= 255; ++f, ++hat) {
                put_numbered(list, &listed, room, cap.Range.DataIndexMin,
                             static_cast<uint16_t>(fields_of(cap) > 1 ? f : 0), cap.ReportID,
                             pad_input{'h', static_cast<uint8_t>(hat), 0, 0, 0});
            }
            continue;
        }
        int slot = pad_axis_slot(cap.UsagePage, usage);
        if (slot == pad_slider_slot && slot_cap[slot] >= 0) slot = pad_slider_slot + 1;
        if (slot >= 0 && slot_cap[slot] < 0) slot_cap[slot] = c;
    }
    int axis = 0;
    for (int s = 0; s < pad_axis_slots; ++s) {
        if (slot_cap[s] < 0) continue;
        const HIDP_VALUE_CAPS& cap = values[slot_cap[s]];
        put_numbered(list, &listed, room, cap.Range.DataIndexMin, 0, cap.ReportID,
                     pad_input{'a', static_cast<uint8_t>(axis++), 0, 0, 0});
    }
    free_hid_caps(values);

    for (int i = 0; i < count; ++i) {
        const numbered* n = find_numbered(list, listed, rows[i]);
        if (n == nullptr) continue;
        numbers[i] = n->number;
        if (n->number.type == 'h') {
            if (rows[i].direction < 0 || rows[i].direction > 3) {
                numbers[i] = pad_input{};
                continue;
            }
            numbers[i].hat_mask = static_cast<uint8_t>(1u << rows[i].direction);
        }
    }
    HeapFree(GetProcessHeap(), 0, list);
}
