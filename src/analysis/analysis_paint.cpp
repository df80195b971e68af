// The analysis window's picture: plots of dots and bars drawn with FillRect (one brush per
// colour for the whole picture), and plain text lines.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/analysis_layout.h"
#include "analysis/analysis_report.h"
#include "analysis/analysis_window.h"
#include "platform/dpi.h"
#include "platform/gdi_guard.h"
#include "platform/palette.h"

namespace {

constexpr int trail_shades = 6;
constexpr double pi = 3.14159265358979323846;

COLORREF mix(COLORREF a, COLORREF b, double t) {
    const auto part = [&](int shift) {
        const double v = ((a >> shift) & 0xFF) * (1.0 - t) + ((b >> shift) & 0xFF) * t;
        return static_cast<COLORREF>(std::lround(v)) << shift;
    };
    return part(0) | part(8) | part(16);
}

// The brushes of one picture, made once and deleted at its end.
struct brushes {
    brushes()
        : white(CreateSolidBrush(palette::white)),
          black(CreateSolidBrush(palette::black)),
          face(CreateSolidBrush(palette::analysis_face)),
          grid(CreateSolidBrush(palette::plot_grid)),
          outline(CreateSolidBrush(palette::stick_outline)),
          deadzone(CreateSolidBrush(palette::dead_zone)),
          live(CreateSolidBrush(palette::stick_position)),
          bar(CreateSolidBrush(palette::value_fill)) {
        for (int k = 0; k < trail_shades; ++k) {
            trail[k].reset(CreateSolidBrush(mix(palette::trail_newest, palette::white, 0.15 * k)));
        }
    }

    owned_gdi<HBRUSH> white, black, face, grid, outline, deadzone, live, bar;
    owned_gdi<HBRUSH> trail[trail_shades];  // newest first
};

// A brush that could not be made leaves its area unfilled.
void fill(HDC dc, const RECT& r, HBRUSH brush) {
    if (brush != nullptr) FillRect(dc, &r, brush);
}

void dot(HDC dc, int x, int y, int size, HBRUSH brush) {
    const RECT r = {x - size / 2, y - size / 2, x - size / 2 + size, y - size / 2 + size};
    fill(dc, r, brush);
}

void text(HDC dc, const char* s, RECT r) { DrawTextA(dc, s, -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX); }

// A stick's plot: the square of its travel, x to the right and up as the stick goes up.
struct plot_frame {
    RECT r;
    double cx, cy, half;
    bool y_up;
    int px(double x) const { return nearest(cx + x * half); }
    int py(double y) const { return nearest(y_up ? cy - y * half : cy + y * half); }
    // Halves away from zero, as lround, without its call: a frame places a second's trail, up to
    // a thousand points. Far off the plot (or no number) is held where an int still holds it.
    static int nearest(double v) {
        constexpr double held_at = 1e9;
        if (!(v < held_at)) v = held_at;
        if (!(v > -held_at)) v = -held_at;
        return v >= 0.0 ? static_cast<int>(v + 0.5) : -static_cast<int>(-v + 0.5);
    }
};

void circle_dots(HDC dc, const plot_frame& f, double radius, int size, HBRUSH brush) {
    const int n = static_cast<int>(2.0 * pi * radius * f.half / (size + 1)) + 8;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * pi * i / n;
        dot(dc, f.px(radius * std::cos(a)), f.py(radius * std::sin(a)), size, brush);
    }
}

void line_dots(HDC dc, const plot_frame& f, double x0, double y0, double x1, double y1, int size, HBRUSH brush) {
    // A dot every dot's width: a line of touching dots, not of overlapping ones.
    const double len = std::hypot((x1 - x0) * f.half, (y1 - y0) * f.half);
    const int n = static_cast<int>(len / (size > 0 ? size : 1)) + 1;
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        dot(dc, f.px(x0 + (x1 - x0) * t), f.py(y0 + (y1 - y0) * t), size, brush);
    }
}

plot_frame frame_of(const RECT& r, bool y_up) {
    return plot_frame{r, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, (r.right - r.left) / 2.0 - 2.0, y_up};
}

