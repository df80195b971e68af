// gdi32's private model, shared by its object table, its drawing and its window frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal.h"

namespace winsim::gdi {

// A zeroed run of pixels. Freed buffers go to a small pool, so a paint that makes and drops a
// client-sized bitmap every time costs a memset instead of fresh pages (and stays quick under
// the sanitizers, whose allocator hands large blocks back to the system at once).
class pixel_buffer {
public:
    pixel_buffer() = default;
    explicit pixel_buffer(size_t count);
    ~pixel_buffer();
    pixel_buffer(pixel_buffer&& other) noexcept;
    pixel_buffer& operator=(pixel_buffer&& other) noexcept;
    pixel_buffer(const pixel_buffer&) = delete;
    pixel_buffer& operator=(const pixel_buffer&) = delete;

    void copy_from(const pixel_buffer& other);
    uint32_t* data() { return data_; }
    const uint32_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    void release();
    uint32_t* data_ = nullptr;
    size_t size_ = 0;
};

// Pixels hold COLORREF values as they are (0x00BBGGRR), so frame_pixel needs no conversion.
struct surface {
    int width = 0;
    int height = 0;
    bool monochrome = false;       // holds only black and white, as a DDB made for a memory DC does
    pixel_buffer pixels;           // row-major, width * height
    std::vector<text_run> texts;   // DrawTextA calls that landed here, in drawing order
    int blits = 0;                 // BitBlt calls that targeted this surface (windows only)

    void resize(int w, int h);  // keeps what overlaps, the rest black
    uint32_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint32_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
};

enum class kind { brush, font, bitmap, dc };

// A font is kept as tests read it back.
using font_desc = winsim::font_info;

struct dc_state {
    HWND window = nullptr;      // a window's DC; null for a memory DC
    HGDIOBJ bitmap = nullptr;   // memory DCs only
    HGDIOBJ font = nullptr;
    HGDIOBJ brush = nullptr;
    COLORREF text_color = 0;
    int bk_mode = OPAQUE;
};

struct object {
    kind k = kind::brush;
    bool stock = false;  // stock objects and system colour brushes: never counted, never freed
    COLORREF color = 0;  // brush
    bool hollow = false; // NULL_BRUSH paints nothing
    font_desc font;
    std::unique_ptr<surface> bits;  // bitmap
    HDC selected_in = nullptr;      // bitmap: the one DC it is selected into
    dc_state dc;
};

// The object behind a handle, or null. `who` names the calling function: a handle that was
// deleted, or that gdi32 never made, is recorded as misuse under that name (null never is).
object* find(HGDIOBJ handle, const char* who);
object* find_dc(HDC hdc, const char* who);
// The pixels a DC draws into: its selected bitmap's, or its window's. Null if it has none.
surface* target(HDC hdc, const char* who);
// A window DC's surface (gdi32_frames.cpp knows the windows).
surface* window_surface(HWND hwnd);

void record_misuse(const char* who, HGDIOBJ handle, const char* what);
std::string describe(HGDIOBJ handle);

// The object table for gdi32_frames.cpp: a window DC is an uncounted DC object.
HDC make_window_dc(HWND hwnd);
void drop_window_dc(HDC hdc);
void reset_frames();  // forgets every window's DC and frames (part of reset_gdi32)

// A draw through a window's DC lands on the screen, where the window's shown children are
// too: held for the length of one draw, it keeps the children's pixels where the window clips
// them (WS_CLIPCHILDREN) and, where it does not, outside a paint, hands what landed on a child
// to that child's frame (as on Windows, a frame copied over a control hides it until the
// control paints again; inside a paint the children are painted after their parent).
class screen_draw {
public:
    screen_draw(HDC dc, const RECT& drawn);  // `drawn`: where the draw lands, in the DC's coordinates
    ~screen_draw();
    screen_draw(const screen_draw&) = delete;
    screen_draw& operator=(const screen_draw&) = delete;

private:
    struct kept {
        HWND child;
        RECT area;     // inside the window's surface
        POINT origin;  // the child's client corner in the window's client area (controls have no border)
        std::vector<uint32_t> pixels;
    };
    HWND window_ = nullptr;
    bool clips_ = false;
    bool painting_ = false;
    RECT drawn_{};
    std::vector<kept> kept_;
};

COLORREF to_monochrome(COLORREF color);
// Text runs that a fill or a blit paints over completely are no longer visible.
void cover_texts(surface& s, const RECT& area);

// Fixed text metrics for DT_CALCRECT: a cell of |height| rows, glyphs half as wide.
int line_height(const font_desc& font);
int glyph_width(const font_desc& font);
const font_desc& dc_font(const object& dc);

}  // namespace winsim::gdi
