#include "input/controller_list.h"

#include <cstdio>
#include <cstring>

namespace {

// IDs that virtual-pad drivers publish for the devices they make. Drivers that pose as a real
// pad (ViGEmBus's Xbox 360 and DualShock 4 targets) carry that pad's IDs and cannot be told
// apart by them.
struct usb_ids {
    uint16_t vendor_id;
    uint16_t product_id;
};
constexpr usb_ids virtual_pad_ids[] = {
    // vJoy: VENDOR_N_ID and PRODUCT_N_ID in the SDK's inc/public.h (github.com/shauleiz/vJoy).
    {0x1234, 0xBEAD},
    // Nefarius Software Solutions' drivers, "Virtual Vendor and Product IDs used by NSS drivers"
    // (docs/research/Virtual-VID-PID-used-by-NSS.md of github.com/nefarius/ViGEm.github.io):
    // DsHidMini's DS4Windows mode, DsHidMini's XInput mode, ViGEmBus 2's vJoy-like joystick.
    {0x7331, 0x0001},
    {0x7331, 0x0002},
    {0x7331, 0x000A},
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Many products already carry the maker's name ("Logitech Dual Action"); it is not said twice.
bool starts_with_ignoring_case(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (lower(*text) != lower(*prefix)) return false;
    }
    return true;
}

void copy_bounded(char* out, size_t size, const char* text) {
    if (size == 0) return;
    std::snprintf(out, size, "%s", text);
}

}  // namespace

controller_id xinput_controller_id(int32_t user) {
    controller_id id;
    std::memset(&id, 0, sizeof(id));
    id.source = input_source::xinput;
    id.xinput_user = user;
    return id;
}

controller_id hid_controller_id(const char* path) {
    controller_id id;
    std::memset(&id, 0, sizeof(id));
    id.source = input_source::hid;
    copy_bounded(id.path, sizeof(id.path), path);
    return id;
}

bool same_controller_id(const controller_id& a, const controller_id& b) {
    if (a.source != b.source) return false;
    switch (a.source) {
    case input_source::xinput:
        return a.xinput_user == b.xinput_user;
    case input_source::hid:
        // A device whose path did not fit has none to be known by.
        return a.path[0] != '\0' && std::strncmp(a.path, b.path, sizeof(a.path)) == 0;
    default:
        return false;
    }
}

namespace {

// The hardware ID of an interface path, and its length; false for a path of another shape.
bool hardware_id_of(const char* path, const char** start, size_t* length) {
    // Windows spells the enumerator in either case ("\\?\hid#vid_045e...").
    const char* id = nullptr;
    for (const char* p = path; p[0] != '\0' && id == nullptr; ++p) {
        if (lower(p[0]) == 'h' && lower(p[1]) == 'i' && lower(p[2]) == 'd' && p[3] == '#') id = p + 4;
    }
    if (id == nullptr) return false;
    const char* end = std::strchr(id, '#');
    if (end == nullptr || end == id) return false;
    *start = id;
    *length = static_cast<size_t>(end - id);
    return true;
}

}  // namespace

bool same_hardware_id(const char* a, const char* b) {
    const char* id_a = nullptr;
    const char* id_b = nullptr;
    size_t length_a = 0;
    size_t length_b = 0;
    if (!hardware_id_of(a, &id_a, &length_a) || !hardware_id_of(b, &id_b, &length_b)) return false;
    if (length_a != length_b) return false;
    for (size_t i = 0; i < length_a; ++i) {
        if (lower(id_a[i]) != lower(id_b[i])) return false;
    }
    return true;
}

bool names_a_controller(const controller_id& id) { return same_controller_id(id, id); }

bool add_controller(controller_list* list, const controller_entry& entry) {
    if (list->count < 0 || list->count >= max_controllers) return false;
    list->entries[list->count++] = entry;
    return true;
}

int find_controller(const controller_list& list, const controller_id& id) {
    const int count = list.count < max_controllers ? list.count : max_controllers;
    for (int i = 0; i < count; ++i) {
        if (same_controller_id(list.entries[i].id, id)) return i;
    }
    return -1;
}

