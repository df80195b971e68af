#include "view/frame_build.h"

#include <cstdio>

#include "actuation/actuation_rules.h"
#include "actuation/score_rules.h"
#include "platform/palette.h"
#include "view/layout.h"
#include "view/measure_view.h"
#include "view/meter.h"

namespace {

void put_running_test(const view_model& model, display_list* frame) {
    char countdown[64];
    format_countdown(countdown, sizeof(countdown), test_length_ms - model.test_elapsed_ms);
    char count_line[64];
    std::snprintf(count_line, sizeof(count_line), "Testing input %d... Count: %d", model.test_input, model.test_count);
    put_text(frame, slot_countdown, model.layout.countdown, countdown, DT_RIGHT, palette::red, model.font);
    put_text(frame, slot_live_count, model.layout.live_count, count_line, DT_CENTER, palette::black, model.font);
}

void put_last_result(const view_model& model, display_list* frame) {
    char line[128];
    std::snprintf(line, sizeof(line), "Last test: %d actuations in 5 seconds (%.1f per second)", model.last_test_count,
                  static_cast<double>(result_rate(model.last_test_count)));
    put_text(frame, slot_last_result, model.layout.last_result, line, DT_CENTER, palette::red, model.font);
}

}  // namespace

void put_actuation_panel(const view_model& model, display_list* frame) {
    put_speed_meter(model, frame);
    // The frame that ends a test still measures it on the meter and shows no button; the
    // result line and the button come with the next frame.
    if (model.test_end_frame) {
        return;
    }
    if (model.test_running) {
        put_running_test(model, frame);
        return;
    }
    if (model.last_test_count > 0) {
        put_last_result(model, frame);
        put_press_figures(model, frame);
    }
    // Said where the result is, while it holds: stdout is no answer to a user who started the
    // program from its icon.
    if (model.scores_unsaved) {
        put_text(frame, slot_scores_note, model.layout.scores_note,
                 "Scores not saved: top_scores.bin could not be read", DT_CENTER, palette::red, model.font);
    }
    put_start_button(model, frame);
    if (model.test_ready) {
        put_text(frame, slot_armed_prompt, model.layout.armed_prompt,
                 "Press any button or move joystick to start test...", DT_CENTER, palette::black, model.font);
    }
}

void put_speed_meter(const view_model& model, display_list* frame) {
    char text[32];
    format_top_rate(text, sizeof(text), model.best_rate);
    const view_layout& layout = model.layout;
    put_text(frame, slot_top_rate, layout.top_rate, text, DT_CENTER, palette::black, model.font);
    put_fill(frame, slot_meter_frame, layout.meter_frame, palette::meter_grey, true);

    const meter_bar bar = meter_bar_for(model.smoothed_rate, model.best_rate);
    if (bar.drawn) {
        // A top of 480 is an empty rectangle: it draws nothing.
        put_fill(frame, slot_meter_bar, layout_meter_bar(layout, bar.top), bar.color, false);
    }
    format_rate(text, sizeof(text), model.smoothed_rate);
    put_text(frame, slot_rate_text, layout.rate_text, text, DT_RIGHT, palette::black, model.font);
}

void put_start_button(const view_model& model, display_list* frame) {
    // Discovery gives start_button_rect the same place, so the click and the picture agree.
    const RECT button = model.layout.start_button;
    put_fill(frame, slot_button, button, palette::button_face, true);
    put_text(frame, slot_button_caption, button, "Start Input Test", DT_CENTER | DT_VCENTER | DT_SINGLELINE,
             palette::black, model.font);
}
