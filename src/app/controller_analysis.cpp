#include "app/controller_analysis.h"

#include <cstdio>
#include <cstring>

#include "actuation/press_analysis.h"
#include "analysis/analysis_report.h"
#include "analysis/analysis_window.h"
#include "analysis/report_timing.h"
#include "app/controller_names.h"
#include "app/frames.h"
#include "app/program_icon.h"
#include "input/hid_rules.h"
#include "input/xinput_rows.h"
#include "platform/diag.h"
#include "view/device_text.h"
#include "view/paint_pacing.h"
#include "view/present.h"

namespace {

constexpr WPARAM key_a = 0x41;
constexpr size_t report_text_size = 32768;

monitor_state* state_of(HWND hwnd) { return reinterpret_cast<monitor_state*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

int64_t counter_now() {
    LARGE_INTEGER now;
    now.QuadPart = 0;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int64_t counter_frequency() {
    LARGE_INTEGER f;
    f.QuadPart = 0;
    QueryPerformanceFrequency(&f);
    return f.QuadPart > 0 ? f.QuadPart : 1;
}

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

void pair_controller_rows(monitor_state* state) {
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
    analysis_pair(&state->analysis, rows, range_min, range_max, n, xinput,
                  xinput && state->xinput_set_state != nullptr);
    place_analysis_controls(&state->analysis);
}

void run_motors(monitor_state* state, uint8_t motors) {
    if (state->input_source != input_source::xinput || state->xinput_set_state == nullptr) return;
    XINPUT_VIBRATION v = {};
    v.wLeftMotorSpeed = (motors & rumble_low) != 0 ? 65535 : 0;
    v.wRightMotorSpeed = (motors & rumble_high) != 0 ? 65535 : 0;
    state->xinput_set_state(static_cast<DWORD>(state->xinput_user), &v);
    state->analysis_session.rumble_motors = motors;
}

void stop_rumble(monitor_state* state) {
    if (state->analysis.hwnd != nullptr) KillTimer(state->analysis.hwnd, analysis_rumble_timer_id);
    if (state->analysis_session.rumble_motors == 0) return;
    run_motors(state, 0);
    state->analysis_session.rumble_motors = 0;
}

void start_rumble(monitor_state* state, uint8_t motors) {
    if (!state->analysis.rumble_capable || state->controller.removed) return;
    run_motors(state, motors);
    // A second press runs the motor for a full second again.
    SetTimer(state->analysis.hwnd, analysis_rumble_timer_id, rumble_ms, nullptr);
}

// The controller in use now against the one the figures are of.
void follow_controller(monitor_state* state) {
    analysis_state& a = state->analysis;
    analysis_session& session = state->analysis_session;
    const uint64_t token = controller_token(state);
    const bool changed = token != session.controller_token;
    if (!changed && !a.waiting_for_rest) return;
    const bool had_controller = session.controller_token != 0;
    session.controller_token = token;
    if (changed) stop_rumble(state);
    if (state->controller.removed || rows_in_use(state) == 0) {
        analysis_forget_controller(&a, state->controller.removed ? analysis_controller_gone : analysis_no_controller);
        place_analysis_controls(&a);
        return;
    }
    if (changed) {
        // The first controller the window sees is no replacement, nor one after none or a gap.
        const bool replaced = had_controller && a.controller_note != analysis_controller_gone &&
                              a.controller_note != analysis_no_controller;
        analysis_forget_controller(&a, replaced ? analysis_controller_replaced : analysis_controller_in_use);
    }
    pair_controller_rows(state);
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

// The main view's device line, from what it reads of the record.
void device_line_of(const monitor_state* state, char* out, size_t size) {
    view_model m = {};
    take_device_fields(*state, &m);
    format_device_name_line(m, out, size);
}

void draw_now(monitor_state* state) {
    analysis_state& a = state->analysis;
    const int64_t now = counter_now();
    const int64_t frequency = counter_frequency();
    char device[device_name_size + 64];
    device_line_of(state, device, sizeof(device));
    analysis_frame_text t = {};
    t.device_line = device;
    t.guide_line = guide_state_text(state);
    t.now = now;
    t.frequency = frequency;
    t.reports_written = state->report_rate.reports.written;
    t.changes_written = state->report_rate.distinct.written;
    take_interval_figures(state, now, frequency, &t.all_reports, &t.changed_reports);
    draw_analysis(&a, t);
    if (!a.canvas.drawn) return;
    // Straight into the window, as the main view's frames; without its DC, WM_PAINT shows it.
    const RECT all = {0, 0, a.canvas.width, a.canvas.height};
    if (!present_rects(a.hwnd, a.canvas.dc, &all, 1, 0)) InvalidateRect(a.hwnd, nullptr, FALSE);
}

void save_report(monitor_state* state) {
    const int64_t now = counter_now();
    const int64_t frequency = counter_frequency();
    char device[device_name_size + 64];
    device_line_of(state, device, sizeof(device));
    char press[256];
    analysis_report r = {};
    r.device_line = device;
    char layout[pad_report_lines_size];
    r.layout_lines = format_controller_layout_lines(state, layout, sizeof(layout));
    if (state->press_log.last_analysis_valid) {
        format_press_analysis(press, sizeof(press), state->press_log.last_analysis);
        r.press_line = press;
    }
    take_interval_figures(state, now, frequency, &r.all_reports, &r.changed_reports);
    r.analysis = &state->analysis;
    char* text = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, report_text_size));
    if (text == nullptr) {
        diag_line("Failed to save report: %s\n", analysis_report_file);
        return;
    }
    const size_t length = format_analysis_report(text, report_text_size, r);
    if (save_analysis_report(text, length)) {
        diag_line("Report saved: %s\n", analysis_report_file);
    } else {
        diag_line("Failed to save report: %s\n", analysis_report_file);
    }
    HeapFree(GetProcessHeap(), 0, text);
}

void hide_analysis(monitor_state* state) {
    stop_rumble(state);
    show_analysis_window(&state->analysis, false);
}

void on_command(monitor_state* state, int id) {
    analysis_state& a = state->analysis;
    if (id >= analysis_id_reset && id < analysis_id_reset + analysis_max_sticks) {
        analysis_reset_stick(&a, id - analysis_id_reset);
    } else if (id == analysis_id_low_motor) {
        start_rumble(state, rumble_low);
    } else if (id == analysis_id_high_motor) {
        start_rumble(state, rumble_high);
    } else if (id == analysis_id_both_motors) {
        start_rumble(state, rumble_low | rumble_high);
    } else if (id == analysis_id_save) {
        save_report(state);
    }
}

}  // namespace

void toggle_analysis_window(monitor_state* state) {
    analysis_state& a = state->analysis;
    if (a.shown) {
        hide_analysis(state);
        return;
    }
    if (a.hwnd == nullptr) {
        follow_controller(state);
        const program_icons icons = load_program_icons(GetModuleHandleA(nullptr));
        const analysis_window_class cls = {analysis_window_proc, icons.icon, icons.small_icon};
        if (!create_analysis_window(&a, cls, state->hwnd, state->window.dpi, state)) return;
    }
    show_analysis_window(&a, true);
    follow_controller(state);
    // Where the controller is now, once it has said anything: the window opens showing it.
    if (state->report_rate.reports.written > 0 || state->controller.xinput_state_known) analysis_after_input(state);
    draw_now(state);
    // The window's frames come from the frame timer, which now runs while it shows.
    keep_frame_timer(state);
}

void analysis_after_input(monitor_state* state) {
    analysis_state& a = state->analysis;
    if (!a.shown) return;
    follow_controller(state);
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
        if (!first) pair_controller_rows(state);
    }
    analysis_observe(&a, readings, n, counter_now(), counter_frequency());
}

