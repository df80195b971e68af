#include "app/controller_choice.h"

#include <cstring>

#include "app/controller.h"
#include "app/controller_menu.h"
#include "app/mapping_window.h"
#include "app/shell.h"
#include "input/controller_scan.h"
#include "mapping/kept_mappings.h"
#include "mapping/mapping_table.h"
#include "platform/diag.h"

namespace {

// Who the record's rows belong to; nobody while there are none.
controller_id id_in_use(const monitor_state* state) {
    if (rows_in_use(state) == 0) return controller_id{};
    if (state->input_source == input_source::xinput) return xinput_controller_id(state->xinput_user);
    if (state->input_source == input_source::hid) return hid_controller_id(state->device_name);
    return controller_id{};
}

bool watching(const monitor_state* state) { return rows_in_use(state) > 0 && !state->controller.removed; }

int index_in_use(const monitor_state* state) {
    return watching(state) ? find_controller(state->controllers, id_in_use(state)) : -1;
}

// One line per choice, so that a log says which device each test ran on.
void announce_controller(const monitor_state* state) {
    if (!watching(state)) return;
    const device_identity& id = state->controller.identity;
    char name[controller_name_size];
    format_controller_name(state->input_source, state->xinput_user, id.known != 0, id.manufacturer, id.product,
                           id.vendor_id, id.product_id, state->device_name, name, sizeof(name));
    diag_line("Controller: %s\n", name);
}

kept_mappings* kept_store(monitor_state* state) {
    if (state->choice.kept == nullptr) {
        auto* store = static_cast<kept_mappings*>(HeapAlloc(GetProcessHeap(), 0, sizeof(kept_mappings)));
        if (store == nullptr) return nullptr;
        std::memset(store, 0, sizeof(*store));
        state->choice.kept = store;
    }
    return state->choice.kept;
}

void keep_mappings_in_use(monitor_state* state) {
    const controller_id id = id_in_use(state);
    if (!names_a_controller(id)) return;
    kept_mappings* store = kept_store(state);
    // Without the block the mappings cannot wait: the next controller starts empty all the same.
    if (store != nullptr) keep_mappings(store, id, state->mapping, state->inputs, rows_in_use(state));
}

void restore_mappings_in_use(monitor_state* state) {
    if (state->choice.kept != nullptr) {
        restore_mappings(*state->choice.kept, id_in_use(state), &state->mapping, state->inputs, rows_in_use(state));
    } else {
        init_mapping(&state->mapping);
    }
    show_mapping_table(state);
}

// The test counts one input's presses; on another controller they are not the same input.
void cancel_test(monitor_state* state) {
    if (!state->test_ready) return;
    diag_line("Test cancelled: controller changed\n");
    state->test_ready = 0;
    state->test_running = 0;
    state->current_rate = 0.0f;
}

bool switch_to(monitor_state* state, int index) {
    const controller_list& list = state->controllers;
    if (index < 0 || index >= list.count || index >= max_controllers) return false;
    const controller_id was = id_in_use(state);
    const controller_id wanted = list.entries[index].id;
    if (watching(state) && same_controller_id(wanted, was)) return false;
    cancel_test(state);
    keep_mappings_in_use(state);
    state->choice.chosen = wanted;
    rediscover_controller(state);
    restore_mappings_in_use(state);
    // Another controller, other rows: the view takes their size.
    fit_main_window(state);
    refresh_controller_list(state);
    // Discovery falls back to the first controller when the one chosen went in the meantime.
    const controller_id now = id_in_use(state);
    if (names_a_controller(now)) state->choice.chosen = now;
    if (!same_controller_id(now, was)) announce_controller(state);
    return true;
}

}  // namespace

void begin_controller_choice(monitor_state* state) {
    state->choice.chosen = id_in_use(state);
    refresh_controller_list(state);
    announce_controller(state);
}

void refresh_controller_list(monitor_state* state) {
    scan_controllers(&state->controllers, state->xinput_get_state, &state->pad_rows);
    fill_controller_menu(state->choice.menu, state->controllers, index_in_use(state));
}

bool step_controller_choice(monitor_state* state, int step) {
    const int next = step_controller(state->controllers, index_in_use(state), step);
    return switch_to(state, next);
}

bool handle_controller_command(monitor_state* state, WPARAM wparam) {
    return switch_to(state, controller_of_command(wparam, state->controllers));
}

bool choose_arrived_controller(monitor_state* state, bool last_look) {
    controller_list before;
    std::memcpy(&before, &state->controllers, sizeof(before));
    refresh_controller_list(state);
    const controller_list& now = state->controllers;
    controller_choice& choice = state->choice;
    choice.returned = 0;
    if (find_controller(now, choice.chosen) >= 0) {
        choice.returned = 1;
        return true;
    }
    int newcomer = -1;
    for (int i = 0; i < now.count && i < max_controllers; ++i) {
        const controller_id& id = now.entries[i].id;
        if (find_controller(before, id) >= 0) continue;
        // Just come, with the chosen one's hardware ID: the chosen one back under a new path.
        if (choice.chosen.source == input_source::hid && id.source == input_source::hid &&
            same_hardware_id(id.path, choice.chosen.path)) {
            choice.chosen = id;
            choice.returned = 1;
            return true;
        }
        if (newcomer < 0) newcomer = i;
    }
    if (newcomer >= 0) {
        choice.chosen = now.entries[newcomer].id;
        return true;
    }
    return last_look || !state->controller.removed;
}

bool chosen_controller_returned(const monitor_state* state) {
    return state->choice.returned != 0 && same_controller_id(state->choice.chosen, id_in_use(state));
}

void keep_mappings_of_removed(monitor_state* state) { keep_mappings_in_use(state); }

void take_changed_controller(monitor_state* state) {
    const controller_id now = id_in_use(state);
    if (names_a_controller(now)) state->choice.chosen = now;
    restore_mappings_in_use(state);
    fill_controller_menu(state->choice.menu, state->controllers, index_in_use(state));
    announce_controller(state);
}

void release_controller_choice(monitor_state* state) {
    if (state->choice.kept != nullptr) HeapFree(GetProcessHeap(), 0, state->choice.kept);
    state->choice.kept = nullptr;
}
