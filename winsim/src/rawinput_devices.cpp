// Raw Input's device side: the devices tests add, GetRawInputDeviceList and
// GetRawInputDeviceInfoA with their size protocols.
#include <cstdio>
#include <cstring>

#include "hid_parser.h"
#include "internal.h"
#include "rawinput_parts.h"

namespace winsim {
namespace {

constexpr USHORT generic_desktop = 0x01;
constexpr USHORT usage_mouse = 0x02;
constexpr USHORT usage_keyboard = 0x06;
// What a device held open exclusively by another process answers.
constexpr DWORD device_info_failure = ERROR_ACCESS_DENIED;
constexpr UINT failed = static_cast<UINT>(-1);

std::vector<internal::raw_device> devices;  // in the order added, as the device list gives them
uintptr_t next_device = 0;
DWORD listing_delay_ms = 0;

bool listed(const internal::raw_device& dev) { return internal::fine_ms() >= dev.listed_from; }

// Wine rereads a process's cached list at once when asked about a handle the list does not hold:
// a question about an announced device not yet listed lists it, and every other one announced.
void reread_list_for(HANDLE handle) {
    bool unknown = false;
    for (const internal::raw_device& dev : devices) unknown = unknown || (dev.handle == handle && !listed(dev));
    if (!unknown) return;
    const uint64_t now = internal::fine_ms();
    for (internal::raw_device& dev : devices)
        if (!listed(dev)) dev.listed_from = now;
}

// For the tests' own set-up calls, which may name a device before it is listed.
internal::raw_device* any_device(HANDLE handle) {
    for (internal::raw_device& dev : devices)
        if (dev.handle == handle) return &dev;
    return nullptr;
}

HANDLE new_device_handle() {
    // Handles keep counting across resets so that one kept from an earlier test names nothing.
    ++next_device;
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x00100000u + next_device * 0x10u));
}

HANDLE add_device(DWORD type, const char* name, USHORT page, USHORT usage) {
    internal::raw_device dev;
    dev.handle = new_device_handle();
    dev.type = type;
    dev.name = name ? name : "";
    dev.usage_page = page;
    dev.usage = usage;
    dev.listed_from = internal::fine_ms() + listing_delay_ms;
    devices.push_back(dev);
    return dev.handle;
}

void fill_device_info(const internal::raw_device& dev, RID_DEVICE_INFO& info) {
    std::memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(RID_DEVICE_INFO);
    info.dwType = dev.type;
    switch (dev.type) {
        case RIM_TYPEKEYBOARD:
            // An ordinary 101/102-key enhanced keyboard.
            info.keyboard.dwType = 4;
            info.keyboard.dwKeyboardMode = 1;
            info.keyboard.dwNumberOfFunctionKeys = 12;
            info.keyboard.dwNumberOfIndicators = 3;
            info.keyboard.dwNumberOfKeysTotal = 101;
            break;
        case RIM_TYPEMOUSE:
            info.mouse.dwId = 256;
            info.mouse.dwNumberOfButtons = 5;
            info.mouse.dwSampleRate = 0;
            break;
        default:
            info.hid.dwVendorId = dev.vendor_id;
            info.hid.dwProductId = dev.product_id;
            info.hid.dwVersionNumber = 1;
            info.hid.usUsagePage = dev.usage_page;
            info.hid.usUsage = dev.usage;
            break;
    }
}

UINT fail_with(DWORD error) {
    SetLastError(error);
    return failed;
}

}  // namespace

HANDLE add_keyboard(const char* name) {
    HANDLE handle = add_device(RIM_TYPEKEYBOARD, name, generic_desktop, usage_keyboard);
    internal::announce_device_change(handle, generic_desktop, usage_keyboard, GIDC_ARRIVAL);
    return handle;
}

HANDLE add_mouse(const char* name) {
    HANDLE handle = add_device(RIM_TYPEMOUSE, name, generic_desktop, usage_mouse);
    internal::announce_device_change(handle, generic_desktop, usage_mouse, GIDC_ARRIVAL);
    return handle;
}

