#include "view/main_view.h"

#include <cstdio>

#include "input/hid_rules.h"
#include "view/device_text.h"
#include "view/layout.h"
#include "view/measure_view.h"
#include "view/meter.h"
#include "view/paint_tools.h"
#include "view/test_panel.h"

using view::black;
using view::create_arial;
using view::draw_text;
using view::fill_solid;
using view::restore_font;
using view::select_font;

namespace {

constexpr COLORREF background = 0xF0F0F0;
constexpr COLORREF active_red = 0x0000FF;
constexpr COLORREF source_green = 0xC8FFC8;
constexpr COLORREF target_magenta = 0xFFC8FF;
constexpr COLORREF idle_white = 0xFFFFFF;

// At 96 DPI: how far the splash's title rectangle reaches above the client area (and the
// notice's above its middle), and the selection prompt's margins and its bottom.
constexpr int splash_overhang = 10;
constexpr int prompt_margin = 10;
constexpr int prompt_bottom = 60;

const char splash_title[] = "QZ Vantorel";
// A controller plugged in later takes over without a restart.
const char splash_notice[] = "No controller found - connect one";

COLORREF tile_color(const monitor_state* state, int index) {
    // An active input shows red even while it is the selection's source or target.
    if (state->inputs[index].state != 0) {
        return active_red;
    }
    if (state->mapping.selecting) {
        if (index == state->mapping.selected_source) {
            return source_green;
        }
        if (index == state->mapping.selected_target) {
            return target_magenta;
        }
    }
    return idle_white;
}

// A row's label is at most 31 characters; reading through a copy keeps a row that lost its
// terminator from running into the next field.
void copy_name(char (&out)[input_name_size], const input_entry& row) {
    std::snprintf(out, sizeof(out), "%.*s", input_name_size - 1, row.name);
}

void paint_splash(HDC dc, int width, int height, UINT dpi) {
    SetTextColor(dc, black);
    HFONT title_font = create_arial(48, FW_BOLD, dpi);
    HGDIOBJ kept = select_font(dc, title_font);
    const int overhang = scale_to_dpi(splash_overhang, dpi);
    draw_text(dc, splash_title, RECT{0, -overhang, width, height / 2}, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    HFONT notice_font = create_arial(32, FW_NORMAL, dpi);
    HGDIOBJ before_notice = select_font(dc, notice_font);
    if (kept == nullptr) {
        // The title font was never made, so the font before the notice is the one to return to.
        kept = before_notice;
    }
    draw_text(dc, splash_notice, RECT{0, height / 2 - overhang, width, height}, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    // Back to the main font first: a font is never deleted while it is selected.
    restore_font(dc, kept);
    if (title_font != nullptr) {
        DeleteObject(title_font);
    }
    if (notice_font != nullptr) {
        DeleteObject(notice_font);
    }
}

// The grid, the test panel and the texts, drawn into dc with the main font selected.
void paint_grid(monitor_state* state, HDC dc, int count) {
    for (int i = 0; i < count; ++i) {
        paint_input_tile(state, dc, i);
    }
    paint_test_panel(state, dc);
    paint_device_info(state, dc);
    paint_report_rate(state, dc);
    // After the tiles, so the characters agree with the tiles of this same paint.
    draw_text(dc, state->input_state_text, current_view_layout(state).state_text, 0);
}

}  // namespace

bool main_view_animating(const monitor_state* state) {
    return state->test_ready || state->test_running || !meter_at_rest(state->smoothed_rate, state->best_rate) ||
           (state->input_count > 0 && report_rate_moving(&state->report_rate));
}

void paint_input_tile(monitor_state* state, HDC hdc, int index) {
    if (index < 0 || index >= state->input_count || index >= max_inputs) {
        return;
    }
    const view_layout layout = current_view_layout(state);
    const RECT tile = layout_tile_rect(layout, index);
    fill_solid(hdc, tile, tile_color(state, index));
    view::frame_black(hdc, tile);

    char name[input_name_size];
    copy_name(name, state->inputs[index]);
    SetBkMode(hdc, TRANSPARENT);
    HFONT label_font = create_arial(-12, FW_NORMAL, state->dpi);
    HGDIOBJ kept = select_font(hdc, label_font);
    draw_text(hdc, name, layout_label_rect(layout, index), DT_CENTER);
    paint_tile_value(state, hdc, index, tile);
    restore_font(hdc, kept);
    if (label_font != nullptr) {
        DeleteObject(label_font);
    }

    state->input_state_text[index] = state->inputs[index].state != 0 ? '1' : '0';
}

void paint_device_info(monitor_state* state, HDC hdc) {
    const view_layout layout = current_view_layout(state);
    // Names and paths are shown as they are: an "&" is a character here, never a mnemonic.
    // DrawText puts an ellipsis only on a text's last line, so each line is a text of its own
    // and ends in an ellipsis inside the rectangle when it is too long.
    constexpr UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    char line[1024];
    format_device_name_line(state, line, sizeof(line));
    draw_text(hdc, line, layout.device_text, format);
    format_device_counts_line(state, line, sizeof(line));
    draw_text(hdc, line, layout.device_counts, format);
}

void paint_selection_overlay(monitor_state* state, HDC hdc) {
    const mapping_state& mapping = state->mapping;
    if (!mapping.selecting) {
        return;
    }
    RECT panel = {};
    if (!GetClientRect(state->mapping_hwnd, &panel)) {
        return;
    }
    // The panel stands at the view's top-left corner whatever the window's own position.
    const int width = panel.right - panel.left;
    const int height = panel.bottom - panel.top;
    // At the top of what the window shows, however far the view is scrolled.
    const int top = state->view_scroll_y > 0 ? state->view_scroll_y : 0;
    fill_solid(hdc, RECT{0, top, width, top + height}, background);

    const int source = mapping.selected_source;
    if (source < 0 || source >= state->input_count) {
        return;
    }
    char source_name[input_name_size];
    copy_name(source_name, state->inputs[source]);
    char prompt[128];
    const int target = mapping.selected_target;
    if (target >= 0 && target < state->input_count) {
        char target_name[input_name_size];
        copy_name(target_name, state->inputs[target]);
        std::snprintf(prompt, sizeof(prompt), "Mapping: %s -> %s", source_name, target_name);
    } else if (mapping.pending_operation == mapping_type::duplicate) {
        std::snprintf(prompt, sizeof(prompt), "Source: %s\nSelect target to duplicate to", source_name);
    } else {
        std::snprintf(prompt, sizeof(prompt), "Source: %s\nSelect target to swap with", source_name);
    }
    SetBkMode(hdc, TRANSPARENT);
    const int margin = scale_to_dpi(prompt_margin, state->dpi);
    draw_text(hdc, prompt, RECT{margin, top + margin, width - margin, top + scale_to_dpi(prompt_bottom, state->dpi)},
              DT_CENTER | DT_VCENTER);
}

void paint_main_view(monitor_state* state, HDC hdc) {
    RECT client = {};
    GetClientRect(state->hwnd, &client);
    const int width = client.right;
    const int height = client.bottom;
    // A view taller than the window is drawn whole and shown from where it is scrolled to.
    const int view_height = state->view_height > height ? state->view_height : height;
    const int scroll = state->view_scroll_y < 0 ? 0
                       : state->view_scroll_y > view_height - height ? view_height - height
                                                                     : state->view_scroll_y;

    HDC memory = CreateCompatibleDC(hdc);
    HBITMAP bitmap = memory != nullptr ? CreateCompatibleBitmap(hdc, width, view_height) : nullptr;
    HGDIOBJ kept_bitmap = bitmap != nullptr ? SelectObject(memory, bitmap) : nullptr;
    // Without a back buffer the frame is drawn straight into the window: one frame may
    // flicker, but the tiles, the state characters and a running test's end still happen.
    HDC dc = kept_bitmap != nullptr ? memory : hdc;

    fill_solid(dc, RECT{0, 0, width, view_height}, background);
    HGDIOBJ kept_font = select_font(dc, state->font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, black);

    const int count = rows_in_use(state);
    if (count > 0) {
        paint_grid(state, dc, count);
    } else {
        paint_splash(dc, width, view_height, state->dpi);
    }
    if (state->mapping_window_shown) {
        paint_selection_overlay(state, dc);
    }

    if (dc == memory) {
        BitBlt(hdc, 0, 0, width, height, memory, 0, scroll, SRCCOPY);
    }
    // The main font belongs to the record; it only leaves the context here.
    restore_font(dc, kept_font);
    if (kept_bitmap != nullptr) {
        SelectObject(memory, kept_bitmap);
    }
    if (bitmap != nullptr) {
        DeleteObject(bitmap);
    }
    if (memory != nullptr) {
        DeleteDC(memory);
    }
}
