// The top-ten table of test results and its file, top_scores.bin in the working directory.
#pragma once

#include "app/monitor_state.h"

void load_scores(monitor_state* state);
void record_score(monitor_state* state, int32_t count);
