#include "app/analysis_feed.h"

#include "analysis/analysis_window.h"
#include "app/analysis_rumble.h"
#include "app/controller_names.h"
#include "app/frames.h"
#include "input/hid_rules.h"
#include "input/xinput_rows.h"
#include "platform/counter_clock.h"
#include "view/device_text.h"
#include "view/frame_draw.h"
#include "view/paint_pacing.h"

namespace {

// What identifies the controller in use: another value means it went, came or changed.
uint64_t controller_token(const monitor_state* state) {
    uint64_t t = static_cast<uint64_t>(state->input_source);
    t = t * 1000003u ^ reinterpret_cast<uintptr_t>(state->device_handle);
    t = t * 1000003u ^ static_cast<uint64_t>(state->xinput_user);
    t = t * 1000003u ^ static_cast<uint64_t>(rows_in_use(state));
    t = t * 1000003u ^ static_cast<uint64_t>(state->controller.removed);
    return t + 1;  // never 0, the token of nothing paired yet
}

// The raw range of a value row, as its raw values read.
void row_range(const monitor_state* state, int i, int32_t* min, int32_t* max) {
    const input_entry& row = state->inputs[i];
    if (state->input_source == input_source::xinput) {
        const bool trigger = i < xinput_first_stick_row;
        *min = trigger ? 0 : -32768;
        *max = trigger ? 255 : 32767;
        return;
    }
    const hid_field_range r = hid_range_of(row.logical_min, row.logical_max, row.bit_size);
    *min = r.min < INT32_MIN ? INT32_MIN : static_cast<int32_t>(r.min);
    *max = r.max > INT32_MAX ? INT32_MAX : static_cast<int32_t>(r.max);
}

// What of the pairing the controls follow: the sticks, the values and the motors.
uint64_t pairing_signature(const analysis_state& a) {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(static_cast<uint64_t>(a.stick_count));
    mix(static_cast<uint64_t>(a.value_count));
    mix(a.rumble_capable);
    for (int k = 0; k < a.stick_count; ++k) {
        mix(static_cast<uint32_t>(a.sticks[k].x_row));
        mix(static_cast<uint32_t>(a.sticks[k].y_row));
    }
    return h;
}

// The rows paired into sticks and values; the controls placed for them unless `controls_placed`
// and the pairing came out as it was.
void pair_controller_rows(monitor_state* state, bool controls_placed) {
    analysis_row rows[max_inputs];
    int32_t range_min[max_inputs];
    int32_t range_max[max_inputs];
    const int n = rows_in_use(state);
    const bool xinput = state->input_source == input_source::xinput;
    for (int i = 0; i < n; ++i) {
        const input_entry& e = state->inputs[i];
        rows[i] = analysis_row{layout_name_of(state->pad, i, e.name),
                               static_cast<uint8_t>(e.kind == input_kind::value ? 1 : 0),
                               static_cast<uint8_t>(!xinput && e.usage_page == hid_page_generic_desktop &&
                                                    e.code == hid_usage_hat_switch),
                               e.usage_page,
                               e.code,
                               e.rest,
                               e.rest_known,
                               layout_role_of(state->pad, i)};
        range_min[i] = range_max[i] = 0;
        if (e.kind == input_kind::value) row_range(state, i, &range_min[i], &range_max[i]);
    }
    const int sticks_before = state->analysis.stick_count;
    const int values_before = state->analysis.value_count;
    const uint64_t pairing_before = pairing_signature(state->analysis);
    analysis_pair(&state->analysis, rows, range_min, range_max, n, xinput,
                  xinput && state->xinput_set_state != nullptr);
    // Another controller's sticks and values make another height.
    if (state->analysis.stick_count != sticks_before || state->analysis.value_count != values_before) {
        refit_analysis_window(state->analysis_window, state->analysis);
    }
    // Rows paired again as they were (a stick still waiting for its rest is paired again at
    // every report) leave the controls where they are: moving them is a request to the window
    // system and a repaint each, at every report.
    if (!controls_placed || pairing_signature(state->analysis) != pairing_before) {
        place_analysis_controls(state->analysis_window, state->analysis);
    }
}

}  // namespace

void follow_analysed_controller(monitor_state* state) {
    analysis_state& a = state->analysis;
    analysis_session& session = state->analysis_session;
    const uint64_t token = controller_token(state);
    const bool changed = token != session.controller_token;
    if (!changed && !a.waiting_for_rest) return;
    const bool had_controller = session.controller_token != 0;
    session.controller_token = token;
    if (changed) stop_analysis_rumble(state);
    if (state->controller.removed || rows_in_use(state) == 0) {
        const bool had_figures = a.stick_count > 0 || a.value_count > 0;
        analysis_forget_controller(&a, state->controller.removed ? analysis_controller_gone : analysis_no_controller);
        if (had_figures) refit_analysis_window(state->analysis_window, a);
        place_analysis_controls(state->analysis_window, a);
        return;
    }
    if (changed) {
        // The first controller the window sees is no replacement, nor one after none or a gap.
        const bool replaced = had_controller && a.controller_note != analysis_controller_gone &&
                              a.controller_note != analysis_no_controller;
        analysis_forget_controller(&a, replaced ? analysis_controller_replaced : analysis_controller_in_use);
    }
    // Another controller's rows: its controls are placed whatever they pair into.
    pair_controller_rows(state, !changed);
}

