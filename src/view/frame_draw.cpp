#include "view/frame_draw.h"

#include <cstring>

#include "platform/gdi_guard.h"
#include "platform/palette.h"
#include "view/paint_tools.h"

namespace {

// Every place of the list can bring its old and new rectangle and one of its own.
constexpr int max_repaint_rects = 3 * view_slot_count;

// The item's font, or the context's own when the item has none (the one `fonts` found there).
void select_item_font(selected_object* fonts, HFONT font) {
    fonts->select(font != nullptr ? static_cast<HGDIOBJ>(font) : fonts->first());
}

// Whether a one-line text is no wider than `width` in the font selected now.
bool fits_width(HDC dc, const char* text, UINT format, LONG width) {
    RECT measured = {0, 0, width, 0};
    DrawTextA(dc, text, -1, &measured, (format & DT_NOPREFIX) | DT_SINGLELINE | DT_CALCRECT);
    return measured.right - measured.left <= width;
}

bool same_fit(const fitted_font& f, const view_item& item, LONG width, const char* text) {
    return f.font != nullptr && f.width == width && f.tried[0] == item.font && f.tried[1] == item.narrower[0] &&
           f.tried[2] == item.narrower[1] && std::strcmp(f.text, text) == 0;
}

// The item's font, or the first of its narrower fonts in which the text fits its rectangle;
// the choice is remembered in `fit` for the next time the same text is drawn there.
void select_fitting_font(HDC dc, selected_object* fonts, const view_item& item, const char* text, fitted_font* fit) {
    const LONG width = item.rect.right - item.rect.left;
    if (same_fit(*fit, item, width, text)) {
        fonts->select(fit->font);
        return;
    }
    HFONT chosen = item.font;
    select_item_font(fonts, item.font);
    for (HFONT narrower : item.narrower) {
        if (narrower == nullptr || fits_width(dc, text, item.format, width)) break;
        chosen = narrower;
        select_item_font(fonts, narrower);
    }
    fit->font = nullptr;
    const size_t length = std::strlen(text);
    if (chosen == nullptr || length >= sizeof(fit->text)) return;
    fit->font = chosen;
    fit->width = width;
    fit->tried[0] = item.font;
    fit->tried[1] = item.narrower[0];
    fit->tried[2] = item.narrower[1];
    std::memcpy(fit->text, text, length + 1);
}

void draw_item(HDC dc, selected_object* fonts, const display_list& frame, int slot, fitted_font* fitted) {
    const view_item& item = frame.items[slot];
    switch (item.kind) {
    case item_kind::fill:
        view::fill_solid(dc, item.rect, item.color);
        break;
    case item_kind::framed:
        view::fill_solid(dc, item.rect, item.color);
        view::frame_black(dc, item.rect);
        break;
    case item_kind::text: {
        char text[1024];
        item_text(frame, slot, text, sizeof(text));
        select_fitting_font(dc, fonts, item, text, &fitted[slot]);
        SetTextColor(dc, item.color);
        view::draw_text(dc, text, item.rect, item.format);
        break;
    }
    case item_kind::none:
        break;
    }
}

void fill_background(HDC dc, const RECT* rects, int count) {
    const owned_gdi<HBRUSH> brush(CreateSolidBrush(palette::background));
    if (brush.get() == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        FillRect(dc, &rects[i], brush.get());
    }
}

// The background over each rectangle, then the chosen items in drawing order. The DC's own
// font is selected again at the end. `fitted` remembers the fonts texts fitted in.
void draw_frame_parts(HDC dc, const display_list& frame, const RECT* rects, int count, const bool* redraw,
                      fitted_font* fitted) {
    fill_background(dc, rects, count);
    SetBkMode(dc, TRANSPARENT);
    {
        selected_object fonts(dc);
        for (int s = 0; s < view_slot_count; ++s) {
            if (redraw[s]) {
                draw_item(dc, &fonts, frame, s, fitted);
            }
        }
    }
    SetTextColor(dc, palette::black);
}

void draw_whole_frame(HDC dc, const display_list& frame, const RECT& area, fitted_font* fitted) {
    bool redraw[view_slot_count];
    for (int s = 0; s < view_slot_count; ++s) {
        redraw[s] = frame.items[s].kind != item_kind::none;
    }
    draw_frame_parts(dc, frame, &area, 1, redraw, fitted);
}

void delete_font(HFONT* font) {
    if (*font != nullptr) {
        DeleteObject(*font);
        *font = nullptr;
    }
}

}  // namespace

