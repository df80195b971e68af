// The 5-second actuation test: arming, the rising-edge rule and the end.
#pragma once

#include "app/monitor_state.h"

constexpr uint32_t test_length_ms = 5000;

void handle_click(monitor_state* state, UINT msg, WPARAM wparam, LPARAM lparam);
void start_test(monitor_state* state);
void observe_actuation(monitor_state* state, int index, int32_t previous_state, int32_t new_state);
void finish_test(monitor_state* state);
