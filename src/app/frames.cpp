#include "app/frames.h"

#include "app/actuation_run.h"
#include "app/sampling.h"
#include "input/report_rate.h"
#include "platform/counter_clock.h"
#include "view/frame_build.h"
#include "view/frame_clock.h"
#include "view/frame_draw.h"
#include "view/meter.h"

namespace {

// Whether the rate line's count still falls to the 0/s it will show without another report.
bool readout_moving(const monitor_state* state, int64_t now_ticks) {
    return state->input_count > 0 &&
           report_rate_moving(&state->report_rate, rate_shown_zero(state->view), now_ticks);
}

// When the rate line's count reaches 0/s: a second after the newest report; 0 for none.
uint64_t readout_zero_us(const monitor_state* state, const counter_moment& now) {
    const report_rate_state& rate = state->report_rate;
    if (rate.reports.written == 0) return 0;
    const int64_t newest = rate.reports.stamps[(rate.reports.written - 1) % report_ring_size];
    const int64_t age = now.ticks - newest;
    const uint64_t age_us =
        age > 0 ? static_cast<uint64_t>(age) * 1000000u / static_cast<uint64_t>(counter_frequency()) : 0;
    return age_us >= 1000000u ? now.us : now.us + (1000000u - age_us);
}

// Whether the rate line's count may be drawn anew at `now`: a quarter of a second after it
// last was, or at once when it reads 0/s.
bool readout_due(const monitor_state* state, const counter_moment& now) {
    if (!readout_moving(state, now.ticks)) return false;
    return rate_line_may_change(state->view, now.us) || readout_is_zero(read_report_rate(&state->report_rate));
}

// What moves on the view at the frame rate by itself: a running test, its end, a falling meter.
bool animating_at_frame_rate(const monitor_state* state) {
    return state->test_running || state->view.test_end_frame || !meter_at_rest(state->smoothed_rate, state->best_rate);
}

// What keeps the timer at the frame rate: something to draw or animate, an XInput pad that is
// awake (its state can come after the raw input that announced it), or a device change still
// settling that is looked at again from it. The analysis window, while it shows, draws from the
// same frames. The rate line's falling count alone wakes it only when the line may change; an
// XInput pad at rest, slowly.
frame_timer_need frame_timer_needed(const monitor_state* state, int64_t now_ticks) {
    if (state->view.pacer.dirty || animating_at_frame_rate(state) || xinput_pad_needs_frame_ticks(state) ||
        state->hotplug.change_pending || state->hotplug.arrival_pending || state->analysis_window.shown) {
        return frame_timer_need::frames;
    }
    if (readout_moving(state, now_ticks)) return frame_timer_need::readout;
    return xinput_pad_needs_rest_ticks(state) ? frame_timer_need::rest : frame_timer_need::none;
}

// The rate line's moment of 0/s matters only to a timer kept for the rate line.
uint64_t line_zero_us_for(const monitor_state* state, frame_timer_need need, const counter_moment& now) {
    return need == frame_timer_need::readout ? readout_zero_us(state, now) : 0;
}

RECT client_of(const monitor_state* state) {
    RECT client = {};
    GetClientRect(state->hwnd, &client);
    return client;
}

// The whole view in its own coordinates: as wide as the client area, and as tall as the view
// when the window is shorter than it (the window then shows the band it is scrolled to).
RECT view_area(const monitor_state* state, const RECT& client) {
    const LONG height = state->window.view_height;
    return RECT{0, 0, client.right, height > client.bottom ? height : client.bottom};
}

int view_scroll(const monitor_state* state, const RECT& client) {
    const LONG most = view_area(state, client).bottom - client.bottom;
    const int32_t y = state->window.view_scroll_y;
    if (y < 0) {
        return 0;
    }
    return y > most ? static_cast<int>(most) : y;
}

uint32_t test_elapsed_ms(const monitor_state* state) {
    // Ticks wrap every 49.7 days; the unsigned difference stays right across the wrap.
    return static_cast<uint32_t>(GetTickCount() - state->test_start_tick);
}

// What time moves on the record before a frame: the meter's rates, once a frame, and the
// readout's look that times its standard rate. The message steps take it right before they
// draw; the frame itself only reads.
void step_rates_for_frame(monitor_state* state) {
    // The splash has no meter and no readout.
    if (rows_in_use(state) == 0) return;
    // A test that has just ended is measured once more, as the frame that ends a test measures it.
    const bool running = state->test_running != 0 || state->view.test_end_frame != 0;
    const uint32_t elapsed = running ? test_elapsed_ms(state) : 0;
    state->current_rate = next_current_rate(running, state->test_count, elapsed, state->current_rate);
    state->smoothed_rate = next_smoothed_rate(state->current_rate, state->smoothed_rate);
    look_at_report_rate(&state->report_rate);
}

// The readout a frame shows.
report_rate_summary rate_shown(const monitor_state& s) {
    if (rows_in_use(&s) == 0) return report_rate_summary{};
    report_rate_summary rate = read_report_rate(&s.report_rate);
    // An XInput pad is labelled as one before its first change is counted.
    if (s.input_source == input_source::xinput) rate.xinput = 1;
    return rate;
}

}  // namespace

