// What the two raw-input files share: the device table that delivery reads devices from.
#pragma once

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
    DWORD open_error = 0;  // CreateFileW on the path fails with this, unless 0
    bool held_exclusively = false;
};

// Null for a handle that names no device.
raw_device* find_raw_device(HANDLE handle);
// The device whose interface path this is (compared without regard to case, as Windows does).
raw_device* find_raw_device_by_path(const std::string& path);

void reset_raw_devices();
void reset_raw_delivery();
void reset_device_files();

}  // namespace winsim::internal
