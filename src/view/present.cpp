#include "view/present.h"

#include "platform/gdi_guard.h"

namespace {

// What a window DC of its own costs, in pixels a flush could carry instead: the window system
// flushes the bounding box of all that was copied through one DC, so far-apart rectangles
// (a tile and the state line) each get their own when that carries less.
constexpr long long separate_dc_cost_px = 16384;
constexpr int max_groups = 8;
// Past this many rectangles they all go through one DC, as a whole frame's would.
constexpr int max_grouped_rects = 256;

long long area(const RECT& r) { return static_cast<long long>(r.right - r.left) * (r.bottom - r.top); }

RECT joined(const RECT& a, const RECT& b) {
    return RECT{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
                a.bottom > b.bottom ? a.bottom : b.bottom};
}

struct group {
    RECT box;  // what its DC's flush covers
};

}  // namespace

bool present_rects(HWND hwnd, HDC back_dc, const RECT* rects, int count, int scroll_y) {
    if (count <= 0) return true;
    group groups[max_groups];
    int group_of[max_grouped_rects];
    int n = 0;
    const bool grouped = count <= max_grouped_rects;
    for (int i = 0; i < count && grouped; ++i) {
        const RECT& r = rects[i];
        if (r.right <= r.left || r.bottom <= r.top) {
            group_of[i] = -1;
            continue;
        }
        int best = -1;
        for (int g = 0; g < n; ++g) {
            const long long waste = area(joined(groups[g].box, r)) - area(groups[g].box) - area(r);
            if (waste <= separate_dc_cost_px || n == max_groups) {
                best = g;
                break;
            }
        }
        if (best < 0) {
            best = n++;
            groups[best] = group{r};
        }
        groups[best].box = joined(groups[best].box, r);
        group_of[i] = best;
    }
    if (!grouped) n = 1;
    for (int g = 0; g < n; ++g) {
        const window_dc window(hwnd);
        if (window.get() == nullptr) return false;
        for (int i = 0; i < count; ++i) {
            if (grouped && group_of[i] != g) continue;
            if (rects[i].right <= rects[i].left || rects[i].bottom <= rects[i].top) continue;
            const RECT& r = rects[i];
            BitBlt(window.get(), r.left, r.top - scroll_y, r.right - r.left, r.bottom - r.top, back_dc, r.left, r.top,
                   SRCCOPY);
        }
    }
    return true;
}
