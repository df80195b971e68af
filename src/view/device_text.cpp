#include "view/device_text.h"

#include <cstdio>

#include "input/controller_list.h"

namespace {

void format_name(const view_model& model, char* out, size_t size) {
    const device_identity& id = *model.identity;
    const pad_layout* pad = model.pad;
    if (model.input_source == input_source::hid && !id.known && id.ids_known && pad != nullptr &&
        pad->kind == pad_layout_kind::row) {
        // No product string to show: the database's row says what the device is.
        std::snprintf(out, size, "%s (VID %04X, PID %04X)", pad->row_name, static_cast<unsigned>(id.vendor_id),
                      static_cast<unsigned>(id.product_id));
        return;
    }
    format_controller_name(model.input_source, model.xinput_user, id.known != 0, id.manufacturer, id.product,
                           id.vendor_id, id.product_id, model.device_name, out, size);
}

// " - Layout: PS4 Controller (Sony)" for a device whose row was found; nothing otherwise.
void format_layout_note(const view_model& model, char* out, size_t size) {
    out[0] = '\0';
    const pad_layout* pad = model.pad;
    if (model.input_source != input_source::hid || pad == nullptr || pad->kind != pad_layout_kind::row) return;
    std::snprintf(out, size, " - Layout: %s (%s)", pad->row_name, pad_face_name(pad->face));
}

}  // namespace

void format_device_name_line(const view_model& model, char* out, size_t size) {
    if (size == 0) return;
    char name[device_name_size + 2 * device_string_size];
    format_name(model, name, sizeof(name));
    // The rows stay on show after the controller went; the first word says so. A battery has
    // no tile: its charge is said here.
    const char* word = model.controller_removed ? "Disconnected" : "Device";
    if (model.input_source == input_source::xinput && model.xinput_pad != nullptr && !model.controller_removed) {
        char pad[96];
        format_xinput_pad_info(*model.xinput_pad, pad, sizeof(pad));
        std::snprintf(out, size, "%s: %s%s", word, name, pad);
        return;
    }
    if (model.battery_percent >= 0 && !model.controller_removed) {
        std::snprintf(out, size, "%s: %s - Battery: %d%%", word, name, static_cast<int>(model.battery_percent));
    } else {
        std::snprintf(out, size, "%s: %s", word, name);
    }
}

void format_device_counts_line(const view_model& model, char* out, size_t size) {
    if (size == 0) return;
    int buttons = 0;
    int values = 0;
    const int count = model.rows;
    for (int i = 0; i < count; ++i) {
        if (model.inputs[i].kind == input_kind::button) {
            ++buttons;
        } else {
            ++values;
        }
    }
    // Buttons beyond the table are counted as the device has them, and said to have no tile.
    const int not_shown = model.buttons_not_shown > 0 ? static_cast<int>(model.buttons_not_shown) : 0;
    // The layout goes on this shorter line, where a long product name cannot push it out of sight.
    char layout[pad_row_name_size + 32];
    format_layout_note(model, layout, sizeof(layout));
    if (not_shown > 0) {
        std::snprintf(out, size, "Inputs: %d (%d buttons, %d values; %d buttons not shown)%s", count + not_shown,
                      buttons + not_shown, values, not_shown, layout);
    } else {
        std::snprintf(out, size, "Inputs: %d (%d buttons, %d values)%s", count, buttons, values, layout);
    }
}
