// Drawing frames of the main view: the back buffer kept between frames, the view's fonts, and
// what of a frame is drawn again; and showing a frame from a kept back buffer. Only GDI here;
// what a frame holds is frame_build's.
#pragma once

#include "platform/win32.h"
#include "view/display_list.h"
#include "view/view_frame.h"

// The fonts for `dpi`, kept until exit or until the DPI changes; one that cannot be made is
// tried again at the next frame. A new DPI draws the next frame whole.
void ensure_view_fonts(view_frame* v, UINT dpi);
// The back buffer for a view of this size: kept while the size stays, made anew when it
// changes. Returns true when it was made now (so it holds no picture yet).
bool ensure_back_buffer(view_frame* v, HWND hwnd, LONG width, LONG height);
// `next` into the back buffer where it differs from the frame shown (whole when `fresh` or
// asked for), and the changed rectangles copied straight to `hwnd` as the window shows them
// from `scroll` (present_rects). Without a back buffer, or a window DC, the window is
// invalidated instead, for present_frame to show it. False when nothing differed: nothing shown.
bool draw_frame(view_frame* v, HWND hwnd, const display_list& next, const RECT& area, int scroll, bool fresh);
// WM_PAINT: copies `paint` of the back buffer to `hdc`, or draws the whole frame into it when
// there is no back buffer.
void present_frame(view_frame* v, HDC hdc, const RECT& paint, const RECT& area, int scroll);
// Whether the last frame is there for a WM_PAINT to show as it is: in the back buffer, drawn
// for a view of this size (or, with no back buffer, waiting to be drawn straight in).
// Otherwise (none yet, resized, a new DPI) the paint draws a frame first.
bool frame_ready_for(const view_frame& v, const RECT& area);
// The back buffer and the fonts; the next frame makes them again. Safe to repeat.
void release_frame_resources(view_frame* v);

// Showing a frame that was drawn into a kept back buffer: the rectangles that changed are
// copied straight into the window's device context. No invalidation and no WM_PAINT round trip
// (which under Wine costs some ten times the copy itself); WM_PAINT stays for what the window
// system asks for, and copies its update rectangle from the same back buffer. Any window of the
// program that keeps a back buffer presents its frames this way.
//
// Copies each of `rects` (back-buffer coordinates) to the window's client area, the back buffer's
// row `scroll_y` at the client's top. Rectangles far apart (a tile and the state line) go
// through a window DC each, so that each flush to the screen is only as large as they are;
// near ones share one. False when the window's device context could not be had: the caller
// then invalidates the rectangles, and WM_PAINT shows them.
bool present_rects(HWND hwnd, HDC back_dc, const RECT* rects, int count, int scroll_y);
