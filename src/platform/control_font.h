// The font of a window's controls at the window's DPI. The system scales the frame of a
// per-monitor aware window, never the font of the controls in it: a control left with the
// system font draws its text at the system DPI's size however large its rectangle grows.
#pragma once

#include "platform/win32.h"

struct control_font {
    HFONT font;  // ours; the controls only borrow it
    UINT dpi;
};

// The font made for `dpi`, set on the controls `ids` of `window` (redrawn), and the one it
// replaces deleted once no control holds it. A font that cannot be made leaves the old one.
void set_control_font(control_font* font, HWND window, const int* ids, int count, UINT dpi);
// The controls `ids` of `window` (if it is still there) back to the system font, then the font
// deleted. Safe to repeat.
void release_control_font(control_font* font, HWND window, const int* ids, int count);
