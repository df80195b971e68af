// Scrolling the main view when the window is shorter than it: the scroll bar's range and page,
// the bar's and the wheel's steps, the band the paint shows, and clicks read through the
// scroll position.
#include <gtest/gtest.h>

#include <string>

#include "app/main_window.h"
#include "app/sampling.h"
#include "app/view_scroll.h"
#include "support/frame_time.h"
#include "support/main_window.h"
#include "winsim/control.h"

namespace {

constexpr COLORREF white = 0xFFFFFF;
constexpr COLORREF black = 0x000000;
constexpr COLORREF source_green = 0xC8FFC8;

class ViewScrollTest : public ::testing::Test {
protected:
    monitor_state state = {};

    void SetUp() override {
        winsim::reset();
        ASSERT_NE(test_support::open_main_window(&state), nullptr);
        test_support::fill_button_rows(&state, 64);
        init_mapping(&state.mapping);
        state.start_button_rect = {300, 550, 500, 590};
        ShowWindow(state.hwnd, SW_SHOW);
        SetFocus(state.hwnd);
        winsim::pump();
    }

    void TearDown() override { release_resources(&state); }

    bool bar_shown() const {
        winsim::window_info info;
        return winsim::get_window(state.hwnd, &info) && (info.style & WS_VSCROLL) != 0;
    }
    RECT client() const {
        RECT r = {};
        GetClientRect(state.hwnd, &r);
        return r;
    }
    // What the window system asks for: the window shows its last frame again.
    void repaint() {
        InvalidateRect(state.hwnd, nullptr, FALSE);
        UpdateWindow(state.hwnd);
    }
    // The next frame tick: what changed since the last frame shows.
    void next_frame() {
        winsim::advance(test_support::frame_ms);
        winsim::pump();
    }
};

TEST_F(ViewScrollTest, TheBarShowsOnlyWhileTheViewIsTallerThanTheWindow) {
    set_view_height(&state, 700);
    EXPECT_FALSE(bar_shown());

    set_view_height(&state, 1000);
    ASSERT_TRUE(bar_shown());
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(state.hwnd, SB_VERT, &si));
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 999);
    EXPECT_EQ(si.nPage, 700u);
    EXPECT_EQ(client().bottom, 700);

    winsim::post_vscroll(state.hwnd, SB_BOTTOM);
    winsim::pump();
    EXPECT_EQ(state.window.view_scroll_y, 300);
    // A view that fits again takes the bar away and shows its top.
    set_view_height(&state, 650);
    EXPECT_FALSE(bar_shown());
    EXPECT_EQ(state.window.view_scroll_y, 0);
}

TEST_F(ViewScrollTest, TheBarAndTheWheelMoveTheViewWithinItsRange) {
    set_view_height(&state, 1000);  // 300 px to scroll through
    struct step {
        const char* what;
        int code;    // a scroll bar code, or -1 for the wheel
        int amount;  // the thumb's place, or the wheel's delta
        int expected;
    };
    const step steps[] = {
        {"arrow down: one line", SB_LINEDOWN, 0, 20},
        {"page down: a client height, kept to the end", SB_PAGEDOWN, 0, 300},
        {"arrow down at the end", SB_LINEDOWN, 0, 300},
        {"page up", SB_PAGEUP, 0, 0},
        {"arrow up at the top", SB_LINEUP, 0, 0},
        {"thumb dragged", SB_THUMBTRACK, 150, 150},
        {"thumb let go past the end", SB_THUMBPOSITION, 900, 300},
        {"wheel toward the user: three lines down", -1, -WHEEL_DELTA, 300},
        {"wheel away: three lines up", -1, WHEEL_DELTA, 240},
        {"half a notch: nothing yet", -1, WHEEL_DELTA / 2, 240},
        {"the other half: three lines", -1, WHEEL_DELTA / 2, 180},
        {"two notches at once", -1, 2 * WHEEL_DELTA, 60},
        {"top", SB_TOP, 0, 0},
        {"bottom", SB_BOTTOM, 0, 300},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.code < 0) {
            winsim::post_wheel(s.amount);
        } else {
            winsim::post_vscroll(state.hwnd, s.code, s.amount);
        }
        winsim::pump();
        EXPECT_EQ(state.window.view_scroll_y, s.expected);
        SCROLLINFO si = {};
        si.cbSize = sizeof(si);
        si.fMask = SIF_POS;
        ASSERT_TRUE(GetScrollInfo(state.hwnd, SB_VERT, &si));
        EXPECT_EQ(si.nPos, s.expected);
    }
}

TEST_F(ViewScrollTest, ALineIsScaledToTheWindowsDpi) {
    state.window.dpi = 144;
    set_view_height(&state, 2000);
    winsim::post_vscroll(state.hwnd, SB_LINEDOWN);
    winsim::post_wheel(-WHEEL_DELTA);
    winsim::pump();
    EXPECT_EQ(state.window.view_scroll_y, 30 + 90);
}

TEST_F(ViewScrollTest, ThePaintShowsTheBandScrolledTo) {
    set_view_height(&state, 1000);
    winsim::post_vscroll(state.hwnd, SB_THUMBPOSITION, 150);
    winsim::pump();
    repaint();
    // Tile 8 spans y 180 to 230 in the view: 30 to 80 in the window.
    EXPECT_EQ(winsim::frame_pixel(state.hwnd, 45, 29), 0xF0F0F0u);
    EXPECT_EQ(winsim::frame_pixel(state.hwnd, 45, 30), black);
    EXPECT_EQ(winsim::frame_pixel(state.hwnd, 45, 55), white);
    // Texts move with their pixels: the label BTN9 under tile 8 is at 155 + 80 - 150.
    // The state characters at y 20 to 50 are out of sight above the window.
    bool label_seen = false;
    for (const winsim::text_run& run : winsim::frame_texts(state.hwnd)) {
        if (run.text == "BTN9") {
            label_seen = true;
            EXPECT_EQ(run.rect.top, 235 - 150);
        }
        EXPECT_NE(run.text, std::string(state.input_state_text));
    }
    EXPECT_TRUE(label_seen);
    EXPECT_EQ(winsim::frame_height(state.hwnd), 700);
    EXPECT_TRUE(winsim::gdi_misuses().empty());
}

TEST_F(ViewScrollTest, ClicksHitWhatIsUnderThePointerInTheScrolledView) {
    set_view_height(&state, 1000);
    winsim::post_vscroll(state.hwnd, SB_THUMBPOSITION, 150);
    winsim::pump();
    // The start button {300, 550, 500, 590} is at 400 to 440 in the window now.
    winsim::post_click(state.hwnd, 400, 420);
    winsim::pump();
    EXPECT_EQ(state.test_ready, 1);

    state.test_ready = 0;
    state.mapping.selecting = 1;
    state.mapping.pending_operation = mapping_type::duplicate;
    state.mapping.selected_source = -1;
    state.mapping.selected_target = -1;
    // Window (45, 105) would be tile 0 unscrolled; in the view it is (45, 255), just above
    // tile 16: no tile. Window (45, 130) is view (45, 280): tile 16.
    winsim::post_click(state.hwnd, 45, 105);
    winsim::pump();
    EXPECT_EQ(state.mapping.selected_source, -1);
    winsim::post_click(state.hwnd, 45, 130);
    winsim::pump();
    EXPECT_EQ(state.mapping.selected_source, 16);
    next_frame();
    EXPECT_EQ(winsim::frame_pixel(state.hwnd, 45, 130), source_green);
}

}  // namespace
