#include "input/controller_scan.h"

#include <cstdio>
#include <cstring>

#include "input/controller_status.h"
#include "input/device_identity.h"
#include "input/device_list.h"
#include "input/hid_rows.h"

namespace {

void add_xinput_pads(controller_list* list, xinput_get_state_fn get_state) {
    if (get_state == nullptr) return;
    for (DWORD user = 0; user < XUSER_MAX_COUNT; ++user) {
        if (!xinput_user_answers(get_state, user)) continue;
        controller_entry e;
        std::memset(&e, 0, sizeof(e));
        e.id = xinput_controller_id(static_cast<int32_t>(user));
        format_controller_name(input_source::xinput, e.id.xinput_user, false, "", "", 0, 0, "", e.name, sizeof(e.name));
        add_controller(list, e);
    }
}

// Whether the device's capabilities give any row, as discovery would build them.
bool yields_rows(HANDLE device) {
    PHIDP_PREPARSED_DATA block = nullptr;
    HIDP_CAPS caps;
    std::memset(&caps, 0, sizeof(caps));
    int32_t count = 0;
    if (read_device_caps(device, &block, &caps)) {
        input_entry rows[max_inputs];
        std::memset(rows, 0, sizeof(rows));
        int32_t buttons_not_shown = 0;
        battery_gauge battery = {};
        build_hid_rows(block, caps, rows, &count, &buttons_not_shown, &battery);
    }
    free_preparsed(&block);
    return count > 0;
}

void add_hid_controller(controller_list* list, HANDLE device, const user_pad_rows* user) {
    char path[device_name_size];
    // With no path there is nothing to know the device by again, nor to open it with.
    if (!read_device_path(device, path, sizeof(path)) || path[0] == '\0') return;
    if (!yields_rows(device)) return;
    device_identity identity;
    read_device_identity(path, &identity);
    controller_entry e;
    std::memset(&e, 0, sizeof(e));
    e.id = hid_controller_id(path);
    e.identity_known = identity.known;
    e.vendor_id = identity.vendor_id;
    e.product_id = identity.product_id;
    format_controller_name(input_source::hid, 0, identity.known != 0, identity.manufacturer, identity.product,
                           identity.vendor_id, identity.product_id, path, e.name, sizeof(e.name));
    if (identity.ids_known) {
        char guid[pad_guid_size];
        windows_pad_guid(identity.vendor_id, identity.product_id, guid);
        pad_row row;
        if (find_pad_row(user, guid, identity.product, &row)) {
            std::snprintf(e.layout, sizeof(e.layout), "%s", row.name);
            // No product string to show: the row says what the device is, as on the device line.
            if (!identity.known) {
                std::snprintf(e.name, sizeof(e.name), "%s (VID %04X, PID %04X)", row.name,
                              static_cast<unsigned>(identity.vendor_id), static_cast<unsigned>(identity.product_id));
            }
        }
    }
    add_controller(list, e);
}

}  // namespace

void scan_controllers(controller_list* list, xinput_get_state_fn get_state, const user_pad_rows* user) {
    std::memset(list, 0, sizeof(*list));
    add_xinput_pads(list, get_state);
    UINT filled = 0;
    RAWINPUTDEVICELIST* devices = fetch_device_list(&filled);
    for (UINT i = 0; i < filled; ++i) {
        if (is_hid_controller(devices[i].hDevice)) add_hid_controller(list, devices[i].hDevice, user);
    }
    free_device_list(devices);
    mark_controllers(list);
}
