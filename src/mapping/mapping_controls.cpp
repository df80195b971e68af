#include "mapping/mapping_controls.h"

#include "mapping/mapping_table.h"
#include "platform/dpi.h"
#include "platform/gdi_guard.h"
#include "platform/palette.h"
#include "platform/window_class.h"
#include "platform/window_place.h"

const char mapping_title[] = "Button Mappings";

namespace {

const char mapping_class_name[] = "MappingWindow";
constexpr int window_width = 400;
constexpr int window_height = 300;
constexpr int gap_right_of_main = 10;

struct control_layout {
    int id;
    const char* class_name;
    const char* text;
    DWORD extra_style;
    int x, y, width, height;
};

const control_layout controls[] = {
    {mapping_id_indicator, "STATIC", "", SS_NOTIFY, 280, 10, 16, 16},
    {mapping_id_label, "STATIC", "OFF", 0, 300, 10, 80, 30},
    {mapping_id_toggle, "BUTTON", "Toggle Mappings", BS_PUSHBUTTON, 10, 40, 380, 30},
    {mapping_id_duplicate, "BUTTON", "Duplicate Input", BS_PUSHBUTTON, 10, 80, 185, 30},
    {mapping_id_swap, "BUTTON", "Swap Inputs", BS_PUSHBUTTON, 205, 80, 185, 30},
    {mapping_id_hint, "STATIC", "", 0, 10, 118, 380, 20},
    {mapping_id_list, "LISTBOX", "", LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 10, 142, 280, 110},
    {mapping_id_remove, "BUTTON", "Remove", BS_PUSHBUTTON, 300, 142, 90, 30},
};

// A control's rectangle at a DPI: its edges are scaled, not its size, so that edges the
// controls share at 96 DPI (the right ends of the toggle and of "Swap Inputs") stay shared.
RECT control_rect(const control_layout& c, UINT dpi) {
    return scale_rect_to_dpi(RECT{c.x, c.y, c.x + c.width, c.y + c.height}, dpi);
}

// The indicator's colour is the background brush of the STATIC class itself, so installing a
// brush hands back the one it replaces; ours are deleted, the system's is left alone.
HBRUSH install_indicator_brush(HWND indicator, COLORREF color) {
    owned_gdi<HBRUSH> brush(CreateSolidBrush(color));
    if (brush.get() == nullptr) {
        return nullptr;
    }
    const ULONG_PTR previous = SetClassLongPtrA(indicator, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush.get()));
    if (previous == 0 && GetClassLongPtrA(indicator, GCLP_HBRBACKGROUND) != reinterpret_cast<ULONG_PTR>(brush.get())) {
        // Not installed (no indicator): the guard keeps nothing alive for it.
        return nullptr;
    }
    brush.release();  // the class's now, until the next one replaces it
    return reinterpret_cast<HBRUSH>(previous);
}

}  // namespace

// The system scales the frame of a per-monitor aware window, never the children inside it.
void place_mapping_controls(HWND window, UINT dpi) {
    for (const control_layout& c : controls) {
        HWND control = GetDlgItem(window, c.id);
        if (control != nullptr) {
            const RECT r = control_rect(c, dpi);
            MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        }
    }
}

RECT mapping_frame_beside(HWND main_window, UINT main_dpi) {
    RECT main_frame = {};
    GetWindowRect(main_window, &main_frame);
    // It opens beside the main window, so most likely on the same monitor, at the same DPI.
    const UINT dpi = main_dpi != 0 ? main_dpi : base_dpi;
    return fit_frame(monitor_work_area(main_window), main_frame.right + scale_to_dpi(gap_right_of_main, dpi),
                     main_frame.top, scale_to_dpi(window_width, dpi), scale_to_dpi(window_height, dpi));
}

