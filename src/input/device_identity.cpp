#include "input/device_identity.h"

#include <cstring>

#include "platform/win32.h"

namespace {

// A USB string descriptor holds at most 126 wide characters; one more for the terminator.
constexpr int hid_string_chars = 127;

// The device's wide string as the 8-bit text the view draws, without the trailing blanks some
// devices pad their strings with. False when nothing readable is left.
bool narrow_string(const WCHAR* wide, char* out, size_t size) {
    out[0] = '\0';
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, out, static_cast<int>(size), nullptr, nullptr) <= 0) {
        out[0] = '\0';
        return false;
    }
    out[size - 1] = '\0';
    size_t length = std::strlen(out);
    while (length > 0 && (out[length - 1] == ' ' || out[length - 1] == '\t')) out[--length] = '\0';
    return length > 0;
}

}  // namespace

HANDLE open_hid_device(const char* path_text) {
    if (path_text[0] == '\0') return INVALID_HANDLE_VALUE;
    // Interface paths are ASCII, so each byte widens to the same character.
    WCHAR path[device_name_size];
    int n = 0;
    for (; n < device_name_size - 1 && path_text[n] != '\0'; ++n) {
        path[n] = static_cast<WCHAR>(static_cast<unsigned char>(path_text[n]));
    }
    path[n] = 0;
    return CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

void read_device_identity(const char* path_text, device_identity* identity) {
    *identity = device_identity{};
    HANDLE file = open_hid_device(path_text);
    if (file == INVALID_HANDLE_VALUE) return;
    HIDD_ATTRIBUTES attributes;
    std::memset(&attributes, 0, sizeof(attributes));
    attributes.Size = sizeof(attributes);
    WCHAR product[hid_string_chars] = {};
    WCHAR manufacturer[hid_string_chars] = {};
    const bool have_ids = HidD_GetAttributes(file, &attributes) != FALSE;
    const bool have_product = HidD_GetProductString(file, product, sizeof(product)) != FALSE;
    const bool have_manufacturer = HidD_GetManufacturerString(file, manufacturer, sizeof(manufacturer)) != FALSE;
    CloseHandle(file);
    // A device may fill the buffer to its end; the last character stays the terminator.
    product[hid_string_chars - 1] = 0;
    manufacturer[hid_string_chars - 1] = 0;

    if (have_ids) {
        identity->vendor_id = attributes.VendorID;
        identity->product_id = attributes.ProductID;
        identity->ids_known = 1;
    }
    if (!have_ids || !have_product) return;
    if (!narrow_string(product, identity->product, sizeof(identity->product))) return;
    if (!have_manufacturer || !narrow_string(manufacturer, identity->manufacturer, sizeof(identity->manufacturer))) {
        identity->manufacturer[0] = '\0';
    }
    identity->vendor_id = attributes.VendorID;
    identity->product_id = attributes.ProductID;
    identity->known = 1;
}