std::vector<HANDLE> add_hid_device(const std::vector<unsigned char>& descriptor, const char* name,
                                   DWORD vendor_id, DWORD product_id, const wchar_t* product,
                                   const wchar_t* manufacturer) {
    std::vector<hid::top_collection> collections = hid::parse_descriptor(descriptor.data(), descriptor.size());
    // The parser promises at least one entry; should it ever give none, the device still exists,
    // just without readable capabilities.
    if (collections.empty()) collections.emplace_back();
    std::vector<HANDLE> handles;
    for (size_t i = 0; i < collections.size(); ++i) {
        const hid::top_collection& tlc = collections[i];
        std::string dev_name = name ? name : "";
        // Windows names each collection of a multi-collection device apart, with "&ColNN" at the
        // end of the hardware ID in an interface path ("\\?\HID#VID_..&PID_..&Col01#...");
        // a lone collection keeps the name.
        if (collections.size() > 1) {
            char suffix[16];
            std::snprintf(suffix, sizeof(suffix), "&Col%02u", static_cast<unsigned>(i + 1));
            const std::string path_start = "\\\\?\\HID#";
            size_t id_end = std::string::npos;
            if (dev_name.compare(0, path_start.size(), path_start) == 0) id_end = dev_name.find('#', path_start.size());
            dev_name.insert(id_end == std::string::npos ? dev_name.size() : id_end, suffix);
        }
        HANDLE handle = add_device(RIM_TYPEHID, dev_name.c_str(), tlc.usage_page, tlc.usage);
        internal::raw_device& dev = devices.back();
        dev.vendor_id = vendor_id;
        dev.product_id = product_id;
        // Every collection of a device answers with the device's strings.
        dev.has_product = product != nullptr;
        dev.product = product ? product : L"";
        dev.has_manufacturer = manufacturer != nullptr;
        dev.manufacturer = manufacturer ? manufacturer : L"";
        dev.preparsed = tlc.preparsed;
        dev.input_report_length = tlc.input_report_byte_length;
        for (UCHAR id : tlc.input_report_ids)
            if (id != 0) dev.uses_report_ids = true;
        handles.push_back(handle);
    }
    // Announced once every collection exists, as the system has them all when it tells.
    for (size_t i = 0; i < handles.size(); ++i)
        internal::announce_device_change(handles[i], collections[i].usage_page, collections[i].usage, GIDC_ARRIVAL);
    return handles;
}

void fail_device_open(HANDLE device, DWORD error) {
    if (internal::raw_device* dev = internal::find_raw_device(device)) dev->open_error = error;
}

void hold_device_exclusively(HANDLE device) {
    if (internal::raw_device* dev = internal::find_raw_device(device)) dev->held_exclusively = true;
}

void remove_device(HANDLE device) {
    for (auto it = devices.begin(); it != devices.end(); ++it) {
        if (it->handle != device) continue;
        const USHORT page = it->usage_page;
        const USHORT usage = it->usage;
        devices.erase(it);
        // The device is gone before anyone hears of it: its handle already names nothing.
        internal::announce_device_change(device, page, usage, GIDC_REMOVAL);
        return;
    }
}

void set_device_input(HANDLE device, const std::vector<unsigned char>& report) {
    internal::raw_device* dev = any_device(device);
    if (dev == nullptr) return;
    // Stored as a report reads on the wire to Raw Input: ID byte first, padded to the length.
    std::vector<unsigned char> full;
    if (!dev->uses_report_ids) full.push_back(0);
    full.insert(full.end(), report.begin(), report.end());
    if (dev->input_report_length > full.size()) full.resize(dev->input_report_length, 0);
    if (full.empty()) return;
    dev->current_input[full[0]] = full;
}

void refuse_input_reports(HANDLE device) {
    if (internal::raw_device* dev = any_device(device)) dev->refuses_input_reports = true;
}

void set_listing_delay(DWORD ms) { listing_delay_ms = ms; }

void fail_device_info(HANDLE device, UINT command) {
    if (internal::raw_device* dev = any_device(device)) dev->failing_commands.insert(command);
}

void set_preparsed_data(HANDLE device, const std::vector<unsigned char>& block) {
    if (internal::raw_device* dev = any_device(device)) dev->preparsed = block;
}

std::string hid_interface_path(DWORD vendor_id, DWORD product_id, const char* hardware_id_tail) {
    char path[160];
    // The device interface class GUID of HID collections (GUID_DEVINTERFACE_HID).
    std::snprintf(path, sizeof(path), "\\\\?\\HID#VID_%04lX&PID_%04lX%s#7&2f0c6a1b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                  static_cast<unsigned long>(vendor_id & 0xFFFF), static_cast<unsigned long>(product_id & 0xFFFF),
                  hardware_id_tail ? hardware_id_tail : "");
    return path;
}

