// The score table on the record: loaded once at start-up, a result entered after each test.
#pragma once

#include "app/monitor_state.h"

void load_scores(monitor_state* state);
void record_score(monitor_state* state, int32_t count);
// At exit: a table that the last save could not write is written once more.
void save_owed_scores(monitor_state* state);
