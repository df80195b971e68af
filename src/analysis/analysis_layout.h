// Where everything of the analysis window goes, from the sticks and values it shows and the
// window's DPI; painting, the controls and the window's size all ask it. Sizes are their 96-DPI
// figures scaled, so the window is as sharp at 150% as at 100%.
#pragma once

#include "analysis/row_pairing.h"
#include "analysis/value_figures.h"
#include "platform/win32.h"

constexpr int analysis_client_width = 640;  // at 96 DPI
constexpr int analysis_min_width = 480;     // at the least; the window's texts may ask for more
constexpr int analysis_min_height = 360;
constexpr int analysis_gap_beside_main = 10;
// The values shown one a line; a controller with more shows the first ones.
constexpr int analysis_shown_values = 16;

struct analysis_layout {
    UINT dpi;
    RECT status;
    int32_t stick_count;
    RECT stick_plot[analysis_max_sticks];
    RECT stick_text[analysis_max_sticks];
    RECT stick_reset[analysis_max_sticks];
    int32_t value_count;
    RECT value_heading;
    RECT value_name[analysis_shown_values];
    RECT value_bar[analysis_shown_values];
    RECT value_text[analysis_shown_values];   // right of the bar: the value now
    RECT value_range[analysis_shown_values];  // under the bar: the lowest and highest seen
    RECT timing_heading;
    RECT timing_plot[2];  // all reports, changed reports
    RECT timing_text[2];
    RECT rumble_button[3];  // low, high, both
    RECT rumble_note;
    RECT save_button;
    RECT save_status;  // what the last Save Report did
    RECT bottom_band;  // the buttons' and the status line's strip, the whole width
    LONG client_width;
    LONG client_height;  // what shows it all
};

// `client_width` in pixels at `dpi`; 0 for the width the window opens at. The columns follow
// the width, the heights do not. A `client_height` (pixels; 0 for none) shorter than the
// layout keeps the buttons and the status line at the client area's bottom, on the screen,
// over what would lie there (`bottom_band` is where they stand).
analysis_layout compute_analysis_layout(int stick_count, int value_count, UINT dpi, LONG client_width = 0,
                                        LONG client_height = 0);

// The lines of the picture at their longest (every figure at its widest), by the column they
// are drawn in: the smallest width at which none is cut is measured from them.
enum class analysis_column { full, stick_text, value_now, value_range, timing_text };
struct analysis_sample_line {
    analysis_column column;
    const char* text;
};
extern const analysis_sample_line analysis_longest_lines[];
extern const int analysis_longest_line_count;
// The client width a column of `column_width` pixels needs at `dpi`.
LONG analysis_width_for_column(analysis_column column, LONG column_width, UINT dpi);
