#include "app/mappings.h"

bool apply_mappings(monitor_state* state) { return map_rows(state->mapping, state->inputs, rows_in_use(state)); }

void append_duplicate_mapping(monitor_state* state, int32_t source, int32_t target) {
    add_duplicate_mapping(&state->mapping, state->inputs, source, target);
}

void swap_input_codes(monitor_state* state, int32_t a, int32_t b) {
    // A swap on an XInput pad changes nothing a user sees: only the codes go.
    swap_row_codes(state->inputs, a, b, state->input_source != input_source::xinput);
    // The rows read their controls anew: the next report is read even if it repeats the last.
    forget_decoded(&state->last_decoded);
}
