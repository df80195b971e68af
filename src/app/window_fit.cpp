#include "app/shell.h"
#include "view/layout.h"

void fit_main_window(monitor_state* state) {
    RECT client = {};
    if (!GetClientRect(state->hwnd, &client)) return;
    const view_layout layout = compute_view_layout(state->input_count);
    // Only ever taller: a window the user made larger keeps its size, and the width stays the
    // user's (the view's columns never need more than the window starts with).
    if (client.bottom >= layout.client_height) return;
    RECT outer = {};
    if (!GetWindowRect(state->hwnd, &outer)) return;
    RECT wanted = {0, 0, client.right, layout.client_height};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(state->hwnd, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(state->hwnd, GWL_EXSTYLE));
    if (!AdjustWindowRectEx(&wanted, style, FALSE, ex_style)) return;
    MoveWindow(state->hwnd, outer.left, outer.top, wanted.right - wanted.left, wanted.bottom - wanted.top, TRUE);
}
