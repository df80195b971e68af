// A window's kept picture: a memory DC with a bitmap compatible with the window, drawn into
// between frames and copied to the window when shown. The main view and the analysis window
// each keep one.
#pragma once

#include "platform/win32.h"

struct back_buffer {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ first_bitmap;  // what dc held when it was made, put back before deleting it
    LONG width;
    LONG height;
};

// Whether it holds a bitmap of this size.
inline bool back_buffer_fits(const back_buffer& b, LONG width, LONG height) {
    return b.dc != nullptr && b.width == width && b.height == height;
}
// What it held is released and it is made anew for `hwnd` at this size. False, holding
// nothing, when the window's DC, the memory DC or the bitmap could not be had.
bool remake_back_buffer(back_buffer* b, HWND hwnd, LONG width, LONG height);
// Frees the DC and the bitmap; safe to repeat. A font selected into the DC must have been
// put back first.
void release_back_buffer(back_buffer* b);
