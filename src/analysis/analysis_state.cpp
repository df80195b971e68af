#include "analysis/analysis_state.h"

#include <cstdio>
#include <cstring>

namespace {

float half_travels(float position) { return position * 2.0f - 1.0f; }

void copy_name(char* out, const char* name) { std::snprintf(out, analysis_name_size, "%s", name ? name : ""); }

}  // namespace

void analysis_pair(analysis_state* a, const analysis_row* rows, const int32_t* range_min, const int32_t* range_max,
                   int count, bool xinput, bool rumble) {
    const analysis_pairing p = pair_rows(rows, count, xinput);
    a->stick_count = p.stick_count;
    for (int k = 0; k < p.stick_count; ++k) {
        stick_track& s = a->sticks[k];
        s.x_row = p.stick_x[k];
        s.y_row = p.stick_y[k];
        s.y_up = p.stick_y_up[k];
        reset_stick(&s);
        const char* stick = stick_name_of_roles(rows[s.x_row].role, rows[s.y_row].role);
        // A stick the controller's row names is named once, as the pad calls it.
        copy_name(a->stick_names[k][0], stick != nullptr ? stick : rows[s.x_row].name);
        copy_name(a->stick_names[k][1], stick != nullptr ? "" : rows[s.y_row].name);
        a->stick_levels[k] = static_cast<int64_t>(range_max[s.x_row]) - range_min[s.x_row] + 1;
    }
    a->value_count = p.value_count;
    for (int k = 0; k < p.value_count; ++k) {
        value_track& v = a->values[k];
        const int row = p.value_rows[k];
        v = value_track{};
        v.row = row;
        v.range_min = range_min[row];
        v.range_max = range_max[row];
        v.rest = rows[row].rest_known ? rows[row].rest : 0.0f;
        copy_name(a->value_names[k], rows[row].name);
    }
    a->waiting_for_rest = p.waiting_for_rest;
    a->rumble_capable = rumble ? 1 : 0;
    // A controller that replaced another keeps saying so.
    if (a->controller_note != analysis_controller_replaced) a->controller_note = analysis_controller_in_use;
    a->figures_changed = 1;
}

bool analysis_observe(analysis_state* a, const analysis_reading* readings, int count, int64_t stamp,
                      int64_t frequency) {
    bool moved = false;
    for (int k = 0; k < a->stick_count; ++k) {
        stick_track& s = a->sticks[k];
        if (s.x_row >= count || s.y_row >= count) continue;
        const analysis_reading& x = readings[s.x_row];
        const analysis_reading& y = readings[s.y_row];
        moved = observe_stick(&s, half_travels(x.position), half_travels(y.position), x.raw, y.raw, stamp, frequency) ||
                moved;
    }
    for (int k = 0; k < a->value_count; ++k) {
        value_track& v = a->values[k];
        if (v.row >= count) continue;
        // The rows learn where a value rests from where it comes back to: the mark follows.
        if (readings[v.row].rest != v.rest) {
            v.rest = readings[v.row].rest;
            moved = true;
        }
        moved = observe_value(&v, readings[v.row].raw, readings[v.row].position) || moved;
    }
    if (moved) a->figures_changed = 1;
    return moved;
}

bool analysis_settle(analysis_state* a, int64_t now, int64_t frequency) {
    bool moved = false;
    for (int k = 0; k < a->stick_count; ++k) moved = settle_stick(&a->sticks[k], now, frequency) || moved;
    if (moved) a->figures_changed = 1;
    return moved;
}

void analysis_forget_controller(analysis_state* a, analysis_controller_note note) {
    a->waiting_for_rest = 0;
    a->rumble_capable = 0;
    a->stick_count = 0;
    a->value_count = 0;
    std::memset(a->sticks, 0, sizeof(a->sticks));
    std::memset(a->values, 0, sizeof(a->values));
    a->controller_note = note;
    a->figures_changed = 1;
}

void analysis_reset_stick(analysis_state* a, int stick) {
    if (stick < 0 || stick >= a->stick_count) return;
    reset_stick(&a->sticks[stick]);
    a->figures_changed = 1;
}

bool stick_trail_fading(const stick_track& s, int64_t now, int64_t frequency) {
    const int64_t span = static_cast<int64_t>(trail_ms) * frequency / 1000;
    return s.trail_written != 0 && now - s.trail[(s.trail_written - 1) % trail_size].stamp < span;
}

bool analysis_trail_fading(const analysis_state* a, int64_t now, int64_t frequency) {
    for (int k = 0; k < a->stick_count; ++k) {
        if (stick_trail_fading(a->sticks[k], now, frequency)) return true;
    }
    return false;
}
