// Small drawing helpers of the main view. Every brush made here lives for one call; the fonts
// made here are kept by their caller.
#pragma once

#include "platform/win32.h"
#include "platform/dpi.h"
#include "platform/gdi_guard.h"

namespace view {

// A brush for one fill. A brush that cannot be made leaves its area unfilled.
inline void fill_solid(HDC dc, const RECT& rect, COLORREF color) {
    const owned_gdi<HBRUSH> brush(CreateSolidBrush(color));
    if (brush.get() == nullptr) {
        return;
    }
    FillRect(dc, &rect, brush.get());
}

// A one-pixel black border; the stock brush is never deleted.
inline void frame_black(HDC dc, const RECT& rect) {
    FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// DrawTextA may write into the rectangle, so it gets a copy.
inline void draw_text(HDC dc, const char* text, RECT rect, UINT format) { DrawTextA(dc, text, -1, &rect, format); }

// An Arial of `height` at 96 DPI, made for `dpi`.
inline HFONT create_arial(int height, int weight, UINT dpi) {
    return CreateFontW(scale_to_dpi(height, dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, L"Arial");
}

// The main font: every text of the view but the tile labels and the splash.
inline HFONT create_main_font(UINT dpi) { return create_arial(-16, FW_NORMAL, dpi); }

}  // namespace view
