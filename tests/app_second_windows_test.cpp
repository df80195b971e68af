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
