// Windows: creation with its message sequence, destruction, geometry, text and the window
// longs, plus the control surface's window queries.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "user32_internal.h"

namespace winsim::user32 {
namespace {

// Fixed metrics of the simulated desktop (96 dpi, as Windows 10 draws a standard frame).
constexpr LONG caption_height = 23;
constexpr LONG sizing_border = 8;
constexpr LONG dialog_border = 3;
constexpr LONG thin_border = 1;
constexpr LONG menu_height = 20;
constexpr int default_x = 100;
constexpr int default_y = 100;
constexpr int default_width = 640;
constexpr int default_height = 480;

// Window handles look like Windows' own: small even numbers. They are never reused, not even
// across resets, so a handle kept from an earlier window can never reach a new one.
ULONG_PTR next_handle = 0x10010;

HWND new_handle() {
    HWND hwnd = reinterpret_cast<HWND>(next_handle);
    next_handle += 4;
    return hwnd;
}

// The five points of the record WM_GETMINMAXINFO carries (reserved, max size, max position,
// min track size, max track size).
struct minmax_info {
    POINT reserved;
    POINT max_size;
    POINT max_position;
    POINT min_track_size;
    POINT max_track_size;
};

RECT client_in_window(const window* w) {
    const RECT in = frame_insets(w->style, w->menu != nullptr && (w->style & WS_CHILD) == 0, w->dpi);
    RECT r = {in.left, in.top, (w->rect.right - w->rect.left) - in.right, (w->rect.bottom - w->rect.top) - in.bottom};
    // A shown vertical scroll bar stands inside the frame, at the client area's right.
    if ((w->style & WS_VSCROLL) != 0) r.right -= vscroll_width(w->dpi);
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// The outer rectangle in screen coordinates: a child's is offset by its parent's client origin.
RECT screen_rect(const window* w) {
    RECT r = w->rect;
    if (w->parent == nullptr) return r;
    const window* p = find_any(w->parent);
    if (p == nullptr) return r;
    const RECT pr = screen_rect(p);
    const RECT pc = client_in_window(p);
    const LONG dx = pr.left + pc.left;
    const LONG dy = pr.top + pc.top;
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

struct create_args {
    DWORD ex_style;
    window_class* cls;
    std::string title;
    DWORD style;
    int x, y, width, height;
    HWND parent;
    HMENU menu;
    HINSTANCE instance;
    LPVOID param;
};

void send_destroy(window* w) {
    call_proc(w, WM_DESTROY, 0, 0);
    for (auto& entry : windows()) {
        window& child = entry.second;
        if (!child.destroyed && child.parent == w->hwnd) send_destroy(&child);
    }
}

// Children go before their parent, each with WM_NCDESTROY as its last message.
void free_window(window* w) {
    for (auto& entry : windows()) {
        window& child = entry.second;
        if (!child.destroyed && child.parent == w->hwnd) free_window(&child);
    }
    call_proc(w, WM_NCDESTROY, 0, 0);
    if (w->parent == nullptr && w->menu != nullptr) {
        destroy_window_menu(w->menu);
        w->menu = nullptr;
    }
    w->destroyed = true;
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    w->update = update_region{};
    drop_messages_of(w->hwnd);
    drop_timers_of(w->hwnd);
    internal::forget_window(w->hwnd);
}

void mark_destroying(window* w) {
    w->destroying = true;
    for (auto& entry : windows()) {
        if (!entry.second.destroyed && entry.second.parent == w->hwnd) mark_destroying(&entry.second);
    }
}

void place(create_args& a) {
    const bool child = (a.style & WS_CHILD) != 0;
    if (a.x == CW_USEDEFAULT) {
        a.x = child ? 0 : default_x;
        a.y = child ? 0 : default_y;
    } else if (a.y == CW_USEDEFAULT) {
        a.y = child ? 0 : default_y;
    }
    if (a.width == CW_USEDEFAULT) {
        a.width = child ? 0 : default_width;
        a.height = child ? 0 : default_height;
    } else if (a.height == CW_USEDEFAULT) {
        a.height = child ? 0 : default_height;
    }
    if (a.width < 0) a.width = 0;
    if (a.height < 0) a.height = 0;
}

template <typename CREATESTRUCT, typename CHAR_T>
HWND create_window(create_args a, const CHAR_T* class_name, const CHAR_T* title) {
    if (a.cls == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    const bool child = (a.style & WS_CHILD) != 0;
    if (child && a.parent == nullptr) {
        SetLastError(error_tlw_with_wschild);
        return nullptr;
    }
    if (a.parent != nullptr && find_or_fail(a.parent) == nullptr) return nullptr;
    // A top-level window's menu argument is its menu bar (a child's is its id).
    if (!child && a.menu != nullptr && !is_menu(a.menu)) {
        SetLastError(error_invalid_menu_handle);
        return nullptr;
    }
    place(a);

    const HWND hwnd = new_handle();
    window& w = windows()[hwnd];
    w.hwnd = hwnd;
    w.cls = a.cls;
    w.proc = a.cls->info.proc;
    w.title = std::move(a.title);
    // The window becomes visible only once it exists whole, after WM_CREATE.
    w.style = a.style & ~static_cast<DWORD>(WS_VISIBLE);
    w.ex_style = a.ex_style;
    w.rect = RECT{a.x, a.y, a.x + a.width, a.y + a.height};
    w.parent = child ? a.parent : nullptr;
    w.owner = child ? nullptr : a.parent;
    w.id = child ? static_cast<int>(reinterpret_cast<INT_PTR>(a.menu)) : 0;
    w.menu = child ? nullptr : a.menu;
    w.instance = a.instance;
    w.create_param = a.param;
    w.extra.assign(static_cast<size_t>(a.cls->info.wnd_extra), 0);
    const window* parent = child ? find(a.parent) : nullptr;
    w.dpi = parent != nullptr ? parent->dpi : internal::system_dpi();

    CREATESTRUCT cs = {};
    cs.lpCreateParams = a.param;
    cs.hInstance = a.instance;
    cs.hMenu = a.menu;
    cs.hwndParent = a.parent;
    cs.cy = a.height;
    cs.cx = a.width;
    cs.y = a.y;
    cs.x = a.x;
    cs.style = static_cast<LONG>(a.style);
    cs.lpszName = title;
    cs.lpszClass = class_name;
    cs.dwExStyle = a.ex_style;
    const LPARAM cs_param = reinterpret_cast<LPARAM>(&cs);

    // A procedure may destroy its own window at any point of this; then creation has failed.
    window* self = &w;
    if (!child) {
        minmax_info mm = {};
        mm.max_size = POINT{1920, 1080};
        mm.max_track_size = POINT{1920, 1080};
        call_proc(self, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
        if (self->destroyed) return nullptr;
    }
    if (call_proc(self, WM_NCCREATE, 0, cs_param) == FALSE) {
        if (!self->destroyed) free_window(self);
        return nullptr;
    }
    if (self->destroyed) return nullptr;
    RECT calc = self->rect;
    call_proc(self, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
    if (self->destroyed) return nullptr;
    if (call_proc(self, WM_CREATE, 0, cs_param) == -1) {
        if (!self->destroyed) DestroyWindow(hwnd);
        return nullptr;
    }
    if (self->destroyed) return nullptr;
    if ((a.style & WS_VISIBLE) != 0) ShowWindow(hwnd, SW_SHOW);
    return self->destroyed ? nullptr : hwnd;
}

create_args make_args(DWORD ex_style, window_class* cls, std::string title, DWORD style, int x, int y, int width,
                      int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return create_args{ex_style, cls, std::move(title), style, x, y, width, height, parent, menu, instance, param};
}

// Longs that both character forms share.
bool get_long(const window* w, int index, LONG_PTR* out) {
    switch (index) {
    case GWLP_USERDATA: *out = w->user_data; return true;
    case GWLP_ID: *out = (w->style & WS_CHILD) ? w->id : reinterpret_cast<LONG_PTR>(w->menu); return true;
    case GWLP_WNDPROC: *out = reinterpret_cast<LONG_PTR>(w->proc); return true;
    case GWLP_HINSTANCE: *out = reinterpret_cast<LONG_PTR>(w->instance); return true;
    case -16: *out = static_cast<LONG_PTR>(w->style); return true;     // GWL_STYLE
    case -20: *out = static_cast<LONG_PTR>(w->ex_style); return true;  // GWL_EXSTYLE
    default: break;
    }
    if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        std::memcpy(out, w->extra.data() + index, sizeof(LONG_PTR));
        return true;
    }
    return false;
}

bool set_long(window* w, int index, LONG_PTR value) {
    switch (index) {
    case GWLP_USERDATA: w->user_data = value; return true;
    case GWLP_ID:
        if (w->style & WS_CHILD) {
            w->id = static_cast<int>(value);
        } else {
            w->menu = reinterpret_cast<HMENU>(value);
        }
        return true;
    case GWLP_WNDPROC:
        if (value == 0) return false;
        w->proc = reinterpret_cast<WNDPROC>(value);
        return true;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return true;
    case -16: {  // GWL_STYLE: visibility stays ShowWindow's business
        const DWORD visible = w->style & WS_VISIBLE;
        w->style = (static_cast<DWORD>(value) & ~static_cast<DWORD>(WS_VISIBLE)) | visible;
        return true;
    }
    case -20: w->ex_style = static_cast<DWORD>(value); return true;
    default: break;
    }
    if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        std::memcpy(w->extra.data() + index, &value, sizeof(LONG_PTR));
        return true;
    }
    return false;
}

LONG_PTR get_window_long(HWND hwnd, int index) {
    const window* w = find_or_fail(hwnd);
    if (w == nullptr) return 0;
    LONG_PTR value = 0;
    if (!get_long(w, index, &value)) SetLastError(error_invalid_index);
    return value;
}

LONG_PTR set_window_long(HWND hwnd, int index, LONG_PTR value) {
    window* w = find_or_fail(hwnd);
    if (w == nullptr) return 0;
    LONG_PTR previous = 0;
    if (!get_long(w, index, &previous) || !set_long(w, index, value)) {
        SetLastError(error_invalid_index);
        return 0;
    }
    // As on Windows, success leaves the last error alone, so a previous value of 0 is ambiguous.
    return previous;
}

window* dialog_item(HWND dialog, int id) {
    for (auto& entry : windows()) {
        window& w = entry.second;
        if (!w.destroyed && w.parent == dialog && dialog != nullptr && w.id == id) return &w;
    }
    return nullptr;
}

}  // namespace

std::map<HWND, window>& windows() {
    static std::map<HWND, window> instance;
    return instance;
}

window* find_any(HWND hwnd) {
    if (hwnd == nullptr) return nullptr;
    auto it = windows().find(hwnd);
    return it == windows().end() ? nullptr : &it->second;
}

window* find(HWND hwnd) {
    window* w = find_any(hwnd);
    return w == nullptr || w->destroyed ? nullptr : w;
}

window* find_or_fail(HWND hwnd) {
    window* w = find(hwnd);
    if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

window* top_level_of(window* w) {
    while (w != nullptr && w->parent != nullptr) w = find_any(w->parent);
    return w;
}

bool is_descendant(const window* w, HWND ancestor) {
    while (w != nullptr) {
        if (w->hwnd == ancestor) return true;
        w = w->parent ? find_any(w->parent) : nullptr;
    }
    return false;
}

bool effectively_visible(const window* w) {
    while (w != nullptr) {
        if (w->destroyed || (w->style & WS_VISIBLE) == 0) return false;
        w = w->parent ? find_any(w->parent) : nullptr;
    }
    return true;
}

int client_width(const window* w) {
    const RECT c = client_in_window(w);
    return c.right - c.left;
}

int client_height(const window* w) {
    const RECT c = client_in_window(w);
    return c.bottom - c.top;
}

int menu_bar_height(UINT dpi) { return at_dpi(menu_height, dpi); }

RECT frame_insets(DWORD style, bool menu, UINT dpi) {
    LONG border = 0;
    if (style & WS_THICKFRAME) {
        border = sizing_border;
    } else if (style & WS_DLGFRAME) {
        border = dialog_border;
    } else if (style & WS_BORDER) {
        border = thin_border;
    }
    LONG top = border;
    if ((style & WS_CAPTION) == WS_CAPTION) top += caption_height;
    const LONG side = at_dpi(border, dpi);
    // The bar is one line: AdjustWindowRectEx, as documented, does not allow for a bar that
    // wraps, and the program's one menu never wraps.
    return RECT{side, at_dpi(top, dpi) + (menu ? menu_bar_height(dpi) : 0), side, side};
}

std::string narrow(LPCWSTR text) {
    std::string out;
    if (text == nullptr) return out;
    for (; *text != 0; ++text) {
        const auto c = static_cast<unsigned long>(*text);
        out.push_back(c <= 0xFF ? static_cast<char>(static_cast<unsigned char>(c)) : '?');
    }
    return out;
}

std::wstring widen(LPCSTR text) {
    std::wstring out;
    if (text == nullptr) return out;
    for (; *text != 0; ++text) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*text)));
    return out;
}

}  // namespace winsim::user32

namespace winsim {

using user32::find;
using user32::window;

bool get_window(HWND hwnd, window_info* out) {
    const window* w = user32::find_any(hwnd);
    if (w == nullptr) return false;
    if (out == nullptr) return true;
    out->class_name = w->cls->info.name;
    out->title = w->title;
    out->style = w->style;
    out->ex_style = w->ex_style;
    out->window_rect = w->rect;
    out->client_rect = RECT{0, 0, user32::client_width(w), user32::client_height(w)};
    out->parent = w->parent ? w->parent : w->owner;
    out->id = w->id;
    out->instance = w->instance;
    out->create_param = w->create_param;
    out->menu = w->menu;
    out->visible = user32::effectively_visible(w);
    out->destroyed = w->destroyed;
    return true;
}

HWND find_window(const char* class_name, const char* title) {
    for (auto& entry : user32::windows()) {
        const window& w = entry.second;
        if (w.destroyed || class_name == nullptr || strcasecmp(w.cls->info.name.c_str(), class_name) != 0) continue;
        if (title != nullptr && w.title != title) continue;
        return w.hwnd;
    }
    return nullptr;
}

std::vector<HWND> child_windows(HWND parent) {
    std::vector<HWND> out;
    for (auto& entry : user32::windows()) {
        const window& w = entry.second;
        if (!w.destroyed && parent != nullptr && w.parent == parent) out.push_back(w.hwnd);
    }
    return out;
}

namespace internal {

bool window_alive(HWND hwnd) { return user32::find(hwnd) != nullptr; }

std::vector<child_area> shown_children(HWND parent, bool* clips) {
    std::vector<child_area> out;
    const window* p = user32::find(parent);
    if (clips != nullptr) *clips = p != nullptr && (p->style & WS_CLIPCHILDREN) != 0;
    if (p == nullptr) return out;
    for (auto& entry : user32::windows()) {
        const window& w = entry.second;
        if (w.destroyed || w.parent != parent || !user32::effectively_visible(&w)) continue;
        out.push_back(child_area{w.hwnd, w.rect});
    }
    return out;
}

}  // namespace internal
}  // namespace winsim

using winsim::user32::find;
using winsim::user32::find_or_fail;
using winsim::user32::window;

HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    if (winsim::should_fail(winsim::api::CreateWindowExW)) return nullptr;
    const auto atom = reinterpret_cast<ULONG_PTR>(class_name);
    winsim::user32::window_class* cls =
        atom < 0x10000 ? winsim::user32::find_class_atom(static_cast<ATOM>(atom))
                       : winsim::user32::find_class(winsim::user32::narrow(class_name).c_str());
    return winsim::user32::create_window<CREATESTRUCTW>(
        winsim::user32::make_args(ex_style, cls, winsim::user32::narrow(title), style, x, y, width, height, parent,
                                  menu, instance, param),
        class_name, title);
}

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    if (winsim::should_fail(winsim::api::CreateWindowExA)) return nullptr;
    const auto atom = reinterpret_cast<ULONG_PTR>(class_name);
    winsim::user32::window_class* cls = atom < 0x10000 ? winsim::user32::find_class_atom(static_cast<ATOM>(atom))
                                                       : winsim::user32::find_class(class_name);
    return winsim::user32::create_window<CREATESTRUCTA>(
        winsim::user32::make_args(ex_style, cls, title ? title : "", style, x, y, width, height, parent, menu,
                                  instance, param),
        class_name, title);
}

