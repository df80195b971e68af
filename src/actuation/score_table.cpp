#include "actuation/score_table.h"

void load_scores(monitor_state*) {}
void record_score(monitor_state*, int32_t) {}
