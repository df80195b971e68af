#include "app/mappings.h"

bool apply_mappings(monitor_state* state) {
    const bool changed = map_rows(state->mapping, state->inputs, rows_in_use(state));
    show_row_states(state);
    return changed;
}

void show_row_states(monitor_state* state) {
    const int rows = rows_in_use(state);
    for (int i = 0; i < rows; ++i) state->input_state_text[i] = state->inputs[i].state != 0 ? '1' : '0';
    state->input_state_text[rows] = '\0';
}

void append_duplicate_mapping(monitor_state* state, int32_t source, int32_t target) {
    add_duplicate_mapping(&state->mapping, state->inputs, source, target);
}

void swap_input_codes(monitor_state* state, int32_t a, int32_t b) {
    // A swap on an XInput pad changes nothing a user sees: only the codes go.
    swap_row_codes(state->inputs, a, b, state->input_source != input_source::xinput);
}