HWND create_mapping_controls(const mapping_window_class& cls, HWND main_window, UINT main_dpi, void* param) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    register_second_window_class(mapping_class_name, cls.procedure, cls.icon, cls.small_icon);

    const UINT expected_dpi = main_dpi != 0 ? main_dpi : base_dpi;
    const RECT frame = mapping_frame_beside(main_window, main_dpi);
    HWND window =
        CreateWindowExA(0, mapping_class_name, mapping_title, WS_CAPTION | WS_SYSMENU, frame.left, frame.top,
                        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, param);
    if (window == nullptr) {
        return nullptr;
    }

    HWND indicator = nullptr;
    for (const control_layout& c : controls) {
        const RECT r = control_rect(c, expected_dpi);
        HWND control = CreateWindowExA(0, c.class_name, c.text, WS_CHILD | WS_VISIBLE | c.extra_style, r.left, r.top,
                                       r.right - r.left, r.bottom - r.top, window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
        if (c.id == mapping_id_indicator) {
            indicator = control;
        }
    }
    // A monitor of another DPI right of the main one: the window follows its own.
    const UINT dpi = window_dpi(window);
    if (dpi != expected_dpi) {
        const RECT own = fit_frame(monitor_work_area(window), frame.left, frame.top, scale_to_dpi(window_width, dpi),
                                   scale_to_dpi(window_height, dpi));
        MoveWindow(window, own.left, own.top, own.right - own.left, own.bottom - own.top, FALSE);
        place_mapping_controls(window, dpi);
    }
    // The first brush replaces the system class's own, which is not ours to delete.
    install_indicator_brush(indicator, palette::indicator_off);
    return window;
}

void set_mapping_font(control_font* font, HWND window, UINT dpi) {
    int ids[sizeof(controls) / sizeof(controls[0])];
    int n = 0;
    for (const control_layout& c : controls) ids[n++] = c.id;
    set_control_font(font, window, ids, n, dpi);
}

void release_mapping_font(control_font* font, HWND window) {
    int ids[sizeof(controls) / sizeof(controls[0])];
    int n = 0;
    for (const control_layout& c : controls) ids[n++] = c.id;
    release_control_font(font, window, ids, n);
}

void show_mapping_list(HWND window, const mapping_state& mapping) {
    HWND list = GetDlgItem(window, mapping_id_list);
    if (list == nullptr) return;
    const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
    char lines[2 * max_mappings][mapping_line_size];
    const int n = mapping_lines(mapping, lines, 2 * max_mappings);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < n; ++i) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lines[i]));
    if (selected >= 0 && selected < n) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int selected_mapping_line(HWND window) {
    HWND list = GetDlgItem(window, mapping_id_list);
    if (list == nullptr) return -1;
    const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
    return selected < 0 ? -1 : static_cast<int>(selected);
}

void show_selection_hint(HWND window, const mapping_state& m) {
    const char* hint = "";
    if (m.selecting) {
        const bool duplicate = m.pending_operation == mapping_type::duplicate;
        if (m.selected_source == -1) {
            hint = duplicate ? "Click the tile to copy from in the main window"
                             : "Click the first tile to swap in the main window";
        } else if (m.selected_target == -1) {
            hint = duplicate ? "Now click the tile to copy it onto" : "Now click the tile to swap it with";
        }
    }
    SetDlgItemTextA(window, mapping_id_hint, hint);
}

void show_mapping_indicator(HWND window, bool on) {
    HWND indicator = GetDlgItem(window, mapping_id_indicator);
    const owned_gdi<HBRUSH> replaced(
        install_indicator_brush(indicator, on ? palette::indicator_on : palette::indicator_off));
    SetDlgItemTextA(window, mapping_id_label, on ? "ON" : "OFF");
    // A null window would mean every window on the desktop.
    if (indicator != nullptr) {
        InvalidateRect(indicator, nullptr, TRUE);
    }
}

bool indicator_brush(HWND control, HDC dc, LRESULT* brush) {
    if (GetDlgCtrlID(control) != mapping_id_indicator) {
        return false;
    }
    SetBkMode(dc, TRANSPARENT);
    *brush = static_cast<LRESULT>(GetClassLongPtrA(control, GCLP_HBRBACKGROUND));
    return true;
}

const char* begin_selection(mapping_state* m, mapping_type operation) {
    m->selecting = 1;
    m->pending_operation = operation;
    m->selected_source = -1;
    m->selected_target = -1;
    return operation == mapping_type::duplicate ? "Select source for duplication" : "Select first input to swap";
}

selection_step select_tile(mapping_state* m, int tile) {
    if (!m->selecting || tile < 0) {
        return selection_step::none;
    }
    if (m->selected_source == -1) {
        m->selected_source = tile;
        return selection_step::source_chosen;
    }
    if (tile == m->selected_source) {
        return selection_step::none;
    }
    m->selected_target = tile;
    return selection_step::target_chosen;
}

void end_selection(mapping_state* m) {
    m->selecting = 0;
    m->selected_source = -1;
    m->selected_target = -1;
}
