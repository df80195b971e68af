// gdi32's drawing: fills, frames and blits write 32-bit pixels; DrawTextA records a text run
// instead of rasterising, since tests ask what was written where and how, not how it looks.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gdi32_internal.h"

namespace winsim::gdi {
namespace {

struct paint {
    bool ok = false;      // the brush was usable
    bool hollow = false;  // NULL_BRUSH: succeeds and paints nothing
    COLORREF color = 0;
};

// FillRect and FrameRect also take a system colour as COLOR_xxx + 1 in place of a brush.
paint resolve_brush(HBRUSH brush, const char* who) {
    paint p;
    const uintptr_t value = reinterpret_cast<uintptr_t>(brush);
    if (value >= 1 && value <= 31) {
        p.ok = true;
        p.color = GetSysColor(static_cast<int>(value - 1));
        return p;
    }
    object* o = find(brush, who);
    if (!o) return p;
    if (o->k != kind::brush) {
        record_misuse(who, brush, "not a brush");
        return p;
    }
    p.ok = true;
    p.hollow = o->hollow;
    p.color = o->color;
    return p;
}

// The part of [l, r) x [t, b) inside the surface; false if nothing is left.
bool clip(const surface& s, int& l, int& t, int& r, int& b) {
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, s.width);
    b = std::min(b, s.height);
    return l < r && t < b;
}

void fill_area(surface& s, int l, int t, int r, int b, COLORREF color) {
    if (!clip(s, l, t, r, b)) return;
    const uint32_t value = s.monochrome ? to_monochrome(color) : color;
    // One row by value, the others copied from it: memcpy is the fast path for the whole-view fill.
    uint32_t* first = s.row(t) + l;
    std::fill(first, first + (r - l), value);
    const size_t bytes = static_cast<size_t>(r - l) * sizeof(uint32_t);
    for (int y = t + 1; y < b; ++y) std::memcpy(s.row(y) + l, first, bytes);
}

bool intersects(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT any_extent(const RECT& so_far, const RECT& more, bool have) {
    if (!have) return more;
    return RECT{std::min(so_far.left, more.left), std::min(so_far.top, more.top), std::max(so_far.right, more.right),
                std::max(so_far.bottom, more.bottom)};
}

// ---- text layout with fixed metrics --------------------------------------------------------

// The characters DrawText shows: without DT_NOPREFIX an "&" marks the next character as the
// mnemonic (underlined, the "&" itself not shown) and "&&" shows one "&". A last "&" with
// nothing after it marks nothing and shows.
std::string without_prefixes(const char* text, size_t length, UINT format) {
    if (format & DT_NOPREFIX) return std::string(text, length);
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '&' && i + 1 < length) ++i;
        out.push_back(text[i]);
    }
    return out;
}

// Lines as DrawText breaks them: at CR, LF or CR LF unless single-line; with DT_WORDBREAK also
// between words that would pass the right edge (a word longer than the width stays whole, and
// runs of spaces count as one).
std::vector<std::string> break_lines(const std::string& text, UINT format, int box_width, const font_desc& font) {
    std::vector<std::string> lines;
    const int glyph = glyph_width(font);
    const bool single = (format & DT_SINGLELINE) != 0;
    const bool wrap = !single && (format & DT_WORDBREAK) != 0;
    const size_t max_chars = static_cast<size_t>(std::max(1, box_width / glyph));

    auto lay_line = [&](size_t begin, size_t end) {
        if (!wrap) {
            lines.push_back(text.substr(begin, end - begin));
            return;
        }
        std::string line;
        size_t pos = begin;
        bool any = false;
        while (pos < end) {
            while (pos < end && text[pos] == ' ') ++pos;
            const size_t word = pos;
            while (pos < end && text[pos] != ' ') ++pos;
            const size_t len = pos - word;
            if (len == 0) break;
            if (!any) {
                line = text.substr(word, len);
                any = true;
            } else if (line.size() + 1 + len <= max_chars) {
                line += ' ';
                line += text.substr(word, len);
            } else {
                lines.push_back(line);
                line = text.substr(word, len);
            }
        }
        lines.push_back(line);
    };

    const size_t length = text.size();
    size_t start = 0;
    for (size_t i = 0; i < length && !single; ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lay_line(start, i);
        if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < length || lines.empty()) lay_line(start, length);
    return lines;
}

