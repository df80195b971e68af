#include "input/hid_rules.h"

namespace {

uint64_t field_mask(int32_t bits) { return (uint64_t{1} << bits) - 1; }

int64_t field_number(uint64_t v, int32_t bits, bool is_signed) {
    const uint64_t sign = uint64_t{1} << (bits - 1);
    if (is_signed && (v & sign) != 0) return static_cast<int64_t>(v) - static_cast<int64_t>(field_mask(bits)) - 1;
    return static_cast<int64_t>(v);
}

float place_in(const hid_field_range& r, int64_t v) {
    return static_cast<float>(static_cast<double>(v - r.min) / static_cast<double>(r.max - r.min));
}

}  // namespace

hid_field_range hid_range_of(int32_t logical_min, int32_t logical_max, int32_t bit_size) {
    hid_field_range r{};
    // HidP_GetUsageValue hands out at most 32 bits; a size it never gives is read as 32.
    r.bits = bit_size >= 1 && bit_size <= 32 ? bit_size : 32;
    const uint64_t min = static_cast<uint32_t>(logical_min) & field_mask(r.bits);
    const uint64_t max = static_cast<uint32_t>(logical_max) & field_mask(r.bits);
    r.is_signed = min >= max;
    r.min = field_number(min, r.bits, r.is_signed);
    r.max = field_number(max, r.bits, r.is_signed);
    return r;
}

int64_t hid_field_value(const hid_field_range& range, uint32_t raw) {
    return field_number(raw & field_mask(range.bits), range.bits, range.is_signed);
}

// HID 1.11 (usage 0x39): a hat counts its n positions clockwise from north, starting at its
// logical minimum; a value outside the range is the null state (centred). Scaled to eighths,
// 4- and 8-position hats and hats in degrees read alike. A diagonal lights the horizontal row
// alone, so a hat never lights two rows at once; fewer than four positions name no direction.
bool hat_direction_active(int64_t value, int64_t min, int64_t max, int32_t direction) {
    const int64_t n = max - min + 1;
    if (n < 4 || value < min || value > max) return false;
    const int64_t a = (value - min) * 8 / n;
    switch (direction) {
        case hat_up: return a == 0;
        case hat_right: return a >= 1 && a <= 3;
        case hat_down: return a == 4;
        case hat_left: return a >= 5;
        default: return false;
    }
}

int32_t hid_value_state(input_entry* row, uint32_t raw) {
    const hid_field_range r = hid_range_of(row->logical_min, row->logical_max, row->bit_size);
    int64_t v = hid_field_value(r, raw);
    row->raw_value = static_cast<int32_t>(v);
    row->position = 0.0f;
    if (row->usage_page == hid_page_generic_desktop && row->code == hid_usage_hat_switch) {
        if (r.max > r.min && v >= r.min && v <= r.max) row->position = place_in(r, v);
        return hat_direction_active(v, r.min, r.max, row->direction) ? 1 : 0;
    }
    if (row->usage_page == hid_page_generic_desktop &&
        (row->code == hid_usage_reserved_20 || row->code == hid_usage_reserved_21)) {
        return raw == 0 ? 1 : 0;
    }
    // A range that says nothing leaves only the field itself: past an 8-bit centre.
    if (r.max <= r.min) return (raw & field_mask(r.bits)) > hid_axis_threshold ? 1 : 0;

    if (v < r.min) v = r.min;
    if (v > r.max) v = r.max;
    const float p = place_in(r, v);
    row->position = p;
    if (!row->rest_known) {
        row->rest = p <= hid_rest_end_band ? 0.0f : p >= 1.0f - hid_rest_end_band ? 1.0f : 0.5f;
        row->rest_known = 1;
    }
    const float travel = p > row->rest ? p - row->rest : row->rest - p;
    return travel > hid_value_travel ? 1 : 0;
}
