// Vertical scrolling of the main view, for a window that cannot be as tall as its view (many
// rows at a high DPI on a small monitor): a standard scroll bar and the mouse wheel move the
// view, and mouse positions are read through the scroll position.
#pragma once

#include "app/monitor_state.h"

// The view is `height` pixels tall at the window's DPI. The scroll bar shows while the client
// area is shorter than that (and goes while it is not), and the scroll position stays within
// the view: at most height - client height.
void set_view_height(monitor_state* state, LONG height);

// WM_VSCROLL and WM_MOUSEWHEEL of the main window: the view moves and is drawn again.
void scroll_view_by_bar(monitor_state* state, WPARAM wparam);
void scroll_view_by_wheel(monitor_state* state, WPARAM wparam);

// A mouse message's client point (its lParam) as the point of the view under it.
LPARAM client_to_view(const monitor_state* state, LPARAM lparam);