// DT_END_ELLIPSIS: a line wider than the rectangle keeps what fits before "...".
void end_with_ellipsis(std::string& line, int box_width, int glyph) {
    const size_t fits = static_cast<size_t>(std::max(0, box_width / glyph));
    if (line.size() <= fits) return;
    const size_t keep = fits > 3 ? fits - 3 : 0;
    line = line.substr(0, keep) + "...";
}

}  // namespace

COLORREF to_monochrome(COLORREF color) {
    const unsigned luma = (GetRValue(color) * 299u + GetGValue(color) * 587u + GetBValue(color) * 114u) / 1000u;
    return luma >= 128 ? 0xFFFFFF : 0x000000;
}

void cover_texts(surface& s, const RECT& area) {
    const RECT whole{0, 0, s.width, s.height};
    auto hidden = [&](const text_run& run) {
        RECT seen{std::max(run.rect.left, whole.left), std::max(run.rect.top, whole.top),
                  std::min(run.rect.right, whole.right), std::min(run.rect.bottom, whole.bottom)};
        if (seen.left >= seen.right || seen.top >= seen.bottom) return false;
        return seen.left >= area.left && seen.right <= area.right && seen.top >= area.top &&
               seen.bottom <= area.bottom;
    };
    s.texts.erase(std::remove_if(s.texts.begin(), s.texts.end(), hidden), s.texts.end());
}

int line_height(const font_desc& font) {
    const int h = font.height < 0 ? -font.height : font.height;
    return h == 0 ? 16 : h;
}

int glyph_width(const font_desc& font) { return std::max(1, line_height(font) / 2); }

}  // namespace winsim::gdi

using namespace winsim::gdi;
using winsim::text_run;

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    surface* s = target(hdc, "FillRect");
    if (!s || !rect) return 0;
    const paint p = resolve_brush(brush, "FillRect");
    if (!p.ok) return 0;
    if (p.hollow) return 1;
    int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    if (!clip(*s, l, t, r, b)) return 1;
    const screen_draw on_screen(hdc, RECT{l, t, r, b});
    fill_area(*s, l, t, r, b, p.color);
    cover_texts(*s, RECT{l, t, r, b});
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    surface* s = target(hdc, "FrameRect");
    if (!s || !rect) return 0;
    const paint p = resolve_brush(brush, "FrameRect");
    if (!p.ok) return 0;
    const int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    // An empty or inverted rectangle gets no frame at all.
    if (p.hollow || r <= l || b <= t) return 1;
    const screen_draw on_screen(hdc, RECT{l, t, r, b});
    fill_area(*s, l, t, r, t + 1, p.color);
    fill_area(*s, l, b - 1, r, b, p.color);
    fill_area(*s, l, t, l + 1, b, p.color);
    fill_area(*s, r - 1, t, r, b, p.color);
    return 1;
}

namespace {

bool same_run(const text_run& a, const text_run& b) {
    return a.text == b.text && a.rect.left == b.rect.left && a.rect.top == b.rect.top && a.rect.right == b.rect.right &&
           a.rect.bottom == b.rect.bottom && a.format == b.format && a.color == b.color && a.face == b.face &&
           a.height == b.height && a.weight == b.weight && a.bk_mode == b.bk_mode;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop) {
    surface* d = target(dest, "BitBlt");
    surface* s = target(src, "BitBlt");
    if (!d || !s) return FALSE;
    if (rop != SRCCOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);  // the program only ever copies
        return FALSE;
    }
    object* dest_dc = find_dc(dest, "BitBlt");
    if (dest_dc && dest_dc->dc.window) ++d->blits;
    if (width <= 0 || height <= 0) return TRUE;

