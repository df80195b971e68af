#include "view/test_panel.h"

#include <cstdio>

#include "actuation/actuation_test.h"
#include "actuation/score_rules.h"
#include "view/frame_clock.h"
#include "view/layout.h"
#include "view/measure_view.h"
#include "view/meter.h"
#include "view/paint_tools.h"

using view::black;
using view::red;

namespace {

constexpr COLORREF meter_grey = 0xC8C8C8;
constexpr COLORREF button_face = 0xDCDCDC;

// Ticks wrap every 49.7 days; the unsigned difference stays right across the wrap.
uint32_t elapsed_since_start(const monitor_state* state) {
    return static_cast<uint32_t>(GetTickCount() - state->test_start_tick);
}

view_layout layout_of(const monitor_state* state) { return current_view_layout(state); }

void paint_running(monitor_state* state, display_list* frame, uint32_t elapsed) {
    const view_layout layout = layout_of(state);
    char countdown[64];
    format_countdown(countdown, sizeof(countdown), test_length_ms - elapsed);
    char count_line[64];
    std::snprintf(count_line, sizeof(count_line), "Testing input %d... Count: %d", state->test_input,
                  state->test_count);
    put_text(frame, slot_countdown, layout.countdown, countdown, DT_RIGHT, red, state->font);
    put_text(frame, slot_live_count, layout.live_count, count_line, DT_CENTER, black, state->font);
}

void paint_last_result(const monitor_state* state, display_list* frame) {
    char line[128];
    std::snprintf(line, sizeof(line), "Last test: %d actuations in 5 seconds (%.1f per second)",
                  state->last_test_count, static_cast<double>(result_rate(state->last_test_count)));
    put_text(frame, slot_last_result, layout_of(state).last_result, line, DT_CENTER, red, state->font);
}

}  // namespace

void paint_test_panel(monitor_state* state, display_list* frame) {
    // The frame that ends a test is the first one at or after its 5000 ms, or the first one
    // after another message ended it: it still measures the test on the meter and shows no
    // button; the result line and the button come with the next frame.
    const bool end_frame = state->view.test_end_frame != 0 ||
                           (state->test_running && test_time_is_up(GetTickCount(), state->test_start_tick));
    // The meter goes first, so the frame that ends a test still shows that test's rate.
    paint_speed_meter(state, frame);
    if (end_frame) {
        if (state->test_running) {
            finish_test(state);
        }
        state->view.test_end_frame = 0;
        mark_view_dirty(state, nullptr);
        return;
    }
    if (state->test_running) {
        paint_running(state, frame, elapsed_since_start(state));
        return;
    }
    if (state->last_test_count > 0) {
        paint_last_result(state, frame);
        paint_press_figures(state, frame);
    }
    paint_start_button(state, frame);
    if (state->test_ready) {
        put_text(frame, slot_armed_prompt, layout_of(state).armed_prompt,
                 "Press any button or move joystick to start test...", DT_CENTER, black, state->font);
    }
}

void paint_speed_meter(monitor_state* state, display_list* frame) {
    char text[32];
    format_top_rate(text, sizeof(text), state->best_rate);
    const view_layout layout = layout_of(state);
    put_text(frame, slot_top_rate, layout.top_rate, text, DT_CENTER, black, state->font);
    put_fill(frame, slot_meter_frame, layout.meter_frame, meter_grey, true);

    // A test that another message has just ended is measured once more, as the frame that
    // ends a test measures it.
    const bool running = state->test_running != 0 || state->view.test_end_frame != 0;
    const uint32_t elapsed = running ? elapsed_since_start(state) : 0;
    state->current_rate = next_current_rate(running, state->test_count, elapsed, state->current_rate);
    state->smoothed_rate = next_smoothed_rate(state->current_rate, state->smoothed_rate);

    const meter_bar bar = meter_bar_for(state->smoothed_rate, state->best_rate);
    if (bar.drawn) {
        // A top of 480 is an empty rectangle: it draws nothing.
        put_fill(frame, slot_meter_bar, layout_meter_bar(layout, bar.top), bar.color, false);
    }
    format_rate(text, sizeof(text), state->smoothed_rate);
    put_text(frame, slot_rate_text, layout.rate_text, text, DT_RIGHT, black, state->font);
}

void paint_start_button(monitor_state* state, display_list* frame) {
    // Discovery gives start_button_rect the same place, so the click and the picture agree.
    const RECT button = layout_of(state).start_button;
    put_fill(frame, slot_button, button, button_face, true);
    put_text(frame, slot_button_caption, button, "Start Input Test", DT_CENTER | DT_VCENTER | DT_SINGLELINE, black,
             state->font);
}
