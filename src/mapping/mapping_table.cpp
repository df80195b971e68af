#include "mapping/mapping_table.h"

void init_mapping(mapping_state*) {}
void apply_mappings(monitor_state*) {}
void append_duplicate_mapping(monitor_state*, int32_t, int32_t) {}
void swap_input_codes(monitor_state*, int32_t, int32_t) {}
