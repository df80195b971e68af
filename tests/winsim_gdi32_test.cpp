// winsim's GDI: the pixels that fills, frames and blits write, the text runs that DrawTextA
// records and blits carry, the object accounting and its misuse records, stock objects,
// injected faults, and the frames that a window presents.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../winsim/src/internal.h"
#include "winsim/control.h"

namespace {

constexpr COLORREF red = 0x0000FF;
constexpr COLORREF white = 0xFFFFFF;
constexpr COLORREF back = 0xABCDEF;

// A window handle value for driving the window DC directly, as BeginPaint does.
HWND fake_window(uintptr_t n = 1) { return reinterpret_cast<HWND>(0x7000 + n * 0x10); }

std::string misuses_text() {
    std::string all;
    for (const std::string& m : winsim::gdi_misuses()) all += m + "\n";
    return all;
}

class GdiTest : public testing::Test {
protected:
    void SetUp() override {
        winsim::reset();
        screen = winsim::internal::window_dc(fake_window(), 40, 30);
        ASSERT_NE(screen, nullptr);
    }

    // A memory DC holding a colour bitmap of w x h filled with `fill`; released by TearDown.
    HDC canvas(int w, int h, COLORREF fill = back) {
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
        old_bitmaps.push_back({dc, SelectObject(dc, bmp), bmp});
        fill_rect(dc, RECT{0, 0, w, h}, fill);
        return dc;
    }

    // The main font's face and size: glyphs 8 wide and 16 high in winsim's metrics.
    static HFONT arial16() {
        return CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, L"Arial");
    }

    static void fill_rect(HDC dc, RECT r, COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }

    // Every pixel of a w x h surface against what `expected` says it should be.
    static void expect_pixels(HDC dc, int w, int h, const std::function<COLORREF(int, int)>& expected) {
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (GetPixel(dc, x, y) != expected(x, y) && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << GetPixel(dc, x, y)
                                  << ", expected " << expected(x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    void TearDown() override {
        for (const held& h : old_bitmaps) {
            SelectObject(h.dc, h.old);
            DeleteObject(h.bmp);
            DeleteDC(h.dc);
        }
        EXPECT_EQ(winsim::live_gdi_objects(), 0u) << "the test leaked";
        EXPECT_TRUE(winsim::gdi_misuses().empty()) << misuses_text();
    }

    struct held {
        HDC dc;
        HGDIOBJ old;
        HBITMAP bmp;
    };
    std::vector<held> old_bitmaps;
    HDC screen = nullptr;
};

bool inside(int x, int y, const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

TEST_F(GdiTest, FillRectPaintsLeftAndTopEdgesButNotRightAndBottomClippedToTheSurface) {
    const RECT cases[] = {
        {2, 3, 6, 5},      // inside
        {-3, -2, 2, 2},    // hangs off the top-left
        {8, 6, 20, 20},    // hangs off the bottom-right
        {0, 0, 10, 8},     // exactly the surface
        {3, 3, 3, 7},      // empty
        {6, 5, 2, 2},      // inverted
        {12, 0, 15, 8},    // wholly outside
    };
    for (const RECT& r : cases) {
        SCOPED_TRACE(testing::Message() << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}");
        HDC dc = canvas(10, 8);
        HBRUSH brush = CreateSolidBrush(red);
        EXPECT_NE(FillRect(dc, &r, brush), 0);
        DeleteObject(brush);
        expect_pixels(dc, 10, 8, [&](int x, int y) { return inside(x, y, r) ? red : back; });
    }
}

TEST_F(GdiTest, FillRectTakesStockBrushesAndSystemColourValues) {
    HDC dc = canvas(4, 4);
    const RECT all{0, 0, 4, 4};
    struct brush_case {
        HBRUSH brush;
        COLORREF expected;
    };
    const brush_case cases[] = {
        {static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 0x000000},
        {static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), white},
        {reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)), 0xF0F0F0},
        {reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)), white},
        {GetSysColorBrush(COLOR_BTNFACE), 0xF0F0F0},
        {static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), 0xF0F0F0},  // paints nothing
    };
    for (const brush_case& c : cases) {
        EXPECT_NE(FillRect(dc, &all, c.brush), 0);
        EXPECT_EQ(GetPixel(dc, 3, 3), c.expected);
    }
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0xFFFFFFu);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xF0F0F0u);
}

