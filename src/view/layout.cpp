#include "view/layout.h"

#include <initializer_list>

#include "input/input_table.h"
#include "platform/dpi.h"
#include "view/meter.h"

namespace {

// Every figure below is in pixels at 96 DPI; scaling the view is scaling these. The layout is
// worked out whole at 96 DPI and only then scaled, rectangle by rectangle, through
// scale_to_dpi: edges two elements share stay shared, and the 96-DPI layout is these figures.

constexpr LONG min_client_width = 800;
constexpr LONG min_client_height = 700;
constexpr LONG bottom_margin = 20;  // below the lowest text, so the window never cuts a line

// The main font is Arial at 16 px; DrawText spaces its lines 18 px apart under Wine and 18 to
// 19 px on Windows.
constexpr LONG line_height = 20;

constexpr int tiles_per_row = 8;
constexpr LONG tile_pitch = 80;
constexpr LONG tile_size = 50;
constexpr LONG grid_left = 20;
constexpr LONG grid_top = 100;
constexpr LONG label_gap = 5;  // between a tile and its label
constexpr LONG label_height = 20;
// A label takes the pitch, less a gap that keeps neighbouring labels apart, centred under its
// tile: "Left Trigger" and "DPad Down" need more than the tile's 50 px.
constexpr LONG label_width = tile_pitch - 4;

// The left column of texts.
constexpr LONG text_left = 20;
constexpr LONG text_right = 760;
constexpr RECT state_text_rect = {text_left, 20, text_right, 50};
// The state line holds a '0' or '1' for each row, up to 64 to a line, in the main font (Arial at
// 16 px, whose digits are all 0.556 em, 8.9 px; 12 leaves room for a font drawn wider): its
// rectangle is as wide as its digits can be, so a change repaints and presents that much rather
// than the line's whole width.
constexpr LONG state_char_width = 12;
constexpr LONG state_text_slack = 4;
constexpr LONG state_text_two_lines_bottom = 60;
// The device text begins 70 px into the pitch of the grid row after the last one, and is two
// lines and a spare one tall.
constexpr LONG device_text_gap = 70;
constexpr LONG device_text_height = 80;
constexpr int device_text_lines = 2;
// Where the meter stands beside the device text, the text stops this far short of it.
constexpr LONG meter_clearance = 10;

constexpr LONG button_width = 200;
constexpr LONG button_height = 40;
constexpr LONG button_left = 300;
constexpr LONG button_min_top = 550;  // where it stands while the grid leaves room for it
constexpr LONG result_offset = 50;    // the result line's top below the button's top
constexpr LONG result_height = 30;
constexpr int analysis_lines = 2;

constexpr RECT top_rate_rect = {660, 55, 820, 75};
constexpr RECT meter_frame_rect = {740, meter_top, 780, meter_bottom};
constexpr LONG meter_bar_inset = 2;
constexpr RECT rate_text_rect = {680, 270, 735, 290};
constexpr RECT armed_prompt_rect = {text_left, 80, text_right, 110};
constexpr RECT countdown_rect = {620, 20, 780, 70};
constexpr RECT live_count_rect = {text_left, 80, 600, 110};

RECT rect(LONG left, LONG top, LONG right, LONG bottom) { return RECT{left, top, right, bottom}; }

int grid_rows_of(int rows) { return (rows + tiles_per_row - 1) / tiles_per_row; }

view_layout layout_at_96(int rows) {
    if (rows < 0) rows = 0;
    if (rows > max_inputs) rows = max_inputs;
    view_layout l = {};
    l.rows = rows;
    l.grid_rows = grid_rows_of(rows);
    l.client_width = min_client_width;

    l.state_text = state_text_rect;
    if (rows > state_text_line_chars) l.state_text.bottom = state_text_two_lines_bottom;
    const int line_chars = rows < 1 ? 1 : rows < state_text_line_chars ? rows : state_text_line_chars;
    const LONG state_right = text_left + line_chars * state_char_width + state_text_slack;
    if (state_right < l.state_text.right) l.state_text.right = state_right;
    const LONG device_top = grid_top + tile_pitch * l.grid_rows + device_text_gap;
    // A long name runs to the rectangle's right edge; beside the meter that would be over it.
    const LONG device_right =
        device_top < meter_frame_rect.bottom ? meter_frame_rect.left - meter_clearance : text_right;
    l.device_text = rect(text_left, device_top, device_right, device_top + device_text_height);
    l.device_counts = rect(text_left, device_top + line_height, device_right, l.device_text.bottom);
    const LONG rate_top = device_top + line_height * device_text_lines;
    l.rate_line = rect(text_left, rate_top, device_right, rate_top + line_height);

    // Under the device text once the grid pushes it that far down; the button keeps its size.
    const LONG below_device = l.rate_line.bottom;
    const LONG button_top = below_device > button_min_top ? below_device : button_min_top;
    l.start_button = rect(button_left, button_top, button_left + button_width, button_top + button_height);
    const LONG result_top = button_top + result_offset;
    l.last_result = rect(text_left, result_top, text_right, result_top + result_height);
    l.analysis = rect(text_left, l.last_result.bottom, text_right, l.last_result.bottom + line_height * analysis_lines);

    l.top_rate = top_rate_rect;
    l.meter_frame = meter_frame_rect;
    l.rate_text = rate_text_rect;
    l.armed_prompt = armed_prompt_rect;
    l.countdown = countdown_rect;
    l.live_count = live_count_rect;

    // The margin's own line: the window needs no more for it.
    l.scores_note = rect(text_left, l.analysis.bottom, text_right, l.analysis.bottom + line_height);
    const LONG needed = l.analysis.bottom + bottom_margin;
    l.client_height = needed > min_client_height ? needed : min_client_height;
    l.dpi = base_dpi;
    return l;
}

RECT tile_at_96(int index) {
    const LONG column = index % tiles_per_row;
    const LONG line = index / tiles_per_row;
    const LONG left = grid_left + tile_pitch * column;
    const LONG top = grid_top + tile_pitch * line;
    return rect(left, top, left + tile_size, top + tile_size);
}

RECT label_at_96(int index) {
    const RECT tile = tile_at_96(index);
    const LONG top = tile.bottom + label_gap;
    const LONG left = tile.left - (label_width - tile_size) / 2;
    return rect(left, top, left + label_width, top + label_height);
}

}  // namespace

