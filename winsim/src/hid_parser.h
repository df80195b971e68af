// winsim's HID report-descriptor parser and the layout of the preparsed block it produces.
// Raw input stores the block per device and hands it out for RIDI_PREPARSEDDATA; the HidP_
// routines (hidpi.cpp) read it back. The block holds no pointers, so the program may copy it
// into a heap block of its own and pass that copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "winsim/hid_control.h"
#include "winsim/hidpi.h"

namespace winsim::hid {

// top_collection and parse_descriptor(), the interface raw input uses, live in
// winsim/hid_control.h so that tests can reach them too.

// ---- The preparsed block ----------------------------------------------------------------------
// [block_header][cap_record x cap_count]. Integers are stored in host order and read with
// memcpy, since the program's copy of the block need not be aligned for us.

constexpr unsigned char block_magic[8] = {'w', 's', 'H', 'I', 'D', 'p', 'd', '1'};

struct block_header {
    unsigned char magic[8];
    uint32_t total_size;  // of the whole block, header included
    uint32_t usable;      // 0 for a descriptor that did not parse
    HIDP_CAPS caps;       // what HidP_GetCaps returns
    uint32_t cap_count;   // records that follow, all report types, in the order HidP_ lists them
    uint32_t reserved;
};

// One button or value capability. Array fields are buttons whose record describes the part of
// the array's usage list starting at array_index.
struct cap_record {
    uint8_t report_type;  // HIDP_REPORT_TYPE
    uint8_t report_id;
    uint8_t is_button;
    uint8_t is_range;
    uint8_t is_array;
    uint8_t has_null;
    uint8_t is_absolute;
    uint8_t is_alias;
    uint8_t is_string_range;
    uint8_t is_designator_range;
    uint16_t usage_page;
    uint16_t usage_min;
    uint16_t usage_max;  // equal to usage_min when not a range
    uint16_t link_collection;
    uint16_t link_usage;
    uint16_t link_usage_page;
    uint16_t bit_field;     // the main item's data
    uint16_t bit_size;      // Report Size of each field
    uint16_t report_count;  // fields this record covers
    uint16_t array_index;   // arrays: index of usage_min within the main item's usage list
    uint16_t string_min;
    uint16_t string_max;
    uint16_t designator_min;
    uint16_t designator_max;
    uint16_t data_index_min;
    uint16_t data_index_max;
    uint32_t bit_offset;  // of the first field, counted from the start of the report (ID byte included)
    int32_t logical_min;
    int32_t logical_max;
    int32_t physical_min;
    int32_t physical_max;
    uint32_t units;
    uint32_t units_exp;
};

// Reads a block's header; false for null or for anything that is not a block of ours.
bool read_header(const void* block, block_header& out);
// The index-th record of a block whose header read_header accepted.
cap_record read_cap(const void* block, uint32_t index);

}  // namespace winsim::hid
