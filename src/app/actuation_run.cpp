#include "app/actuation_run.h"

#include "actuation/score_file.h"
#include "actuation/score_rules.h"
#include "app/frames.h"
#include "input/report_rate.h"
#include "platform/diag.h"

void handle_click(monitor_state* state, UINT msg, WPARAM, LPARAM lparam) {
    if (msg != WM_LBUTTONDOWN) {
        return;
    }
    diag_line("Mouse click: test_ready=%d\n", state->test_ready);
    // Client coordinates are signed 16-bit: left of or above the client area they are negative.
    POINT point;
    point.x = GET_X_LPARAM(lparam);
    point.y = GET_Y_LPARAM(lparam);
    if (!PtInRect(&state->start_button_rect, point) || state->test_ready) {
        return;
    }
    diag_line("Start button clicked\n");
    start_test(state);
    mark_view_dirty(state);
}

void start_test(monitor_state* state) {
    if (state->test_running) {
        return;
    }
    diag_line("start_test called: test_running=%d, test_ready=%d\n", state->test_running, state->test_ready);
    state->test_ready = 1;
    state->test_running = 0;
    state->test_count = 0;
    state->test_input = -1;
    diag_line("start_test finished: test_ready=%d, test_running=%d\n", state->test_ready, state->test_running);
}

void observe_actuation(monitor_state* state, int index, int32_t previous_state, int32_t new_state) {
    if (!is_actuation(previous_state, new_state)) {
        return;
    }
    if (state->test_running) {
        // While counting, only the row under test matters; nothing restarts the test.
        if (index == state->test_input) {
            ++state->test_count;
            stamp_press(&state->press_log);
        }
        return;
    }
    if (!state->test_ready) {
        return;
    }
    if (state->input_source == input_source::xinput) {
        diag_line("Test starting: input=%d\n", index);
    }
    state->test_input = index;
    state->test_running = 1;
    state->test_count = 1;  // the actuation that starts the test is the first one counted
    state->test_start_tick = GetTickCount();
    begin_press_log(&state->press_log);
    stamp_press(&state->press_log);
}

void finish_test(monitor_state* state) {
    diag_line("Test complete: count=%d\n", state->test_count);
    // The figures of the test just finished, against the report rate the controller showed.
    look_at_report_rate(&state->report_rate);
    const report_rate_summary rate = read_report_rate(&state->report_rate);
    close_press_log(&state->press_log, state->test_count, limiting_report_hz(rate));
    state->last_test_count = state->test_count;
    record_score(state, state->test_count);
    state->test_ready = 0;
    state->test_running = 0;
    diag_line("Test states reset: test_ready=%d, test_running=%d\n", state->test_ready, state->test_running);
}

void cancel_test(monitor_state* state, const char* why) {
    if (!state->test_ready) return;
    diag_line("Test cancelled: %s\n", why);
    state->test_ready = 0;
    state->test_running = 0;
    state->current_rate = 0.0f;
}

void load_scores(monitor_state* state) {
    const score_file_read outcome = read_score_file(&state->score_table);
    note_score_file_read(&state->score_file, outcome);
    switch (outcome) {
    case score_file_read::whole:
        state->best_rate = table_best_rate(state->score_table);
        break;
    case score_file_read::missing:
    case score_file_read::unreadable:
        state->best_rate = base_best_rate;
        break;
    case score_file_read::partial:
        break;
    }
    state->current_rate = 0.0f;
    state->smoothed_rate = 0.0f;
}

void record_score(monitor_state* state, int32_t count) {
    const int64_t now = _time64(nullptr);
    insert_result(&state->score_table, count, now);
    const float rate = result_rate(count);
    if (rate > state->best_rate) {
        state->best_rate = rate;
    }
    switch (prepare_score_save(&state->score_file, &state->score_table, &state->best_rate, count, now)) {
    case score_save::allowed:
        write_score_file(state->score_table);
        break;
    case score_save::refused_first:
        diag_line("Scores not saved: top_scores.bin could not be read\n");
        break;
    case score_save::refused:
        break;
    }
}
