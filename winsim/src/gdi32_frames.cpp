// Window surfaces and presented frames: each window has one DC over a surface the size of its
// client area. What is drawn there shows on the screen at once, as on Windows: EndPaint, and
// ReleaseDC of a DC that GetDC gave outside a paint, turn what it shows into the frame that
// tests read.
#include <algorithm>
#include <unordered_map>

#include "gdi32_internal.h"

namespace winsim::gdi {
namespace {

struct window_record {
    HDC dc = nullptr;  // null once the window is destroyed
    surface live;      // what the window shows now; it persists between paints as on screen
    surface frame;     // the last presented frame, kept after the window is gone
    int presented = 0;
    bool painting = false;  // between BeginPaint and EndPaint
};

std::unordered_map<HWND, window_record>& windows() {
    static std::unordered_map<HWND, window_record> instance;
    return instance;
}

const window_record* presented(HWND hwnd) {
    auto it = windows().find(hwnd);
    return it == windows().end() || it->second.presented == 0 ? nullptr : &it->second;
}

void show_frame(window_record& rec) {
    rec.frame.width = rec.live.width;
    rec.frame.height = rec.live.height;
    rec.frame.pixels.copy_from(rec.live.pixels);
    rec.frame.texts = rec.live.texts;
    rec.frame.blits = rec.live.blits;
    ++rec.presented;
}

}  // namespace

screen_draw::screen_draw(HDC dc, const RECT& drawn) : drawn_(drawn) {
    object* o = find_dc(dc, "screen_draw");
    if (o == nullptr || o->dc.window == nullptr) return;
    auto it = windows().find(o->dc.window);
    if (it == windows().end() || !it->second.dc) return;
    const surface& s = it->second.live;
    const std::vector<internal::child_area> children = internal::shown_children(o->dc.window, &clips_);
    window_ = o->dc.window;
    painting_ = it->second.painting;
    for (const internal::child_area& c : children) {
        RECT a = {std::max<LONG>(c.rect.left, 0), std::max<LONG>(c.rect.top, 0), std::min<LONG>(c.rect.right, s.width),
                  std::min<LONG>(c.rect.bottom, s.height)};
        if (a.left >= a.right || a.top >= a.bottom) continue;
        kept k{c.child, a, POINT{c.rect.left, c.rect.top}, {}};
        if (clips_) {
            for (LONG y = a.top; y < a.bottom; ++y) k.pixels.insert(k.pixels.end(), s.row(y) + a.left, s.row(y) + a.right);
        }
        kept_.push_back(std::move(k));
    }
}

screen_draw::~screen_draw() {
    if (window_ == nullptr || kept_.empty()) return;
    surface* s = window_surface(window_);
    if (s == nullptr) return;
    for (const kept& k : kept_) {
        const LONG w = k.area.right - k.area.left;
        if (clips_) {
            for (LONG y = k.area.top; y < k.area.bottom; ++y) {
                std::copy_n(k.pixels.data() + (y - k.area.top) * w, w, s->row(y) + k.area.left);
            }
            continue;
        }
        if (painting_) continue;
        // Whatever of the draw lands on the child shows in place of what the child showed.
        const RECT on = {std::max(k.area.left, drawn_.left), std::max(k.area.top, drawn_.top),
                         std::min(k.area.right, drawn_.right), std::min(k.area.bottom, drawn_.bottom)};
        if (on.left >= on.right || on.top >= on.bottom) continue;
        auto it = windows().find(k.child);
        if (it == windows().end() || !it->second.dc) continue;
        surface& child = it->second.live;
        for (LONG y = on.top; y < on.bottom; ++y) {
            const LONG cy = y - k.origin.y;
            if (cy < 0 || cy >= child.height) continue;
            for (LONG x = on.left; x < on.right; ++x) {
                const LONG cx = x - k.origin.x;
                if (cx >= 0 && cx < child.width) child.row(cy)[cx] = s->row(y)[x];
            }
        }
        cover_texts(child, RECT{on.left - k.origin.x, on.top - k.origin.y, on.right - k.origin.x, on.bottom - k.origin.y});
        show_frame(it->second);
    }
}

surface* window_surface(HWND hwnd) {
    auto it = windows().find(hwnd);
    return it == windows().end() || !it->second.dc ? nullptr : &it->second.live;
}

void reset_frames() { windows().clear(); }

}  // namespace winsim::gdi

namespace winsim {

using gdi::show_frame;
using gdi::window_record;

namespace internal {

HDC window_dc(HWND hwnd, int width, int height) {
    if (!hwnd) return nullptr;
    window_record& rec = gdi::windows()[hwnd];
    if (!rec.dc) {
        // A new window, or a handle value that a destroyed window once had.
        rec = window_record{};
        rec.dc = gdi::make_window_dc(hwnd);
    }
    rec.live.resize(width, height);
    return rec.dc;
}

namespace {

void start_frame(HWND hwnd) {
    // The screen keeps what it shows between paints, texts as well as pixels: a paint that
    // draws part of the window leaves the rest as it was.
    if (gdi::surface* s = gdi::window_surface(hwnd)) {
        s->blits = 0;
    }
}

window_record* live_record(HWND hwnd) {
    auto it = gdi::windows().find(hwnd);
    return it == gdi::windows().end() || !it->second.dc ? nullptr : &it->second;
}

}  // namespace

void begin_frame(HWND hwnd) {
    start_frame(hwnd);
    if (window_record* rec = live_record(hwnd)) rec->painting = true;
}

void present_frame(HWND hwnd) {
    window_record* rec = live_record(hwnd);
    if (rec == nullptr) return;
    rec->painting = false;
    show_frame(*rec);
}

void window_dc_taken(HWND hwnd) {
    window_record* rec = live_record(hwnd);
    if (rec != nullptr && !rec->painting) start_frame(hwnd);
}

void window_dc_released(HWND hwnd) {
    // A DC taken only to make compatible objects shows nothing new; one that copied a frame
    // in has shown it. Inside a paint, EndPaint shows it all.
    window_record* rec = live_record(hwnd);
    if (rec != nullptr && !rec->painting && rec->live.blits > 0) show_frame(*rec);
}

void forget_window(HWND hwnd) {
    auto it = gdi::windows().find(hwnd);
    if (it == gdi::windows().end() || !it->second.dc) return;
    gdi::drop_window_dc(it->second.dc);
    it->second.dc = nullptr;
    it->second.live = gdi::surface{};
}

}  // namespace internal

int frames_presented(HWND hwnd) {
    auto it = gdi::windows().find(hwnd);
    return it == gdi::windows().end() ? 0 : it->second.presented;
}

int frame_width(HWND hwnd) {
    const window_record* rec = gdi::presented(hwnd);
    return rec ? rec->frame.width : 0;
}

int frame_height(HWND hwnd) {
    const window_record* rec = gdi::presented(hwnd);
    return rec ? rec->frame.height : 0;
}

COLORREF frame_pixel(HWND hwnd, int x, int y) {
    const window_record* rec = gdi::presented(hwnd);
    if (!rec || x < 0 || y < 0 || x >= rec->frame.width || y >= rec->frame.height) return CLR_INVALID;
    return rec->frame.row(y)[x];
}

const std::vector<text_run>& frame_texts(HWND hwnd) {
    static const std::vector<text_run> none;
    const window_record* rec = gdi::presented(hwnd);
    return rec ? rec->frame.texts : none;
}

int frame_blits(HWND hwnd) {
    const window_record* rec = gdi::presented(hwnd);
    return rec ? rec->frame.blits : 0;
}

}  // namespace winsim
