#include "platform/control_font.h"

#include "platform/dpi.h"

namespace {

// 9 points at 96 DPI, the size of the system's own dialog text; "MS Shell Dlg 2" is the name
// both Windows and Wine map to their dialog face.
constexpr int control_font_height = -12;

void set_on_controls(HWND window, const int* ids, int count, HFONT font) {
    for (int i = 0; i < count; ++i) {
        HWND control = GetDlgItem(window, ids[i]);
        if (control != nullptr) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

bool any_control(HWND window, const int* ids, int count) {
    for (int i = 0; i < count; ++i) {
        if (GetDlgItem(window, ids[i]) != nullptr) return true;
    }
    return false;
}

}  // namespace

void set_control_font(control_font* f, HWND window, const int* ids, int count, UINT dpi) {
    // Without a control (none could be made) there is nothing to hold a font for.
    if (window == nullptr || !any_control(window, ids, count)) return;
    HFONT font =
        CreateFontW(scale_to_dpi(control_font_height, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, L"MS Shell Dlg 2");
    if (font == nullptr) return;
    set_on_controls(window, ids, count, font);
    // No control holds the old one now.
    release_control_font(f, nullptr, ids, 0);
    f->font = font;
    f->dpi = dpi;
}

void release_control_font(control_font* f, HWND window, const int* ids, int count) {
    if (f->font == nullptr) return;
    if (window != nullptr) set_on_controls(window, ids, count, nullptr);
    DeleteObject(f->font);
    f->font = nullptr;
    f->dpi = 0;
}
