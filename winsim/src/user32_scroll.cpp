// A window's standard vertical scroll bar: SetScrollInfo and GetScrollInfo, the bar showing
// and hiding with its range (and the client area losing or regaining its width), and the
// WM_VSCROLL and WM_MOUSEWHEEL messages a user's scrolling posts.
#include <algorithm>

#include "user32_internal.h"

namespace winsim::user32 {
namespace {

// Windows keeps the position within [min, max - page + 1] (just [min, max] without a page).
int clamp_pos(const scroll_bar& bar, int pos) {
    const int page_span = bar.page > 0 ? static_cast<int>(bar.page) - 1 : 0;
    const int highest = std::max(bar.min, bar.max - page_span);
    return std::min(std::max(pos, bar.min), highest);
}

// The bar shows while the range holds more than a page; a page of 0 means no page at all.
bool needs_bar(const scroll_bar& bar) {
    const long long span = static_cast<long long>(bar.max) - bar.min;
    if (span <= 0) return false;
    return bar.page == 0 || static_cast<long long>(bar.page) <= span;
}

}  // namespace
}  // namespace winsim::user32

namespace winsim {

void post_vscroll(HWND hwnd, int code, int pos) {
    user32::window* w = user32::find(hwnd);
    if (w == nullptr) return;
    const bool thumb = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
    if (thumb) w->vscroll.track_pos = user32::clamp_pos(w->vscroll, pos);
    const WPARAM wparam = MAKELONG(code, thumb ? w->vscroll.track_pos : 0);
    user32::post_input(hwnd, WM_VSCROLL, wparam, 0);
    user32::post_input(hwnd, WM_VSCROLL, SB_ENDSCROLL, 0);
}

void post_wheel(int delta) {
    const HWND focus = user32::focus_window();
    if (focus == nullptr) return;
    // lParam is the cursor's screen position; winsim's cursor rests at the screen's origin.
    user32::post_input(focus, WM_MOUSEWHEEL, MAKELONG(0, delta), 0);
}

}  // namespace winsim

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    winsim::user32::window* w = winsim::user32::find_or_fail(hwnd);
    if (w == nullptr || bar != SB_VERT || info == nullptr || info->cbSize != sizeof(SCROLLINFO)) {
        if (w != nullptr) SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    winsim::user32::scroll_bar& s = w->vscroll;
    s.set = true;
    if ((info->fMask & SIF_RANGE) != 0) {
        s.min = info->nMin;
        s.max = info->nMax;
    }
    if ((info->fMask & SIF_PAGE) != 0) {
        const long long span = static_cast<long long>(s.max) - s.min + 1;
        s.page = static_cast<UINT>(std::min<long long>(info->nPage, std::max<long long>(span, 0)));
    }
    if ((info->fMask & SIF_POS) != 0) s.pos = info->nPos;
    s.pos = winsim::user32::clamp_pos(s, s.pos);
    s.track_pos = s.pos;

    const bool shown = (w->style & WS_VSCROLL) != 0;
    const bool show = winsim::user32::needs_bar(s) || (info->fMask & SIF_DISABLENOSCROLL) != 0;
    if (show != shown) {
        // The bar takes its width from the client area (or gives it back): the window hears
        // of its new client size.
        if (show) w->style |= WS_VSCROLL;
        else w->style &= ~static_cast<DWORD>(WS_VSCROLL);
        winsim::user32::send(hwnd, WM_SIZE, 0,
                             MAKELPARAM(winsim::user32::client_width(w), winsim::user32::client_height(w)));
    }
    (void)redraw;  // the bar is not drawn: it lies outside the client area winsim presents
    return s.pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    const winsim::user32::window* w = winsim::user32::find_or_fail(hwnd);
    if (w == nullptr) return FALSE;
    if (bar != SB_VERT || info == nullptr || info->cbSize != sizeof(SCROLLINFO) ||
        (!w->vscroll.set && (w->style & WS_VSCROLL) == 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const winsim::user32::scroll_bar& s = w->vscroll;
    if ((info->fMask & SIF_RANGE) != 0) {
        info->nMin = s.min;
        info->nMax = s.max;
    }
    if ((info->fMask & SIF_PAGE) != 0) info->nPage = s.page;
    if ((info->fMask & SIF_POS) != 0) info->nPos = s.pos;
    if ((info->fMask & SIF_TRACKPOS) != 0) info->nTrackPos = s.track_pos;
    return TRUE;
}
