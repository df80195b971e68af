// Window classes: registration (wide and ANSI), the class background brush, cursors.
#include <strings.h>

#include "user32_internal.h"

namespace winsim::user32 {
namespace {

// Atoms of registered classes live in the range Windows gives them (0xC000 upwards).
constexpr ATOM first_atom = 0xC000;

std::vector<std::unique_ptr<window_class>>& classes() {
    static std::vector<std::unique_ptr<window_class>> instance;
    return instance;
}

ATOM next_atom = first_atom;

// A class name given as MAKEINTATOM rather than a string.
bool is_atom(const void* name) { return reinterpret_cast<ULONG_PTR>(name) < 0x10000; }

template <typename WNDCLASS>
ATOM register_class(const WNDCLASS* wc, std::string name, bool unicode) {
    if (find_class(name.c_str()) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_unique<window_class>();
    cls->info.unicode = unicode;
    cls->info.name = std::move(name);
    cls->info.style = wc->style;
    cls->info.proc = wc->lpfnWndProc;
    cls->info.cls_extra = wc->cbClsExtra;
    cls->info.wnd_extra = wc->cbWndExtra;
    cls->info.instance = wc->hInstance;
    cls->info.icon = wc->hIcon;
    cls->info.icon_small = wc->hIconSm;
    cls->info.cursor = wc->hCursor;
    cls->info.background = wc->hbrBackground;
    cls->info.has_menu_name = wc->lpszMenuName != nullptr;
    cls->atom = next_atom++;
    const ATOM atom = cls->atom;
    classes().push_back(std::move(cls));
    return atom;
}

// What both forms check before anything is registered.
template <typename WNDCLASS>
bool acceptable(const WNDCLASS* wc) {
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASS) || wc->lpszClassName == nullptr ||
        is_atom(wc->lpszClassName) || wc->lpfnWndProc == nullptr || wc->cbClsExtra < 0 || wc->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

}  // namespace

window_class* find_class(const char* name) {
    if (name == nullptr) return nullptr;
    // Class names compare without regard to case, as Windows does.
    for (auto& cls : classes()) {
        if (strcasecmp(cls->info.name.c_str(), name) == 0) return cls.get();
    }
    return nullptr;
}

window_class* find_class_atom(ATOM atom) {
    for (auto& cls : classes()) {
        if (cls->atom == atom) return cls.get();
    }
    return nullptr;
}

window_class* register_system_class(const char* name, WNDPROC proc) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hCursor = arrow_cursor();
    wc.lpszClassName = name;
    const ATOM atom = register_class(&wc, name, false);
    window_class* cls = find_class_atom(atom);
    if (cls != nullptr) cls->system = true;
    return cls;
}

void reset_classes() {
    classes().clear();
    next_atom = first_atom;
}

}  // namespace winsim::user32

namespace winsim {

bool find_class(const char* name, class_info* out) {
    const user32::window_class* cls = user32::find_class(name);
    if (cls == nullptr) return false;
    if (out != nullptr) *out = cls->info;
    return true;
}

HCURSOR arrow_cursor() {
    static int arrow;
    return reinterpret_cast<HCURSOR>(&arrow);
}

}  // namespace winsim

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    if (winsim::should_fail(winsim::api::RegisterClassExW)) return 0;
    if (!winsim::user32::acceptable(wc)) return 0;
    return winsim::user32::register_class(wc, winsim::user32::narrow(wc->lpszClassName), true);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (winsim::should_fail(winsim::api::RegisterClassExA)) return 0;
    if (!winsim::user32::acceptable(wc)) return 0;
    return winsim::user32::register_class(wc, std::string(wc->lpszClassName), false);
}

namespace {

// The one class field the program reads or writes through GCLP_ indices: the background brush,
// or null with the error set for a window or an index that is not there.
HBRUSH* class_brush(HWND hwnd, int index) {
    winsim::user32::window* w = winsim::user32::find_or_fail(hwnd);
    if (w == nullptr) return nullptr;
    if (index != GCLP_HBRBACKGROUND) {
        SetLastError(winsim::user32::error_invalid_index);
        return nullptr;
    }
    return &w->cls->info.background;
}

}  // namespace

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
    const HBRUSH* brush = class_brush(hwnd, index);
    return brush != nullptr ? reinterpret_cast<ULONG_PTR>(*brush) : 0;
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    HBRUSH* brush = class_brush(hwnd, index);
    if (brush == nullptr) return 0;
    // The brush belongs to the class, so every window of it (all STATIC controls, say) changes.
    HBRUSH previous = *brush;
    *brush = reinterpret_cast<HBRUSH>(value);
    return reinterpret_cast<ULONG_PTR>(previous);
}

namespace {

// The system cursors are the predefined resource numbers 32512 (IDC_ARROW) to 32651.
HCURSOR system_cursor(HINSTANCE instance, ULONG_PTR id) {
    if (instance != nullptr || id < 32512 || id > 32651) {
        SetLastError(winsim::user32::error_resource_name_not_found);
        return nullptr;
    }
    if (id == 32512) return winsim::arrow_cursor();
    // Other system cursors: distinct handles that are never the arrow.
    static unsigned char others[32651 - 32512];
    return reinterpret_cast<HCURSOR>(&others[id - 32513]);
}

}  // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    // Only the system cursors exist here: a string name would be a resource of the program.
    if (!winsim::user32::is_atom(name)) {
        SetLastError(winsim::user32::error_resource_name_not_found);
        return nullptr;
    }
    return system_cursor(instance, reinterpret_cast<ULONG_PTR>(name));
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (!winsim::user32::is_atom(name)) {
        SetLastError(winsim::user32::error_resource_name_not_found);
        return nullptr;
    }
    return system_cursor(instance, reinterpret_cast<ULONG_PTR>(name));
}
