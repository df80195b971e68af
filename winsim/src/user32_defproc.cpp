// The default window procedure, in both character forms. Every call is recorded so tests can
// see what a program left to it.
#include <algorithm>

#include "user32_internal.h"

namespace winsim::user32 {
namespace {

// A class background of 1 to 31 is a system colour index plus one, not a brush.
constexpr ULONG_PTR system_colour_limit = 31;
constexpr WPARAM vk_f4 = 0x73;
constexpr LPARAM alt_down = 1L << 29;

HBRUSH background_brush(const window* w) {
    HBRUSH brush = w->cls->info.background;
    const auto value = reinterpret_cast<ULONG_PTR>(brush);
    if (value >= 1 && value <= system_colour_limit) return GetSysColorBrush(static_cast<int>(value - 1));
    return brush;
}

LRESULT erase_background(window* w, HDC hdc) {
    HBRUSH brush = background_brush(w);
    if (brush == nullptr) return 0;
    HDC dc = hdc != nullptr ? hdc : GetDC(w->hwnd);
    if (dc == nullptr) return 0;
    const RECT client = {0, 0, client_width(w), client_height(w)};
    FillRect(dc, &client, brush);
    if (hdc == nullptr) ReleaseDC(w->hwnd, dc);
    return 1;
}

template <typename CHAR_T>
LRESULT copy_text(const window* w, WPARAM capacity, CHAR_T* out) {
    if (out == nullptr || capacity == 0) return 0;
    const size_t n = std::min(w->title.size(), static_cast<size_t>(capacity - 1));
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<CHAR_T>(static_cast<unsigned char>(w->title[i]));
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT default_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, bool unicode) {
    mutable_default_proc_log().push_back(delivered_message{hwnd, msg, wparam, lparam});
    window* w = find(hwnd);
    if (w == nullptr) return 0;
    switch (msg) {
    case WM_NCCREATE:
    case WM_NCACTIVATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        if ((wparam & 0xFFF0) == SC_CLOSE) send(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (wparam == vk_f4 && (lparam & alt_down) != 0) send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_ERASEBKGND:
        return erase_background(w, reinterpret_cast<HDC>(wparam));
    case WM_PAINT: {
        // Painting nothing still validates, or the paint would come back for ever.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_INPUT:
        internal::release_raw_packet(reinterpret_cast<HRAWINPUT>(lparam));
        return 0;
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_SETTEXT:
        if (lparam == 0) {
            w->title.clear();
        } else if (unicode) {
            w->title = narrow(reinterpret_cast<LPCWSTR>(lparam));
        } else {
            w->title = reinterpret_cast<LPCSTR>(lparam);
        }
        return TRUE;
    case WM_GETTEXT:
        return unicode ? copy_text(w, wparam, reinterpret_cast<WCHAR*>(lparam))
                       : copy_text(w, wparam, reinterpret_cast<CHAR*>(lparam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->title.size());
    default:
        return 0;
    }
}

}  // namespace
}  // namespace winsim::user32

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return winsim::user32::default_proc(hwnd, msg, wparam, lparam, true);
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return winsim::user32::default_proc(hwnd, msg, wparam, lparam, false);
}