TEST_F(GdiTest, FrameRectDrawsOnePixelInsideTheRectangle) {
    const RECT cases[] = {
        {1, 1, 6, 5},     // an ordinary frame
        {2, 2, 3, 7},     // one pixel wide: a single column
        {0, 3, 10, 4},    // one pixel high: a single row
        {-1, -1, 4, 4},   // only the right and bottom sides are on the surface
        {7, 5, 12, 10},   // only the left and top sides are
        {4, 4, 4, 6},     // empty: nothing
        {5, 5, 2, 2},     // inverted: nothing
    };
    for (const RECT& r : cases) {
        SCOPED_TRACE(testing::Message() << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}");
        HDC dc = canvas(10, 8);
        EXPECT_NE(FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
        expect_pixels(dc, 10, 8, [&](int x, int y) {
            const bool edge = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
            return inside(x, y, r) && edge ? 0x000000 : back;
        });
    }
}

TEST_F(GdiTest, BitBltCopiesTheOverlapOfSourceAndDestination) {
    // Source pixel (x, y) has its own colour, so any misplaced copy shows.
    constexpr int sw = 6, sh = 5;
    auto source_colour = [](int x, int y) { return static_cast<COLORREF>(0x010000 + x * 0x100 + y); };
    struct blit_case {
        int x, y, w, h, sx, sy;
    };
    const blit_case cases[] = {
        {2, 3, 4, 4, 0, 0},     // plain copy
        {-2, -1, 6, 5, 0, 0},   // destination off the top-left
        {7, 6, 6, 5, 0, 0},     // destination off the bottom-right
        {1, 1, 6, 5, -2, -3},   // source rectangle starts before the source
        {0, 0, 10, 8, 3, 2},    // source rectangle runs past the source
        {1, 1, 3, 2, 2, 1},     // an inner piece
        {0, 0, 0, 5, 0, 0},     // no width
    };
    for (const blit_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h << " from " << c.sx << "," << c.sy);
        HDC src = canvas(sw, sh);
        for (int y = 0; y < sh; ++y) {
            for (int x = 0; x < sw; ++x) fill_rect(src, RECT{x, y, x + 1, y + 1}, source_colour(x, y));
        }
        HDC dest = canvas(10, 8);
        EXPECT_TRUE(BitBlt(dest, c.x, c.y, c.w, c.h, src, c.sx, c.sy, SRCCOPY));
        expect_pixels(dest, 10, 8, [&](int x, int y) {
            const int from_x = x - c.x + c.sx, from_y = y - c.y + c.sy;
            const bool copied = inside(x, y, RECT{c.x, c.y, c.x + c.w, c.y + c.h}) &&
                                inside(from_x, from_y, RECT{0, 0, sw, sh});
            return copied ? source_colour(from_x, from_y) : back;
        });
    }
}

TEST_F(GdiTest, BitBltOntoItselfCopiesAsIfThroughABuffer) {
    HDC dc = canvas(8, 1, white);
    for (int x = 0; x < 4; ++x) fill_rect(dc, RECT{x, 0, x + 1, 1}, static_cast<COLORREF>(x + 1));
    EXPECT_TRUE(BitBlt(dc, 2, 0, 4, 1, dc, 0, 0, SRCCOPY));
    const COLORREF expected[8] = {1, 2, 1, 2, 3, 4, white, white};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(dc, x, 0), expected[x]) << "x = " << x;
}

