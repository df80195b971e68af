// Where the second windows open: beside the main window on the work area of its monitor, and
// never off that work area.
#pragma once

#include "platform/win32.h"

// The work area of the monitor `window` is on (the nearest one), or the primary screen.
RECT monitor_work_area(HWND window);

// A frame of `width` by `height` whose top-left corner is wanted at (`left`, `top`), moved just
// enough to lie inside `work`; larger than the work area, its top-left corner stays on it.
RECT fit_frame(const RECT& work, LONG left, LONG top, LONG width, LONG height);

// Whether two frames share any pixel.
bool frames_overlap(const RECT& a, const RECT& b);

// The analysis window's frame beside the main window's and the mapping window's (where it is
// or would open), `gap` apart: right of the mapping window, else left of the main window, else
// below the mapping window, else below the main window; the first place that lies inside the
// work area over neither. Where none does, it keeps off the mapping window below it, as short
// as `min_height` allows, or else lies over the main window's right side, away from its tiles.
RECT place_beside_both(const RECT& main, const RECT& mapping, LONG width, LONG height, LONG min_height,
                       const RECT& work, LONG gap);
