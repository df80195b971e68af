#include "analysis/analysis_layout.h"

#include <initializer_list>

#include "platform/dpi.h"

namespace {

constexpr int margin = 10;
constexpr int line = 18;
constexpr int plot = 170;
constexpr int stick_block = plot + 14;
constexpr int text_left = margin + plot + 14;
constexpr int button_height = 26;
constexpr int value_line = 40;  // the name, bar and value now; under them the range seen
constexpr int stick_lines = 7;
constexpr int value_name_width = 120;
constexpr int value_bar_width = 200;
constexpr int timing_plot_height = 90;
constexpr int timing_text_height = 4 * line;

RECT at(int left, int top, int width, int height, UINT dpi) {
    return scale_rect_to_dpi(RECT{left, top, left + width, top + height}, dpi);
}

}  // namespace

analysis_layout compute_analysis_layout(int stick_count, int value_count, UINT dpi, LONG client_width,
                                        LONG client_height) {
    analysis_layout l = {};
    l.dpi = dpi;
    if (stick_count < 0) stick_count = 0;
    if (stick_count > analysis_max_sticks) stick_count = analysis_max_sticks;
    if (value_count < 0) value_count = 0;
    if (value_count > analysis_shown_values) value_count = analysis_shown_values;
    const LONG width = client_width > 0 ? client_width : scale_to_dpi(analysis_client_width, dpi);
    l.client_width = width;
    const auto s = [dpi](int v) { return scale_to_dpi(v, dpi); };
    // Edges at the right follow the width; everything else is its 96-DPI place scaled.
    const auto span = [&](int left, int top, LONG right, int height) {
        RECT r = at(left, top, 0, height, dpi);
        r.right = right > r.left ? right : r.left;
        return r;
    };
    const LONG right = width - s(margin);

    int y = margin;
    l.status = span(margin, y, right, 2 * line);
    y += 2 * line + 8;

    l.stick_count = stick_count;
    for (int k = 0; k < stick_count; ++k) {
        l.stick_plot[k] = at(margin, y, plot, plot, dpi);
        l.stick_text[k] = span(text_left, y, right, stick_lines * line);
        l.stick_reset[k] = at(text_left, y + plot - button_height, 80, button_height, dpi);
        y += stick_block;
    }

    l.value_count = value_count;
    if (value_count > 0) {
        l.value_heading = span(margin, y, right, line);
        y += line + 4;
        const int bar_left = margin + value_name_width;
        const int text_left_v = bar_left + value_bar_width + 10;
        for (int k = 0; k < value_count; ++k) {
            l.value_name[k] = at(margin, y, value_name_width - 6, line, dpi);
            l.value_bar[k] = at(bar_left, y + 3, value_bar_width, line - 6, dpi);
            l.value_text[k] = span(text_left_v, y, right, line);
            l.value_range[k] = span(bar_left, y + line, right, line);
            y += value_line;
        }
        y += 6;
    }

    l.timing_heading = span(margin, y, right, line);
    y += line + 4;
    // Two columns side by side, split at the middle of what lies between the margins.
    const LONG middle = (s(margin) + right) / 2;
    const LONG half_gap = s(margin) / 2;
    for (int k = 0; k < 2; ++k) {
        RECT plot_rect = at(margin, y, 0, timing_plot_height, dpi);
        RECT text_rect = at(margin, y + timing_plot_height + 16, 0, timing_text_height, dpi);
        plot_rect.left = text_rect.left = k == 0 ? s(margin) : middle + half_gap;
        plot_rect.right = text_rect.right = k == 0 ? middle - half_gap : right;
        l.timing_plot[k] = plot_rect;
        l.timing_text[k] = text_rect;
    }
    y += timing_plot_height + 16 + timing_text_height + 8;

    const int band_top = y;
    for (int k = 0; k < 3; ++k) l.rumble_button[k] = at(margin + k * 110, y, 100, button_height, dpi);
    l.rumble_note = at(margin, y + 4, 330, line, dpi);
    l.save_button = at(0, y, 120, button_height, dpi);
    l.save_button.right = right;
    l.save_button.left = right - s(120);
    y += button_height + 6;
    l.save_status = span(margin, y, right, line + 2);
    y += line + 2 + margin;
    l.client_height = scale_to_dpi(y, dpi);
    l.bottom_band = RECT{0, scale_to_dpi(band_top, dpi) - s(4), width, l.client_height};
    // Too short a window: the strip goes up to the bottom, over the figures above it.
    const LONG lift = client_height > 0 && client_height < l.client_height ? l.client_height - client_height : 0;
    for (RECT* r : {&l.rumble_button[0], &l.rumble_button[1], &l.rumble_button[2], &l.rumble_note, &l.save_button,
                    &l.save_status, &l.bottom_band}) {
        r->top -= lift;
        r->bottom -= lift;
    }
    return l;
}

const analysis_sample_line analysis_longest_lines[] = {
    {analysis_column::full, "Triggers and other values (the first 16 of 128)"},
    {analysis_column::full, "Report intervals over the last 2000 reports or 10 s"},
    {analysis_column::full, "Report not saved: the file is read-only or in use"},
    {analysis_column::stick_text, "72 missing: rotate the stick slowly along its edge"},
    {analysis_column::stick_text, "Circularity error: 100.0% over 72 of 72 sectors"},
    {analysis_column::stick_text, "Rest: x -100.0%, y -100.0%, wander 100.0%"},
    {analysis_column::stick_text, "Smallest step: 65535 of 65536 (16-bit)"},
    {analysis_column::stick_text, "Now: x -100.0%, y -100.0%"},
    {analysis_column::value_now, "raw -2147483648 (100%)"},
    {analysis_column::value_range, "min -2147483648 (end), max 2147483647 (end)"},
    {analysis_column::timing_text, "Changed reports: median 9999.99 ms"},
    {analysis_column::timing_text, "1%: 9999.99 ms, 99%: 9999.99 ms"},
    {analysis_column::timing_text, "Longest: 99999.99 ms"},
    {analysis_column::timing_text, "Hiccups: 2000 of 2000 reports"},
};
const int analysis_longest_line_count = sizeof(analysis_longest_lines) / sizeof(analysis_longest_lines[0]);

LONG analysis_width_for_column(analysis_column column, LONG column_width, UINT dpi) {
    const LONG m = scale_to_dpi(margin, dpi);
    switch (column) {
    case analysis_column::stick_text:
        return scale_to_dpi(text_left, dpi) + column_width + m;
    case analysis_column::value_now:
        return scale_to_dpi(margin + value_name_width + value_bar_width + 10, dpi) + column_width + m;
    case analysis_column::value_range:
        return scale_to_dpi(margin + value_name_width, dpi) + column_width + m;
    case analysis_column::timing_text:
        // Each column is half of what lies between the margins, less half a margin.
        return 2 * (column_width + m / 2) + 2 * m + 1;
    case analysis_column::full:
    default:
        return column_width + 2 * m;
    }
}