void ensure_view_fonts(view_frame* v, UINT dpi) {
    if (v->fonts_dpi != dpi) {
        delete_font(&v->label_font);
        delete_font(&v->small_label_font);
        delete_font(&v->tiny_label_font);
        delete_font(&v->splash_title_font);
        delete_font(&v->splash_notice_font);
        v->fonts_dpi = dpi;
        v->redraw_all = 1;
        // A font made again may come back with a handle an old one had.
        std::memset(v->fitted, 0, sizeof(v->fitted));
    }
    if (v->label_font == nullptr) {
        v->label_font = view::create_arial(-12, FW_NORMAL, dpi);
    }
    if (v->small_label_font == nullptr) {
        v->small_label_font = view::create_arial(-10, FW_NORMAL, dpi);
    }
    if (v->tiny_label_font == nullptr) {
        v->tiny_label_font = view::create_arial(-8, FW_NORMAL, dpi);
    }
    if (v->splash_title_font == nullptr) {
        v->splash_title_font = view::create_arial(48, FW_BOLD, dpi);
    }
    if (v->splash_notice_font == nullptr) {
        v->splash_notice_font = view::create_arial(32, FW_NORMAL, dpi);
    }
}

bool ensure_back_buffer(view_frame* v, HWND hwnd, LONG width, LONG height) {
    if (back_buffer_fits(v->back, width, height)) {
        return false;
    }
    return remake_back_buffer(&v->back, hwnd, width, height);
}

bool draw_frame(view_frame* v, HWND hwnd, const display_list& next, const RECT& area, int scroll, bool fresh) {
    if (v->back.dc == nullptr) {
        // No back buffer (none could be made, or nothing to make it for): WM_PAINT draws the
        // whole frame straight into the window.
        v->shown = next;
        v->frame_waiting = 1;
        InvalidateRect(hwnd, nullptr, FALSE);
        return true;
    }
    RECT rects[max_repaint_rects];
    bool redraw[view_slot_count];
    int count = 0;
    if (fresh || v->redraw_all) {
        rects[0] = area;
        count = 1;
        for (int s = 0; s < view_slot_count; ++s) {
            redraw[s] = next.items[s].kind != item_kind::none;
        }
    } else {
        count = collect_repaint(v->shown, next, area, rects, max_repaint_rects, redraw);
    }
    v->redraw_all = 0;
    if (count == 0) {
        v->shown = next;
        return false;
    }
    draw_frame_parts(v->back.dc, next, rects, count, redraw, v->fitted);
    v->shown = next;
    // The window shows the view from where it is scrolled to.
    if (present_rects(hwnd, v->back.dc, rects, count, scroll)) {
        return true;
    }
    // No device context for the window: the window system's paint shows the frame instead.
    for (int i = 0; i < count; ++i) {
        const RECT shown = {rects[i].left, rects[i].top - scroll, rects[i].right, rects[i].bottom - scroll};
        InvalidateRect(hwnd, &shown, FALSE);
    }
    v->frame_waiting = 1;
    return true;
}

void present_frame(view_frame* v, HDC hdc, const RECT& paint, const RECT& area, int scroll) {
    v->frame_waiting = 0;
    if (v->back.dc != nullptr) {
        BitBlt(hdc, paint.left, paint.top, paint.right - paint.left, paint.bottom - paint.top, v->back.dc, paint.left,
               paint.top + scroll, SRCCOPY);
        return;
    }
    // Straight into the window: one frame may flicker, but it shows all there is.
    draw_whole_frame(hdc, v->shown, area, v->fitted);
}

bool frame_ready_for(const view_frame& v, const RECT& area) {
    if (v.frame_waiting && v.back.dc == nullptr) {
        // A frame with no back buffer to hold it, for WM_PAINT to draw straight in.
        return true;
    }
    if (v.back.dc == nullptr || v.redraw_all) {
        return false;
    }
    // A buffer drawn for another size (the window was minimised, or resized since) holds no
    // picture of the window as it is.
    return area.right == v.back.width && area.bottom == v.back.height;
}

void release_frame_resources(view_frame* v) {
    release_back_buffer(&v->back);
    delete_font(&v->label_font);
    delete_font(&v->small_label_font);
    delete_font(&v->tiny_label_font);
    delete_font(&v->splash_title_font);
    delete_font(&v->splash_notice_font);
    std::memset(v->fitted, 0, sizeof(v->fitted));
    v->redraw_all = 1;
    v->frame_waiting = 0;
}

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
