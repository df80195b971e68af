// Painting of the main window's client area: tiles, texts, splash and selection prompt.
#pragma once

#include "app/monitor_state.h"

void paint_main_view(monitor_state* state, HDC hdc);
void paint_input_tile(monitor_state* state, HDC hdc, int index);
void paint_device_info(monitor_state* state, HDC hdc);
void paint_selection_overlay(monitor_state* state, HDC hdc);
// Whether the 16 ms timer should redraw the view: something on it moves by itself.
bool main_view_animating(const monitor_state* state);