// What moves seldom: the square, its grid and circles, and the outline reached so far.
void draw_plot_backdrop(HDC dc, const stick_track& s, const stick_figures& fig, const RECT& r, const brushes& p,
                        UINT dpi) {
    fill(dc, r, p.white.get());
    FrameRect(dc, &r, p.black.get());
    const plot_frame f = frame_of(r, s.y_up != 0);
    const int thin = scale_to_dpi(1, dpi);
    const int small = scale_to_dpi(2, dpi);
    fill(dc, RECT{r.left + 1, f.py(0), r.right - 1, f.py(0) + thin}, p.grid.get());
    fill(dc, RECT{f.px(0), r.top + 1, f.px(0) + thin, r.bottom - 1}, p.grid.get());
    circle_dots(dc, f, 1.0, thin, p.grid.get());
    if (fig.rest_known) circle_dots(dc, f, fig.deadzone_percent / 100.0, thin, p.deadzone.get());

    // The outline: each sector reached, at its middle angle, joined to the next one reached.
    const double step = 2.0 * pi / outline_sectors;
    for (int i = 0; i < outline_sectors; ++i) {
        const float r0 = s.outline.radius[i];
        const float r1 = s.outline.radius[(i + 1) % outline_sectors];
        if (r0 < outline_reach) continue;
        const double a0 = (i + 0.5) * step;
        const double a1 = (i + 1.5) * step;
        if (r1 >= outline_reach) {
            line_dots(dc, f, r0 * std::cos(a0), r0 * std::sin(a0), r1 * std::cos(a1), r1 * std::sin(a1), small,
                      p.outline.get());
        } else {
            dot(dc, f.px(r0 * std::cos(a0)), f.py(r0 * std::sin(a0)), small, p.outline.get());
        }
    }
}

bool backdrop_shows(const plot_backdrop& b, const RECT& area, UINT dpi, const stick_track& s,
                    const stick_figures& fig) {
    return b.buffer.dc != nullptr && b.area.left == area.left && b.area.top == area.top &&
           b.area.right == area.right && b.area.bottom == area.bottom && b.dpi == dpi && b.y_up == s.y_up &&
           b.rest_known == (fig.rest_known ? 1 : 0) &&
           std::memcmp(&b.deadzone_percent, &fig.deadzone_percent, sizeof(double)) == 0 &&
           std::memcmp(b.outline, s.outline.radius, sizeof(b.outline)) == 0;
}

// The backdrop of the plot at `r` copied over `area` (the plot and the face around it), drawn
// again first when what it shows has moved. False when no bitmap could be kept for it.
bool copy_plot_backdrop(HDC dc, plot_backdrop* b, HWND hwnd, const stick_track& s, const stick_figures& fig,
                        const RECT& r, const RECT& area, const brushes& p, UINT dpi) {
    const LONG width = area.right - area.left, height = area.bottom - area.top;
    if (!backdrop_shows(*b, area, dpi, s, fig)) {
        if (!back_buffer_fits(b->buffer, width, height) && !remake_back_buffer(&b->buffer, hwnd, width, height)) {
            return false;
        }
        // Drawn where the plot sits relative to its area: the same pixels as on the picture.
        const RECT local_area = {0, 0, width, height};
        const RECT local = {r.left - area.left, r.top - area.top, r.right - area.left, r.bottom - area.top};
        fill(b->buffer.dc, local_area, p.face.get());
        draw_plot_backdrop(b->buffer.dc, s, fig, local, p, dpi);
        b->area = area;
        b->dpi = dpi;
        b->y_up = s.y_up;
        b->rest_known = fig.rest_known ? 1 : 0;
        b->deadzone_percent = fig.deadzone_percent;
        std::memcpy(b->outline, s.outline.radius, sizeof(b->outline));
    }
    BitBlt(dc, area.left, area.top, width, height, b->buffer.dc, 0, 0, SRCCOPY);
    return true;
}

// A trail's dots as they lie on the plot: each pixel holds the shade of the newest dot over it,
// as drawing them oldest first would leave it, and is then filled in runs of one shade. A
// second's trail at 1,000 reports a second is a thousand dots, most of them over each other or
// side by side; a FillRect each is a call into the window system each.
class trail_cells {
public:
    static constexpr uint8_t empty = 0xFF;
    static constexpr int max_side = 2048;

