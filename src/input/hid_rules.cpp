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
// logical minimum; a value outside the range is the null state (centred). Rounded to the
// nearest eighth, 4- and 8-position hats and hats in degrees read alike; a diagonal lights
// both of its directions, as an XInput D-pad does. Fewer than four positions name no direction.
bool hat_direction_active(int64_t value, int64_t min, int64_t max, int32_t direction) {
    const int64_t n = max - min + 1;
    if (n < 4 || value < min || value > max) return false;
    // A range in degrees that ends at 315 is eight steps of 45, not 316 positions.
    int64_t circle = n;
    if (n > 8 && n % 8 != 0 && (max - min) % 7 == 0) circle = (max - min) / 7 * 8;
    const int64_t a = ((value - min) * 16 + circle) / (2 * circle) % 8;
    switch (direction) {
    case hat_up:
        return a == 7 || a <= 1;
    case hat_right:
        return a >= 1 && a <= 3;
    case hat_down:
        return a >= 3 && a <= 5;
    case hat_left:
        return a >= 5 && a <= 7;
    default:
        return false;
    }
}

namespace {

bool is_hat(const input_entry& row) {
    return row.usage_page == hid_page_generic_desktop && row.code == hid_usage_hat_switch;
}

bool is_reserved_usage(const input_entry& row) {
    return row.usage_page == hid_page_generic_desktop &&
           (row.code == hid_usage_reserved_20 || row.code == hid_usage_reserved_21);
}

// The other axis of a pair a stick or a pair of triggers is made of, on its page.
int32_t pair_usage(int32_t page, int32_t usage) {
    if (page == hid_page_simulation) {
        if (usage == 0xC4) return 0xC5;  // Accelerator, Brake
        if (usage == 0xC5) return 0xC4;
        return 0;
    }
    if (page != hid_page_generic_desktop) return 0;
    switch (usage) {
    case 0x32:
        return 0x35;  // Z, Rz
    case 0x35:
        return 0x32;
    case 0x33:
        return 0x34;  // Rx, Ry
    case 0x34:
        return 0x33;
    default:
        return 0;
    }
}

}  // namespace

bool hid_row_learns_rest(const input_entry& row) {
    if (is_hat(row) || is_reserved_usage(row)) return false;
    const hid_field_range r = hid_range_of(row.logical_min, row.logical_max, row.bit_size);
    return r.max > r.min;
}

int32_t hid_value_state(input_entry* row, uint32_t raw, uint32_t now) {
    const hid_field_range r = hid_range_of(row->logical_min, row->logical_max, row->bit_size);
    int64_t v = hid_field_value(r, raw);
    row->raw_value = static_cast<int32_t>(v);
    row->position = 0.0f;
    if (is_hat(*row)) {
        // A value outside the range is the null state: centred, never one of the directions.
        if (r.max > r.min && v >= r.min && v <= r.max) row->position = place_in(r, v);
        return hat_direction_active(v, r.min, r.max, row->direction) ? 1 : 0;
    }
    if (is_reserved_usage(*row)) return raw == 0 ? 1 : 0;
    // A range that says nothing leaves only the field itself: past an 8-bit centre.
    if (r.max <= r.min) return (raw & field_mask(r.bits)) > hid_axis_threshold ? 1 : 0;

    if (v < r.min) v = r.min;
    if (v > r.max) v = r.max;
    row->position = place_in(r, v);
    const rest_kind kind = rest_kind_of(static_cast<uint16_t>(row->usage_page), static_cast<uint16_t>(row->code));
    const bool away = rest_observe(&row->spring, kind, row->position, now);
    row->rest = rest_shown(row->spring, row->position);
    row->rest_known = 1;
    return away ? 1 : 0;
}

bool hid_pair_first_rest(input_entry* rows, int count, int i) {
    input_entry& row = rows[i];
    rest_return& s = row.spring;
    if (!s.first) return false;
    s.first = 0;
    const int32_t partner = pair_usage(row.usage_page, row.code);
    // Only a value first seen at an end says nothing of itself.
    if (partner == 0 || !s.settled || s.kind != rest_end) return false;
    for (int k = 0; k < count; ++k) {
        const input_entry& p = rows[k];
        if (k == i || p.kind != input_kind::value || p.usage_page != row.usage_page || p.code != partner) continue;
        if (p.report_id != row.report_id || !p.spring.known || !p.spring.settled) continue;
        if (p.spring.kind == rest_centred && !p.spring.nominal) {
            rest_take_centre(&s);
        } else if (p.spring.kind == rest_end && s.rest > 0.5f && p.spring.rest < 0.5f) {
            rest_take_held(&s);
        } else {
            return false;
        }
        row.rest = rest_shown(s, row.position);
        row.state = rest_away(s, row.position) ? 1 : 0;
        return true;
    }
    return false;
}

int32_t battery_percent_of(const battery_gauge& gauge, uint32_t raw) {
    const hid_field_range r = hid_range_of(gauge.logical_min, gauge.logical_max, gauge.bit_size);
    if (r.max <= r.min) return -1;
    int64_t v = hid_field_value(r, raw);
    if (v < r.min) v = r.min;
    if (v > r.max) v = r.max;
    return static_cast<int32_t>((v - r.min) * 100 / (r.max - r.min));
}
