// What the two raw-input files share: the device table that delivery reads devices from.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "winsim/win32.h"

namespace winsim::internal {

struct raw_device {
    HANDLE handle = nullptr;
    DWORD type = RIM_TYPEHID;
    std::string name;
    DWORD vendor_id = 0;
    DWORD product_id = 0;
    // The top-level collection's usage; keyboards and mice carry theirs (1/6 and 1/2) too, so
    // that registration matching works the same for every device.
    USHORT usage_page = 0;
    USHORT usage = 0;
    std::vector<unsigned char> preparsed;
    bool uses_report_ids = false;
    ULONG input_report_length = 0;
    std::set<UINT> failing_commands;
    bool has_product = false;
    bool has_manufacturer = false;
    std::wstring product;
    std::wstring manufacturer;
    // What the device answers HidD_GetInputReport with, by report ID (0 without IDs): the last
    // report it sent, or the state a test gave it. Nothing for an ID means it does not answer
    // for that report yet; refuses_input_reports means it never does (many cheap pads stall
    // the request).
    std::map<UCHAR, std::vector<unsigned char>> current_input;
    bool refuses_input_reports = false;
    DWORD open_error = 0;  // CreateFileW on the path fails with this, unless 0
    // A device slow to answer: each call that reaches it (its strings, GetInputReport) holds
    // the calling thread this long first.
    DWORD answer_ms = 0;
    bool ignores_cancel = false;  // CancelSynchronousIo cannot cut such a call short
    bool held_exclusively = false;
    // winsim tick from which the device list and the info calls know the device (see
    // set_listing_delay); its arrival is announced when it is added.
    uint64_t listed_from = 0;
};

// Null for a handle that names no device, or one not listed yet.
raw_device* find_raw_device(HANDLE handle);
// The device whose interface path this is (compared without regard to case, as Windows does).
raw_device* find_raw_device_by_path(const std::string& path);

// Every listed device, in the device list's order.
std::vector<const raw_device*> listed_raw_devices();

// WM_INPUT_DEVICE_CHANGE with `change` (GIDC_ARRIVAL or GIDC_REMOVAL) for the device, posted to
// each window registered with RIDEV_DEVNOTIFY for its usage page and usage.
void announce_device_change(HANDLE handle, USHORT usage_page, USHORT usage, WPARAM change);

void reset_raw_devices();
void reset_raw_delivery();
void reset_device_files();

}  // namespace winsim::internal
