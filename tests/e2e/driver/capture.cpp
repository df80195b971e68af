// Reading a window's client area and the main view's tiles out of it.

#include "driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const UINT print_client_only = 0x00000001;  // PW_CLIENTONLY

// Tile i of the main view, as the program lays out its grid: 96-DPI places scaled to the
// window's DPI with MulDiv's rounding.
RECT tile_rect(int i, int dpi) {
    const int col = i % 8, row = i / 8;
    RECT r = {MulDiv(20 + 80 * col, dpi, 96), MulDiv(100 + 80 * row, dpi, 96), MulDiv(70 + 80 * col, dpi, 96),
              MulDiv(150 + 80 * row, dpi, 96)};
    return r;
}

char classify(uint32_t p) {
    switch (p) {
    case 0xFF0000u:
        return 'R';  // active: COLORREF 0x0000FF
    case 0xFFFFFFu:
        return 'W';
    case 0xC8FFC8u:
        return 'G';  // selection source
    case 0xFFC8FFu:
        return 'M';  // selection target
    default:
        return '?';
    }
}

// A tile counts as a colour only when the upper half of its inside (frame
// excluded) is that colour; a label or a half-drawn frame shows up as '?'. The
// lower half is a value tile's raw value and bar.
char classify_tile(const image& img, int i, int dpi) {
    RECT r = tile_rect(i, dpi);
    const int middle = MulDiv(25, dpi, 96);
    // The band above the name printed on the pad, which the program keeps the tile's fill.
    const int band = MulDiv(6, dpi, 96);
    if (r.right > img.width || r.bottom > img.height) return '-';
    const uint32_t c = img.at(r.left + 1, r.top + 1);
    for (int y = r.top + 1; y <= r.top + band; ++y)
        for (int x = r.left + 1; x < r.right - 1; ++x)
            if (img.at(x, y) != c) return '?';
    // The frame is one black pixel wide on every side.
    if (img.at(r.left, r.top + middle) != 0 || img.at(r.right - 1, r.top + middle) != 0 ||
        img.at(r.left + middle, r.top) != 0 || img.at(r.left + middle, r.bottom - 1) != 0)
        return '?';
    return classify(c);
}

}  // namespace

bool capture(HWND hwnd, const char* source, image& img) {
    RECT rc;
    if (!GetClientRect(hwnd, &rc)) return false;
    img.width = rc.right - rc.left;
    img.height = rc.bottom - rc.top;
    if (img.width <= 0 || img.height <= 0) return false;

    const bool from_screen = source && std::strcmp(source, "screen") == 0;
    const bool by_print = source && std::strcmp(source, "print") == 0;
    HWND dc_owner = from_screen ? nullptr : hwnd;
    HDC src = GetDC(dc_owner);
    if (!src) return false;
    POINT origin = {0, 0};
    if (from_screen) ClientToScreen(hwnd, &origin);

    HDC mem = CreateCompatibleDC(src);
    BITMAPINFO bi;
    std::memset(&bi, 0, sizeof(bi));
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = img.width;
    bi.bmiHeader.biHeight = -img.height;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (mem && dib && bits) {
        HGDIOBJ old = SelectObject(mem, dib);
        if (by_print)
            ok = PrintWindow(hwnd, mem, print_client_only) != 0;
        else
            ok = BitBlt(mem, 0, 0, img.width, img.height, src, origin.x, origin.y, SRCCOPY) != 0;
        GdiFlush();
        const size_t n = static_cast<size_t>(img.width) * static_cast<size_t>(img.height);
        img.px.assign(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + n);
        for (uint32_t& p : img.px) p &= 0x00FFFFFFu;
        SelectObject(mem, old);
    }
    if (dib) DeleteObject(dib);
    if (mem) DeleteDC(mem);
    ReleaseDC(dc_owner, src);
    return ok;
}

bool capture_or_report(HWND hwnd, const char* source, image& img) {
    if (!alive(hwnd)) return false;
    if (capture(hwnd, source, img)) return true;
    std::printf("error=capture failed\n");
    return false;
}

int channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFFu); }

RECT clip_rect(const image& img, int l, int t, int r, int b) {
    RECT rc = {std::max(l, 0), std::max(t, 0), std::min(r, img.width), std::min(b, img.height)};
    return rc;
}

int dpi_of(HWND hwnd) {
    typedef UINT(WINAPI * dpi_for_window_fn)(HWND);
    const auto dpi_for_window = user32_entry<dpi_for_window_fn>("GetDpiForWindow");
    const UINT dpi = dpi_for_window ? dpi_for_window(hwnd) : 0;
    return dpi != 0 ? static_cast<int>(dpi) : 96;
}

std::string classify_tiles(const image& img, int n, int dpi) {
    std::string tiles;
    for (int i = 0; i < std::min(64, std::max(0, n)); ++i) tiles += classify_tile(img, i, dpi);
    return tiles;
}
