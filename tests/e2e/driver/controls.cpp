// Whether a window's controls are on the screen: for each shown child, its border and its text
// looked for in the desktop's pixels where the control stands, as a user would look.

#include "driver.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct found_child {
    HWND hwnd;
    RECT rect;  // in the parent's client coordinates
};

BOOL CALLBACK collect_child(HWND child, LPARAM param) {
    auto* out = reinterpret_cast<std::vector<found_child>*>(param);
    out->push_back(found_child{child, RECT{}});
    return TRUE;
}

// A pixel of a frame's dark edge or of text: every channel well below the grey face.
bool dark(uint32_t p, int max) { return channel(p, 16) < max && channel(p, 8) < max && channel(p, 0) < max; }

bool differs(uint32_t p, uint32_t q) {
    for (int shift : {0, 8, 16}) {
        const int d = channel(p, shift) - channel(q, shift);
        if (d > 0x30 || d < -0x30) return true;
    }
    return false;
}

}  // namespace

int cmd_controls(const command_args& args) {
    HWND hwnd = args.hwnd(0);
    if (!alive(hwnd)) return 1;
    image img;
    if (!capture_or_report(hwnd, args.has(1) ? args.str(1) : "screen", img)) return 1;
    std::vector<found_child> children;
    EnumChildWindows(hwnd, collect_child, reinterpret_cast<LPARAM>(&children));
    int hidden = 0;
    int checked = 0;
    for (found_child& c : children) {
        if (GetParent(c.hwnd) != hwnd || !IsWindowVisible(c.hwnd)) continue;
        RECT r;
        GetWindowRect(c.hwnd, &r);
        POINT tl = {r.left, r.top};
        ScreenToClient(hwnd, &tl);
        const RECT area = clip_rect(img, tl.x, tl.y, tl.x + (r.right - r.left), tl.y + (r.bottom - r.top));
        char cls[64] = "", text[256] = "";
        GetClassNameA(c.hwnd, cls, sizeof(cls));
        GetWindowTextA(c.hwnd, text, sizeof(text));
        const bool framed = lstrcmpiA(cls, "Button") == 0 || lstrcmpiA(cls, "ListBox") == 0;
        bool has_text = text[0] != '\0';
        if (lstrcmpiA(cls, "ListBox") == 0) has_text = SendMessageA(c.hwnd, LB_GETCOUNT, 0, 0) > 0;
        // The border: the pixels of the bottom and right edges, two deep, that stand out from
        // the control's face (a button's shadow or its focus colour, a list box's line). A
        // control that something covers shows that thing's flat face there.
        const bool inside_ok = area.right - area.left > 8 && area.bottom - area.top > 8;
        const uint32_t face = inside_ok ? img.at(area.left + 4, area.top + 4) : 0;
        int edge = 0, edge_marked = 0;
        for (int x = area.left; x < area.right; ++x) {
            for (int y = std::max(area.top, area.bottom - 2); y < area.bottom; ++y) {
                ++edge;
                edge_marked += differs(img.at(x, y), face);
            }
        }
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = std::max(area.left, area.right - 2); x < area.right; ++x) {
                ++edge;
                edge_marked += differs(img.at(x, y), face);
            }
        }
        const bool border = inside_ok && edge > 0 && edge_marked * 3 >= edge;
        // The text: dark pixels inside, clear of the edges and of a focus rectangle's dotted
        // frame (whose sides stand near the edges and whose top and bottom are rows of dots
        // across the whole width); its height is that of the rows they are found in.
        const int inset = std::min(6, std::max(5, static_cast<int>(area.bottom - area.top) / 6));
        const int inner_width = static_cast<int>(area.right - area.left) - 2 * inset;
        int text_pixels = 0, top = -1, bottom = -1;
        for (int y = area.top + inset; y < area.bottom - inset; ++y) {
            int in_row = 0;
            // Smoothed text is lighter at its edges than plain text: the bound is set for it.
            for (int x = area.left + inset; x < area.right - inset; ++x) in_row += dark(img.at(x, y), 0xA8);
            if (in_row == 0 || in_row * 3 > inner_width) continue;
            text_pixels += in_row;
            if (top < 0) top = y;
            bottom = y;
        }
        const bool on_screen = area.right > area.left && area.bottom > area.top;
        const bool ok = on_screen && (!framed || border) && (!has_text || text_pixels >= 8);
        ++checked;
        if (!ok) ++hidden;
        std::printf("control=%d class=%s border=%d text_pixels=%d text_height=%d ok=%d text=%s\n", GetDlgCtrlID(c.hwnd),
                    cls, border ? 1 : 0, text_pixels, top < 0 ? 0 : bottom - top + 1, ok ? 1 : 0, text);
    }
    std::printf("checked=%d\nhidden=%d\n", checked, hidden);
    return 0;
}