void take_interval_figures(const monitor_state* state, int64_t now, int64_t frequency, interval_figures* all,
                           interval_figures* changed) {
    static_assert(timing_max_stamps <= report_ring_size, "the ring holds the stamps the figures take");
    int64_t stamps[timing_max_stamps];
    const report_rate_state& rate = state->report_rate;
    uint32_t n = timing_stamps(rate.reports, now, frequency, stamps);
    // XInput counts only changes, each step of its packet number stamped by the poll that saw
    // it: the steps one poll saw share its stamp, and the intervals are those between polls
    // that saw a change. Both figures are of them.
    if (rate.xinput) {
        n = distinct_stamps(stamps, n);
        *all = figure_intervals(stamps, n, frequency);
        *changed = *all;
        return;
    }
    *all = figure_intervals(stamps, n, frequency);
    n = timing_stamps(rate.distinct, now, frequency, stamps);
    *changed = figure_intervals(stamps, n, frequency);
}

void analysis_device_line(const monitor_state* state, char* out, size_t size) {
    view_model m = {};
    take_device_fields(*state, &m);
    format_device_name_line(m, out, size);
}

void draw_analysis_now(monitor_state* state) {
    analysis_window_state& w = state->analysis_window;
    const int64_t now = counter_ticks();
    const int64_t frequency = counter_frequency();
    char device[device_name_size + 64];
    analysis_device_line(state, device, sizeof(device));
    analysis_frame_text t = {};
    t.device_line = device;
    t.guide_line = guide_state_text(state);
    t.now = now;
    t.frequency = frequency;
    t.reports_written = state->report_rate.reports.written;
    t.changes_written = state->report_rate.distinct.written;
    take_interval_figures(state, now, frequency, &t.all_reports, &t.changed_reports);
    if (draw_analysis(&w, state->analysis, t)) analysis_figures_shown(&state->analysis);
    if (!w.canvas.drawn) return;
    // Straight into the window, as the main view's frames; without its DC, WM_PAINT shows it.
    const back_buffer& b = w.canvas.buffer;
    const RECT all = {0, 0, b.width, b.height};
    if (!present_rects(w.hwnd, b.dc, &all, 1, 0)) InvalidateRect(w.hwnd, nullptr, FALSE);
}

namespace {

// Between two whole pictures only the sticks move at the frame rate; their plots alone are
// drawn and shown.
void draw_analysis_plots_now(monitor_state* state) {
    analysis_window_state& w = state->analysis_window;
    analysis_frame_text t = {};
    t.now = counter_ticks();
    t.frequency = counter_frequency();
    RECT rects[analysis_max_sticks];
    const int count = draw_analysis_plots(&w, state->analysis, t, rects);
    if (count == 0) return;
    if (!present_rects(w.hwnd, w.canvas.buffer.dc, rects, count, 0)) InvalidateRect(w.hwnd, nullptr, FALSE);
}

}  // namespace

void analysis_after_input(monitor_state* state) {
    analysis_state& a = state->analysis;
    if (!state->analysis_window.shown) return;
    follow_analysed_controller(state);
    if (a.controller_note == analysis_no_controller || a.controller_note == analysis_controller_gone) return;
    analysis_reading readings[max_inputs];
    const int n = rows_in_use(state);
    uint64_t rests = 14695981039346656037ull;
    for (int i = 0; i < n; ++i) {
        const input_entry& e = state->inputs[i];
        readings[i] = analysis_reading{e.raw_value, e.position, e.rest_known ? e.rest : 0.0f};
        const uint64_t centred = e.rest_known ? (rests_near_centre(e.rest) ? 3u : 1u) : 0u;
        rests = (rests ^ centred) * 1099511628211ull;
    }
    // A row's rest that moved into or out of its centre changes which rows make a stick.
    if (rests != state->analysis_session.rest_signature) {
        const bool first = state->analysis_session.rest_signature == 0;
        state->analysis_session.rest_signature = rests;
        if (!first) pair_controller_rows(state, true);
    }
    analysis_observe(&a, readings, n, counter_ticks(), counter_frequency());
}

void analysis_frame(monitor_state* state) {
    const analysis_window_state& w = state->analysis_window;
    if (!w.shown || w.hwnd == nullptr) return;
    // Nothing is drawn before the schedule's next place: the Guide button's read and the rest
    // waits for it too, once a frame however many reports come.
    paint_pacer& pacer = state->analysis_session.pacer;
    const uint64_t now_us = counter_now_us();
    paint_pacer due = pacer;
    pacer_mark(&due);
    if (!pacer_may_paint_now(&due, now_us)) return;
    const int64_t now = counter_ticks();
    const int64_t frequency = counter_frequency();
    follow_analysed_controller(state);
    if (note_xinput_guide(state)) state->analysis.figures_changed = 1;
    analysis_settle(&state->analysis, now, frequency);
    const report_rate_state& rate = state->report_rate;
    if (!analysis_picture_stale(w, state->analysis, rate.reports.written, rate.distinct.written, now, frequency)) {
        return;
    }
    const bool whole = analysis_statistics_due(w, state->analysis, now, frequency);
    // Only the statistics moved, and they wait for their quarter of a second: no frame to spend.
    if (!whole && !analysis_trail_fading(&state->analysis, now, frequency) &&
        !analysis_trail_left_shown(w, state->analysis, now, frequency) &&
        analysis_plots_signature(state->analysis) == w.canvas.plots_drawn) {
        return;
    }
    pacer_painted(&pacer, now_us);
    if (whole) {
        draw_analysis_now(state);
    } else {
        draw_analysis_plots_now(state);
    }
}

void analysis_follow_controller(monitor_state* state) {
    // Hidden, it runs no motor and keeps no figures to follow.
    if (state->analysis_window.shown) follow_analysed_controller(state);
}
