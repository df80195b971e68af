#include "app/mapping_window.h"

#include "app/frames.h"
#include "app/main_window_create.h"
#include "app/sampling.h"
#include "mapping/mapping_table.h"
#include "mapping/mapping_controls.h"
#include "platform/dpi.h"

namespace {

constexpr DWORD selection_pause_ms = 500;
// A message number the program never posts.
constexpr UINT frame_flush_probe = WM_APP + 0x3F00;

monitor_state* state_of(HWND hwnd) { return reinterpret_cast<monitor_state*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

// The indicator follows mappings_enabled, and the tiles the mappings.
void show_indicator(monitor_state* state) {
    show_mapping_indicator(state->mapping_hwnd, state->mapping.mappings_enabled != 0);
    mark_view_dirty(state);
}

void start_selection(monitor_state* state, mapping_type operation) {
    SetWindowTextA(state->mapping_hwnd, begin_selection(&state->mapping, operation));
    show_selection_hint(state->mapping_hwnd, state->mapping);
    // The clicks that follow go to the main view's tiles.
    SetFocus(state->hwnd);
    // The prompt panel and the highlights belong to the view now.
    mark_view_dirty(state);
}

int tile_at(const monitor_state* state, POINT pt) {
    const view_layout layout = current_view_layout(state);
    for (int i = 0; i < rows_in_use(state); ++i) {
        const RECT tile = layout_tile_rect(layout, i);
        if (PtInRect(&tile, pt)) {
            return i;
        }
    }
    return -1;
}

// The selected line of the list goes: a duplicate row leaves the table, a swap is undone.
void remove_selected_mapping(monitor_state* state) {
    const int line = selected_mapping_line(state->mapping_hwnd);
    if (!remove_mapping(&state->mapping, state->inputs, rows_in_use(state), line,
                        state->input_source != input_source::xinput)) {
        return;
    }
    show_mapping_list(state->mapping_hwnd, state->mapping);
    // The tiles read otherwise now.
    mark_view_dirty(state);
}

// Wine puts what was drawn into a window on the screen from its message functions, and from
// them only once the thread has been busy a while: a frame drawn and then held by Sleep would
// reach the screen after the pause. Looking for a message that never comes hands it over
// (on Windows the frame is on the screen already and this costs nothing).
void let_the_frame_reach_the_screen() {
    MSG msg;
    PeekMessageW(&msg, nullptr, frame_flush_probe, frame_flush_probe, PM_NOREMOVE);
}

}  // namespace

void create_mapping_window(monitor_state* state) {
    const program_icons icons = load_program_icons(GetModuleHandleA(nullptr));
    const mapping_window_class cls = {mapping_window_proc, icons.icon, icons.small_icon};
    state->mapping_hwnd = create_mapping_controls(cls, state->hwnd, state->window.dpi, state);
    if (state->mapping_hwnd == nullptr) {
        return;
    }
    set_mapping_font(&state->mapping_font, state->mapping_hwnd, window_dpi(state->mapping_hwnd));
    // Mappings kept from before the window first showed (another controller's, restored).
    show_mapping_list(state->mapping_hwnd, state->mapping);
    ShowWindow(state->mapping_hwnd, SW_SHOW);
    UpdateWindow(state->mapping_hwnd);
}

void show_mapping_window(monitor_state* state) {
    if (state->mapping_hwnd == nullptr) {
        create_mapping_window(state);
        return;
    }
    if (!state->mapping_window_shown) {
        ShowWindow(state->mapping_hwnd, SW_HIDE);
        return;
    }
    ShowWindow(state->mapping_hwnd, SW_SHOW);
    UpdateWindow(state->mapping_hwnd);
}

LRESULT CALLBACK mapping_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    monitor_state* state = state_of(hwnd);
    switch (msg) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    case WM_CLOSE:
        // Closing only hides: the window keeps its place and a selection goes on.
        ShowWindow(hwnd, SW_HIDE);
        if (state != nullptr) {
            state->mapping_window_shown = 0;
            // The prompt panel goes with the window.
            mark_view_dirty(state);
        }
        return 0;
    case WM_COMMAND:
        if (state == nullptr) {
            return 0;
        }
        switch (LOWORD(wparam)) {
        case mapping_id_toggle:
            state->mapping.mappings_enabled = !state->mapping.mappings_enabled;
            show_indicator(state);
            break;
        case mapping_id_duplicate:
            start_selection(state, mapping_type::duplicate);
            break;
        case mapping_id_swap:
            start_selection(state, mapping_type::swap);
            break;
        case mapping_id_remove:
            remove_selected_mapping(state);
            break;
        default:
            break;
        }
        return 0;
    case WM_DPICHANGED: {
        // Moved to a monitor of another DPI: the suggested frame, and the controls scaled inside it.
        const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
        if (suggested == nullptr) {
            return DefWindowProcA(hwnd, msg, wparam, lparam);
        }
        move_to_suggested_frame(hwnd, *suggested);
        place_mapping_controls(hwnd, HIWORD(wparam));
        if (state != nullptr) set_mapping_font(&state->mapping_font, hwnd, HIWORD(wparam));
        return 0;
    }
    case WM_CTLCOLORSTATIC: {
        LRESULT brush = 0;
        if (!indicator_brush(reinterpret_cast<HWND>(lparam), reinterpret_cast<HDC>(wparam), &brush)) {
            return DefWindowProcA(hwnd, msg, wparam, lparam);
        }
        return brush;
    }
    default:
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
}

void handle_mapping_click(monitor_state* state, UINT, WPARAM, LPARAM lparam) {
    mapping_state& m = state->mapping;
    if (!m.selecting) {
        return;
    }
    const POINT pt = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    switch (select_tile(&m, tile_at(state, pt))) {
    case selection_step::none:
        return;
    case selection_step::source_chosen:
        SetWindowTextA(state->mapping_hwnd, "Select target button");
        show_selection_hint(state->mapping_hwnd, m);
        mark_view_dirty(state);
        return;
    case selection_step::target_chosen:
        break;
    }

    // Show the chosen pair before the operation changes what the tiles read.
    paint_view_now(state);
    let_the_frame_reach_the_screen();
    Sleep(selection_pause_ms);

    switch (m.pending_operation) {
    case mapping_type::duplicate:
        append_duplicate_mapping(state, m.selected_source, m.selected_target);
        show_indicator(state);
        break;
    case mapping_type::swap:
        swap_input_codes(state, m.selected_source, m.selected_target);
        note_swap(&m, state->inputs, m.selected_source, m.selected_target);
        break;
    default:
        break;
    }

    end_selection(&m);
    SetWindowTextA(state->mapping_hwnd, mapping_title);
    show_selection_hint(state->mapping_hwnd, m);
    show_mapping_list(state->mapping_hwnd, m);
    mark_view_dirty(state);
}

void show_mapping_table(monitor_state* state) {
    if (state->mapping_hwnd == nullptr) {
        return;
    }
    SetWindowTextA(state->mapping_hwnd, mapping_title);
    show_selection_hint(state->mapping_hwnd, state->mapping);
    show_mapping_list(state->mapping_hwnd, state->mapping);
    show_indicator(state);
}

void release_mapping_window(monitor_state* state) { release_mapping_font(&state->mapping_font, state->mapping_hwnd); }
