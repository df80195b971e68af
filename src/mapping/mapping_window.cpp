#include "mapping/mapping_window.h"

void create_mapping_window(monitor_state*) {}
void show_mapping_window(monitor_state*) {}
LRESULT CALLBACK mapping_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}
void handle_mapping_click(monitor_state*, UINT, WPARAM, LPARAM) {}