    // Clip against both surfaces; the offset between source and destination stays the same.
    int dx = x, dy = y, sx = src_x, sy = src_y, w = width, h = height;
    const int cut_x = std::max({0, -sx, -dx}), cut_y = std::max({0, -sy, -dy});
    sx += cut_x;
    dx += cut_x;
    w -= cut_x;
    sy += cut_y;
    dy += cut_y;
    h -= cut_y;
    w = std::min({w, s->width - sx, d->width - dx});
    h = std::min({h, s->height - sy, d->height - dy});
    if (w <= 0 || h <= 0) return TRUE;
    const screen_draw on_screen(dest, RECT{dx, dy, dx + w, dy + h});

    // Blitting a surface onto itself may overlap: copy the source out first.
    // (memcpy throughout: distinct buffers, and the sanitizers' memmove is a slow loop.)
    const size_t row_bytes = static_cast<size_t>(w) * sizeof(uint32_t);
    pixel_buffer staged;
    if (d == s) {
        staged = pixel_buffer(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int row = 0; row < h; ++row) {
            std::memcpy(staged.data() + static_cast<size_t>(row) * static_cast<size_t>(w), s->row(sy + row) + sx, row_bytes);
        }
    }
    for (int row = 0; row < h; ++row) {
        const uint32_t* from = d == s ? staged.data() + static_cast<size_t>(row) * static_cast<size_t>(w) : s->row(sy + row) + sx;
        uint32_t* to = d->row(dy + row) + dx;
        if (d->monochrome && !s->monochrome) {
            for (int i = 0; i < w; ++i) to[i] = to_monochrome(from[i]);
        } else {
            std::memcpy(to, from, row_bytes);
        }
    }

    // Text runs travel with their pixels: what was written in the copied area is now written
    // at the destination, under the destination's coordinates.
    const RECT copied{sx, sy, sx + w, sy + h};
    const LONG shift_x = dx - sx, shift_y = dy - sy;
    std::vector<text_run> moved;
    for (const text_run& run : s->texts) {
        if (!intersects(run.rect, copied)) continue;
        text_run m = run;
        m.rect.left += shift_x;
        m.rect.right += shift_x;
        m.extent.left += shift_x;
        m.extent.right += shift_x;
        m.extent.top += shift_y;
        m.extent.bottom += shift_y;
        m.rect.top += shift_y;
        m.rect.bottom += shift_y;
        moved.push_back(std::move(m));
    }
    cover_texts(*d, RECT{dx, dy, dx + w, dy + h});
    // A run that reaches out of the copied area stays where it was outside it; the same run
    // copied over it again is still that one run on the screen, not a second.
    for (text_run& m : moved) {
        d->texts.erase(std::remove_if(d->texts.begin(), d->texts.end(),
                                      [&](const text_run& t) { return same_run(t, m); }),
                       d->texts.end());
        d->texts.push_back(std::move(m));
    }
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    surface* s = target(hdc, "GetPixel");
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return CLR_INVALID;
    return s->row(y)[x];
}

int GetDeviceCaps(HDC hdc, int index) {
    if (!find_dc(hdc, "GetDeviceCaps")) return 0;
    // Window and memory DCs alike report the system DPI, not a window's own.
    if (index == LOGPIXELSX || index == LOGPIXELSY) return static_cast<int>(winsim::internal::system_dpi());
    return 0;
}

int SetBkMode(HDC hdc, int mode) {
    object* dc = find_dc(hdc, "SetBkMode");
    if (!dc) return 0;
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int previous = dc->dc.bk_mode;
    dc->dc.bk_mode = mode;
    return previous;
}

int GetBkMode(HDC hdc) {
    object* dc = find_dc(hdc, "GetBkMode");
    return dc ? dc->dc.bk_mode : 0;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    object* dc = find_dc(hdc, "SetTextColor");
    if (!dc) return CLR_INVALID;
    const COLORREF previous = dc->dc.text_color;
    dc->dc.text_color = color;
    return previous;
}

