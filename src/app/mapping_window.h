// The "Button Mappings" window on the record, and the tile selection made in the main view.
#pragma once

#include "app/monitor_state.h"

void create_mapping_window(monitor_state* state);
void show_mapping_window(monitor_state* state);
LRESULT CALLBACK mapping_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
void handle_mapping_click(monitor_state* state, UINT msg, WPARAM wparam, LPARAM lparam);
// The table was replaced (another controller's came back): the window, if any, shows it, with
// no selection under way.
void show_mapping_table(monitor_state* state);
// Teardown: the controls' font goes (the window itself goes with the program).
void release_mapping_window(monitor_state* state);
