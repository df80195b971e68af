// The main window at a display scale: the DPI it starts at (GetDpiForWindow, or the system's
// where that function is missing), and a change of DPI while the program runs: the fonts made
// again at the new size and the old ones released, the suggested frame taken, the view redrawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/sampling.h"
#include "platform/dpi.h"
#include "support/input_support.h"
#include "winsim/control.h"

namespace {

class DpiTest : public ::testing::Test {
protected:
    void SetUp() override {
        winsim::reset();
        winsim::on_loop_ran_dry([] { ADD_FAILURE() << "the message loop idled with nothing left to play"; });
        // A pad of 12 buttons: the grid, its labels and the texts have something to show.
        test_support::synthetic_pad pad;
        pad.buttons = 12;
        winsim::add_hid_device(pad.descriptor(), "\\\\?\\HID#VID_1234&PID_5678#1#{pad}");
    }

    static HWND main_window() { return winsim::find_window("VantorelClass", "Vantorel"); }
    static monitor_state* state_of(HWND hwnd) {
        return reinterpret_cast<monitor_state*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    static void script_close() {
        winsim::script([] { winsim::close_window(main_window()); });
    }
    static int font_height(HGDIOBJ font) {
        winsim::font_info info;
        return winsim::get_font(font, &info) ? info.height : 0;
    }
    // The heights the texts of the last frame were drawn at, by text.
    static int text_height(const std::string& text) {
        for (const winsim::text_run& run : winsim::frame_texts(main_window())) {
            if (run.text == text) return run.height;
        }
        return 0;
    }
};

TEST_F(DpiTest, TheWindowStartsAtItsMonitorsDpiOrTheSystemsWhereUser32CannotSay) {
    struct start {
        UINT system_dpi;
        bool per_monitor_api;
        int main_font;  // -16 px at 96 DPI
    };
    for (const start& s : {start{120, true, -20}, start{144, false, -24}, start{96, false, -16}}) {
        SCOPED_TRACE(testing::Message() << s.system_dpi << (s.per_monitor_api ? " per monitor" : " system only"));
        SetUp();
        winsim::set_system_dpi(s.system_dpi);
        winsim::set_per_monitor_dpi_api(s.per_monitor_api);
        UINT dpi = 0;
        int main_font = 0;
        winsim::script([&] {
            dpi = state_of(main_window())->window.dpi;
            main_font = font_height(state_of(main_window())->font);
        });
        script_close();
        ASSERT_EQ(winsim::run_winmain(), 0);
        EXPECT_EQ(dpi, s.system_dpi);
        EXPECT_EQ(main_font, s.main_font);
    }
}

TEST_F(DpiTest, ADpiChangeWhileRunningRemakesTheFontsReleasesTheOldOnesAndRedraws) {
    struct observed {
        UINT dpi;
        int main_font;
        bool old_font_alive;
        size_t gdi_objects;
        int label_height;
        int state_text_height;
        RECT frame;
        RECT client;
        RECT button;
        COLORREF tile0_corner;  // where tile 0's frame starts at this DPI
        COLORREF tile0_face;
    };
    std::vector<observed> seen;
    HGDIOBJ previous_font = nullptr;
    auto observe = [&] {
        monitor_state* state = state_of(main_window());
        observed o = {};
        o.dpi = state->window.dpi;
        o.main_font = font_height(state->font);
        o.old_font_alive = previous_font != nullptr && previous_font != state->font &&
                           winsim::gdi_object_alive(previous_font);
        o.gdi_objects = winsim::live_gdi_objects();
        o.label_height = text_height("BTN1");
        o.state_text_height = text_height(state->input_state_text);
        GetWindowRect(main_window(), &o.frame);
        GetClientRect(main_window(), &o.client);
        o.button = state->start_button_rect;
        const int d = static_cast<int>(state->window.dpi);
        o.tile0_corner = winsim::frame_pixel(main_window(), MulDiv(20, d, 96), MulDiv(100, d, 96));
        o.tile0_face = winsim::frame_pixel(main_window(), MulDiv(20, d, 96) + 1, MulDiv(100, d, 96) + 1);
        previous_font = state->font;
        seen.push_back(o);
    };
    // A monitor at 200% is a large one: the window at 192 DPI is larger than 1920 by 1200.
    winsim::set_monitor(RECT{0, 0, 3840, 2400}, RECT{0, 0, 3840, 2360});
    winsim::script(observe);
    for (UINT dpi : {144u, 120u, 192u, 96u}) {
        winsim::script([dpi] { winsim::set_window_dpi(main_window(), dpi); });
        winsim::script(observe);  // after the repaint the change asked for
    }
    script_close();
    ASSERT_EQ(winsim::run_winmain(), 0);

    ASSERT_EQ(seen.size(), 5u);
    // The 96-DPI figures times 1.5, 1.25 and 2, rounded as MulDiv rounds (687.5 to 688).
    const struct {
        UINT dpi;
        int main_font, label_font;
        LONG client_width, client_height;
        LONG button_left, button_top, button_bottom;
    } want[] = {
        // clang-format off
        {96, -16, -12, 800, 700, 300, 550, 590},
        {144, -24, -18, 1200, 1050, 450, 825, 885},
        {120, -20, -15, 1000, 875, 375, 688, 738},
        {192, -32, -24, 1600, 1400, 600, 1100, 1180},
        {96, -16, -12, 800, 700, 300, 550, 590},
        // clang-format on
    };
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(testing::Message() << want[i].dpi << " DPI");
        EXPECT_EQ(seen[i].dpi, want[i].dpi);
        EXPECT_EQ(seen[i].main_font, want[i].main_font);
        EXPECT_EQ(seen[i].state_text_height, want[i].main_font);
        EXPECT_EQ(seen[i].label_height, want[i].label_font);
        EXPECT_FALSE(seen[i].old_font_alive);
        // One font in, one out: the count of live objects never grows.
        EXPECT_EQ(seen[i].gdi_objects, seen[0].gdi_objects);
        // The top-left stays where the window was; the client area is the view's at the new DPI.
        EXPECT_EQ(seen[i].frame.left, seen[0].frame.left);
        EXPECT_EQ(seen[i].frame.top, seen[0].frame.top);
        EXPECT_EQ(seen[i].client.right, want[i].client_width);
        EXPECT_EQ(seen[i].client.bottom, want[i].client_height);
        // What a click is tested against, and where the tiles are drawn, moved with it.
        EXPECT_EQ(seen[i].button.left, want[i].button_left);
        EXPECT_EQ(seen[i].button.top, want[i].button_top);
        EXPECT_EQ(seen[i].button.bottom, want[i].button_bottom);
        EXPECT_EQ(seen[i].tile0_corner, 0x000000u);
        EXPECT_EQ(seen[i].tile0_face, 0xFFFFFFu);
    }
    EXPECT_TRUE(winsim::gdi_misuses().empty());
    EXPECT_EQ(winsim::live_gdi_objects(), 0u);
}

TEST_F(DpiTest, AtStartTheWindowIsSizedAndDrawnForItsDpi) {
    // The client area and the button's edges: 800, 700, 300 and 500 px at 96 DPI, scaled.
    const struct {
        UINT dpi;
        LONG client_width, client_height, button_left, button_right;
    } starts[] = {{96, 800, 700, 300, 500}, {120, 1000, 875, 375, 625}, {144, 1200, 1050, 450, 750}};
    for (const auto& start : starts) {
        const UINT dpi = start.dpi;
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        SetUp();
        winsim::set_system_dpi(dpi);
        const int d = static_cast<int>(dpi);
        RECT client = {};
        RECT button = {};
        bool bar = true;
        COLORREF corner = 0, face = 0, gap = 0;
        std::string armed;
        winsim::script([&] {
            HWND hwnd = main_window();
            GetClientRect(hwnd, &client);
            button = state_of(hwnd)->start_button_rect;
            winsim::window_info info;
            winsim::get_window(hwnd, &info);
            bar = (info.style & WS_VSCROLL) != 0;
            // Tile 11 (column 3, grid row 1) at 96 DPI: {260, 180, 310, 230}.
            corner = winsim::frame_pixel(hwnd, MulDiv(260, d, 96), MulDiv(180, d, 96));
            face = winsim::frame_pixel(hwnd, MulDiv(310, d, 96) - 2, MulDiv(230, d, 96) - 2);
            gap = winsim::frame_pixel(hwnd, MulDiv(310, d, 96), MulDiv(200, d, 96));
            testing::internal::CaptureStdout();
            // The middle of the scaled button.
            winsim::post_click(hwnd, MulDiv(400, d, 96), MulDiv(570, d, 96));
        });
        winsim::script([&] { armed = testing::internal::GetCapturedStdout(); });
        script_close();
        ASSERT_EQ(winsim::run_winmain(), 0);
        EXPECT_EQ(client.right, start.client_width);
        EXPECT_EQ(client.bottom, start.client_height);
        EXPECT_FALSE(bar);
        EXPECT_EQ(button.left, start.button_left);
        EXPECT_EQ(button.right, start.button_right);
        EXPECT_EQ(corner, 0x000000u);
        EXPECT_EQ(face, 0xFFFFFFu);
        EXPECT_EQ(gap, 0xF0F0F0u);
        EXPECT_NE(armed.find("Start button clicked"), std::string::npos) << armed;
    }
}

TEST_F(DpiTest, AViewTallerThanTheWorkAreaMakesTheWindowAsTallAsItCanBeAndScrolls) {
    // A 64-row controller at 150% on a 1366 by 768 laptop screen: the view is 1515 px tall.
    test_support::synthetic_pad big;
    big.buttons = 60;
    big.axes = {0x30, 0x31, 0x32, 0x33};
    winsim::reset();
    winsim::on_loop_ran_dry([] { ADD_FAILURE() << "the message loop idled with nothing left to play"; });
    winsim::add_hid_device(big.descriptor(), "\\\\?\\HID#VID_1234&PID_9999#1#{big}");
    winsim::set_system_dpi(144);
    winsim::set_monitor(RECT{0, 0, 1366, 768}, RECT{0, 0, 1366, 728});
    RECT frame = {}, client = {};
    bool bar = false;
    LONG view_height = 0;
    int scroll_after_wheel = 0;
    COLORREF last_row_face = 0;
    int source = -2;
    winsim::script([&] {
        HWND hwnd = main_window();
        GetWindowRect(hwnd, &frame);
        GetClientRect(hwnd, &client);
        winsim::window_info info;
        winsim::get_window(hwnd, &info);
        bar = (info.style & WS_VSCROLL) != 0;
        view_height = state_of(hwnd)->window.view_height;
        SetFocus(hwnd);
        // Far down: the wheel stops at the view's end.
        for (int i = 0; i < 20; ++i) winsim::post_wheel(-WHEEL_DELTA);
    });
    winsim::script([&] {
        HWND hwnd = main_window();
        monitor_state* state = state_of(hwnd);
        scroll_after_wheel = state->window.view_scroll_y;
        // Tile 63 {870, 990, 945, 1065} at 150%, shown scrolled up by the scroll position.
        last_row_face = winsim::frame_pixel(hwnd, 900, 1020 - scroll_after_wheel);
        state->mapping.selecting = 1;
        state->mapping.pending_operation = mapping_type::swap;
        state->mapping.selected_source = -1;
        state->mapping.selected_target = -1;
        winsim::post_click(hwnd, 900, 1020 - scroll_after_wheel);
    });
    winsim::script([&] { source = state_of(main_window())->mapping.selected_source; });
    script_close();
    ASSERT_EQ(winsim::run_winmain(), 0);

    EXPECT_EQ(view_height, 1515);
    EXPECT_GE(frame.top, 0);
    EXPECT_EQ(frame.bottom, 728);  // as tall as the work area allows
    EXPECT_TRUE(bar);
    EXPECT_EQ(client.right, 1200);  // the scroll bar beside the view, not over it
    EXPECT_LT(client.bottom, 1515);
    EXPECT_EQ(scroll_after_wheel, 1515 - client.bottom);
    EXPECT_EQ(last_row_face, 0xFFFFFFu);
    EXPECT_EQ(source, 63);
}

TEST_F(DpiTest, AFontThatCannotBeMadeAtTheNewDpiLeavesTheOldOneInUse) {
    HGDIOBJ before = nullptr;
    HGDIOBJ after = nullptr;
    winsim::script([&] {
        before = state_of(main_window())->font;
        winsim::fail_nth(winsim::api::CreateFontW, 1);
        winsim::set_window_dpi(main_window(), 144);
        after = state_of(main_window())->font;
    });
    script_close();
    ASSERT_EQ(winsim::run_winmain(), 0);
    EXPECT_NE(before, nullptr);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(winsim::gdi_misuses().empty());
    EXPECT_EQ(winsim::live_gdi_objects(), 0u);
}

// Any program may send WM_DPICHANGED: whatever its rectangle, the frame taken is one a window can
// have, computed without overflow.
TEST(SuggestedFrame, IsHeldToWhatAWindowCanBe) {
    struct row {
        RECT suggested;
        window_frame want;
    };
    // The largest frame the system gives a window here: 1936 by 1216.
    const row rows[] = {
        {{100, 50, 1300, 1100}, {100, 50, 1200, 1050}},
        {{-1900, -20, -100, 700}, {-1900, -20, 1800, 720}},  // on a monitor left of the main one
        {{0, 0, 1936, 1216}, {0, 0, 1936, 1216}},
        {{0, 0, 1937, 1217}, {0, 0, 1936, 1216}},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT16_MIN, INT16_MIN, 1936, 1216}},
        {{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, {INT16_MAX, INT16_MAX, 0, 0}},
        {{500, 500, 400, 300}, {500, 500, 0, 0}},  // inverted: no size
    };
    for (const row& r : rows) {
        const window_frame f = frame_from_suggested(r.suggested, 1936, 1216);
        SCOPED_TRACE(testing::Message() << r.suggested.left << "," << r.suggested.top << "," << r.suggested.right
                                        << "," << r.suggested.bottom);
        EXPECT_EQ(f.x, r.want.x);
        EXPECT_EQ(f.y, r.want.y);
        EXPECT_EQ(f.width, r.want.width);
        EXPECT_EQ(f.height, r.want.height);
    }
    // A system that cannot say holds the size to 16 bits as well.
    const window_frame f = frame_from_suggested(RECT{0, 0, 70000, 70000}, 0, 0);
    EXPECT_EQ(f.width, INT16_MAX);
    EXPECT_EQ(f.height, INT16_MAX);
}

