// The system control classes the program uses, STATIC, BUTTON and LISTBOX, with just enough of
// their behaviour: a static asks its parent for its brush, a push button reports a click, a list
// box keeps its strings and its selection and reports a click that changes it.
#include <cstring>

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

// WM_SETFONT and WM_GETFONT, as every system control answers them: the font is the caller's
// and stays so (the control never deletes it); lparam asks for a redraw.
bool font_message(window* w, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* result) {
    if (msg == WM_GETFONT) {
        *result = reinterpret_cast<LRESULT>(w->font);
        return true;
    }
    if (msg != WM_SETFONT) return false;
    w->font = reinterpret_cast<HGDIOBJ>(wparam);
    if (LOWORD(lparam) != 0) InvalidateRect(w->hwnd, nullptr, TRUE);
    *result = 0;
    return true;
}

// Text in the control's font, and the DC's own font back afterwards.
void draw_control_text(const window* w, HDC hdc, RECT* r, UINT format) {
    HGDIOBJ old = w->font != nullptr ? SelectObject(hdc, w->font) : nullptr;
    DrawTextA(hdc, w->title.c_str(), -1, r, format);
    if (old != nullptr) SelectObject(hdc, old);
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
    if (!w->title.empty()) draw_control_text(w, hdc, &client, DT_LEFT | DT_WORDBREAK);
    EndPaint(w->hwnd, &ps);
}

void paint_button(window* w) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(w->hwnd, &ps);
    if (hdc == nullptr) return;
    RECT client = {0, 0, client_width(w), client_height(w)};
    FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(hdc, &client, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
    if (!w->title.empty()) draw_control_text(w, hdc, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EndPaint(w->hwnd, &ps);
}

LRESULT static_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    window* w = find(hwnd);
    if (w == nullptr) return DefWindowProcA(hwnd, msg, wparam, lparam);
    LRESULT font_result = 0;
    if (font_message(w, msg, wparam, lparam, &font_result)) return font_result;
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
    LRESULT font_result = 0;
    if (font_message(w, msg, wparam, lparam, &font_result)) return font_result;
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

// A list box's rows are one line of its font each.
int item_height(const window* w, HDC hdc) {
    HGDIOBJ old = w->font != nullptr ? SelectObject(hdc, w->font) : nullptr;
    RECT r = {0, 0, 0, 0};
    DrawTextA(hdc, "X", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    if (old != nullptr) SelectObject(hdc, old);
    return r.bottom > 0 ? r.bottom : 16;
}

constexpr int color_highlight = 13;

void paint_list(window* w) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(w->hwnd, &ps);
    if (hdc == nullptr) return;
    RECT client = {0, 0, client_width(w), client_height(w)};
    FillRect(hdc, &client, GetSysColorBrush(COLOR_WINDOW));
    const int h = item_height(w, hdc);
    for (size_t i = 0; i < w->items.size(); ++i) {
        RECT row = {0, static_cast<LONG>(i) * h, client.right, static_cast<LONG>(i + 1) * h};
        if (row.top >= client.bottom) break;
        if (static_cast<int>(i) == w->selected_item) FillRect(hdc, &row, GetSysColorBrush(color_highlight));
        HGDIOBJ old = w->font != nullptr ? SelectObject(hdc, w->font) : nullptr;
        DrawTextA(hdc, w->items[i].c_str(), -1, &row, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        if (old != nullptr) SelectObject(hdc, old);
    }
    EndPaint(w->hwnd, &ps);
}

LRESULT list_text(const window* w, WPARAM index, LPARAM out) {
    if (index >= w->items.size()) return LB_ERR;
    const std::string& item = w->items[index];
    if (out != 0) std::memcpy(reinterpret_cast<char*>(out), item.c_str(), item.size() + 1);
    return static_cast<LRESULT>(item.size());
}

LRESULT list_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    window* w = find(hwnd);
    if (w == nullptr) return DefWindowProcA(hwnd, msg, wparam, lparam);
    LRESULT font_result = 0;
    if (font_message(w, msg, wparam, lparam, &font_result)) return font_result;
    switch (msg) {
    case WM_PAINT:
        paint_list(w);
        return 0;
    case LB_ADDSTRING:
        if (lparam == 0) return LB_ERR;
        w->items.emplace_back(reinterpret_cast<const char*>(lparam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return static_cast<LRESULT>(w->items.size() - 1);
    case LB_DELETESTRING:
        if (wparam >= w->items.size()) return LB_ERR;
        w->items.erase(w->items.begin() + static_cast<std::ptrdiff_t>(wparam));
        if (w->selected_item == static_cast<int>(wparam)) w->selected_item = LB_ERR;
        if (w->selected_item > static_cast<int>(wparam)) --w->selected_item;
        InvalidateRect(hwnd, nullptr, TRUE);
        return static_cast<LRESULT>(w->items.size());
    case LB_RESETCONTENT:
        w->items.clear();
        w->selected_item = LB_ERR;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETCOUNT:
        return static_cast<LRESULT>(w->items.size());
    case LB_GETCURSEL:
        return w->selected_item;
    case LB_SETCURSEL:
        // -1 clears the selection; an index past the end clears it too and answers LB_ERR.
        w->selected_item = wparam < w->items.size() ? static_cast<int>(wparam) : LB_ERR;
        InvalidateRect(hwnd, nullptr, TRUE);
        return wparam < w->items.size() ? static_cast<LRESULT>(wparam) : LB_ERR;
    case LB_GETTEXT:
        return list_text(w, wparam, lparam);
    case LB_GETTEXTLEN:
        return wparam < w->items.size() ? static_cast<LRESULT>(w->items[wparam].size()) : LB_ERR;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        HDC hdc = GetDC(hwnd);
        const int h = hdc != nullptr ? item_height(w, hdc) : 16;
        if (hdc != nullptr) ReleaseDC(hwnd, hdc);
        const int index = GET_Y_LPARAM(lparam) / h;
        if (GET_Y_LPARAM(lparam) < 0 || index >= static_cast<int>(w->items.size()) || index == w->selected_item) return 0;
        w->selected_item = index;
        InvalidateRect(hwnd, nullptr, TRUE);
        if (w->style & LBS_NOTIFY) notify_parent(w, LBN_SELCHANGE);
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
    register_system_class("LISTBOX", list_proc);
}

}  // namespace winsim::user32