void take_device_fields(const monitor_state& s, view_model* m) {
    m->inputs = s.inputs;
    m->rows = rows_in_use(&s);
    m->input_source = s.input_source;
    m->xinput_user = s.xinput_user;
    m->device_name = s.device_name;
    m->identity = &s.controller.identity;
    m->pad = &s.pad;
    m->xinput_pad = &s.controller.xinput_pad;
    // Only a HID controller has a battery gauge or inputs left off of its own.
    const bool hid = s.input_source == input_source::hid;
    m->battery_percent = hid && s.controller.battery.present ? s.controller.battery.percent : -1;
    m->not_shown = hid ? s.controller.not_shown : rows_not_shown{};
    m->controller_removed = s.controller.removed;
}

namespace {

view_model model_of(const monitor_state& s, const RECT& area, const report_rate_summary& rate) {
    view_model m = {};
    take_device_fields(s, &m);
    m.input_state_text = s.input_state_text;
    m.layout = current_view_layout(&s);
    m.area = area;
    m.scroll_y = s.window.view_scroll_y;
    m.font = s.font;
    m.label_font = s.view.label_font;
    m.small_label_font = s.view.small_label_font;
    m.tiny_label_font = s.view.tiny_label_font;
    m.splash_title_font = s.view.splash_title_font;
    m.splash_notice_font = s.view.splash_notice_font;
    m.test_ready = s.test_ready;
    m.test_running = s.test_running;
    m.test_end_frame = s.view.test_end_frame;
    m.test_input = s.test_input;
    m.test_count = s.test_count;
    m.last_test_count = s.last_test_count;
    m.test_elapsed_ms = s.test_running ? test_elapsed_ms(&s) : 0;
    m.smoothed_rate = s.smoothed_rate;
    m.best_rate = s.best_rate;
    m.presses = &s.press_log;
    m.scores_not_saved = scores_not_saved_reason(s.score_file);
    m.xinput_state_known = s.controller.xinput_state_known;
    m.reports_seen = s.report_rate.reports.written > 0;
    m.rate = rate;
    m.mapping = &s.mapping;
    m.mapping_window_shown = s.mapping_window_shown;
    RECT panel = {};
    if (s.mapping.selecting && s.mapping_window_shown && GetClientRect(s.mapping_hwnd, &panel)) {
        m.overlay_known = 1;
        m.overlay_width = panel.right - panel.left;
        m.overlay_height = panel.bottom - panel.top;
    }
    return m;
}

}  // namespace

void mark_view_dirty(monitor_state* state) { mark_frame_dirty(&state->view, state->hwnd); }

void note_view_changed(monitor_state* state) { pacer_mark(&state->view.pacer); }

