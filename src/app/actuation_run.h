// The 5-second actuation test on the record: the start button, arming, the rising-edge rule
// and the end; and its score table, loaded once at start-up, a result entered after each test.
// The rules themselves are actuation/actuation_rules.h.
#pragma once

#include "actuation/actuation_rules.h"
#include "app/monitor_state.h"

void handle_click(monitor_state* state, UINT msg, WPARAM wparam, LPARAM lparam);
void start_test(monitor_state* state);
void observe_actuation(monitor_state* state, int index, int32_t previous_state, int32_t new_state);
void finish_test(monitor_state* state);
// A test armed or under way ends with no result: what it counts is gone (`why` says what, as
// the log line's end). No score, no figures; the meter drops to 0.
void cancel_test(monitor_state* state, const char* why);

void load_scores(monitor_state* state);
void record_score(monitor_state* state, int32_t count);
