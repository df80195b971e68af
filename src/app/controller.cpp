#include "app/controller.h"

#include <cstdio>
#include <cstring>

#include "app/controller_names.h"
#include "app/device_answers.h"
#include "app/sampling.h"
#include "input/controller_list.h"
#include "input/device_list.h"
#include "input/hid_rows.h"
#include "input/report_rate.h"
#include "input/xinput_binding.h"
#include "input/xinput_rows.h"
#include "view/layout.h"

namespace {

void take_xinput_user(monitor_state* state, int32_t user) {
    state->xinput_user = user;
    state->input_source = input_source::xinput;
    // Whether a pad's raw input announces its changes is learnt again for each pad taken.
    state->xinput_poll = xinput_poll_clock{};
    xinput_note_listed(&state->xinput_poll, lists_xinput_interface(state->controllers));
    snprintf(state->device_name, sizeof(state->device_name), "%s", "XInput Controller");
    state->input_count = build_xinput_rows(state->inputs);
    read_xinput_pad_info(state->xinput_extras, static_cast<DWORD>(user), &state->controller.xinput_pad);
}

bool take_xinput_pad(monitor_state* state) {
    const int32_t user = first_answering_xinput_user(state->xinput_get_state);
    if (user < 0) return false;
    take_xinput_user(state, user);
    return true;
}

void take_hid_controller(monitor_state* state) {
    UINT usable = 0;
    RAWINPUTDEVICELIST* list = fetch_device_list(&usable);
    for (UINT i = 0; i < usable; ++i) {
        const HANDLE device = list[i].hDevice;
        if (!is_hid_controller(device)) continue;
        char path[device_name_size];
        if (read_device_path(device, path, sizeof(path))) {
            state->device_handle = device;
            snprintf(state->device_name, sizeof(state->device_name), "%s", path);
            state->input_source = input_source::hid;
        }
        if (!read_device_caps(device, &state->preparsed_data, &state->hid_caps)) continue;
        build_hid_rows(state->preparsed_data, state->hid_caps, state->inputs, &state->input_count,
                       &state->controller.not_shown, &state->controller.battery);
        // A collection with nothing to show (vendor-page bits only, say) is no controller:
        // one listed after it may well be. Nor is its battery the controller's.
        if (state->input_count > 0) break;
        state->controller.battery.present = 0;
    }
    free_device_list(list);
}

// The HID device of that interface path, if it is listed and gives rows.
bool take_hid_device_at(monitor_state* state, const char* wanted_path) {
    UINT usable = 0;
    RAWINPUTDEVICELIST* list = fetch_device_list(&usable);
    bool taken = false;
    for (UINT i = 0; i < usable && !taken; ++i) {
        const HANDLE device = list[i].hDevice;
        char path[device_name_size];
        if (!is_hid_controller(device) || !read_device_path(device, path, sizeof(path))) continue;
        if (std::strcmp(path, wanted_path) != 0) continue;
        if (!read_device_caps(device, &state->preparsed_data, &state->hid_caps)) break;
        build_hid_rows(state->preparsed_data, state->hid_caps, state->inputs, &state->input_count,
                       &state->controller.not_shown, &state->controller.battery);
        taken = state->input_count > 0;
        if (taken) {
            state->device_handle = device;
            snprintf(state->device_name, sizeof(state->device_name), "%s", path);
            state->input_source = input_source::hid;
        }
    }
    free_device_list(list);
    return taken;
}

// The controller chosen last, when it is there to be read.
bool take_chosen_controller(monitor_state* state) {
    const controller_id& chosen = state->choice.chosen;
    if (!names_a_controller(chosen)) return false;
    if (chosen.source == input_source::xinput) {
        if (state->xinput_get_state == nullptr ||
            !xinput_user_answers(state->xinput_get_state, static_cast<DWORD>(chosen.xinput_user))) {
            return false;
        }
        take_xinput_user(state, chosen.xinput_user);
        return true;
    }
    if (take_hid_device_at(state, chosen.path)) return true;
    // What a failed read left must not pass for the first choice's own.
    std::memset(state->inputs, 0, sizeof(state->inputs));
    state->input_count = 0;
    begin_controller_status(&state->controller);
    return false;
}

}  // namespace

void load_xinput(monitor_state* state) {
    state->xinput_user = 0;
    // Bound once for the whole run: the entry points never change, and an XInput library runs
    // threads of its own (Wine's polls its HID devices) that may still be inside it when it
    // would be freed, so it is never freed. The process's end unmaps it after those threads stop.
    if (state->xinput_module != nullptr) return;
    const xinput_library library = load_xinput_library();
    state->xinput_module = library.module;
    state->xinput_get_state = library.get_state;
    state->xinput_set_state = library.set_state;
    state->xinput_extras = load_xinput_extras(library.module);
}

void release_controller(monitor_state* state) {
    free_preparsed(&state->preparsed_data);
    // The next controller's reports, or this one's after a replug, are read afresh.
    forget_decoded(&state->last_decoded);
}

void discover_controller(monitor_state* state) {
    std::memset(state->inputs, 0, sizeof(state->inputs));
    state->input_count = 0;
    state->input_source = input_source::none;
    begin_controller_status(&state->controller);

    load_xinput(state);
    // The one chosen last, wherever the devices' order now puts it; else the first, as ever.
    if (!take_chosen_controller(state) && !take_xinput_pad(state)) take_hid_controller(state);
    // Who it is, and where each value sits now (the first guess of where it rests), from the
    // device itself: asked off this thread.
    if (state->input_source == input_source::hid) ask_controller_in_use(state);

    name_controller_inputs(state);
    show_row_states(state);
    state->start_button_rect = current_view_layout(state).start_button;
}

void rediscover_controller(monitor_state* state) {
    release_controller(state);
    state->device_handle = nullptr;
    state->device_name[0] = '\0';
    std::memset(&state->hid_caps, 0, sizeof(state->hid_caps));
    // A new pad's packet numbers start anywhere; the last pad's must not hide its first state.
    std::memset(&state->xinput_state, 0, sizeof(state->xinput_state));
    note_controller_removed(&state->controller, false);
    reset_report_rate(&state->report_rate);
    discover_controller(state);
}
