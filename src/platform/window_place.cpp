#include "platform/window_place.h"

RECT monitor_work_area(HWND window) {
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) return info.rcWork;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT fit_frame(const RECT& work, LONG left, LONG top, LONG width, LONG height) {
    if (left + width > work.right) left = work.right - width;
    if (top + height > work.bottom) top = work.bottom - height;
    if (left < work.left) left = work.left;
    if (top < work.top) top = work.top;
    return RECT{left, top, left + width, top + height};
}

bool frames_overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

namespace {

bool inside(const RECT& r, const RECT& work) {
    return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
}

}  // namespace

RECT place_beside_both(const RECT& main, const RECT& mapping, LONG width, LONG height, LONG min_height,
                       const RECT& work, LONG gap) {
    const POINT tries[] = {
        {mapping.right + gap, main.top},
        {main.left - gap - width, main.top},
        {mapping.left, mapping.bottom + gap},
        {main.left, (main.bottom > mapping.bottom ? main.bottom : mapping.bottom) + gap},
    };
    for (const POINT& p : tries) {
        const RECT r = {p.x, p.y, p.x + width, p.y + height};
        if (inside(r, work) && !frames_overlap(r, main) && !frames_overlap(r, mapping)) return r;
    }
    // No room for the whole window: below the mapping window at the work area's right, as
    // short as it may be, keeps both in sight.
    const LONG below_top = mapping.bottom + gap;
    const LONG room = work.bottom - below_top;
    if (room >= min_height && width <= work.right - work.left) {
        const LONG h = height < room ? height : room;
        return RECT{work.right - width, below_top, work.right, below_top + h};
    }
    const LONG right = main.right < work.right ? main.right : work.right;
    return fit_frame(work, right - width, main.top, width, height);
}