TEST_F(GdiTest, DrawTextRecordsARunWithTheDcsFontColourAndMode) {
    constexpr int w = 200, h = 100;
    HWND window = fake_window(2);
    HDC win = winsim::internal::window_dc(window, w, h);
    HDC dc = canvas(w, h);

    // A fresh DC draws in the system font, black, opaque.
    RECT first{1, 2, 50, 20};
    EXPECT_GT(DrawTextA(dc, "plain", -1, &first, 0), 0);

    HFONT arial = CreateFontW(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, L"Arial");
    HGDIOBJ old_font = SelectObject(dc, arial);
    EXPECT_EQ(old_font, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SetTextColor(dc, red), 0x000000u);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    RECT second{10, 30, 190, 60};
    DrawTextA(dc, "Count: 12 and more", 9, &second, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT outside{300, 0, 400, 20};  // nowhere on the bitmap: nothing to see
    DrawTextA(dc, "lost", -1, &outside, 0);
    SelectObject(dc, old_font);
    DeleteObject(arial);

    winsim::internal::begin_frame(window);
    EXPECT_TRUE(BitBlt(win, 5, 7, w, h, dc, 0, 0, SRCCOPY));
    winsim::internal::present_frame(window);

    const std::vector<winsim::text_run>& runs = winsim::frame_texts(window);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "plain");
    EXPECT_EQ(runs[0].face, "System");
    EXPECT_EQ(runs[0].height, 16);
    EXPECT_EQ(runs[0].weight, FW_BOLD);
    EXPECT_EQ(runs[0].color, 0x000000u);
    EXPECT_EQ(runs[0].bk_mode, OPAQUE);
    EXPECT_EQ(runs[0].rect.left, 6);  // moved by the blit's offset
    EXPECT_EQ(runs[0].rect.top, 9);
    EXPECT_EQ(runs[1].text, "Count: 12");
    EXPECT_EQ(runs[1].face, "Arial");
    EXPECT_EQ(runs[1].height, -16);
    EXPECT_EQ(runs[1].weight, FW_BOLD);
    EXPECT_EQ(runs[1].color, red);
    EXPECT_EQ(runs[1].bk_mode, TRANSPARENT);
    EXPECT_EQ(runs[1].format, static_cast<UINT>(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
    EXPECT_EQ(runs[1].rect.left, 15);
    EXPECT_EQ(runs[1].rect.top, 37);
    EXPECT_EQ(runs[1].rect.right, 195);
    EXPECT_EQ(runs[1].rect.bottom, 67);
    EXPECT_EQ(winsim::frame_blits(window), 1);
}

TEST_F(GdiTest, BlitsCarryOnlyTheRunsInTheCopiedAreaAndFillsHideCoveredRuns) {
    HWND window = fake_window(2);
    HDC win = winsim::internal::window_dc(window, 100, 100);
    HDC dc = canvas(100, 100);
    RECT left{0, 0, 40, 20}, right{60, 0, 100, 20}, hidden{0, 50, 30, 70}, half_hidden{0, 80, 100, 100};
    DrawTextA(dc, "left", -1, &left, 0);
    DrawTextA(dc, "right", -1, &right, 0);
    DrawTextA(dc, "hidden", -1, &hidden, 0);
    DrawTextA(dc, "half", -1, &half_hidden, 0);
    fill_rect(dc, RECT{0, 40, 50, 95}, white);  // covers "hidden" whole, "half" only in part

    winsim::internal::begin_frame(window);
    BitBlt(win, 0, 0, 50, 100, dc, 0, 0, SRCCOPY);  // the left half only
    winsim::internal::present_frame(window);

    std::vector<std::string> texts;
    for (const winsim::text_run& run : winsim::frame_texts(window)) texts.push_back(run.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"left", "half"}));
}

TEST_F(GdiTest, CalcRectMeasuresWithFixedMetricsAndDrawsNothing) {
    HWND window = fake_window(2);
    HDC win = winsim::internal::window_dc(window, 300, 300);
    HFONT font = arial16();
    HGDIOBJ old = SelectObject(win, font);
    struct measure_case {
        const char* text;
        UINT format;
        LONG width_given;
        LONG width, height;  // glyphs are 8 wide and 16 high with this font
    };
    const measure_case cases[] = {
        {"abc", 0, 100, 24, 16},
        {"Device: pad\nButtons: 20", 0, 100, 88, 32},
        {"one\r\ntwo", 0, 100, 24, 32},
        {"a\nb", DT_SINGLELINE, 100, 24, 16},  // the line break is not one
        {"aa bb cc", DT_WORDBREAK, 40, 40, 32},
        {"unbreakable", DT_WORDBREAK, 40, 88, 16},
    };
    winsim::internal::begin_frame(window);
    for (const measure_case& c : cases) {
        SCOPED_TRACE(c.text);
        RECT r{10, 20, 10 + c.width_given, 25};
        const int height = DrawTextA(win, c.text, -1, &r, c.format | DT_CALCRECT);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 20);
        EXPECT_EQ(r.right, 10 + c.width);
        EXPECT_EQ(r.bottom, 20 + c.height);
    }
    winsim::internal::present_frame(window);
    EXPECT_TRUE(winsim::frame_texts(window).empty());
    SelectObject(win, old);
    DeleteObject(font);
}