    // Room for the dots whose squares lie in `box`; none (ok() false) when it cannot be had.
    explicit trail_cells(const RECT& box) : box_(box) {
        width_ = box.right - box.left;
        height_ = box.bottom - box.top;
        // A plot is a few hundred pixels across at any DPI; dots past that are drawn one by one.
        if (width_ <= 0 || height_ <= 0 || width_ > max_side || height_ > max_side) return;
        const size_t cells = static_cast<size_t>(width_) * static_cast<size_t>(height_);
        // The cells, then two rows' worth of runs: those open from the rows above, those of this row.
        const size_t runs_at = (cells + alignof(run) - 1) / alignof(run) * alignof(run);
        const size_t bytes = runs_at + 2 * sizeof(run) * (static_cast<size_t>(width_) + 1);
        block_ = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), 0, bytes));
        if (block_ == nullptr) return;
        std::memset(block_, empty, cells);
        open_ = reinterpret_cast<run*>(block_ + runs_at);
        row_ = open_ + width_ + 1;
    }
    ~trail_cells() {
        if (block_ != nullptr) HeapFree(GetProcessHeap(), 0, block_);
    }
    trail_cells(const trail_cells&) = delete;
    trail_cells& operator=(const trail_cells&) = delete;
    bool ok() const { return block_ != nullptr; }

    void paint(int left, int top, int size, uint8_t shade) {
        for (int y = top; y < top + size; ++y) {
            if (y < box_.top || y >= box_.bottom) continue;
            unsigned char* line = block_ + static_cast<size_t>(y - box_.top) * width_;
            for (int x = left; x < left + size; ++x) {
                if (x >= box_.left && x < box_.right) line[x - box_.left] = shade;
            }
        }
    }

    // Every run of one shade, rows of the same runs joined into one rectangle.
    template <typename Fill>
    void fill_runs(Fill fill) {
        int open = 0;
        for (int y = 0; y <= height_; ++y) {
            int found = 0;
            if (y < height_) {
                const unsigned char* line = block_ + static_cast<size_t>(y) * width_;
                for (int x = 0; x < width_;) {
                    const uint8_t shade = line[x];
                    int end = x + 1;
                    while (end < width_ && line[end] == shade) ++end;
                    if (shade != empty) row_[found++] = run{x, end, shade, y};
                    x = end;
                }
            }
            // A run open from above goes on when this row has it again, else it ends here.
            int kept = 0;
            int k = 0;
            for (int i = 0; i < open; ++i) {
                const run& o = open_[i];
                while (k < found && row_[k].x0 < o.x0) ++k;
                if (k < found && row_[k].x0 == o.x0 && row_[k].x1 == o.x1 && row_[k].shade == o.shade) {
                    row_[k].top = o.top;
                } else {
                    fill(RECT{box_.left + o.x0, box_.top + o.top, box_.left + o.x1, box_.top + y}, o.shade);
                }
            }
            for (int i = 0; i < found; ++i) open_[kept++] = row_[i];
            open = kept;
        }
    }

private:
    struct run {
        int x0, x1;
        uint8_t shade;
        int top;
    };
    RECT box_;
    int width_ = 0;
    int height_ = 0;
    unsigned char* block_ = nullptr;
    run* open_ = nullptr;
    run* row_ = nullptr;
};

