// winsim's HID report-descriptor parser as tests see it. Raw input runs it for every HID device
// a test adds; tests may also run it directly to learn what Windows would make of a descriptor
// (its top-level collections, their report IDs and input report length) before sending reports.
#pragma once

#include <cstddef>
#include <vector>

#include "winsim/hidpi.h"

namespace winsim::hid {

struct top_collection {
    USHORT usage_page = 0;  // of the top-level (application) collection
    USHORT usage = 0;
    bool usable = false;                   // false: malformed descriptor; HidP_GetCaps then fails
    std::vector<unsigned char> preparsed;  // winsim's own opaque, position-independent block
    std::vector<UCHAR> input_report_ids;   // report IDs that carry Input items here (0: none used)
    ULONG input_report_byte_length = 0;    // as HIDP_CAPS gives it (report ID byte included)
};

// One entry per top-level collection, in descriptor order (Windows makes one HID device per
// top-level collection). A malformed descriptor gives one entry with usable=false (and a
// preparsed block that HidP_GetCaps rejects), never a crash, never a read past `len`.
//
// Capabilities are listed as Windows lists them: main items in descriptor order, and within one
// main item the last usage first, so "Usage (X), Usage (Y), Report Count (2)" yields Y, then X.
std::vector<top_collection> parse_descriptor(const unsigned char* desc, size_t len);

}  // namespace winsim::hid