void analysis_frame(monitor_state* state, bool from_timer) {
    analysis_state& a = state->analysis;
    if (!a.shown || a.hwnd == nullptr) return;
    const int64_t now = counter_now();
    const int64_t frequency = counter_frequency();
    // After input, a picture only when the last one is a frame old, as the main view's pacing.
    if (!from_timer && a.canvas.drawn &&
        static_cast<uint64_t>(now - a.canvas.drawn_at) * 1000000u / static_cast<uint64_t>(frequency) <
            frame_min_gap_us) {
        return;
    }
    follow_controller(state);
    if (note_xinput_guide(state)) a.figures_changed = 1;
    analysis_settle(&a, now, frequency);
    const report_rate_state& rate = state->report_rate;
    if (!analysis_picture_stale(&a, rate.reports.written, rate.distinct.written, now, frequency)) return;
    draw_now(state);
}

void analysis_follow_controller(monitor_state* state) {
    // Hidden, it runs no motor and keeps no figures to follow.
    if (state->analysis.shown) follow_controller(state);
}

void stop_analysis_rumble(monitor_state* state) { stop_rumble(state); }

void release_analysis(monitor_state* state) {
    stop_rumble(state);
    destroy_analysis_window(&state->analysis);
}

LRESULT CALLBACK analysis_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    monitor_state* state = state_of(hwnd);
    if (state == nullptr) return DefWindowProcA(hwnd, msg, wparam, lparam);
    analysis_state& a = state->analysis;
    switch (msg) {
    case WM_CLOSE:
        // Closing only hides: the figures stay for the next time it is shown.
        hide_analysis(state);
        return 0;
    case WM_KEYDOWN:
        if (wparam != key_a) return DefWindowProcA(hwnd, msg, wparam, lparam);
        toggle_analysis_window(state);
        return 0;
    case WM_COMMAND:
        on_command(state, LOWORD(wparam));
        return 0;
    case WM_TIMER:
        if (wparam == analysis_rumble_timer_id) stop_rumble(state);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // A picture of another size (the window was resized) is drawn again first; drawing
        // it asks for this paint again, which then only copies it.
        if (!analysis_picture_fits(&a)) {
            EndPaint(hwnd, &ps);
            draw_now(state);
            return 0;
        }
        paint_analysis(&a, dc, ps.rcPaint);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_GETMINMAXINFO:
        if (lparam != 0) analysis_min_track_size(&a, reinterpret_cast<MINMAXINFO*>(lparam));
        return 0;
    case WM_DPICHANGED: {
        const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
        if (suggested == nullptr) return DefWindowProcA(hwnd, msg, wparam, lparam);
        analysis_dpi_changed(&a, HIWORD(wparam), *suggested);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
}
