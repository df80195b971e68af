// The main window's measures that the view is drawn at: its DPI, the view's height at that
// DPI, and how far the window is scrolled into it. Written by app/ (start-up, WM_DPICHANGED,
// fitting the window and scrolling).
#pragma once

#include <cstdint>

#include "platform/win32.h"

struct window_metrics {
    // Every size and font of the view is its 96-DPI figure scaled to this.
    UINT dpi;
    // The view's height at that DPI and how far it is scrolled (0 while the window holds it all);
    // wheel_remainder keeps the part of a wheel notch that fine-grained wheels send.
    LONG view_height;
    int32_t view_scroll_y;
    int32_t wheel_remainder;
};
