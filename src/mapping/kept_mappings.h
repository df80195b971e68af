// Mappings kept per controller: what the user set up on one controller (the duplicate rows,
// whether they are on, the swaps that live in the rows' codes) waits while another is watched,
// and comes back with the controller.
#pragma once

#include <cstdint>

#include "input/input_table.h"
#include "mapping/mapping_state.h"
#include "input/controller_list.h"

struct kept_mapping_set {
    controller_id id;
    mapping_entry mappings[max_mappings];
    int32_t mapping_count;
    uint8_t mappings_enabled;
    mapping_swap swaps[max_mappings];  // the list of them; the swaps are in the rows' codes
    int32_t swap_count;
    // The rows as they were left: their codes carry the swaps.
    input_entry rows[max_inputs];
    int32_t row_count;
    uint32_t last_use;  // the store's own count: the set least recently used goes first
};

struct kept_mappings {
    kept_mapping_set sets[max_controllers];
    int32_t count;
    uint32_t uses;
};

// Keeps the table and the rows of the controller `id` in place of what was kept for it. A
// controller that is nobody (no source, or a path that did not fit) has nothing kept.
void keep_mappings(kept_mappings* store, const controller_id& id, const mapping_state& mapping, const input_entry* rows,
                   int row_count);
// The table kept for `id` into `mapping`, with no selection under way, and its swaps onto
// `rows` when they are the same rows as before; an empty table when nothing was kept. True when
// something was kept.
bool restore_mappings(const kept_mappings& store, const controller_id& id, mapping_state* mapping, input_entry* rows,
                      int row_count);