int step_controller(const controller_list& list, int current, int step) {
    const int count = list.count < max_controllers ? list.count : max_controllers;
    if (count <= 0) return -1;
    if (current < 0 || current >= count) return step < 0 ? count - 1 : 0;
    const int moved = (current + step % count + count) % count;
    return moved;
}

bool names_xinput_interface(const char* path) {
    for (const char* p = path; p[0] != '\0' && p[1] != '\0' && p[2] != '\0'; ++p) {
        if ((p[0] == 'I' || p[0] == 'i') && (p[1] == 'G' || p[1] == 'g') && p[2] == '_') return true;
    }
    return false;
}

bool lists_xinput_interface(const controller_list& list) {
    for (int i = 0; i < list.count && i < max_controllers; ++i) {
        const controller_entry& e = list.entries[i];
        if (e.id.source == input_source::hid && names_xinput_interface(e.id.path)) return true;
    }
    return false;
}

bool is_known_virtual_pad(uint16_t vendor_id, uint16_t product_id) {
    for (const usb_ids& ids : virtual_pad_ids) {
        if (ids.vendor_id == vendor_id && ids.product_id == product_id) return true;
    }
    return false;
}

void mark_controllers(controller_list* list) {
    const int count = list->count < max_controllers ? list->count : max_controllers;
    bool any_xinput = false;
    for (int i = 0; i < count; ++i) {
        if (list->entries[i].id.source == input_source::xinput) any_xinput = true;
    }
    const bool any_xinput_interface = lists_xinput_interface(*list);
    // Windows says which HID interface belongs to some XInput pad, not to which user: with two
    // pads, each of both sides may be either.
    for (int i = 0; i < count; ++i) {
        controller_entry& e = list->entries[i];
        const bool hid = e.id.source == input_source::hid;
        e.same_as_other = hid ? (any_xinput && names_xinput_interface(e.id.path)) : any_xinput_interface;
        // XInput tells nothing of the device behind a user, so only a HID entry can look virtual.
        e.looks_virtual = hid && (!e.identity_known || is_known_virtual_pad(e.vendor_id, e.product_id));
    }
}

void format_controller_name(::input_source source, int32_t xinput_user, bool identity_known, const char* manufacturer,
                            const char* product, uint16_t vendor_id, uint16_t product_id, const char* path, char* out,
                            size_t size) {
    if (size == 0) return;
    if (source == input_source::xinput) {
        std::snprintf(out, size, "XInput Controller (user %d)", static_cast<int>(xinput_user));
        return;
    }
    if (source == input_source::hid && identity_known) {
        const bool say_maker = manufacturer[0] != '\0' && !starts_with_ignoring_case(product, manufacturer);
        std::snprintf(out, size, "%.*s%s%.*s (VID %04X, PID %04X)", say_maker ? device_string_size - 1 : 0,
                      manufacturer, say_maker ? " " : "", device_string_size - 1, product,
                      static_cast<unsigned>(vendor_id), static_cast<unsigned>(product_id));
        return;
    }
    std::snprintf(out, size, "%.*s", device_name_size - 1, path);
}

void format_controller_label(const controller_entry& entry, char* out, size_t size) {
    if (size == 0) return;
    char plain[controller_name_size + pad_row_name_size + 64];
    const char* twice = "";
    if (entry.same_as_other) {
        twice = entry.id.source == input_source::xinput ? " [also listed as HID]" : " [also listed as XInput]";
    }
    char layout[pad_row_name_size + 4] = "";
    // What kind of pad it is, where its name does not say so already.
    if (entry.layout[0] != '\0' && std::strstr(entry.name, entry.layout) == nullptr) {
        std::snprintf(layout, sizeof(layout), " - %s", entry.layout);
    }
    std::snprintf(plain, sizeof(plain), "%.*s%s%s%s", controller_name_size - 1, entry.name, layout, twice,
                  entry.looks_virtual ? " [virtual?]" : "");
    size_t n = 0;
    for (const char* p = plain; *p != '\0'; ++p) {
        const size_t need = *p == '&' ? 2 : 1;
        // A doubled "&" is never cut in half: a lone one would underline the next character.
        if (n + need >= size) break;
        out[n++] = *p;
        if (*p == '&') out[n++] = '&';
    }
    out[n] = '\0';
}
