// Showing a frame that was drawn into a kept back buffer: the rectangles that changed are
// copied straight into the window's device context. No invalidation and no WM_PAINT round trip
// (which under Wine costs some ten times the copy itself); WM_PAINT stays for what the window
// system asks for, and copies its update rectangle from the same back buffer. Any window of the
// program that keeps a back buffer presents its frames this way.
#pragma once

#include "platform/win32.h"

// Copies each of `rects` (back-buffer coordinates) to the window's client area, the back buffer's
// row `scroll_y` at the client's top. Rectangles far apart (a tile and the state line) go
// through a window DC each, so that each flush to the screen is only as large as they are;
// near ones share one. False when the window's device context could not be had: the caller
// then invalidates the rectangles, and WM_PAINT shows them.
bool present_rects(HWND hwnd, HDC back_dc, const RECT* rects, int count, int scroll_y);
