#include "view/measure_view.h"

#include <cstdio>

#include "input/hid_rules.h"
#include "platform/dpi.h"
#include "platform/palette.h"
#include "view/layout.h"
#include "view/paint_tools.h"

namespace {

// At 96 DPI: the bar and the rest mark standing over it, and the value's text between the
// tile's middle and the mark's top.
constexpr int bar_height = 3;
constexpr int mark_height = 6;
constexpr int value_text_top = 26;
constexpr int value_text_above_bottom = 6;
// The printed name over the upper part of the tile, above where a value's text starts.
constexpr int printed_name_top = 3;
constexpr int printed_name_bottom = 24;

}  // namespace

tile_value tile_value_shown(const view_model& model, int index) {
    if (index < 0 || index >= model.rows || model.controller_removed) return tile_value::none;
    const input_entry& row = model.inputs[index];
    if (row.kind != input_kind::value) return tile_value::none;
    if (model.input_source == input_source::xinput) {
        return model.xinput_state_known ? tile_value::value_and_bar : tile_value::none;
    }
    // A hat's value is one number for its four rows; its positions are no range to draw.
    if (row.usage_page == hid_page_generic_desktop && row.code == hid_usage_hat_switch) {
        return row.direction == hat_up && model.reports_seen ? tile_value::value_only : tile_value::none;
    }
    // The rest is found in the first report that carries the row: until then there is no value.
    return row.rest_known ? tile_value::value_and_bar : tile_value::none;
}

void put_tile_value(const view_model& model, display_list* frame, int index, const RECT& tile, HFONT font) {
    const tile_value shown = tile_value_shown(model, index);
    if (shown == tile_value::none) return;
    const input_entry& row = model.inputs[index];
    char text[16];
    std::snprintf(text, sizeof(text), "%ld", static_cast<long>(row.raw_value));
    // Black reads on white (21:1) and on the active red (5.3:1) alike; white on red would not.
    // The lower half of the tile, above the bar's rest mark; the upper half keeps the fill alone.
    const UINT dpi = model.layout.dpi;
    // Smaller fonts where the number is wider than the tile, so no digit or sign is cut off
    // (a 32-bit extreme such as -2147483648 fits only in the smallest).
    put_fitted_text(frame, value_text_slot(index),
                    RECT{tile.left + 1, tile.top + scale_to_dpi(value_text_top, dpi), tile.right - 1,
                         tile.bottom - scale_to_dpi(value_text_above_bottom, dpi)},
                    text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, palette::black, font, model.small_label_font,
                    model.tiny_label_font);
    if (shown != tile_value::value_and_bar) return;
    const value_bar bar = value_bar_for(tile, row.position, row.rest, dpi);
    if (bar.fill.right > bar.fill.left) put_fill(frame, value_bar_slot(index), bar.fill, palette::value_bar, false);
    put_fill(frame, rest_mark_slot(index), bar.mark, palette::black, false);
}

void put_printed_name(const view_model& model, display_list* frame, int index, const RECT& tile) {
    // An XInput pad's labels already are its printed names.
    if (model.pad == nullptr || model.pad->kind == pad_layout_kind::xinput) return;
    const char* name = pad_short_name(*model.pad, index);
    if (name[0] == '\0') return;
    const UINT dpi = model.layout.dpi;
    HFONT font = model.small_label_font != nullptr ? model.small_label_font : model.font;
    put_fitted_text(frame, printed_name_slot(index),
                    RECT{tile.left + 1, tile.top + scale_to_dpi(printed_name_top, dpi), tile.right - 1,
                         tile.top + scale_to_dpi(printed_name_bottom, dpi)},
                    name, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, palette::black, font,
                    model.tiny_label_font, nullptr);
}

value_bar value_bar_for(const RECT& tile, float position, float rest, UINT dpi) {
    const auto clamp01 = [](float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; };  // NaN fails both
    // Inside the tile's frame, which is one pixel at every DPI.
    const LONG inside_left = tile.left + 1;
    const LONG inside_width = tile.right - tile.left - 2;
    const LONG bar_bottom = tile.bottom - 1;
    const LONG mark_width = scale_to_dpi(1, dpi);
    value_bar bar;
    const LONG filled = static_cast<LONG>(clamp01(position) * static_cast<float>(inside_width) + 0.5f);
    bar.fill = RECT{inside_left, bar_bottom - scale_to_dpi(bar_height, dpi), inside_left + filled, bar_bottom};
    const LONG mark_x =
        inside_left + static_cast<LONG>(clamp01(rest) * static_cast<float>(inside_width - mark_width) + 0.5f);
    bar.mark = RECT{mark_x, bar_bottom - scale_to_dpi(mark_height, dpi), mark_x + mark_width, bar_bottom};
    return bar;
}

void put_rate_line(const view_model& model, display_list* frame) {
    char line[96];
    format_report_rate(line, sizeof(line), model.rate);
    put_text(frame, slot_rate_line, model.layout.rate_line, line, 0, palette::black, model.font);
}

void put_press_figures(const view_model& model, display_list* frame) {
    if (model.presses == nullptr || !model.presses->last_analysis_valid) return;
    char text[192];
    format_press_figures(text, sizeof(text), model.presses->last_analysis);
    put_text(frame, slot_press_figures, model.layout.analysis, text, DT_CENTER, palette::black, model.font);
}
