#include "app/controller_changes.h"

#include <cstring>

#include "app/actuation_run.h"
#include "app/controller.h"
#include "app/controller_analysis.h"
#include "app/controller_choice.h"
#include "app/main_window.h"
#include "app/sampling.h"
#include "input/hid_rules.h"
#include "input/hotplug.h"
#include "input/report_rate.h"
#include "mapping/mapping_table.h"

namespace {

bool wants_controller(const monitor_state* state) { return rows_in_use(state) == 0 || state->controller.removed; }

controller_facts facts_of(const monitor_state* state) {
    controller_facts facts;
    facts.wants_controller = wants_controller(state);
    facts.xinput_pad_in_use = state->input_source == input_source::xinput && rows_in_use(state) > 0 &&
                              !state->controller.removed && state->xinput_get_state != nullptr;
    facts.get_state = state->xinput_get_state;
    facts.xinput_user = state->xinput_user;
    return facts;
}

// The rows stay for the user to see what was there; none of them stays lit, and a test in
// progress cannot go on without its input.
void mark_removed(monitor_state* state) {
    const int rows = rows_in_use(state);
    for (int i = 0; i < rows; ++i) state->inputs[i].state = 0;
    show_row_states(state);
    cancel_test(state, "controller removed");
    note_controller_removed(&state->controller, true);
    // Nothing more comes from it: the readout falls to 0/s at once instead of over a second.
    reset_report_rate(&state->report_rate);
    // Windows may give this handle to the next device plugged in; its reports are not ours.
    state->device_handle = nullptr;
}

struct controller_identity {
    bool usable;
    ::input_source source;
    int32_t xinput_user;
    char name[device_name_size];
};

controller_identity identity_of(const monitor_state* state) {
    controller_identity id;
    id.usable = rows_in_use(state) > 0;
    id.source = state->input_source;
    id.xinput_user = state->xinput_user;
    std::memcpy(id.name, state->device_name, sizeof(id.name));
    id.name[sizeof(id.name) - 1] = '\0';
    return id;
}

// The same pad on the same XInput user, or the same HID interface path.
bool same_controller(const controller_identity& was, const monitor_state* now) {
    if (!was.usable || rows_in_use(now) == 0 || was.source != now->input_source) return false;
    if (now->input_source == input_source::xinput) return was.xinput_user == now->xinput_user;
    return was.name[0] != '\0' && std::strcmp(was.name, now->device_name) == 0;
}

controller_change rediscover_and_compare(monitor_state* state) {
    const controller_identity was = identity_of(state);
    const int was_rows = rows_in_use(state);
    input_entry was_rows_table[max_inputs];
    std::memcpy(was_rows_table, state->inputs, sizeof(was_rows_table));
    rediscover_controller(state);
    if (!same_controller(was, state) && !chosen_controller_returned(state)) return controller_change::new_controller;
    // Rows built otherwise took no codes, so none of the listed swaps is in them.
    if (!carry_swapped_codes(was_rows_table, was_rows, state->inputs, rows_in_use(state))) {
        forget_swaps(&state->mapping);
    }
    return controller_change::same_controller;
}

controller_change act_on(monitor_state* state, hotplug_finding finding, bool last_look) {
    // Each look brings the list up to date: a controller that came joins it, one that went
    // leaves it, also while another is in use.
    if (finding != hotplug_finding::controller_seen) refresh_controller_list(state);
    switch (finding) {
    case hotplug_finding::pad_gone:
        mark_removed(state);
        return controller_change::removed;
    case hotplug_finding::controller_seen: {
        // The one chosen may be on its way back behind another that is listed already.
        if (!choose_arrived_controller(state, last_look)) return controller_change::none;
        // The pad's motors stop while its library is still there to ask.
        stop_analysis_rumble(state);
        const controller_change change = rediscover_and_compare(state);
        // Found nothing usable: the one that arrived may not be listed yet, so the looks go on.
        if (rows_in_use(state) > 0) controller_taken(&state->hotplug);
        return change;
    }
    case hotplug_finding::nothing:
        break;
    }
    return controller_change::none;
}

// What follows from a change of the controller in use, after the one look that found it: the
// analysis, the mappings, the window and the menu's check mark.
void follow_change(monitor_state* state, controller_change change) {
    // A controller gone stops its motors and empties the analysis; a new one is analysed anew.
    if (change != controller_change::none) analysis_follow_controller(state);
    switch (change) {
    case controller_change::new_controller:
        // The mappings name rows of another device: that one's own come back, if it had any.
        take_changed_controller(state);
        // A larger controller needs a taller view.
        fit_main_window(state);
        break;
    case controller_change::same_controller:
        // The same choice, with its mappings: the menu's check mark comes back to it.
        show_controller_menu(state);
        fit_main_window(state);
        break;
    case controller_change::removed:
        keep_mappings_of_removed(state);
        show_controller_menu(state);
        break;
    case controller_change::none:
        break;
    }
}

}  // namespace

controller_change handle_device_change(monitor_state* state, WPARAM change, HANDLE device) {
    controller_change result = controller_change::none;
    // The notice names the device; its handle already names nothing, so it is not asked about.
    if (change == GIDC_REMOVAL && device != nullptr && device == state->device_handle &&
        state->input_source == input_source::hid && rows_in_use(state) > 0 && !state->controller.removed) {
        mark_removed(state);
        result = controller_change::removed;
    }
    const uint32_t now = GetTickCount();
    note_device_change(&state->hotplug, change, device, wants_controller(state), now);
    const controller_change looked =
        act_on(state, look_at_devices(&state->hotplug, facts_of(state), false, now), false);
    if (looked != controller_change::none) result = looked;
    follow_change(state, result);
    return result;
}

controller_change hotplug_tick(monitor_state* state) {
    const uint32_t now = GetTickCount();
    bool last_look = false;
    if (!hotplug_look_due(&state->hotplug, now, &last_look)) return controller_change::none;
    const controller_change change =
        act_on(state, look_at_devices(&state->hotplug, facts_of(state), last_look, now), last_look);
    if (last_look) end_hotplug_looks(&state->hotplug);
    follow_change(state, change);
    return change;
}
