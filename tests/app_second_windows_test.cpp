// The mapping and analysis windows as a user sees them on winsim: their controls stay on the
// screen under frames copied straight in, their fonts follow the window's DPI, their places on
// the work area, and the lines that answer what the user did.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis_layout.h"
#include "analysis/analysis_window.h"
#include "app/controller.h"
#include "app/controller_analysis.h"
#include "app/mapping_window.h"
#include "app/shell.h"
#include "mapping/mapping_window.h"
#include "support/frame_time.h"
#include "support/input_support.h"
#include "support/main_window.h"
#include "support/work_dir.h"
#include "platform/window_place.h"
#include "winsim/control.h"

namespace {

constexpr WPARAM key_a = 0x41;
constexpr WPARAM key_m = 0x4D;
constexpr COLORREF button_border = 0x404040;

class SecondWindowsTest : public ::testing::Test {
protected:
    monitor_state* state = nullptr;
    test_support::scoped_work_dir work_dir;

    void SetUp() override {
        winsim::reset();
        state = new monitor_state();
        ASSERT_NE(test_support::open_main_window(state), nullptr);
        register_raw_input(state);
    }
    void TearDown() override {
        release_resources(state);
        DestroyWindow(state->hwnd);
        winsim::pump();
        delete state;
        winsim::reset();
    }
    void start_xinput(const XINPUT_GAMEPAD& pad = {}) {
        winsim::install_xinput("xinput1_4.dll");
        winsim::set_pad(0, true, pad);
        discover_controller(state);
        ShowWindow(state->hwnd, SW_SHOW);
        winsim::pump();
        ASSERT_EQ(state->input_source, input_source::xinput);
    }
    void press(HWND to, WPARAM key) {
        SendMessageW(to, WM_KEYDOWN, key, 1);
        winsim::pump();
    }
    void frame() {
        winsim::advance(test_support::frame_ms);
        winsim::pump();
    }
    void move_left_stick(double x, double y) {
        XINPUT_GAMEPAD pad = {};
        pad.sThumbLX = static_cast<SHORT>(std::lround(x * 32767.0));
        pad.sThumbLY = static_cast<SHORT>(std::lround(y * 32767.0));
        winsim::set_pad(0, true, pad);
    }
    HWND analysis() const { return state->analysis.hwnd; }

    // What the screen shows of each shown control of `window`: its text drawn on its own frame
    // and, for a button, its border there.
    static std::vector<std::string> hidden_controls(HWND window) {
        std::vector<std::string> hidden;
        for (HWND child : winsim::child_windows(window)) {
            winsim::window_info info;
            if (!winsim::get_window(child, &info) || !info.visible) continue;
            bool text_shows = info.title.empty();
            for (const winsim::text_run& run : winsim::frame_texts(child)) text_shows = text_shows || run.text == info.title;
            const bool button = info.class_name == "BUTTON";
            const bool border_shows = !button || winsim::frame_pixel(child, 0, 0) == button_border;
            if (!text_shows || !border_shows) hidden.push_back(info.title.empty() ? info.class_name : info.title);
        }
        return hidden;
    }
};

TEST_F(SecondWindowsTest, FramesCopiedIntoTheAnalysisWindowLeaveItsControlsOnTheScreen) {
    start_xinput();
    press(state->hwnd, key_a);
    ASSERT_NE(analysis(), nullptr);
    // The pad moving: frame after frame copied straight onto the window.
    for (int k = 0; k < 10; ++k) {
        move_left_stick(0.1 * k, -0.05 * k);
        frame();
    }
    ASSERT_GT(winsim::frames_presented(analysis()), 1);
    EXPECT_TRUE(hidden_controls(analysis()).empty()) << ::testing::PrintToString(hidden_controls(analysis()));
    // The buttons were there to be seen at all.
    winsim::window_info save;
    ASSERT_TRUE(winsim::get_window(GetDlgItem(analysis(), analysis_id_save), &save));
    EXPECT_TRUE(save.visible);
}

}  // namespace

namespace {

TEST(SecondWindowPlaces, TheAnalysisWindowBesideBothWhereTheWorkAreaHasRoom) {
    const struct {
        const char* what;
        RECT work, main, mapping;
        LONG width, height, min_height;
        RECT expected;
    } cases[] = {
        {"a wide screen: right of the mapping window", {0, 0, 2560, 1440}, {0, 0, 816, 760}, {826, 0, 1226, 300}, 656,
         750, 400, {1236, 0, 1892, 750}},
        {"1600 wide at 96 DPI: under the mapping window, clear of the main one", {0, 0, 1600, 1200}, {0, 0, 816, 760},
         {826, 0, 1226, 300}, 656, 750, 400, {826, 310, 1482, 1060}},
        {"the main window at the right: left of it", {0, 0, 1600, 1200}, {900, 100, 1500, 800},
         {1200, 100, 1600, 400}, 656, 750, 400, {234, 100, 890, 850}},
        {"narrow and tall: below the main window", {0, 0, 1300, 1600}, {0, 0, 816, 760}, {826, 0, 1226, 300}, 656, 750,
         400, {0, 770, 656, 1520}},
        {"no room for all of it: shorter, under the mapping window", {0, 0, 1600, 1200}, {0, 0, 1216, 1100},
         {1000, 0, 1600, 450}, 976, 1100, 560, {624, 460, 1600, 1200}},
        {"no room at all: over the main window's right side", {0, 0, 1600, 1200}, {0, 0, 1216, 1100},
         {1000, 0, 1600, 450}, 976, 1100, 800, {240, 0, 1216, 1100}},
    };
    for (const auto& c : cases) {
        const RECT r = place_beside_both(c.main, c.mapping, c.width, c.height, c.min_height, c.work, 10);
        EXPECT_EQ(r.left, c.expected.left) << c.what;
        EXPECT_EQ(r.top, c.expected.top) << c.what;
        EXPECT_EQ(r.right, c.expected.right) << c.what;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
        EXPECT_TRUE(r.left >= c.work.left && r.top >= c.work.top && r.right <= c.work.right &&
                    r.bottom <= c.work.bottom)
            << c.what << ": on the work area";
    }
}

}  // namespace
