#include "view/present.h"

#include "platform/gdi_guard.h"

bool present_rects(HWND hwnd, HDC back_dc, const RECT* rects, int count, int scroll_y) {
    if (count <= 0) return true;
    const window_dc window(hwnd);
    if (window.get() == nullptr) return false;
    for (int i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        if (r.right <= r.left || r.bottom <= r.top) continue;
        BitBlt(window.get(), r.left, r.top - scroll_y, r.right - r.left, r.bottom - r.top, back_dc, r.left, r.top,
               SRCCOPY);
    }
    return true;
}