BOOL DestroyWindow(HWND hwnd) {
    window* w = find_or_fail(hwnd);
    if (w == nullptr) return FALSE;
    if (w->destroying) return TRUE;  // already on its way, e.g. from its own WM_DESTROY
    // Owned top-level windows go first, whole.
    for (auto& entry : winsim::user32::windows()) {
        window& other = entry.second;
        if (!other.destroyed && other.owner == hwnd) DestroyWindow(other.hwnd);
    }
    winsim::user32::mark_destroying(w);
    // Hidden without WM_SHOWWINDOW, as Windows does; activation and focus move elsewhere.
    const bool was_visible = (w->style & WS_VISIBLE) != 0;
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (was_visible || winsim::user32::is_descendant(find(winsim::user32::focus_window()), hwnd) ||
        winsim::user32::active() == hwnd) {
        winsim::user32::release_activation(w);
    }
    winsim::user32::send_destroy(w);
    winsim::user32::free_window(w);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return find(hwnd) != nullptr; }

BOOL IsWindowVisible(HWND hwnd) {
    const window* w = find(hwnd);
    return w != nullptr && winsim::user32::effectively_visible(w);
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) { return winsim::user32::get_window_long(hwnd, index); }
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) { return winsim::user32::get_window_long(hwnd, index); }
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    return winsim::user32::set_window_long(hwnd, index, value);
}
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    return winsim::user32::set_window_long(hwnd, index, value);
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    const window* w = find(hwnd);
    if (w == nullptr || rect == nullptr) {
        SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *rect = RECT{0, 0, winsim::user32::client_width(w), winsim::user32::client_height(w)};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    const window* w = find(hwnd);
    if (w == nullptr || rect == nullptr) {
        SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *rect = winsim::user32::screen_rect(w);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    window* w = find_or_fail(hwnd);
    if (w == nullptr) return FALSE;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    const RECT before = w->rect;
    w->rect = RECT{x, y, x + width, y + height};
    const bool moved = before.left != x || before.top != y;
    const bool sized = before.right - before.left != width || before.bottom - before.top != height;
    if (moved) {
        RECT c = w->rect;
        // WM_MOVE gives the client area's origin, which a menu bar pushes down.
        const RECT in = winsim::user32::frame_insets(w->style, w->menu != nullptr && (w->style & WS_CHILD) == 0, w->dpi);
        winsim::user32::send(hwnd, WM_MOVE, 0, MAKELPARAM(c.left + in.left, c.top + in.top));
    }
    if (sized && find(hwnd) != nullptr) {
        winsim::user32::send(hwnd, WM_SIZE, 0,
                             MAKELPARAM(winsim::user32::client_width(w), winsim::user32::client_height(w)));
    }
    if (repaint && find(hwnd) != nullptr) winsim::user32::invalidate_all(w, true);
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
    // The frame at the system DPI, whatever DPI the window ends up at.
    return AdjustWindowRectExForDpi(rect, style, menu, ex_style, winsim::internal::system_dpi());
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    window* w = find_or_fail(hwnd);
    if (w == nullptr) return FALSE;
    // The text reaches the window as WM_SETTEXT, in the character form its class was made in.
    if (w->cls->info.unicode) {
        const std::wstring wide = winsim::user32::widen(text);
        return static_cast<BOOL>(winsim::user32::send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str())));
    }
    return static_cast<BOOL>(winsim::user32::send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int max_count) {
    if (buffer == nullptr || max_count <= 0) return 0;
    buffer[0] = '\0';
    const window* w = find_or_fail(hwnd);
    if (w == nullptr) return 0;
    const size_t n = std::min(w->title.size(), static_cast<size_t>(max_count - 1));
    std::memcpy(buffer, w->title.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    window* item = winsim::user32::dialog_item(dialog, id);
    if (item == nullptr) {
        SetLastError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
        return FALSE;
    }
    return SetWindowTextA(item->hwnd, text);
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int max_count) {
    window* item = winsim::user32::dialog_item(dialog, id);
    if (item == nullptr) {
        if (buffer != nullptr && max_count > 0) buffer[0] = '\0';
        SetLastError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(item->hwnd, buffer, max_count));
}

HWND GetDlgItem(HWND dialog, int id) {
    window* item = winsim::user32::dialog_item(dialog, id);
    if (item == nullptr) {
        SetLastError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
        return nullptr;
    }
    return item->hwnd;
}

int GetDlgCtrlID(HWND hwnd) {
    const window* w = find_or_fail(hwnd);
    if (w == nullptr) return 0;
    // Top-level windows have no control id.
    return (w->style & WS_CHILD) ? w->id : 0;
}

HWND GetParent(HWND hwnd) {
    const window* w = find_or_fail(hwnd);
    if (w == nullptr) return nullptr;
    return w->parent ? w->parent : w->owner;
}
