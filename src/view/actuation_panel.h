// The test panel of the main view: start button, results, countdown and the speed meter, put
// in a frame's list.
#pragma once

#include "view/display_list.h"
#include "view/view_model.h"

void put_actuation_panel(const view_model& model, display_list* frame);
void put_speed_meter(const view_model& model, display_list* frame);
void put_start_button(const view_model& model, display_list* frame);