TEST_F(GdiTest, DrawTextShowsWhatWindowsShowsPrefixesClippingAndTheEllipsis) {
    HWND window = fake_window(2);
    HDC win = winsim::internal::window_dc(window, 300, 200);
    HFONT font = arial16();
    HGDIOBJ old = SelectObject(win, font);
    struct draw_case {
        const char* text;
        UINT format;
        RECT rect;
        const char* shown;  // null: nothing shows, so no run
        RECT extent;        // glyphs are 8 wide and 16 high with this font
    };
    const draw_case cases[] = {
        {"VID_0F30&PID_010B", 0, {0, 0, 300, 20}, "VID_0F30PID_010B", {0, 0, 128, 16}},
        {"VID_0F30&PID_010B", DT_NOPREFIX, {0, 0, 300, 20}, "VID_0F30&PID_010B", {0, 0, 136, 16}},
        {"Fish && Chips &", 0, {0, 0, 300, 20}, "Fish & Chips &", {0, 0, 112, 16}},
        {"&File", DT_NOPREFIX | DT_SINGLELINE, {0, 0, 300, 20}, "&File", {0, 0, 40, 16}},
        // Clipped to the rectangle: the characters whose cells reach into it, the lines that start in it.
        {"abcdefgh", 0, {10, 0, 45, 20}, "abcde", {10, 0, 45, 16}},
        {"one\ntwo\nthree", 0, {0, 0, 100, 20}, "one\ntwo", {0, 0, 24, 20}},
        {"abcdefgh", DT_NOCLIP, {10, 0, 45, 20}, "abcdefgh", {10, 0, 74, 16}},
        {"abcdefgh", DT_CENTER, {0, 0, 32, 20}, "cdef", {0, 0, 32, 16}},
        {"lost", 0, {0, 50, 100, 50}, nullptr, {}},
        // The ellipsis ends the text's last line if it does not fit, inside the rectangle; an
        // earlier line is only clipped (as Wine draws it).
        {"abcdefghijkl\nshort", DT_END_ELLIPSIS, {0, 0, 64, 40}, "abcdefgh\nshort", {0, 0, 64, 32}},
        {"short\nabcdefghijkl", DT_END_ELLIPSIS, {0, 0, 64, 40}, "short\nabcde...", {0, 0, 64, 32}},
        {"abcdefgh", DT_END_ELLIPSIS | DT_SINGLELINE, {0, 0, 64, 20}, "abcdefgh", {0, 0, 64, 16}},
        {"a&&b&cdefghij", DT_END_ELLIPSIS, {0, 0, 48, 20}, "a&b...", {0, 0, 48, 16}},
        {"abcdef", DT_END_ELLIPSIS | DT_RIGHT, {0, 0, 20, 20}, "...", {0, 0, 20, 16}},
    };
    for (const draw_case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" format ") + std::to_string(c.format));
        winsim::internal::begin_frame(window);
        RECT r = c.rect;
        DrawTextA(win, c.text, -1, &r, c.format);
        winsim::internal::present_frame(window);
        const std::vector<winsim::text_run>& runs = winsim::frame_texts(window);
        if (c.shown == nullptr) {
            EXPECT_TRUE(runs.empty());
            continue;
        }
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].text, c.shown);
        EXPECT_EQ(runs[0].extent.left, c.extent.left);
        EXPECT_EQ(runs[0].extent.top, c.extent.top);
        EXPECT_EQ(runs[0].extent.right, c.extent.right);
        EXPECT_EQ(runs[0].extent.bottom, c.extent.bottom);
        EXPECT_EQ(runs[0].rect.right, c.rect.right);  // the run keeps the rectangle it was given
    }
    SelectObject(win, old);
    DeleteObject(font);
}

TEST_F(GdiTest, BkModeAndTextColourReturnThePreviousValue) {
    HDC dc = CreateCompatibleDC(screen);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, 7), 0);  // not a mode: refused, the mode stays
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(GetTextColor(dc), 0x000000u);
    EXPECT_EQ(SetTextColor(dc, 0x123456), 0x000000u);
    EXPECT_EQ(SetTextColor(dc, red), 0x123456u);
    EXPECT_EQ(GetTextColor(dc), red);
    DeleteDC(dc);
}

