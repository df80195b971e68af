#include "view/main_view.h"

void paint_main_view(monitor_state*, HDC) {}
void paint_input_tile(monitor_state*, HDC, int) {}
void paint_device_info(monitor_state*, HDC) {}
void paint_selection_overlay(monitor_state*, HDC) {}
RECT input_tile_rect(int) { return RECT{}; }
bool main_view_animating(const monitor_state*) { return false; }