// The trail of the last second, fading with age, and the live dot.
void draw_plot_motion(HDC dc, const stick_track& s, const RECT& r, const brushes& p, const analysis_frame_text& t,
                      UINT dpi) {
    const plot_frame f = frame_of(r, s.y_up != 0);
    const int small = scale_to_dpi(2, dpi);
    const int64_t span = static_cast<int64_t>(trail_ms) * t.frequency / 1000;
    const uint32_t held = s.trail_written < static_cast<uint32_t>(trail_size) ? s.trail_written : trail_size;
    struct placed {
        int left, top, shade;  // the dot's square
    };
    placed dots[trail_size];
    uint32_t count = 0;
    RECT box = {0, 0, 0, 0};
    // Oldest first, as they are drawn.
    for (uint32_t n = 0; n < held && span > 0; ++n) {
        const trail_point& q = s.trail[(s.trail_written - held + n) % trail_size];
        const int64_t age = t.now - q.stamp;
        if (age < 0 || age >= span) continue;
        const placed d{f.px(q.x) - small / 2, f.py(q.y) - small / 2, static_cast<int>(age * trail_shades / span)};
        const RECT square = {d.left, d.top, d.left + small, d.top + small};
        box = count == 0 ? square
                         : RECT{square.left < box.left ? square.left : box.left,
                                square.top < box.top ? square.top : box.top,
                                square.right > box.right ? square.right : box.right,
                                square.bottom > box.bottom ? square.bottom : box.bottom};
        dots[count++] = d;
    }
    if (count > 0) {
        trail_cells cells(box);
        if (cells.ok()) {
            for (uint32_t n = 0; n < count; ++n) cells.paint(dots[n].left, dots[n].top, small, static_cast<uint8_t>(dots[n].shade));
            cells.fill_runs([&](const RECT& run, uint8_t shade) { fill(dc, run, p.trail[shade].get()); });
        } else {
            // No room for the cells: a FillRect a dot, the same pixels.
            for (uint32_t n = 0; n < count; ++n) {
                fill(dc, RECT{dots[n].left, dots[n].top, dots[n].left + small, dots[n].top + small},
                     p.trail[dots[n].shade].get());
            }
        }
    }
    if (s.have_position) dot(dc, f.px(s.x), f.py(s.y), scale_to_dpi(7, dpi), p.live.get());
}

// The plot at `r`, over `area` around it (face-filled): its backdrop from `b` (drawn afresh
// when no bitmap can be kept for it), then what moves.
void draw_stick_plot(HDC dc, const analysis_state& a, int k, const RECT& r, const RECT& area, plot_backdrop* b,
                     HWND hwnd, const brushes& p, const analysis_frame_text& t, UINT dpi) {
    const stick_track& s = a.sticks[k];
    const stick_figures fig = figure_stick(s);
    if (!copy_plot_backdrop(dc, b, hwnd, s, fig, r, area, p, dpi)) {
        fill(dc, area, p.face.get());
        draw_plot_backdrop(dc, s, fig, r, p, dpi);
    }
    draw_plot_motion(dc, s, r, p, t, dpi);
}

// The bits of a range of `levels` values: 65536 is 16-bit.
int bits_for(int64_t levels) {
    int bits = 0;
    while (bits < 62 && (int64_t{1} << bits) < levels) ++bits;
    return bits;
}

void draw_stick_text(HDC dc, const analysis_state& a, int k, const RECT& r, UINT dpi) {
    const stick_track& track = a.sticks[k];
    const stick_figures f = figure_stick(track);
    const int line = scale_to_dpi(18, dpi);
    char s[160];
    RECT at = r;
    at.bottom = at.top + line;
    const auto next = [&](const char* str) {
        text(dc, str, at);
        at.top += line;
        at.bottom += line;
    };
    std::snprintf(s, sizeof(s), "%s%s%s", a.stick_names[k][0], a.stick_names[k][1][0] != '\0' ? " / " : "",
                  a.stick_names[k][1]);
    next(s);
    if (track.have_position) {
        std::snprintf(s, sizeof(s), "Now: x %.1f%%, y %.1f%%", tidy_percent(track.x * 100.0),
                      tidy_percent(track.y * 100.0));
    } else {
        std::snprintf(s, sizeof(s), "Now: not reported yet");
    }
    next(s);
    if (f.rest_known) {
        std::snprintf(s, sizeof(s), "Rest: x %.1f%%, y %.1f%%, wander %.1f%%", tidy_percent(f.rest_x_percent),
                      tidy_percent(f.rest_y_percent), f.wander_percent);
    } else {
        std::snprintf(s, sizeof(s), "Rest: not measured yet (move it, let go)");
    }
    next(s);
    if (f.outline.sectors_reached > 0) {
        std::snprintf(s, sizeof(s), "Circularity error: %.1f%% over %d of %d sectors", f.outline.circularity_percent,
                      f.outline.sectors_reached, outline_sectors);
    } else {
        std::snprintf(s, sizeof(s), "Circularity error: not measured yet");
    }
    next(s);
    const int missing = outline_sectors - f.outline.sectors_reached;
    if (missing > 0) {
        std::snprintf(s, sizeof(s), "%d missing: rotate the stick slowly along its edge", missing);
    } else {
        std::snprintf(s, sizeof(s), "Every sector reached");
    }
    next(s);
    if (f.rest_known) {
        std::snprintf(s, sizeof(s), "Dead zone needed: %.1f%%", f.deadzone_percent);
    } else {
        std::snprintf(s, sizeof(s), "Dead zone needed: not measured yet");
    }
    next(s);
    const int64_t levels = a.stick_levels[k];
    if (f.step > 0 && levels > 1) {
        std::snprintf(s, sizeof(s), "Smallest step: %d of %lld (%d-bit)", static_cast<int>(f.step),
                      static_cast<long long>(levels), bits_for(levels));
    } else if (f.step > 0) {
        std::snprintf(s, sizeof(s), "Smallest step: %d", static_cast<int>(f.step));
    } else {
        std::snprintf(s, sizeof(s), "Smallest step: not measured yet");
    }
    next(s);
}