TEST_F(GdiTest, ObjectsAreCountedUntilDeletedInTheRightOrder) {
    EXPECT_EQ(winsim::live_gdi_objects(), 0u);  // the window's own DC is not the program's
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
    HBRUSH brush = CreateSolidBrush(red);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, TRUE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, L"Arial");
    EXPECT_EQ(winsim::live_gdi_objects(), 4u);

    winsim::font_info info;
    ASSERT_TRUE(winsim::get_font(font, &info));
    EXPECT_EQ(info.face, "Arial");
    EXPECT_EQ(info.height, -12);
    EXPECT_TRUE(info.italic);
    EXPECT_EQ(info.charset, static_cast<DWORD>(DEFAULT_CHARSET));

    // Each kind replaces the previous object of its own kind only.
    HGDIOBJ default_bitmap = SelectObject(dc, bmp);
    ASSERT_NE(default_bitmap, nullptr);
    EXPECT_TRUE(winsim::gdi_object_alive(default_bitmap));
    EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)), font);
    EXPECT_EQ(SelectObject(dc, default_bitmap), bmp);

    EXPECT_TRUE(DeleteObject(font));  // no longer selected anywhere
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteDC(dc));        // the brush goes with the DC's selection
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(winsim::gdi_object_alive(font));
    EXPECT_FALSE(winsim::get_font(font, nullptr));
    EXPECT_EQ(winsim::live_gdi_objects(), 0u);
}

