// The measurements on the main view: the report-rate line under the device text and the last
// test's press figures under the last result line.
#pragma once

#include "app/monitor_state.h"
#include "view/display_list.h"

// The rate line records in the readout what the frame shows, so that the readout can tell
// when it has come to rest at 0/s.
void paint_report_rate(monitor_state* state, display_list* frame);
void paint_press_figures(const monitor_state* state, display_list* frame);

// What a tile shows of its row's value: nothing (buttons, the hat's other directions, a row
// no report has carried yet, a controller that went away), the raw value alone (a hat's UP
// row), or the raw value and the bar (axes, triggers, sticks).
enum class tile_value { none, value_only, value_and_bar };
tile_value tile_value_shown(const monitor_state* state, int index);
// Puts it inside the tile, in `font` (the label's).
void paint_tile_value(const monitor_state* state, display_list* frame, int index, const RECT& tile, HFONT font);

// The bar along a value tile's bottom edge, inside its frame, 3 pixels at 96 DPI: filled from
// the left up to the value's place in its range, with a 1-pixel mark at the row's rest that
// stands a little above the bar. Positions outside 0..1 (or not numbers) are held at the nearer
// end. Sizes are scaled to `dpi`.
struct value_bar {
    RECT fill;  // empty (right == left) at position 0
    RECT mark;
};
value_bar value_bar_for(const RECT& tile, float position, float rest, UINT dpi);
