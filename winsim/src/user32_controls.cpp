// The system control classes the program uses, STATIC and BUTTON, with just enough of their
// behaviour: a static asks its parent for its brush, a push button reports a click.
#include "user32_internal.h"

namespace winsim::user32 {
namespace {

constexpr WORD stn_clicked = 0;
constexpr WORD bn_clicked = 0;

WPARAM command_wparam(const window* w, WORD code) {
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(w->id, code)));
}

void notify_parent(const window* w, WORD code) {
    if (w->parent == nullptr) return;
    send(w->parent, WM_COMMAND, command_wparam(w, code), reinterpret_cast<LPARAM>(w->hwnd));
}

LRESULT set_text_and_redraw(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    const LRESULT result = DefWindowProcA(hwnd, WM_SETTEXT, wparam, lparam);
    InvalidateRect(hwnd, nullptr, TRUE);
    return result;
}

void paint_static(window* w) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(w->hwnd, &ps);
    if (hdc == nullptr) return;
    // The parent chooses the colours (WM_CTLCOLORSTATIC); without an answer, the dialog face.
    HBRUSH brush = nullptr;
    if (w->parent != nullptr) {
        brush = reinterpret_cast<HBRUSH>(
            send(w->parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(w->hwnd)));
    }
    if (brush == nullptr) brush = GetSysColorBrush(COLOR_BTNFACE);
    RECT client = {0, 0, client_width(w), client_height(w)};
    FillRect(hdc, &client, brush);
    if (!w->title.empty()) DrawTextA(hdc, w->title.c_str(), -1, &client, DT_LEFT | DT_WORDBREAK);
    EndPaint(w->hwnd, &ps);
}

void paint_button(window* w) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(w->hwnd, &ps);
    if (hdc == nullptr) return;
    RECT client = {0, 0, client_width(w), client_height(w)};
    FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(hdc, &client, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
    if (!w->title.empty()) DrawTextA(hdc, w->title.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EndPaint(w->hwnd, &ps);
}

LRESULT static_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    window* w = find(hwnd);
    if (w == nullptr) return DefWindowProcA(hwnd, msg, wparam, lparam);
    switch (msg) {
    case WM_PAINT:
        paint_static(w);
        return 0;
    case WM_SETTEXT:
        return set_text_and_redraw(hwnd, wparam, lparam);
    case WM_LBUTTONDOWN:
        // Only a static made with SS_NOTIFY tells its parent it was clicked.
        if (w->style & SS_NOTIFY) notify_parent(w, stn_clicked);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
}

LRESULT button_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    window* w = find(hwnd);
    if (w == nullptr) return DefWindowProcA(hwnd, msg, wparam, lparam);
    switch (msg) {
    case WM_PAINT:
        paint_button(w);
        return 0;
    case WM_SETTEXT:
        return set_text_and_redraw(hwnd, wparam, lparam);
    case WM_LBUTTONDOWN:
        // A pressed button takes the focus, which stays with it after the click.
        w->button_pressed = true;
        SetFocus(hwnd);
        return 0;
    case WM_LBUTTONUP: {
        const bool pressed = w->button_pressed;
        w->button_pressed = false;
        const POINT pt = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        const RECT client = {0, 0, client_width(w), client_height(w)};
        // Released outside the button, a press is no click.
        if (pressed && PtInRect(&client, pt)) notify_parent(w, bn_clicked);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
}

}  // namespace

void register_system_classes() {
    register_system_class("STATIC", static_proc);
    register_system_class("BUTTON", button_proc);
}

}  // namespace winsim::user32