TEST_F(GdiTest, BitmapFormatFollowsTheDcItIsMadeFor) {
    HDC dc = CreateCompatibleDC(screen);
    // From a fresh memory DC (holding its 1x1 monochrome bitmap) the bitmap is monochrome too.
    HBITMAP mono = CreateCompatibleBitmap(dc, 4, 1);
    HGDIOBJ old = SelectObject(dc, mono);
    fill_rect(dc, RECT{0, 0, 2, 1}, red);
    fill_rect(dc, RECT{2, 0, 4, 1}, 0xF0F0F0);
    EXPECT_EQ(GetPixel(dc, 0, 0), 0x000000u);
    EXPECT_EQ(GetPixel(dc, 3, 0), white);
    SelectObject(dc, old);
    DeleteObject(mono);

    // Zero size gives a 1x1 monochrome bitmap that is still the caller's to delete; negative fails.
    HBITMAP empty = CreateCompatibleBitmap(screen, 0, 30);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(winsim::live_gdi_objects(), 2u);
    old = SelectObject(dc, empty);
    fill_rect(dc, RECT{0, 0, 5, 5}, 0xF0F0F0);
    EXPECT_EQ(GetPixel(dc, 0, 0), white);
    EXPECT_EQ(GetPixel(dc, 1, 0), CLR_INVALID);
    SelectObject(dc, old);
    DeleteObject(empty);
    SetLastError(0);
    EXPECT_EQ(CreateCompatibleBitmap(screen, -1, 5), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    DeleteDC(dc);
}

TEST_F(GdiTest, ANewBitmapStartsBlackEvenWhereAFreedOneLay) {
    // Paints make and drop a client-sized bitmap each time; the next one must not show the last.
    for (int round = 0; round < 6; ++round) {
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, 64, 48);
        HGDIOBJ old = SelectObject(dc, bmp);
        expect_pixels(dc, 64, 48, [](int, int) { return COLORREF{0}; });
        fill_rect(dc, RECT{0, 0, 64, 48}, red);
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
}

TEST_F(GdiTest, StockObjectsAreSharedUncountedAndSurviveDeletion) {
    const int indices[] = {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                           SYSTEM_FONT, DEFAULT_GUI_FONT};
    for (int index : indices) {
        HGDIOBJ stock = GetStockObject(index);
        ASSERT_NE(stock, nullptr) << index;
        EXPECT_EQ(GetStockObject(index), stock);
        EXPECT_TRUE(DeleteObject(stock));
        EXPECT_TRUE(winsim::gdi_object_alive(stock));
    }
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_TRUE(winsim::gdi_object_alive(face));
    EXPECT_EQ(GetStockObject(6), nullptr);  // there is no stock object 6 (a pen, not modelled)
    EXPECT_EQ(GetSysColorBrush(31), nullptr);
    EXPECT_EQ(winsim::live_gdi_objects(), 0u);

    winsim::font_info info;
    ASSERT_TRUE(winsim::get_font(GetStockObject(SYSTEM_FONT), &info));
    EXPECT_EQ(info.face, "System");
    winsim::reset();  // stock handles are there from the start of every run
    EXPECT_TRUE(winsim::gdi_object_alive(GetStockObject(BLACK_BRUSH)));
    screen = winsim::internal::window_dc(fake_window(), 40, 30);
}

// Each case misuses GDI once; Windows would refuse it or leave a dangling object.
TEST(GdiMisuse, EachMisuseIsRecordedAndRefusedWhereWindowsRefuses) {
    struct misuse_case {
        const char* name;
        const char* recorded;  // part of the record
        std::function<void(HDC screen)> act;
    };
    const misuse_case cases[] = {
        {"deleting the selected bitmap", "still selected",
         [](HDC screen) {
             HDC dc = CreateCompatibleDC(screen);
             HBITMAP bmp = CreateCompatibleBitmap(screen, 2, 2);
             HGDIOBJ old = SelectObject(dc, bmp);
             EXPECT_FALSE(DeleteObject(bmp));
             EXPECT_TRUE(winsim::gdi_object_alive(bmp));
             SelectObject(dc, old);
             EXPECT_TRUE(DeleteObject(bmp));
             DeleteDC(dc);
         }},
        {"deleting a font selected into a window DC", "still selected",
         [](HDC screen) {
             HFONT font = CreateFontW(-16, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0, L"Arial");
             HGDIOBJ old = SelectObject(screen, font);
             EXPECT_FALSE(DeleteObject(font));
             SelectObject(screen, old);
             EXPECT_TRUE(DeleteObject(font));
         }},
        {"deleting a DC with its bitmap selected", "bitmap is still selected",
         [](HDC screen) {
             HDC dc = CreateCompatibleDC(screen);
             HBITMAP bmp = CreateCompatibleBitmap(screen, 2, 2);
             SelectObject(dc, bmp);
             EXPECT_TRUE(DeleteDC(dc));
             EXPECT_TRUE(DeleteObject(bmp));  // it left the DC with it and can go now
         }},
        {"filling with a deleted brush", "already deleted",
         [](HDC screen) {
             HBRUSH brush = CreateSolidBrush(red);
             DeleteObject(brush);
             RECT r{0, 0, 4, 4};
             EXPECT_EQ(FillRect(screen, &r, brush), 0);
             EXPECT_EQ(GetPixel(screen, 1, 1), 0x000000u);
         }},
        {"deleting twice", "already deleted",
         [](HDC) {
             HBRUSH brush = CreateSolidBrush(red);
             EXPECT_TRUE(DeleteObject(brush));
             EXPECT_FALSE(DeleteObject(brush));
         }},
        {"drawing on a deleted DC", "already deleted",
         [](HDC screen) {
             HDC dc = CreateCompatibleDC(screen);
             DeleteDC(dc);
             RECT r{0, 0, 10, 10};
             EXPECT_EQ(DrawTextA(dc, "x", -1, &r, 0), 0);
         }},
        {"selecting a bitmap another DC holds", "another device context",
         [](HDC screen) {
             HDC a = CreateCompatibleDC(screen), b = CreateCompatibleDC(screen);
             HBITMAP bmp = CreateCompatibleBitmap(screen, 2, 2);
             HGDIOBJ old = SelectObject(a, bmp);
             EXPECT_EQ(SelectObject(b, bmp), nullptr);
             SelectObject(a, old);
             DeleteObject(bmp);
             DeleteDC(a);
             DeleteDC(b);
         }},
        {"a handle that is not GDI's", "not a GDI object",
         [](HDC) { EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(uintptr_t{0x1234}))); }},
        {"DeleteDC on a window's DC", "ReleaseDC",
         [](HDC screen) { EXPECT_FALSE(DeleteDC(screen)); }},
        {"a brush where a DC belongs", "not a device context",
         [](HDC) {
             HBRUSH brush = CreateSolidBrush(red);
             EXPECT_EQ(SetBkMode(reinterpret_cast<HDC>(brush), TRANSPARENT), 0);
             DeleteObject(brush);
         }},
    };
    for (const misuse_case& c : cases) {
        SCOPED_TRACE(c.name);
        winsim::reset();
        HDC screen = winsim::internal::window_dc(fake_window(), 8, 8);
        c.act(screen);
        ASSERT_EQ(winsim::gdi_misuses().size(), 1u) << misuses_text();
        EXPECT_NE(winsim::gdi_misuses()[0].find(c.recorded), std::string::npos) << winsim::gdi_misuses()[0];
        EXPECT_EQ(winsim::live_gdi_objects(), 0u);
    }
}

