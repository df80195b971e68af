// The main window as the view tests see it: made as WinMain makes it, with the view's colours,
// and the text runs, pixels and GDI accounting of its last frame at hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/actuation_run.h"
#include "app/frames.h"
#include "app/main_window.h"
#include "app/mapping_window.h"
#include "app/sampling.h"
#include "input/hid_rules.h"
#include "input/report_rate.h"
#include "support/frame_time.h"
#include "support/main_window.h"
#include "support/work_dir.h"
#include "view/frame_clock.h"
#include "winsim/control.h"

namespace test_support {

constexpr COLORREF background = 0xF0F0F0;
constexpr COLORREF black = 0x000000;
constexpr COLORREF red = 0x0000FF;
constexpr COLORREF white = 0xFFFFFF;
constexpr COLORREF source_green = 0xC8FFC8;
constexpr COLORREF target_magenta = 0xFFC8FF;
constexpr COLORREF meter_grey = 0xC8C8C8;
constexpr COLORREF button_face = 0xDCDCDC;
constexpr UINT device_format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

inline bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string show(const RECT& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

// What a text run must look like: its rectangle, format and colour, and the font it used.
struct expected_text {
    std::string text;
    RECT rect;
    UINT format;
    COLORREF color;
    int height;
    int weight;
};

// What the window shows: every pixel, and the text runs in a fixed order (runs drawn at
// different times land in the run list in a different order, which the screen does not show).
struct picture {
    std::vector<COLORREF> pixels;
    std::vector<std::tuple<std::string, LONG, LONG, LONG, LONG, UINT, COLORREF, std::string, int, int, int>> runs;
};

inline picture picture_of(HWND hwnd) {
    picture p;
    const int w = winsim::frame_width(hwnd);
    const int h = winsim::frame_height(hwnd);
    p.pixels.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            p.pixels.push_back(winsim::frame_pixel(hwnd, x, y));
        }
    }
    for (const winsim::text_run& r : winsim::frame_texts(hwnd)) {
        p.runs.emplace_back(r.text, r.rect.left, r.rect.top, r.rect.right, r.rect.bottom, r.format, r.color, r.face,
                            r.height, r.weight, r.bk_mode);
    }
    std::sort(p.runs.begin(), p.runs.end());
    return p;
}

// The main window as WinMain makes it, its mapping table set up and the window shown; the rows
// come with each test (fill_rows).
class ViewPaintTest : public ::testing::Test {
protected:
    monitor_state state = {};
    // A finished test rewrites top_scores.bin in the working directory: keep it out of the tree.
    test_support::scoped_work_dir work_dir;

    void SetUp() override {
        winsim::reset();

        ASSERT_NE(test_support::open_main_window(&state), nullptr);
        ASSERT_NE(state.font, nullptr);
        init_mapping(&state.mapping);
        state.start_button_rect = {300, 550, 500, 590};
        state.best_rate = 10.0f;
        ShowWindow(state.hwnd, SW_SHOW);
        winsim::pump();
    }

    void TearDown() override {
        release_resources(&state);
    }

    void fill_rows(int count, const char* device = "Test Pad") {
        test_support::fill_button_rows(&state, count, device);
    }

    // A frame of the record as it stands, shown as the frame timer shows one (without a back
    // buffer, through the paint it asks for): a test whose time is up ends first.
    void paint() {
        end_test_on_time(&state);
        render_next_frame(&state);
        UpdateWindow(state.hwnd);
    }

    // A test counting `count` actuations of row `input` that began `elapsed` ms ago.
    void run_test(int input, int count, DWORD elapsed) {
        state.test_ready = 1;
        state.test_running = 1;
        state.test_input = input;
        state.test_count = count;
        state.test_start_tick = winsim::tick() - elapsed;
    }

    COLORREF px(int x, int y) const { return winsim::frame_pixel(state.hwnd, x, y); }

    const std::vector<winsim::text_run>& texts() const { return winsim::frame_texts(state.hwnd); }

    const winsim::text_run* find_text(const std::string& text) const {
        for (const winsim::text_run& run : texts()) {
            if (run.text == text) {
                return &run;
            }
        }
        return nullptr;
    }

    const winsim::text_run* find_text_at(const RECT& rect) const {
        for (const winsim::text_run& run : texts()) {
            if (same_rect(run.rect, rect)) {
                return &run;
            }
        }
        return nullptr;
    }

    void expect_text(const expected_text& want) const {
        SCOPED_TRACE("text \"" + want.text + "\"");
        const winsim::text_run* run = find_text(want.text);
        ASSERT_NE(run, nullptr);
        EXPECT_TRUE(same_rect(run->rect, want.rect)) << show(run->rect) << " drawn, " << show(want.rect) << " wanted";
        EXPECT_EQ(run->format, want.format);
        EXPECT_EQ(run->color, want.color);
        EXPECT_EQ(run->face, "Arial");
        EXPECT_EQ(run->height, want.height);
        EXPECT_EQ(run->weight, want.weight);
        EXPECT_EQ(run->bk_mode, TRANSPARENT);
    }

    // Every pixel of the rectangle has the colour (pixels outside the frame do not count).
    ::testing::AssertionResult area_is(const RECT& r, COLORREF color) const {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF got = px(x, y);
                if (got != CLR_INVALID && got != color) {
                    char message[96];
                    std::snprintf(message, sizeof(message), "pixel (%d, %d) is 0x%06X, not 0x%06X", x, y,
                                  static_cast<unsigned>(got), static_cast<unsigned>(color));
                    return ::testing::AssertionFailure() << message;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Row i's tile at its place: a one-pixel black frame round the fill, background beside it.
    void expect_tile(int i, COLORREF fill) const {
        SCOPED_TRACE("tile " + std::to_string(i));
        const int left = 20 + 80 * (i % 8);
        const int top = 100 + 80 * (i / 8);
        const int right = left + 50;
        const int bottom = top + 50;
        EXPECT_TRUE(area_is(RECT{left, top, right, top + 1}, black));
        EXPECT_TRUE(area_is(RECT{left, bottom - 1, right, bottom}, black));
        EXPECT_TRUE(area_is(RECT{left, top, left + 1, bottom}, black));
        EXPECT_TRUE(area_is(RECT{right - 1, top, right, bottom}, black));
        EXPECT_TRUE(area_is(RECT{left + 1, top + 1, right - 1, bottom - 1}, fill));
        EXPECT_EQ(px(left - 1, top), background);
        EXPECT_EQ(px(right, top), background);
        EXPECT_EQ(px(left, bottom), background);
    }

    // The objects a paint may leave behind: none. The main font stays alive and the record's.
    void expect_clean_paints(int paints, size_t live_before) {
        HFONT font = state.font;
        for (int k = 0; k < paints; ++k) {
            paint();
        }
        EXPECT_EQ(winsim::live_gdi_objects(), live_before);
        EXPECT_TRUE(winsim::gdi_misuses().empty()) << winsim::gdi_misuses().front();
        EXPECT_EQ(state.font, font);
        EXPECT_TRUE(winsim::gdi_object_alive(font));
    }
};

}  // namespace test_support