TEST_F(DpiTest, AHostileSuggestedRectangleMovesBothWindowsWithinBounds) {
    RECT main_frame = {};
    RECT mapping_frame = {};
    bool mapping_shown = false;
    winsim::script([] { winsim::type_key('M'); });
    winsim::script([&] {
        HWND mapping = winsim::find_window("MappingWindow");
        mapping_shown = mapping != nullptr && IsWindowVisible(mapping);
        RECT hostile = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
        SendMessageW(main_window(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&hostile));
        GetWindowRect(main_window(), &main_frame);
        if (mapping != nullptr) {
            RECT inverted = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
            SendMessageA(mapping, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&inverted));
            GetWindowRect(mapping, &mapping_frame);
        }
    });
    script_close();
    ASSERT_EQ(winsim::run_winmain(), 0);
    ASSERT_TRUE(mapping_shown);
    EXPECT_EQ(main_frame.left, INT16_MIN);
    EXPECT_EQ(main_frame.right - main_frame.left, GetSystemMetrics(SM_CXMAXTRACK));
    EXPECT_EQ(main_frame.bottom - main_frame.top, GetSystemMetrics(SM_CYMAXTRACK));
    EXPECT_EQ(mapping_frame.left, INT16_MAX);
    EXPECT_EQ(mapping_frame.right - mapping_frame.left, 0);
}

}  // namespace