// The list below names every rectangle of the layout; one added to it must be scaled there too.
static_assert(sizeof(view_layout) == 5 * sizeof(LONG) + 14 * sizeof(RECT), "every rectangle of view_layout is scaled");

view_layout compute_view_layout(int rows, UINT dpi) {
    view_layout l = layout_at_96(rows);
    if (dpi == 0 || dpi == base_dpi) return l;
    l.dpi = dpi;
    l.client_width = scale_to_dpi(l.client_width, dpi);
    l.client_height = scale_to_dpi(l.client_height, dpi);
    for (RECT* r :
         {&l.state_text, &l.device_text, &l.device_counts, &l.rate_line, &l.start_button, &l.last_result, &l.analysis,
          &l.scores_note, &l.top_rate, &l.meter_frame, &l.rate_text, &l.armed_prompt, &l.countdown, &l.live_count}) {
        *r = scale_rect_to_dpi(*r, dpi);
    }
    return l;
}

RECT layout_tile_rect(const view_layout& layout, int index) { return scale_rect_to_dpi(tile_at_96(index), layout.dpi); }

RECT layout_label_rect(const view_layout& layout, int index) {
    return scale_rect_to_dpi(label_at_96(index), layout.dpi);
}

RECT layout_meter_bar(const view_layout& layout, int bar_top) {
    const RECT& f = meter_frame_rect;
    return scale_rect_to_dpi(rect(f.left + meter_bar_inset, bar_top, f.right - meter_bar_inset, f.bottom), layout.dpi);
}
