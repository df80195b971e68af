// The 5-second actuation test: arming, the rising-edge rule and the end.
#pragma once

#include "app/monitor_state.h"

constexpr uint32_t test_length_ms = 5000;

void handle_click(monitor_state* state, UINT msg, WPARAM wparam, LPARAM lparam);
void start_test(monitor_state* state);
void observe_actuation(monitor_state* state, int index, int32_t previous_state, int32_t new_state);
void finish_test(monitor_state* state);

// An actuation is a row going from inactive to active; staying active counts once.
inline bool is_actuation(int32_t previous_state, int32_t new_state) {
    return previous_state == 0 && new_state != 0;
}

// Whether a test started at start_tick has run its length by now_tick. Ticks wrap every
// 49.7 days; the unsigned difference stays right across the wrap.
inline bool test_time_is_up(uint32_t now_tick, uint32_t start_tick) {
    return static_cast<uint32_t>(now_tick - start_tick) >= test_length_ms;
}
