#include "platform/back_buffer.h"

#include "platform/gdi_guard.h"

bool remake_back_buffer(back_buffer* b, HWND hwnd, LONG width, LONG height) {
    release_back_buffer(b);
    const window_dc window(hwnd);
    if (window.get() == nullptr) return false;
    owned_dc dc(CreateCompatibleDC(window.get()));
    if (dc.get() == nullptr) return false;
    owned_gdi<HBITMAP> bitmap(CreateCompatibleBitmap(window.get(), width, height));
    // The DC goes with the guard: nothing is left of a half-made buffer.
    if (bitmap.get() == nullptr) return false;
    b->first_bitmap = SelectObject(dc.get(), bitmap.get());
    b->bitmap = bitmap.release();
    b->dc = dc.release();
    b->width = width;
    b->height = height;
    return true;
}

void release_back_buffer(back_buffer* b) {
    if (b->dc != nullptr) {
        if (b->first_bitmap != nullptr) SelectObject(b->dc, b->first_bitmap);
        DeleteDC(b->dc);
    }
    if (b->bitmap != nullptr) DeleteObject(b->bitmap);
    *b = back_buffer{};
}
