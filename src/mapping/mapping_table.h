// The mapping table: duplicate rows applied after every HID report, and the code swap, over
// the rows of the input table.
#pragma once

#include "input/input_table.h"
#include "mapping/mapping_state.h"

void init_mapping(mapping_state* mapping);
// One application of the table's duplicate and swap rows to rows[0..count). Returns whether a
// row's state turned on or off.
bool map_rows(const mapping_state& mapping, input_entry* rows, int count);
// A duplicate row from `source` to `target`, named after both; a full table takes no more.
void add_duplicate_mapping(mapping_state* mapping, const input_entry* rows, int32_t source, int32_t target);
// Exchanges what two rows read: their codes and, `with_capability` (HID rows), the capabilities
// those are read through and what they learned of where they rest. XInput rows are read by
// their place and rest where XInput's ranges say, so there only the codes go.
void swap_row_codes(input_entry* rows, int32_t a, int32_t b, bool with_capability);
// A swap lives in the rows' codes, which a fresh discovery builds anew: onto the same rows (the
// same count, and each row of the same kind and name) it is carried over from `was`, so that
// each tile reads what it read before. Different rows take nothing.
// True when the rows were the same and took the codes.
bool carry_swapped_codes(const input_entry* was, int was_count, input_entry* rows, int count);

// The swaps as a list. A swap of a pair already swapped puts them back: its entry goes.
void note_swap(mapping_state* mapping, const input_entry* rows, int32_t a, int32_t b);
// The rows were built anew: no swap is in their codes any more.
void forget_swaps(mapping_state* mapping);

constexpr int mapping_line_size = 2 * input_name_size + 16;
// The mappings in force, one line each ("BTN1 -> BTN3 (duplicate)", then "BTN2 <-> BTN4 (swap)"),
// at most `max`; returns how many.
int mapping_lines(const mapping_state& mapping, char (*lines)[mapping_line_size], int max);
// Removes the mapping of line `index` of mapping_lines: a duplicate row leaves the table, a swap
// is undone on the rows (`with_capability` as for swap_row_codes). False when there is no such line.
bool remove_mapping(mapping_state* mapping, input_entry* rows, int row_count, int index, bool with_capability);
