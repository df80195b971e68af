// A HID device opened by its interface path, and what hid.dll's HidD_ routines read from it:
// the device's attributes and its embedded strings, as the device was added, and its current
// input report.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "internal.h"
#include "rawinput_parts.h"

namespace winsim {
namespace {

// File handle -> the raw-input device it was opened on.
std::map<HANDLE, HANDLE> open_files;
uintptr_t next_file = 0;

HANDLE new_file_handle() {
    // Counting on across resets, so that a handle kept from an earlier test names nothing.
    ++next_file;
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x00800000u + next_file * 4u));
}

// The device behind an open file handle, or null (last error set).
const internal::raw_device* device_of(HANDLE file) {
    const auto it = open_files.find(file);
    if (it == open_files.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const internal::raw_device* dev = internal::find_raw_device(it->second);
    if (dev == nullptr) SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return dev;
}

// The device takes its time to answer; it may be gone, or the call cancelled, by then.
const internal::raw_device* answer_of(HANDLE file) {
    const internal::raw_device* dev = device_of(file);
    if (dev == nullptr || dev->answer_ms == 0) return dev;
    const DWORD error = internal::block_for(static_cast<uint64_t>(dev->answer_ms) * 1000u, dev->handle);
    if (error != 0) {
        SetLastError(error);
        return nullptr;
    }
    return device_of(file);
}

BOOLEAN copy_string(HANDLE file, bool (*has)(const internal::raw_device&),
                    const std::wstring& (*text)(const internal::raw_device&), PVOID buffer, ULONG length) {
    const internal::raw_device* dev = answer_of(file);
    if (dev == nullptr) return FALSE;
    if (buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!has(*dev)) {
        // The device has no such string: its driver cannot answer the request.
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    const std::wstring& s = text(*dev);
    const size_t bytes = (s.size() + 1) * sizeof(WCHAR);
    if (length < bytes) {
        // Nothing at all goes into a buffer too small for the whole string.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, s.c_str(), bytes);
    return TRUE;
}

}  // namespace

size_t open_file_handles() { return open_files.size(); }

namespace internal {

bool call_ignores_cancel(HANDLE device) {
    const raw_device* dev = find_raw_device(device);
    return dev != nullptr && dev->ignores_cancel;
}

void reset_device_files() { open_files.clear(); }

}  // namespace internal
}  // namespace winsim

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD, HANDLE) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string path;
    for (const WCHAR* p = name; *p != 0; ++p) {
        path.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
    }
    winsim::internal::raw_device* dev = winsim::internal::find_raw_device_by_path(path);
    // winsim has no file system behind this call: only device paths open.
    if (dev == nullptr || creation != OPEN_EXISTING) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (dev->open_error != 0) {
        SetLastError(dev->open_error);
        return INVALID_HANDLE_VALUE;
    }
    if (dev->held_exclusively && (access & (GENERIC_READ | GENERIC_WRITE)) != 0) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE file = winsim::new_file_handle();
    winsim::open_files[file] = dev->handle;
    return file;
}

BOOL CloseHandle(HANDLE handle) {
    if (winsim::internal::close_thread_handle(handle)) return TRUE;
    if (winsim::open_files.erase(handle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOLEAN HidD_GetAttributes(HANDLE file, PHIDD_ATTRIBUTES attributes) {
    const winsim::internal::raw_device* dev = winsim::device_of(file);
    if (dev == nullptr) return FALSE;
    if (attributes == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    attributes->Size = sizeof(HIDD_ATTRIBUTES);
    attributes->VendorID = static_cast<USHORT>(dev->vendor_id);
    attributes->ProductID = static_cast<USHORT>(dev->product_id);
    attributes->VersionNumber = 1;  // as RID_DEVICE_INFO gives it
    return TRUE;
}

BOOLEAN HidD_GetProductString(HANDLE file, PVOID buffer, ULONG length) {
    return winsim::copy_string(
        file, [](const winsim::internal::raw_device& d) { return d.has_product; },
        [](const winsim::internal::raw_device& d) -> const std::wstring& { return d.product; }, buffer, length);
}

BOOLEAN HidD_GetManufacturerString(HANDLE file, PVOID buffer, ULONG length) {
    return winsim::copy_string(
        file, [](const winsim::internal::raw_device& d) { return d.has_manufacturer; },
        [](const winsim::internal::raw_device& d) -> const std::wstring& { return d.manufacturer; }, buffer,
        length);
}

BOOLEAN HidD_GetInputReport(HANDLE file, PVOID buffer, ULONG length) {
    const winsim::internal::raw_device* dev = winsim::answer_of(file);
    if (dev == nullptr) return FALSE;
    if (buffer == nullptr || length == 0 || length < dev->input_report_length) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    unsigned char* out = static_cast<unsigned char*>(buffer);
    const UCHAR id = out[0];
    const auto it = dev->current_input.find(id);
    if (dev->refuses_input_reports || it == dev->current_input.end()) {
        // The device stalled the GET_REPORT request, or has no report of that ID.
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    const std::vector<unsigned char>& report = it->second;
    std::memset(out, 0, length);
    std::memcpy(out, report.data(), std::min<size_t>(report.size(), length));
    return TRUE;
}
