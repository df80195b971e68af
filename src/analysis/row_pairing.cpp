#include "analysis/row_pairing.h"

#include "input/xinput_rows.h"

namespace {

// HID Usage Tables, Generic Desktop page: X 0x30, Y 0x31, Z 0x32, Rx 0x33, Ry 0x34, Rz 0x35.
constexpr int32_t page_generic_desktop = 0x01;
constexpr int32_t hid_pairs[analysis_max_sticks][2] = {{0x30, 0x31}, {0x32, 0x35}, {0x33, 0x34}};
// The XInput table: the two triggers, then the left stick's X and Y and the right stick's.
constexpr int xinput_trigger_rows[2] = {xinput_first_trigger_row, xinput_first_trigger_row + 1};
constexpr int xinput_stick_rows[2][2] = {{xinput_first_stick_row, xinput_first_stick_row + 1},
                                         {xinput_first_stick_row + 2, xinput_first_stick_row + 3}};
static_assert(xinput_first_stick_row + 3 == xinput_last_stick_row, "two sticks of two rows");

int find_axis(const analysis_row* rows, int count, int32_t usage) {
    for (int i = 0; i < count; ++i) {
        const analysis_row& r = rows[i];
        if (r.is_value && !r.is_hat && r.usage_page == page_generic_desktop && r.code == usage) return i;
    }
    return -1;
}

bool rests_centred(const analysis_row& r) { return rests_near_centre(r.rest); }

void add_value(analysis_pairing* p, int row) {
    if (p->value_count < analysis_max_rows) p->value_rows[p->value_count++] = row;
}

// The sticks the rows' roles name; false when no row has a stick role.
bool pair_by_roles(const analysis_row* rows, int count, analysis_pairing* p) {
    int role_row[role_right_y + 1];
    for (int& r : role_row) r = -1;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const uint8_t role = rows[i].role;
        if (role < role_left_x || role > role_right_y || !rows[i].is_value || rows[i].is_hat) continue;
        if (role_row[role] < 0) role_row[role] = i;
        any = true;
    }
    if (!any) return false;
    bool in_stick[analysis_max_rows] = {};
    const int pairs[2][2] = {{role_left_x, role_left_y}, {role_right_x, role_right_y}};
    for (const auto& pair : pairs) {
        const int x = role_row[pair[0]];
        const int y = role_row[pair[1]];
        if (x < 0 || y < 0) continue;
        p->stick_x[p->stick_count] = x;
        p->stick_y[p->stick_count] = y;
        p->stick_y_up[p->stick_count] = 0;
        ++p->stick_count;
        in_stick[x] = in_stick[y] = true;
    }
    for (int i = 0; i < count; ++i) {
        if (rows[i].is_value && !rows[i].is_hat && !in_stick[i]) add_value(p, i);
    }
    return true;
}

}  // namespace

uint8_t layout_role_of(const pad_layout& layout, int index) {
    if (layout.kind != pad_layout_kind::row) return role_none;
    for (int k = 0; k < 4; ++k) {
        if (layout.stick_rows[k] == index) return static_cast<uint8_t>(role_left_x + k);
    }
    for (int k = 0; k < 2; ++k) {
        if (layout.trigger_rows[k] == index) return static_cast<uint8_t>(role_left_trigger + k);
    }
    return role_none;
}

const char* layout_name_of(const pad_layout& layout, int index, const char* label) {
    if (layout.kind != pad_layout_kind::row) return label;
    return pad_name_or(layout, index, label);
}

const char* stick_name_of_roles(uint8_t x_role, uint8_t y_role) {
    if (x_role == role_left_x && y_role == role_left_y) return "Left Stick";
    if (x_role == role_right_x && y_role == role_right_y) return "Right Stick";
    return nullptr;
}

bool rests_near_centre(float rest) {
    const float off = rest > 0.5f ? rest - 0.5f : 0.5f - rest;
    return off <= stick_rest_band;
}

analysis_pairing pair_rows(const analysis_row* rows, int count, bool xinput) {
    analysis_pairing p = {};
    if (count < 0) count = 0;
    if (count > analysis_max_rows) count = analysis_max_rows;
    if (xinput) {
        for (const int row : xinput_trigger_rows) {
            if (row < count && rows[row].is_value) add_value(&p, row);
        }
        for (const auto& pair : xinput_stick_rows) {
            if (pair[1] >= count || !rows[pair[0]].is_value || !rows[pair[1]].is_value) continue;
            p.stick_x[p.stick_count] = pair[0];
            p.stick_y[p.stick_count] = pair[1];
            p.stick_y_up[p.stick_count] = 1;
            ++p.stick_count;
        }
        return p;
    }

    if (pair_by_roles(rows, count, &p)) return p;
    bool in_stick[analysis_max_rows] = {};
    for (const auto& pair : hid_pairs) {
        const int x = find_axis(rows, count, pair[0]);
        const int y = find_axis(rows, count, pair[1]);
        if (x < 0 || y < 0) continue;
        if (!rows[x].rest_known || !rows[y].rest_known) {
            p.waiting_for_rest = 1;
            continue;
        }
        if (!rests_centred(rows[x]) || !rests_centred(rows[y])) continue;
        p.stick_x[p.stick_count] = x;
        p.stick_y[p.stick_count] = y;
        p.stick_y_up[p.stick_count] = 0;
        ++p.stick_count;
        in_stick[x] = in_stick[y] = true;
    }
    for (int i = 0; i < count; ++i) {
        if (rows[i].is_value && !rows[i].is_hat && !in_stick[i]) add_value(&p, i);
    }
    return p;
}
