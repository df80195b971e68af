// The measurements on the main view: the report-rate line under the device text, the last
// test's press figures under the last result line, and the value shown in a value row's tile.
#pragma once

#include "view/display_list.h"
#include "view/view_model.h"

void put_rate_line(const view_model& model, display_list* frame);
void put_press_figures(const view_model& model, display_list* frame);

// What a tile shows of its row's value: nothing (buttons, the hat's other directions, a row
// no report has carried yet, a controller that went away), the raw value alone (a hat's UP
// row), or the raw value and the bar (axes, triggers, sticks).
enum class tile_value { none, value_only, value_and_bar };
tile_value tile_value_shown(const view_model& model, int index);
// Puts it inside the tile, in `font` (the label's).
void put_tile_value(const view_model& model, display_list* frame, int index, const RECT& tile, HFONT font);
// The short name printed on the controller for row `index`, small, in the tile's upper part
// (nothing for a row without one, or an XInput pad, whose labels are those names).
void put_printed_name(const view_model& model, display_list* frame, int index, const RECT& tile);

// The bar along a value tile's bottom edge, inside its frame, 3 pixels at 96 DPI: filled from
// the left up to the value's place in its range, with a 1-pixel mark at the row's rest that
// stands a little above the bar. Positions outside 0..1 (or not numbers) are held at the nearer
// end. Sizes are scaled to `dpi`.
struct value_bar {
    RECT fill;  // empty (right == left) at position 0
    RECT mark;
};
value_bar value_bar_for(const RECT& tile, float position, float rest, UINT dpi);
