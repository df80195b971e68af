// Where everything of the main view sits, as one pure function of the number of input rows.
// Painting, the start button's hit test and the tile selection all ask it, so what is drawn
// and what is clicked cannot drift apart; nothing else keeps a copy of these numbers.
#pragma once

#include "platform/win32.h"

// The 0/1 line holds this many characters; a longer table goes on in a second line, still
// above the grid.
constexpr int state_text_line_chars = 64;

// Every rectangle and size is in client pixels at `dpi`: the 96-DPI figures scaled.
struct view_layout {
    int rows;           // input rows laid out (0..max_inputs)
    int grid_rows;      // (rows + 7) / 8
    UINT dpi;           // what the figures below are scaled to (96: as they stand)
    LONG client_width;  // client area this layout needs: never below 800 x 700 at 96 DPI
    LONG client_height;
    RECT state_text;     // the 0/1 line
    RECT device_text;    // the device text's DrawText rectangle (its first line, the name)
    RECT device_counts;  // the device text's second line, one line lower in the same column
    RECT rate_line;      // one text line under the device text's two lines (report rate readout)
    RECT start_button;
    RECT last_result;  // 50 px under the button's top
    RECT analysis;     // one or two text lines under the last result line (press analysis)
    RECT scores_note;  // one line under those, in the bottom margin: scores that were not saved
    RECT top_rate, meter_frame, rate_text, armed_prompt, countdown, live_count;
};

// Rows outside 0..max_inputs are laid out as the nearest end of that range. A DPI of 0 counts as 96.
view_layout compute_view_layout(int rows, UINT dpi);
// Tile and label of input row `index` (0..max_inputs - 1); the tile alone is what a click selects.
RECT layout_tile_rect(const view_layout& layout, int index);
RECT layout_label_rect(const view_layout& layout, int index);
// The meter bar inside the frame for a bar top between the frame's top and bottom, the top given
// at 96 DPI (80 to 480, as meter_bar_for reckons it).
RECT layout_meter_bar(const view_layout& layout, int bar_top);
