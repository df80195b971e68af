#include "support/view_boxes.h"

#include "input/input_table.h"

namespace test_support {

namespace {

// The main font is Arial at 16 px; DrawText spaces its lines 18 px apart under Wine and 18 to
// 19 px on Windows.
constexpr LONG line_height = 20;
// Arial's figures are 9 px wide at 16 px and its letters average well under that, so ten
// pixels a character bounds the width of any of the view's lines.
constexpr LONG char_width_bound = 10;
constexpr int analysis_lines = 2;

// The longest texts each element can show, in characters (terminator excluded).
constexpr LONG state_text_chars = state_text_line_chars;
constexpr LONG top_rate_chars = 12;       // "Top: 999.9/s": no person presses faster
constexpr LONG countdown_chars = 4;       // "5:00"
constexpr LONG armed_prompt_chars = 51;   // "Press any button or move joystick to start test..."
constexpr LONG live_count_chars = 40;     // "Testing input 63... Count: " and a count
constexpr LONG device_counts_chars = 40;  // "Inputs: 128 (128 buttons, 128 values)"
// A full table may have buttons it does not show, and says so; its line is far below the meter.
constexpr LONG device_counts_full_chars = 72;  // "Inputs: 65663 (65535 buttons, 128 values; ...)"

RECT rect(LONG left, LONG top, LONG right, LONG bottom) { return RECT{left, top, right, bottom}; }

// As the view scales its 96-DPI figures: MulDiv's rounding, halves away from zero.
RECT scaled(const RECT& r, UINT dpi) {
    const int d = static_cast<int>(dpi);
    return rect(MulDiv(r.left, d, 96), MulDiv(r.top, d, 96), MulDiv(r.right, d, 96), MulDiv(r.bottom, d, 96));
}

RECT lines_of(const RECT& r, int lines) { return rect(r.left, r.top, r.right, r.top + line_height * lines); }

// One line of at most `chars` characters, centred in r (and clipped to it, as DrawText does).
RECT centred_line(const RECT& r, LONG chars) {
    const LONG width = chars * char_width_bound;
    const LONG middle = (r.left + r.right) / 2;
    const LONG left = middle - width / 2;
    const LONG right = left + width;
    return rect(left > r.left ? left : r.left, r.top, right < r.right ? right : r.right, r.top + line_height);
}

RECT right_aligned_line(const RECT& r, LONG chars) {
    const LONG left = r.right - chars * char_width_bound;
    return rect(left > r.left ? left : r.left, r.top, r.right, r.top + line_height);
}

RECT clipped(const RECT& r, LONG width) { return rect(r.left, r.top, r.right < width ? r.right : width, r.bottom); }

RECT element_box_at_96(const view_layout& l, view_element element) {
    switch (element) {
    case view_element::state_text:
        // A character a row, up to a line's worth.
        return rect(l.state_text.left, l.state_text.top,
                    l.state_text.left + (l.rows < 1 ? 1 : l.rows < state_text_chars ? l.rows : state_text_chars) * char_width_bound,
                    l.state_text.top + line_height * (l.rows > state_text_line_chars ? 2 : 1));
    case view_element::device_text:
        // The ellipsis keeps the name inside the rectangle's width.
        return lines_of(l.device_text, 1);
    case view_element::device_counts:
        // Short enough to pass under the rate text beside the meter.
        return rect(l.device_counts.left, l.device_counts.top,
                    l.device_counts.left +
                        (l.rows >= max_inputs ? device_counts_full_chars : device_counts_chars) * char_width_bound,
                    l.device_counts.top + line_height);
    case view_element::rate_line:
        return lines_of(l.rate_line, 1);
    case view_element::start_button:
        return l.start_button;
    case view_element::last_result:
        return lines_of(l.last_result, 1);
    case view_element::analysis:
        return lines_of(l.analysis, analysis_lines);
    case view_element::top_rate:
        return clipped(centred_line(l.top_rate, top_rate_chars), l.client_width);
    case view_element::meter_frame:
        return l.meter_frame;
    case view_element::rate_text:
        return lines_of(l.rate_text, 1);
    case view_element::armed_prompt:
        return centred_line(l.armed_prompt, armed_prompt_chars);
    case view_element::countdown:
        return right_aligned_line(l.countdown, countdown_chars);
    case view_element::live_count:
        return centred_line(l.live_count, live_count_chars);
    case view_element::count_:
        break;
    }
    return RECT{0, 0, 0, 0};
}

}  // namespace

const RECT& layout_rect_of(const view_layout& l, view_element element) {
    switch (element) {
    case view_element::state_text:
        return l.state_text;
    case view_element::device_text:
        return l.device_text;
    case view_element::device_counts:
        return l.device_counts;
    case view_element::rate_line:
        return l.rate_line;
    case view_element::start_button:
        return l.start_button;
    case view_element::last_result:
        return l.last_result;
    case view_element::analysis:
        return l.analysis;
    case view_element::top_rate:
        return l.top_rate;
    case view_element::meter_frame:
        return l.meter_frame;
    case view_element::rate_text:
        return l.rate_text;
    case view_element::armed_prompt:
        return l.armed_prompt;
    case view_element::countdown:
        return l.countdown;
    default:
        return l.live_count;
    }
}

// A label may be wider than its tile: the box spans the label's width.
RECT layout_tile_box(const view_layout& layout, int index) {
    const RECT label = layout_label_rect(layout, index);
    return rect(label.left, layout_tile_rect(layout, index).top, label.right, label.bottom);
}

// Worked out at 96 DPI and scaled, as the layout itself is, so that boxes sharing an edge
// there share it at every scale.
RECT layout_element_box(const view_layout& layout, view_element element) {
    const RECT at_96 = element_box_at_96(compute_view_layout(layout.rows, 96), element);
    return layout.dpi == 96 ? at_96 : scaled(at_96, layout.dpi);
}

bool view_elements_show_together(view_element a, view_element b) {
    auto idle_only = [](view_element e) {
        return e == view_element::start_button || e == view_element::last_result || e == view_element::analysis ||
               e == view_element::armed_prompt;
    };
    auto running_only = [](view_element e) { return e == view_element::countdown || e == view_element::live_count; };
    return !((idle_only(a) && running_only(b)) || (running_only(a) && idle_only(b)));
}

}  // namespace test_support