int bar_x(const RECT& bar, float position) {
    float p = position;
    if (!(p >= 0.0f)) p = 0.0f;
    if (p > 1.0f) p = 1.0f;
    return bar.left + static_cast<int>(std::lround(p * static_cast<float>(bar.right - bar.left - 1)));
}

void draw_value(HDC dc, const analysis_state& a, int k, const analysis_layout& l, const brushes& p) {
    const UINT dpi = l.dpi;
    const value_track& v = a.values[k];
    const value_figures f = figure_value(v);
    text(dc, a.value_names[k], l.value_name[k]);
    const RECT& bar = l.value_bar[k];
    fill(dc, bar, p.white.get());
    if (f.seen) {
        fill(dc, RECT{bar_x(bar, v.min_position), bar.top, bar_x(bar, v.max_position) + 1, bar.bottom}, p.grid.get());
        fill(dc, RECT{bar.left, bar.top + 2, bar_x(bar, v.position) + 1, bar.bottom - 2}, p.bar.get());
    }
    FrameRect(dc, &bar, p.black.get());
    const int mark = bar_x(bar, v.rest);
    fill(dc, RECT{mark, bar.top - scale_to_dpi(3, dpi), mark + scale_to_dpi(1, dpi), bar.bottom + 1}, p.black.get());
    char s[128];
    if (!f.seen) {
        text(dc, "not reported yet", l.value_text[k]);
        return;
    }
    // In % of the travel, as the bar shows it: a trigger's raw value alone says little.
    const double travel = std::isfinite(v.position) ? v.position * 100.0 : 0.0;
    std::snprintf(s, sizeof(s), "raw %d (%.0f%%)", static_cast<int>(v.raw), travel);
    text(dc, s, l.value_text[k]);
    std::snprintf(s, sizeof(s), "min %d%s, max %d%s", static_cast<int>(f.min), f.low_end ? " (end)" : "",
                  static_cast<int>(f.max), f.high_end ? " (end)" : "");
    text(dc, s, l.value_range[k]);
}

void draw_histogram(HDC dc, const interval_figures& f, const RECT& r, const brushes& p, UINT dpi) {
    fill(dc, r, p.white.get());
    FrameRect(dc, &r, p.black.get());
    uint32_t most = 0;
    for (uint32_t b : f.bins) most = b > most ? b : most;
    const int width = r.right - r.left - 2;
    const int height = r.bottom - r.top - 2;
    for (int b = 0; b < timing_bins && most > 0; ++b) {
        if (f.bins[b] == 0) continue;
        const int left = r.left + 1 + b * width / timing_bins;
        const int right = r.left + 1 + (b + 1) * width / timing_bins - 1;
        // At least a pixel: a single hiccup among thousands still shows.
        int h = static_cast<int>(static_cast<uint64_t>(f.bins[b]) * static_cast<uint64_t>(height) / most);
        if (h < 1) h = 1;
        fill(dc, RECT{left, r.bottom - 1 - h, right > left ? right : left + 1, r.bottom - 1}, p.outline.get());
    }
    // The decades under the plot: 0.1, 1, 10 and 100 ms.
    const char* marks[] = {"0.1", "1", "10", "100 ms"};
    for (int d = 0; d < 4; ++d) {
        const int x = r.left + 1 + d * timing_bins_per_decade * width / timing_bins;
        fill(dc, RECT{x, r.bottom, x + scale_to_dpi(1, dpi), r.bottom + scale_to_dpi(4, dpi)}, p.black.get());
        text(dc, marks[d],
             RECT{d == 3 ? x - scale_to_dpi(44, dpi) : x, r.bottom + scale_to_dpi(2, dpi), x + scale_to_dpi(60, dpi),
                  r.bottom + scale_to_dpi(16, dpi)});
    }
}

