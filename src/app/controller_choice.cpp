#include "app/controller_choice.h"

#include <cstring>

#include "app/actuation_run.h"
#include "app/controller.h"
#include "app/controller_analysis.h"
#include "app/device_answers.h"
#include "app/main_window.h"
#include "app/mapping_window.h"
#include "input/controller_scan.h"
#include "input/xinput_rows.h"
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

bool switch_to(monitor_state* state, int index) {
    const controller_list& list = state->controllers;
    if (index < 0 || index >= list.count || index >= max_controllers) return false;
    const controller_id was = id_in_use(state);
    const controller_id wanted = list.entries[index].id;
    if (watching(state) && same_controller_id(wanted, was)) return false;
    // The test counts one input's presses; on another controller they are not the same input.
    cancel_test(state, "controller changed");
    keep_mappings_in_use(state);
    state->choice.chosen = wanted;
    // The pad's motors stop while its library is still there to ask.
    stop_analysis_rumble(state);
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

// A label as wide text for the wide menu functions; the names are in the ANSI code page.
void widen(const char* text, WCHAR* out, int size) {
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, out, size) <= 0) out[0] = 0;
    out[size - 1] = 0;
}

}  // namespace

void begin_controller_choice(monitor_state* state) {
    state->choice.chosen = id_in_use(state);
    refresh_controller_list(state);
    announce_controller(state);
}

void refresh_controller_list(monitor_state* state) {
    scan_controllers(&state->controllers, state->xinput_get_state, &state->pad_rows,
                     identity_lookup{look_up_identity, state});
    forget_gone_identities(state);
    // An XInput pad whose HID side the list now holds announces its changes through raw input.
    xinput_note_listed(&state->xinput_poll, lists_xinput_interface(state->controllers));
    show_controller_menu(state);
}

void controller_identity_told(monitor_state* state, const char* path, const device_identity& identity) {
    fill_in_identity(&state->controllers, path, identity, &state->pad_rows);
    show_controller_menu(state);
}

void show_controller_menu(monitor_state* state) {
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
    show_controller_menu(state);
    announce_controller(state);
}

void release_controller_choice(monitor_state* state) {
    if (state->choice.kept != nullptr) HeapFree(GetProcessHeap(), 0, state->choice.kept);
    state->choice.kept = nullptr;
}

HMENU create_controller_menu_bar(HMENU* popup) {
    *popup = nullptr;
    HMENU bar = CreateMenu();
    if (bar == nullptr) return nullptr;
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr || !AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), L"&Controller")) {
        if (menu != nullptr) DestroyMenu(menu);
        DestroyMenu(bar);
        return nullptr;
    }
    *popup = menu;
    return bar;
}

void fill_controller_menu(HMENU popup, const controller_list& list, int in_use) {
    if (popup == nullptr) return;
    for (int n = GetMenuItemCount(popup); n > 0; --n) DeleteMenu(popup, 0, MF_BYPOSITION);
    const int count = list.count < max_controllers ? list.count : max_controllers;
    if (count <= 0) {
        AppendMenuW(popup, MF_STRING | MF_GRAYED, controller_command_first, L"No controller connected");
        return;
    }
    for (int i = 0; i < count; ++i) {
        char label[controller_name_size + 64];
        format_controller_label(list.entries[i], label, sizeof(label));
        WCHAR wide[controller_name_size + 64];
        widen(label, wide, static_cast<int>(sizeof(wide) / sizeof(wide[0])));
        const UINT checked = i == in_use ? MF_CHECKED : MF_UNCHECKED;
        AppendMenuW(popup, MF_STRING | checked, controller_command_first + static_cast<UINT>(i), wide);
    }
}

int controller_of_command(WPARAM wparam, const controller_list& list) {
    // A menu's command has 0 in the high word (1 is an accelerator's, else a control's code).
    if (HIWORD(wparam) != 0) return -1;
    const UINT id = LOWORD(wparam);
    const int count = list.count < max_controllers ? list.count : max_controllers;
    if (id < controller_command_first || id >= controller_command_first + static_cast<UINT>(count)) return -1;
    return static_cast<int>(id - controller_command_first);
}
