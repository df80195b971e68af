// The test panel of the main view: start button, results, countdown and the speed meter, put
// in a frame's list.
#pragma once

#include "app/monitor_state.h"

void paint_test_panel(monitor_state* state, display_list* frame);
void paint_speed_meter(monitor_state* state, display_list* frame);
void paint_start_button(monitor_state* state, display_list* frame);
