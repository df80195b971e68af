// Choosing among the connected controllers on the record: the list and its menu kept up to date,
// Tab, Shift+Tab and the menu switching, and each controller's mappings kept for its return.
#pragma once

#include "app/monitor_state.h"
#include "input/controller_list.h"

// After start-up's discovery: the list, the menu and the first "Controller:" line.
void begin_controller_choice(monitor_state* state);
// The devices may have changed: the list and its menu follow what is connected now.
void refresh_controller_list(monitor_state* state);
// The menu from the list as it stands, its check mark on the controller in use (none while it
// is away): for a change of the controller in use that needs no new look at the devices.
void show_controller_menu(monitor_state* state);
// The controller `step` places on in the list from the one in use (1 Tab, -1 Shift+Tab). True
// when another controller is now in use.
bool step_controller_choice(monitor_state* state, int step);
// A WM_COMMAND: true when it was a choice from the Controller menu that changed the controller.
bool handle_controller_command(monitor_state* state, WPARAM wparam);
// A look after a device change found a controller to take while none is in use. Brings the
// list up to date and says whether to take one now, and which: the one chosen last if it is
// back, else one that has just come (it becomes the choice). Controllers that were there all
// along wait until the looks end, for the chosen one may still be on its way back.
bool choose_arrived_controller(monitor_state* state, bool last_look);
// After the discovery that followed: whether it took the chosen controller back (also under the
// new path a replug may give it), which keeps its mappings as they are.
bool chosen_controller_returned(const monitor_state* state);
// The controller in use went away: its mappings wait for its return.
void keep_mappings_of_removed(monitor_state* state);
// A device change brought another controller into use (or none usable): it becomes the choice
// and gets its own mappings back, or an empty table.
void take_changed_controller(monitor_state* state);
// Frees what the choice holds (the kept mappings; the menu goes with the window). Safe to repeat.
void release_controller_choice(monitor_state* state);

// The main window's "Controller" menu: one item per connected controller, a check mark on the
// one in use.
// The first command id; entry i of the list is first + i.
constexpr UINT controller_command_first = 4001;

// A menu bar holding the empty "Controller" menu, for CreateWindowExW; *popup gets that menu.
// Null when either cannot be made (the window then has no menu bar).
HMENU create_controller_menu_bar(HMENU* popup);
// Fills the menu afresh from the list, the entry `in_use` checked (none for -1).
void fill_controller_menu(HMENU popup, const controller_list& list, int in_use);
// The list entry a WM_COMMAND from the menu names, or -1.
int controller_of_command(WPARAM wparam, const controller_list& list);
