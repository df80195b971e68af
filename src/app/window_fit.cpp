#include "app/main_window.h"
#include "app/view_scroll.h"
#include "platform/dpi.h"
#include "view/layout.h"

namespace {

// The work area of the window's monitor (the screen less the taskbar), or false.
bool work_area_of(HWND hwnd, RECT* work) {
    HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return false;
    *work = info.rcWork;
    return true;
}

}  // namespace

void fit_main_window(monitor_state* state) {
    RECT client = {};
    if (!GetClientRect(state->hwnd, &client)) return;
    const view_layout layout = current_view_layout(state);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(state->hwnd, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(state->hwnd, GWL_EXSTYLE));
    const LONG bar = vertical_scroll_bar_width(layout.dpi);
    // The menu bar takes its height from the frame, never from the view.
    const BOOL has_menu = GetMenu(state->hwnd) != nullptr;
    // The room inside the frame, a shown scroll bar included.
    const LONG inner_width = client.right + ((style & WS_VSCROLL) != 0 ? bar : 0);

    // Never smaller than the view, nor than the user made it.
    LONG width = inner_width > layout.client_width ? inner_width : layout.client_width;
    LONG height = client.bottom > layout.client_height ? client.bottom : layout.client_height;
    RECT outer = {0, 0, width, height};
    adjust_window_rect_for_dpi(&outer, style & ~static_cast<DWORD>(WS_VSCROLL), has_menu, ex_style, layout.dpi);
    // Never taller than the monitor's work area: there the view scrolls, beside its scroll bar.
    RECT work = {};
    const bool have_work = work_area_of(state->hwnd, &work);
    if (have_work) {
        const LONG frame_height = (outer.bottom - outer.top) - height;
        const LONG tallest = (work.bottom - work.top) - frame_height;
        if (height > tallest && tallest > 0) {
            height = tallest;
            if (width < layout.client_width + bar) width = layout.client_width + bar;
            outer = RECT{0, 0, width, height};
            adjust_window_rect_for_dpi(&outer, style & ~static_cast<DWORD>(WS_VSCROLL), has_menu, ex_style, layout.dpi);
        }
    }

    // WM_SIZE reads the view's height for the scroll bar's page: it must be the new one.
    state->window.view_height = layout.client_height;
    if (width != inner_width || height != client.bottom) {
        RECT frame = {};
        if (!GetWindowRect(state->hwnd, &frame)) return;
        const LONG outer_height = outer.bottom - outer.top;
        LONG top = frame.top;
        // A window that grew past the bottom of the work area moves up into it.
        if (have_work && top + outer_height > work.bottom) {
            top = work.bottom - outer_height > work.top ? work.bottom - outer_height : work.top;
        }
        MoveWindow(state->hwnd, frame.left, top, outer.right - outer.left, outer_height, TRUE);
    }
    set_view_height(state, layout.client_height);
}
