#include "view/test_panel.h"

void paint_test_panel(monitor_state*, HDC) {}
void paint_speed_meter(monitor_state*, HDC) {}
void paint_start_button(monitor_state*, HDC) {}