TEST_F(GdiTest, NullHandlesFailQuietlyAsAfterAFailedCreation) {
    RECT r{0, 0, 4, 4};
    EXPECT_EQ(SelectObject(screen, nullptr), nullptr);
    EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_BRUSH)), nullptr);
    EXPECT_EQ(FillRect(screen, &r, nullptr), 0);
    EXPECT_EQ(FillRect(nullptr, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    EXPECT_FALSE(BitBlt(screen, 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_FALSE(DeleteDC(nullptr));
    EXPECT_EQ(DrawTextA(nullptr, "x", -1, &r, 0), 0);
    // TearDown checks that none of it was recorded as misuse.
}

TEST_F(GdiTest, InjectedFaultsReturnNullAndCreateNothing) {
    struct fault_case {
        winsim::api which;
        std::function<HGDIOBJ()> create;
    };
    HDC screen_dc = screen;
    const fault_case cases[] = {
        {winsim::api::CreateSolidBrush, [] { return CreateSolidBrush(red); }},
        {winsim::api::CreateFontW,
         [] { return CreateFontW(-16, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0, L"Arial"); }},
        {winsim::api::CreateCompatibleDC, [screen_dc] { return CreateCompatibleDC(screen_dc); }},
        {winsim::api::CreateCompatibleBitmap, [screen_dc] { return CreateCompatibleBitmap(screen_dc, 4, 4); }},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.which));
        winsim::fail_nth(c.which, 2, ERROR_NOT_ENOUGH_MEMORY);
        HGDIOBJ first = c.create();
        ASSERT_NE(first, nullptr);
        SetLastError(0);
        EXPECT_EQ(c.create(), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        EXPECT_EQ(winsim::live_gdi_objects(), 1u);
        HGDIOBJ third = c.create();
        EXPECT_NE(third, nullptr);
        for (HGDIOBJ o : {first, third}) {
            if (c.which == winsim::api::CreateCompatibleDC) {
                DeleteDC(static_cast<HDC>(o));
            } else {
                DeleteObject(o);
            }
        }
    }
}

TEST_F(GdiTest, AWindowPresentsItsSurfaceAsAFrame) {
    HWND window = fake_window(3);
    EXPECT_EQ(winsim::frames_presented(window), 0);
    EXPECT_EQ(winsim::frame_pixel(window, 0, 0), CLR_INVALID);

    HDC win = winsim::internal::window_dc(window, 30, 20);
    winsim::internal::begin_frame(window);
    fill_rect(win, RECT{0, 0, 30, 20}, 0xF0F0F0);
    fill_rect(win, RECT{10, 5, 20, 15}, red);
    RECT label{0, 0, 30, 10};
    DrawTextA(win, "one", -1, &label, 0);
    winsim::internal::present_frame(window);
    EXPECT_EQ(winsim::frames_presented(window), 1);
    EXPECT_EQ(winsim::frame_width(window), 30);
    EXPECT_EQ(winsim::frame_height(window), 20);
    EXPECT_EQ(winsim::frame_pixel(window, 10, 5), red);
    EXPECT_EQ(winsim::frame_pixel(window, 20, 15), 0xF0F0F0u);
    EXPECT_EQ(winsim::frame_pixel(window, 30, 0), CLR_INVALID);
    EXPECT_EQ(winsim::frame_blits(window), 0);
    ASSERT_EQ(winsim::frame_texts(window).size(), 1u);

    // The next paint starts with the pixels on screen but no texts; drawing after the frame was
    // presented does not change it.
    winsim::internal::begin_frame(window);
    DrawTextA(win, "two", -1, &label, 0);
    EXPECT_EQ(winsim::frame_texts(window)[0].text, "one");
    winsim::internal::present_frame(window);
    EXPECT_EQ(winsim::frames_presented(window), 2);
    EXPECT_EQ(winsim::frame_pixel(window, 15, 10), red);
    ASSERT_EQ(winsim::frame_texts(window).size(), 1u);
    EXPECT_EQ(winsim::frame_texts(window)[0].text, "two");

    // A larger client area keeps what was drawn and grows the same DC.
    EXPECT_EQ(winsim::internal::window_dc(window, 50, 40), win);
    winsim::internal::begin_frame(window);
    winsim::internal::present_frame(window);
    EXPECT_EQ(winsim::frame_width(window), 50);
    EXPECT_EQ(winsim::frame_pixel(window, 19, 14), red);
    EXPECT_EQ(winsim::frame_pixel(window, 45, 35), 0x000000u);

    // Once the window is gone its frame is still readable, its DC is not.
    winsim::internal::forget_window(window);
    EXPECT_EQ(winsim::frame_pixel(window, 10, 5), red);
    EXPECT_FALSE(winsim::gdi_object_alive(win));
    EXPECT_EQ(winsim::live_gdi_objects(), 0u);
}

TEST_F(GdiTest, AForgottenWindowsDcIsDeadAndAReusedHandleStartsAfresh) {
    HWND window = fake_window(4);
    HDC win = winsim::internal::window_dc(window, 10, 10);
    winsim::internal::begin_frame(window);
    winsim::internal::present_frame(window);
    winsim::internal::forget_window(window);
    RECT r{0, 0, 5, 5};
    EXPECT_EQ(FillRect(win, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    ASSERT_EQ(winsim::gdi_misuses().size(), 1u);
    EXPECT_NE(winsim::gdi_misuses()[0].find("already deleted"), std::string::npos);

    HDC again = winsim::internal::window_dc(window, 10, 10);
    EXPECT_NE(again, win);
    EXPECT_EQ(winsim::frames_presented(window), 0);
    winsim::reset();  // the misuse above was intended
    screen = winsim::internal::window_dc(fake_window(), 40, 30);
}

// The whole road through user32: a window paints off-screen and blits once, as the program's
// main view does, and EndPaint presents what reached the window.
LRESULT CALLBACK double_buffered_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wparam, lparam);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bmp = CreateCompatibleBitmap(hdc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(mem, bmp);
    HBRUSH grey = CreateSolidBrush(0xF0F0F0);
    FillRect(mem, &client, grey);
    DeleteObject(grey);
    RECT tile{20, 10, 70, 60};
    FrameRect(mem, &tile, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(mem, TRANSPARENT);
    DrawTextA(mem, "tile", -1, &tile, DT_CENTER);
    BitBlt(hdc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    EndPaint(hwnd, &ps);
    return 0;
}

TEST(GdiWindow, APaintThroughBeginPaintPresentsTheBlittedFrame) {
    winsim::reset();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = double_buffered_proc;
    wc.hInstance = winsim::module_instance();
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = L"GdiPaintTest";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND hwnd = CreateWindowExW(0, L"GdiPaintTest", L"paint", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr,
                                winsim::module_instance(), nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    winsim::pump();

    ASSERT_EQ(winsim::frames_presented(hwnd), 1);
    EXPECT_EQ(winsim::frame_width(hwnd), 120);
    EXPECT_EQ(winsim::frame_height(hwnd), 80);
    EXPECT_EQ(winsim::frame_blits(hwnd), 1);
    EXPECT_EQ(winsim::frame_pixel(hwnd, 20, 10), 0x000000u);   // the frame's corner
    EXPECT_EQ(winsim::frame_pixel(hwnd, 69, 59), 0x000000u);   // its far corner, inside
    EXPECT_EQ(winsim::frame_pixel(hwnd, 70, 60), 0xF0F0F0u);   // not the class's white erase
    EXPECT_EQ(winsim::frame_pixel(hwnd, 119, 79), 0xF0F0F0u);
    ASSERT_EQ(winsim::frame_texts(hwnd).size(), 1u);
    EXPECT_EQ(winsim::frame_texts(hwnd)[0].text, "tile");
    EXPECT_EQ(winsim::frame_texts(hwnd)[0].bk_mode, TRANSPARENT);

    // A second paint is a new frame with its own texts, not the sum of both.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    EXPECT_EQ(winsim::frames_presented(hwnd), 2);
    EXPECT_EQ(winsim::frame_texts(hwnd).size(), 1u);
    EXPECT_EQ(winsim::frame_blits(hwnd), 1);

    DestroyWindow(hwnd);
    EXPECT_EQ(winsim::frame_pixel(hwnd, 20, 10), 0x000000u);
    EXPECT_EQ(winsim::live_gdi_objects(), 0u);
    EXPECT_TRUE(winsim::gdi_misuses().empty()) << misuses_text();
}

}  // namespace
