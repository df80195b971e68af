#include "app/scores.h"

#include "actuation/score_file.h"
#include "actuation/score_rules.h"
#include "platform/diag.h"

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

namespace {

void save_table(monitor_state* state) {
    const score_write outcome = write_score_file(state->score_table);
    if (note_score_write(&state->score_file, outcome)) {
        diag_line("Scores not saved: %s\n", scores_not_saved_reason(state->score_file));
    }
}

}  // namespace

void record_score(monitor_state* state, int32_t count) {
    const int64_t now = _time64(nullptr);
    insert_result(&state->score_table, count, now);
    const float rate = result_rate(count);
    if (rate > state->best_rate) {
        state->best_rate = rate;
    }
    switch (prepare_score_save(&state->score_file, &state->score_table, &state->best_rate, count, now)) {
    case score_save::allowed:
        save_table(state);
        break;
    case score_save::refused_first:
        diag_line("Scores not saved: %s\n", scores_not_saved_reason(state->score_file));
        break;
    case score_save::refused:
        break;
    }
}

void save_owed_scores(monitor_state* state) {
    if (!state->score_file.write_owed) return;
    // The last try: whatever it comes to, the program is going.
    state->score_file.write_owed = 0;
    if (write_score_file(state->score_table) == score_write::written) state->score_file.write_failure_reported = 0;
}