void paint_view_now(monitor_state* state) {
    mark_view_dirty(state);
    render_next_frame(state);
    UpdateWindow(state->hwnd);
}

void on_frame_tick(monitor_state* state) {
    end_test_on_time(state);
    counter_moment now = counter_moment_now();
    // The rate line's falling count alone is drawn only when the line may show it.
    if (animating_at_frame_rate(state) || readout_due(state, now)) {
        note_view_changed(state);
    }
    // A frame takes time of its own: the timer is set from after it.
    if (frame_tick_draws(&state->view, now.us)) {
        render_next_frame(state);
        now = counter_moment_now();
    }
    const frame_timer_need need = frame_timer_needed(state, now.ticks);
    arm_frame_timer(&state->view, state->hwnd, need, now.us, true, line_zero_us_for(state, need, now));
}

bool paint_if_due(monitor_state* state, uint64_t now_us) {
    if (!pacer_may_paint_now(&state->view.pacer, now_us)) {
        return false;
    }
    render_next_frame(state);
    // A frame shown straight in needs no paint; one that could not be waits for it.
    if (state->view.frame_waiting) {
        UpdateWindow(state->hwnd);
    }
    return true;
}

void end_test_on_time(monitor_state* state) {
    if (!state->test_running || !test_time_is_up(GetTickCount(), state->test_start_tick)) {
        return;
    }
    finish_test(state);
    note_test_end_frame(&state->view);
    mark_view_dirty(state);
}

bool main_view_animating(const monitor_state* state) {
    return animating_at_frame_rate(state) || readout_moving(state, counter_ticks());
}

void keep_frame_timer(monitor_state* state, const counter_moment& now) {
    const frame_timer_need need = frame_timer_needed(state, now.ticks);
    arm_frame_timer(&state->view, state->hwnd, need, now.us, false, line_zero_us_for(state, need, now));
}

void render_next_frame(monitor_state* state) {
    step_rates_for_frame(state);
    render_view(state);
}

void render_view(monitor_state* state) {
    view_frame& v = state->view;
    // This frame shows every change marked so far; what it marks itself is for the next one.
    const uint64_t now_us = counter_now_us();
    const paint_pacer before = v.pacer;
    pacer_painted(&v.pacer, now_us);
    const RECT client = client_of(state);
    ensure_view_fonts(&v, state->window.dpi);
    const RECT area = view_area(state, client);
    const bool fresh =
        area.right > 0 && area.bottom > 0 && ensure_back_buffer(&v, state->hwnd, area.right, area.bottom);

    const monitor_state& record = *state;
    report_rate_summary rate = rate_shown(record);
    // Whether the readout drew more than 0/s is the view's own: it decides when the readout rests.
    if (rows_in_use(state) > 0) {
        rate = rate_line_for_frame(&v, rate, now_us);
        note_rate_shown(&v, readout_is_zero(rate));
    }
    display_list next;
    build_frame(model_of(record, area, rate), &next);
    if (!draw_frame(&v, state->hwnd, next, area, view_scroll(state, client), fresh)) {
        // Nothing differed: the frame shows nothing and takes no place in the schedule, so a
        // change right after it is shown at once.
        v.pacer = before;
        v.pacer.dirty = 0;
    }
    // The frame that showed a test's end is followed by one with its result.
    if (take_test_end_frame(&v)) {
        mark_view_dirty(state);
    }
}

bool view_frame_ready(const monitor_state* state) {
    return frame_ready_for(state->view, view_area(state, client_of(state)));
}

void paint_main_view(monitor_state* state, HDC hdc, const RECT& area) {
    const RECT client = client_of(state);
    present_frame(&state->view, hdc, area, view_area(state, client), view_scroll(state, client));
}

void repaint_whole_view(monitor_state* state) {
    request_whole_frame(&state->view);
    mark_view_dirty(state);
}

void release_view_resources(monitor_state* state) { release_frame_resources(&state->view); }
