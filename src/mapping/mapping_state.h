// The mapping table and the state of a tile selection.
#pragma once

#include <cstdint>

#include "input/input_table.h"

enum class mapping_type : int32_t {
    duplicate = 1,
    swap = 2,
};

constexpr int max_mappings = 64;

struct mapping_entry {
    int32_t source;
    int32_t target;
    mapping_type type;
    uint32_t flags;  // bit 0: invert
    char name[input_name_size];
};

constexpr uint32_t mapping_flag_invert = 0x1;

// A swap made, kept to be listed and undone: the swap itself lives in the rows' codes.
struct mapping_swap {
    int32_t a;
    int32_t b;
    char name[input_name_size];  // "a <-> b"
};

struct mapping_state {
    mapping_entry mappings[max_mappings];
    int32_t mapping_count;
    uint8_t mappings_enabled;
    uint8_t selecting;
    mapping_type pending_operation;  // 0 before any selection
    int32_t selected_source;         // -1 for none
    int32_t selected_target;         // -1 for none
    mapping_swap swaps[max_mappings];
    int32_t swap_count;
};