ULONG input_report_length(HANDLE device) {
    const internal::raw_device* dev = any_device(device);
    return dev ? dev->input_report_length : 0;
}

namespace internal {

raw_device* find_raw_device(HANDLE handle) {
    if (!handle) return nullptr;
    for (raw_device& dev : devices)
        if (dev.handle == handle) return listed(dev) ? &dev : nullptr;
    return nullptr;
}

raw_device* find_raw_device_by_path(const std::string& path) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (raw_device& dev : devices) {
        if (dev.type != RIM_TYPEHID || dev.name.size() != path.size() || dev.name.empty()) continue;
        bool same = true;
        for (size_t i = 0; i < path.size() && same; ++i) same = lower(dev.name[i]) == lower(path[i]);
        if (same) return &dev;
    }
    return nullptr;
}

std::vector<const raw_device*> listed_raw_devices() {
    std::vector<const raw_device*> out;
    for (const raw_device& dev : devices)
        if (listed(dev)) out.push_back(&dev);
    return out;
}

void reset_raw_devices() {
    devices.clear();
    reset_device_files();
    listing_delay_ms = 0;
}

}  // namespace internal
}  // namespace winsim

UINT GetRawInputDeviceList(PRAWINPUTDEVICELIST list, PUINT count, UINT entry_size) {
    if (winsim::should_fail(winsim::api::GetRawInputDeviceList)) return winsim::failed;
    if (entry_size != sizeof(RAWINPUTDEVICELIST) || !count) return winsim::fail_with(ERROR_INVALID_PARAMETER);
    const std::vector<const winsim::internal::raw_device*> shown = winsim::internal::listed_raw_devices();
    UINT have = static_cast<UINT>(shown.size());
    if (!list) {
        *count = have;
        return 0;
    }
    if (*count < have) {
        *count = have;
        return winsim::fail_with(ERROR_INSUFFICIENT_BUFFER);
    }
    for (UINT i = 0; i < have; ++i) {
        list[i].hDevice = shown[i]->handle;
        list[i].dwType = shown[i]->type;
    }
    return have;
}

UINT GetRawInputDeviceInfoA(HANDLE device, UINT command, LPVOID data, PUINT size) {
    if (winsim::should_fail(winsim::api::GetRawInputDeviceInfoA)) return winsim::failed;
    winsim::reread_list_for(device);
    const winsim::internal::raw_device* dev = winsim::internal::find_raw_device(device);
    if (!dev) return winsim::fail_with(ERROR_INVALID_HANDLE);
    if (!size) return winsim::fail_with(ERROR_INVALID_PARAMETER);

    // For RIDI_DEVICENAME the sizes count characters (the terminator included); for the others, bytes.
    UINT needed = 0;
    switch (command) {
        case RIDI_DEVICENAME:
            needed = static_cast<UINT>(dev->name.size() + 1);
            break;
        case RIDI_DEVICEINFO:
            needed = sizeof(RID_DEVICE_INFO);
            break;
        case RIDI_PREPARSEDDATA:
            needed = static_cast<UINT>(dev->preparsed.size());
            break;
        default:
            return winsim::fail_with(ERROR_INVALID_PARAMETER);
    }
    if (!data) {
        *size = needed;
        return 0;
    }
    // Only reads fail, not size queries, so that a test can make a read fail after the caller
    // has sized and allocated its buffer.
    if (dev->failing_commands.count(command)) return winsim::fail_with(winsim::device_info_failure);
    if (*size < needed) {
        *size = needed;
        return winsim::fail_with(ERROR_INSUFFICIENT_BUFFER);
    }
    switch (command) {
        case RIDI_DEVICENAME:
            std::memcpy(data, dev->name.c_str(), needed);
            break;
        case RIDI_DEVICEINFO: {
            // The caller announces the structure version it was built with; only one exists.
            DWORD announced = 0;
            std::memcpy(&announced, data, sizeof(announced));
            if (announced != sizeof(RID_DEVICE_INFO)) return winsim::fail_with(ERROR_INVALID_PARAMETER);
            RID_DEVICE_INFO info;
            winsim::fill_device_info(*dev, info);
            std::memcpy(data, &info, sizeof(info));
            break;
        }
        default:
            if (needed) std::memcpy(data, dev->preparsed.data(), needed);
            break;
    }
    return needed;
}