void draw_timing_text(HDC dc, const char* which, const interval_figures& f, const RECT& r, UINT dpi) {
    char s[4][160];
    if (f.intervals == 0) {
        std::snprintf(s[0], sizeof(s[0]), "%s: no intervals yet", which);
        s[1][0] = s[2][0] = s[3][0] = '\0';
    } else {
        std::snprintf(s[0], sizeof(s[0]), "%s: median %.2f ms", which, f.median_ms);
        std::snprintf(s[1], sizeof(s[1]), "1%%: %.2f ms, 99%%: %.2f ms", f.p1_ms, f.p99_ms);
        std::snprintf(s[2], sizeof(s[2]), "Longest: %.2f ms", f.max_ms);
        // A hiccup is an interval over twice the median.
        std::snprintf(s[3], sizeof(s[3]), "Hiccups: %d of %lu reports", static_cast<int>(f.hiccups),
                      static_cast<unsigned long>(f.intervals));
    }
    const int line = scale_to_dpi(18, dpi);
    for (int k = 0; k < 4; ++k) {
        if (s[k][0] != '\0') text(dc, s[k], RECT{r.left, r.top + k * line, r.right, r.top + (k + 1) * line});
    }
}

// The picture's bitmap and font for the window as it is now: kept while its size and DPI stay.
bool canvas_for(analysis_window_state* w, LONG width, LONG height) {
    analysis_canvas& c = w->canvas;
    if (back_buffer_fits(c.buffer, width, height) && c.font_dpi == w->dpi) return true;
    release_analysis_canvas(w);
    if (!remake_back_buffer(&c.buffer, w->hwnd, width, height)) return false;
    c.font = create_analysis_font(w->dpi);
    c.font_dpi = w->dpi;
    return true;
}

void controller_line(char* out, size_t size, const analysis_state& a, const char* device_line) {
    const char* device = device_line != nullptr ? device_line : "";
    switch (a.controller_note) {
    case analysis_no_controller:
        std::snprintf(out, size, "No controller: nothing to analyse");
        break;
    case analysis_controller_gone:
        std::snprintf(out, size, "The controller went away: its figures were cleared");
        break;
    case analysis_controller_replaced:
        std::snprintf(out, size, "Another controller, figures anew: %s", device);
        break;
    default:
        std::snprintf(out, size, "%s", device);
        break;
    }
}

}  // namespace

