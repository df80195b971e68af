// Building a frame of the main view: tiles, texts, splash and selection prompt, put in a
// display list from the view model alone.
#pragma once

#include "view/display_list.h"
#include "view/view_model.h"

void build_frame(const view_model& model, display_list* frame);

// The parts of a frame, put in its list.
void put_input_tile(const view_model& model, display_list* frame, int index);
void put_device_info(const view_model& model, display_list* frame);
void put_selection_overlay(const view_model& model, display_list* frame);
// The test panel: start button, results, countdown and the speed meter (actuation_panel.cpp).
void put_actuation_panel(const view_model& model, display_list* frame);
void put_speed_meter(const view_model& model, display_list* frame);
void put_start_button(const view_model& model, display_list* frame);