COLORREF GetTextColor(HDC hdc) {
    object* dc = find_dc(hdc, "GetTextColor");
    return dc ? dc->dc.text_color : CLR_INVALID;
}

int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    object* dc = find_dc(hdc, "DrawTextA");
    if (!dc || !text || !rect) return 0;
    surface* s = target(hdc, "DrawTextA");
    if (!s) return 0;
    const size_t length = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    const font_desc& font = dc_font(*dc);
    const int box_width = rect->right - rect->left;
    const std::string visible = without_prefixes(text, length, format);
    std::vector<std::string> lines;
    if (!visible.empty()) lines = break_lines(visible, format, box_width, font);
    const int lh = line_height(font);
    const int glyph = glyph_width(font);
    const int text_height = static_cast<int>(lines.size()) * lh;

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::string& line : lines) widest = std::max(widest, static_cast<int>(line.size()) * glyph);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + text_height;
        return text_height;
    }
    if (length == 0) return 0;

    // Where each line lands, and what of it the rectangle lets through (unless DT_NOCLIP).
    const bool clip_to_rect = (format & DT_NOCLIP) == 0;
    const int box = rect->bottom - rect->top;
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) y = rect->top + (box - lh) / 2;
        if (format & DT_BOTTOM) y = rect->bottom - lh;
    }
    std::string shown;
    RECT extent{0, 0, 0, 0};
    bool any = false;
    bool cut = false;
    for (size_t index = 0; index < lines.size(); ++index) {
        std::string& line = lines[index];
        // As Windows and Wine do it: only the text's last line gets the ellipsis; a longer
        // line before it is cut at the rectangle's edge like any clipped text.
        if ((format & DT_END_ELLIPSIS) && index + 1 == lines.size()) {
            const size_t before = line.size();
            end_with_ellipsis(line, box_width, glyph);
            cut = cut || line.size() != before;
        }
        const int width = static_cast<int>(line.size()) * glyph;
        int x = rect->left;
        if (format & DT_CENTER) x = rect->left + (box_width - width) / 2;
        if (format & DT_RIGHT) x = rect->right - width;
        const int line_top = y;
        y += lh;
        if (clip_to_rect && (line_top >= rect->bottom || line_top + lh <= rect->top)) {
            cut = cut || !line.empty();
            continue;
        }
        if (clip_to_rect && !line.empty() && (line_top < rect->top || line_top + lh > rect->bottom)) cut = true;
        std::string seen;
        int first_x = 0;
        for (size_t k = 0; k < line.size(); ++k) {
            const int cell = x + static_cast<int>(k) * glyph;
            // A cell that reaches past the rectangle shows in part: the text is cut.
            if (clip_to_rect && (cell < rect->left || cell + glyph > rect->right)) cut = true;
            if (clip_to_rect && (cell + glyph <= rect->left || cell >= rect->right)) continue;
            if (seen.empty()) first_x = cell;
            seen.push_back(line[k]);
        }
        if (any) shown += '\n';
        shown += seen;
        if (seen.empty()) continue;
        RECT covered{first_x, line_top, first_x + static_cast<int>(seen.size()) * glyph, line_top + lh};
        if (clip_to_rect) {
            covered = RECT{std::max(covered.left, rect->left), std::max(covered.top, rect->top),
                           std::min(covered.right, rect->right), std::min(covered.bottom, rect->bottom)};
        }
        extent = any_extent(extent, covered, any);
        any = true;
    }

    const RECT whole{0, 0, s->width, s->height};
    if (any && intersects(extent, whole)) {
        text_run run;
        run.text = shown;
        run.rect = *rect;
        run.extent = extent;
        run.format = format;
        run.color = dc->dc.text_color;
        run.face = font.face;
        run.height = font.height;
        run.weight = font.weight;
        run.bk_mode = dc->dc.bk_mode;
        run.cut = cut;
        s->texts.push_back(std::move(run));
    }
    // Vertically placed single lines report the offset of the text's bottom from the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) return (box - text_height) / 2 + text_height;
        if (format & DT_BOTTOM) return box;
    }
    return text_height;
}
