#include "view/test_panel.h"

#include <cstdio>

#include "actuation/actuation_test.h"
#include "actuation/score_rules.h"
#include "view/layout.h"
#include "view/measure_view.h"
#include "view/meter.h"
#include "view/paint_tools.h"

using view::black;
using view::draw_text;
using view::fill_solid;
using view::red;

namespace {

constexpr COLORREF meter_grey = 0xC8C8C8;
constexpr COLORREF button_face = 0xDCDCDC;

// Ticks wrap every 49.7 days; the unsigned difference stays right across the wrap.
uint32_t elapsed_since_start(const monitor_state* state) {
    return static_cast<uint32_t>(GetTickCount() - state->test_start_tick);
}

view_layout layout_of(const monitor_state* state) { return current_view_layout(state); }

void paint_running(monitor_state* state, HDC hdc, uint32_t elapsed) {
    const view_layout layout = layout_of(state);
    char countdown[64];
    format_countdown(countdown, sizeof(countdown), test_length_ms - elapsed);
    char count_line[64];
    std::snprintf(count_line, sizeof(count_line), "Testing input %d... Count: %d", state->test_input,
                  state->test_count);

    HGDIOBJ kept = view::select_font(hdc, state->font);
    SetTextColor(hdc, red);
    draw_text(hdc, countdown, layout.countdown, DT_RIGHT);
    SetTextColor(hdc, black);
    draw_text(hdc, count_line, layout.live_count, DT_CENTER);
    view::restore_font(hdc, kept);
}

void paint_last_result(const monitor_state* state, HDC hdc) {
    char line[128];
    std::snprintf(line, sizeof(line), "Last test: %d actuations in 5 seconds (%.1f per second)",
                  state->last_test_count, static_cast<double>(result_rate(state->last_test_count)));
    SetTextColor(hdc, red);
    draw_text(hdc, line, layout_of(state).last_result, DT_CENTER);
    SetTextColor(hdc, black);
}

}  // namespace

void paint_test_panel(monitor_state* state, HDC hdc) {
    // The meter goes first, so the redraw that ends a test still shows that test's rate.
    paint_speed_meter(state, hdc);
    if (state->test_running) {
        const uint32_t now = GetTickCount();
        if (test_time_is_up(now, state->test_start_tick)) {
            // Nothing more this time: the result line and the button come with the next redraw.
            finish_test(state);
            return;
        }
        paint_running(state, hdc, static_cast<uint32_t>(now - state->test_start_tick));
        return;
    }
    if (state->last_test_count > 0) {
        paint_last_result(state, hdc);
        paint_press_figures(state, hdc);
    }
    paint_start_button(state, hdc);
    if (state->test_ready) {
        draw_text(hdc, "Press any button or move joystick to start test...", layout_of(state).armed_prompt,
                  DT_CENTER);
    }
}

void paint_speed_meter(monitor_state* state, HDC hdc) {
    const view_layout layout = layout_of(state);
    char text[32];
    format_top_rate(text, sizeof(text), state->best_rate);
    draw_text(hdc, text, layout.top_rate, DT_CENTER);

    fill_solid(hdc, layout.meter_frame, meter_grey);
    view::frame_black(hdc, layout.meter_frame);

    const bool running = state->test_running != 0;
    const uint32_t elapsed = running ? elapsed_since_start(state) : 0;
    state->current_rate = next_current_rate(running, state->test_count, elapsed, state->current_rate);
    state->smoothed_rate = next_smoothed_rate(state->current_rate, state->smoothed_rate);

    const meter_bar bar = meter_bar_for(state->smoothed_rate, state->best_rate);
    if (bar.drawn) {
        // A top of 480 is an empty rectangle: the fill draws nothing.
        fill_solid(hdc, layout_meter_bar(layout, bar.top), bar.color);
    }
    format_rate(text, sizeof(text), state->smoothed_rate);
    draw_text(hdc, text, layout.rate_text, DT_RIGHT);
}

void paint_start_button(monitor_state* state, HDC hdc) {
    // Discovery gives start_button_rect the same place, so the click and the picture agree.
    const RECT button = layout_of(state).start_button;
    fill_solid(hdc, button, button_face);
    view::frame_black(hdc, button);
    draw_text(hdc, "Start Input Test", button, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
