// The mapping table's operations on the record's rows.
#pragma once

#include "app/monitor_state.h"
#include "mapping/mapping_table.h"

// Applies the mapping table to the rows as sampling left them, then shows them on the state
// line. Returns whether a row's state turned on or off.
bool apply_mappings(monitor_state* state);
// The state line from the rows' states, as they stand after the mappings: its one writer,
// called wherever the rows' states change.
void show_row_states(monitor_state* state);
void append_duplicate_mapping(monitor_state* state, int32_t source, int32_t target);
void swap_input_codes(monitor_state* state, int32_t a, int32_t b);
