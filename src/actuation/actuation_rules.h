// The actuation test's rules as plain functions: what counts as an actuation and when the
// test's time is up.
#pragma once

#include <cstdint>

constexpr uint32_t test_length_ms = 5000;

// An actuation is a row going from inactive to active; staying active counts once.
inline bool is_actuation(int32_t previous_state, int32_t new_state) { return previous_state == 0 && new_state != 0; }

// Whether a test started at start_tick has run its length by now_tick. Ticks wrap every
// 49.7 days; the unsigned difference stays right across the wrap.
inline bool test_time_is_up(uint32_t now_tick, uint32_t start_tick) {
    return static_cast<uint32_t>(now_tick - start_tick) >= test_length_ms;
}