HFONT create_analysis_font(UINT dpi) {
    return CreateFontW(scale_to_dpi(-14, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, L"Arial");
}

namespace {

// The whole picture into `dc`; every brush and the font's selection end with it.
// The live dot at the edge of travel reaches past the plot's frame by a pixel or two: the face
// around a plot is its own, laid again with it. The layout keeps more than this clear around
// each plot.
RECT plot_area(const RECT& plot, UINT dpi) {
    const int overhang = scale_to_dpi(4, dpi);
    return RECT{plot.left - overhang, plot.top - overhang, plot.right + overhang, plot.bottom + overhang};
}

void draw_picture(HDC dc, HFONT font, const analysis_state& a, const analysis_frame_text& t, const RECT& client,
                  UINT dpi, plot_backdrop* backdrops, HWND hwnd) {
    const brushes p;
    const selected_object selected_font(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, palette::black);
    fill(dc, client, p.face.get());

    const analysis_layout l = compute_analysis_layout(a.stick_count, a.value_count, dpi, client.right, client.bottom);
    char status[512];
    controller_line(status, sizeof(status), a, t.device_line);
    // A long device name goes on to a second line rather than past the window's edge.
    RECT status_rect = l.status;
    DrawTextA(dc, status, -1, &status_rect, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
    for (int k = 0; k < l.stick_count; ++k) {
        draw_stick_plot(dc, a, k, l.stick_plot[k], plot_area(l.stick_plot[k], dpi), &backdrops[k], hwnd, p, t, dpi);
        draw_stick_text(dc, a, k, l.stick_text[k], dpi);
    }
    if (l.value_count > 0) {
        char heading[64];
        if (a.value_count > l.value_count) {
            std::snprintf(heading, sizeof(heading), "Triggers and other values (the first %d of %d)",
                          static_cast<int>(l.value_count), static_cast<int>(a.value_count));
        } else {
            std::snprintf(heading, sizeof(heading), "Triggers and other values");
        }
        text(dc, heading, l.value_heading);
        for (int k = 0; k < l.value_count; ++k) draw_value(dc, a, k, l, p);
    }
    text(dc, "Report intervals over the last 2000 reports or 10 s", l.timing_heading);
    draw_histogram(dc, t.all_reports, l.timing_plot[0], p, dpi);
    draw_histogram(dc, t.changed_reports, l.timing_plot[1], p, dpi);
    draw_timing_text(dc, "All reports", t.all_reports, l.timing_text[0], dpi);
    draw_timing_text(dc, "Changed reports", t.changed_reports, l.timing_text[1], dpi);
    // What a window too short for the whole picture leaves under its buttons is not shown in
    // part between them.
    if (l.client_height > client.bottom) fill(dc, l.bottom_band, p.face.get());
    if (!a.rumble_capable) text(dc, "Rumble: not available for HID controllers", l.rumble_note);
    if (a.rumble_capable && t.guide_line != nullptr) {
        // Between the motor buttons and Save Report.
        const int gap = scale_to_dpi(10, dpi);
        text(dc, t.guide_line,
             RECT{l.rumble_button[2].right + gap, l.rumble_note.top, l.save_button.left - gap, l.rumble_note.bottom});
    }
}

}  // namespace

int draw_analysis_plots(analysis_window_state* w, const analysis_state& figures, const analysis_frame_text& t,
                        RECT* rects) {
    if (!analysis_picture_fits(*w) || w->canvas.font_dpi != w->dpi) return 0;
    analysis_canvas& c = w->canvas;
    const UINT dpi = w->dpi;
    const analysis_layout l = compute_analysis_layout(figures.stick_count, figures.value_count, dpi);
    const brushes p;
    int count = 0;
    for (int k = 0; k < l.stick_count; ++k) {
        const stick_track& s = figures.sticks[k];
        const uint64_t signature = analysis_stick_signature(s);
        const bool fading = stick_trail_fading(s, t.now, t.frequency);
        // A stick at rest, its trail gone from its plot: the plot is as it was.
        if (signature == c.stick_drawn[k] && !fading && !c.trail_shown[k]) continue;
        const RECT& plot = l.stick_plot[k];
        const RECT area = plot_area(plot, dpi);
        draw_stick_plot(c.buffer.dc, figures, k, plot, area, &c.backdrops[k], w->hwnd, p, t, dpi);
        c.stick_drawn[k] = signature;
        c.trail_shown[k] = fading ? 1 : 0;
        rects[count++] = area;
    }
    c.plots_drawn = analysis_plots_signature(figures);
    return count;
}

bool draw_analysis(analysis_window_state* w, const analysis_state& figures, const analysis_frame_text& t) {
    if (w->hwnd == nullptr) return false;
    RECT client = {};
    GetClientRect(w->hwnd, &client);
    if (client.right <= 0 || client.bottom <= 0 || !canvas_for(w, client.right, client.bottom)) return false;
    analysis_canvas& c = w->canvas;
    draw_picture(c.buffer.dc, c.font, figures, t, client, w->dpi, c.backdrops, w->hwnd);
    c.drawn = 1;
    for (int k = 0; k < figures.stick_count && k < analysis_max_sticks; ++k) {
        c.stick_drawn[k] = analysis_stick_signature(figures.sticks[k]);
        c.trail_shown[k] = stick_trail_fading(figures.sticks[k], t.now, t.frequency) ? 1 : 0;
    }
    c.drawn_at = t.now;
    c.drawn_reports = t.reports_written;
    c.drawn_changes = t.changes_written;
    c.plots_drawn = analysis_plots_signature(figures);
    c.drawn_note = figures.controller_note;
    c.drawn_sticks = figures.stick_count;
    c.drawn_values = figures.value_count;
    return true;
}
