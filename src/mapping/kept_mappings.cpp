#include "mapping/kept_mappings.h"

#include <cstring>

#include "mapping/mapping_table.h"

namespace {

int find_set(const kept_mappings& store, const controller_id& id) {
    const int count = store.count < max_controllers ? store.count : max_controllers;
    for (int i = 0; i < count; ++i) {
        if (same_controller_id(store.sets[i].id, id)) return i;
    }
    return -1;
}

int clamp_rows(int count) {
    if (count < 0) return 0;
    return count < max_inputs ? count : max_inputs;
}

}  // namespace

void keep_mappings(kept_mappings* store, const controller_id& id, const mapping_state& mapping, const input_entry* rows,
                   int row_count) {
    if (!names_a_controller(id)) return;
    int slot = find_set(*store, id);
    if (slot < 0 && store->count < max_controllers) slot = store->count++;
    if (slot < 0) {
        slot = 0;
        for (int i = 1; i < max_controllers; ++i) {
            if (store->sets[i].last_use < store->sets[slot].last_use) slot = i;
        }
    }
    kept_mapping_set& set = store->sets[slot];
    std::memset(&set, 0, sizeof(set));
    set.id = id;
    std::memcpy(set.mappings, mapping.mappings, sizeof(set.mappings));
    set.mapping_count = mapping.mapping_count;
    set.mappings_enabled = mapping.mappings_enabled;
    std::memcpy(set.swaps, mapping.swaps, sizeof(set.swaps));
    set.swap_count = mapping.swap_count;
    set.row_count = clamp_rows(row_count);
    std::memcpy(set.rows, rows, sizeof(input_entry) * static_cast<size_t>(set.row_count));
    set.last_use = ++store->uses;
}

bool restore_mappings(const kept_mappings& store, const controller_id& id, mapping_state* mapping, input_entry* rows,
                      int row_count) {
    init_mapping(mapping);
    const int slot = find_set(store, id);
    if (slot < 0) return false;
    const kept_mapping_set& set = store.sets[slot];
    std::memcpy(mapping->mappings, set.mappings, sizeof(mapping->mappings));
    mapping->mapping_count = set.mapping_count;
    mapping->mappings_enabled = set.mappings_enabled;
    // The swaps live in the rows' codes: listed only where the rows took them.
    if (carry_swapped_codes(set.rows, set.row_count, rows, clamp_rows(row_count))) {
        std::memcpy(mapping->swaps, set.swaps, sizeof(mapping->swaps));
        mapping->swap_count = set.swap_count;
    }
    return true;
}
