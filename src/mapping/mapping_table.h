// The mapping table: duplicate rows applied after every HID report, and the code swap.
#pragma once

#include "app/monitor_state.h"

void init_mapping(mapping_state* mapping);
void apply_mappings(monitor_state* state);
void append_duplicate_mapping(monitor_state* state, int32_t source, int32_t target);
void swap_input_codes(monitor_state* state, int32_t a, int32_t b);
