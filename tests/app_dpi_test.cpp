// The main window at a display scale: the DPI it starts at (GetDpiForWindow, or the system's
// where that function is missing), and a change of DPI while the program runs: the fonts made
// again at the new size and the old ones released, the suggested frame taken, the view redrawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell.h"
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
    };
    for (const start& s : {start{120, true}, start{144, false}, start{96, false}}) {
        SCOPED_TRACE(testing::Message() << s.system_dpi << (s.per_monitor_api ? " per monitor" : " system only"));
        SetUp();
        winsim::set_system_dpi(s.system_dpi);
        winsim::set_per_monitor_dpi_api(s.per_monitor_api);
        UINT dpi = 0;
        int main_font = 0;
        winsim::script([&] {
            dpi = state_of(main_window())->dpi;
            main_font = font_height(state_of(main_window())->font);
        });
        script_close();
        ASSERT_EQ(winsim::run_winmain(), 0);
        EXPECT_EQ(dpi, s.system_dpi);
        EXPECT_EQ(main_font, MulDiv(-16, static_cast<int>(s.system_dpi), 96));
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
    };
    std::vector<observed> seen;
    HGDIOBJ previous_font = nullptr;
    auto observe = [&] {
        monitor_state* state = state_of(main_window());
        observed o = {};
        o.dpi = state->dpi;
        o.main_font = font_height(state->font);
        o.old_font_alive = previous_font != nullptr && previous_font != state->font &&
                           winsim::gdi_object_alive(previous_font);
        o.gdi_objects = winsim::live_gdi_objects();
        o.label_height = text_height("BTN1");
        o.state_text_height = text_height(state->input_state_text);
        GetWindowRect(main_window(), &o.frame);
        previous_font = state->font;
        seen.push_back(o);
    };
    winsim::script(observe);
    for (UINT dpi : {144u, 120u, 192u, 96u}) {
        winsim::script([dpi] { winsim::set_window_dpi(main_window(), dpi); });
        winsim::script(observe);  // after the repaint the change asked for
    }
    script_close();
    ASSERT_EQ(winsim::run_winmain(), 0);

    ASSERT_EQ(seen.size(), 5u);
    const UINT dpis[] = {96, 144, 120, 192, 96};
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(testing::Message() << dpis[i] << " DPI");
        const int d = static_cast<int>(dpis[i]);
        EXPECT_EQ(seen[i].dpi, dpis[i]);
        EXPECT_EQ(seen[i].main_font, MulDiv(-16, d, 96));
        EXPECT_EQ(seen[i].state_text_height, MulDiv(-16, d, 96));
        EXPECT_EQ(seen[i].label_height, MulDiv(-12, d, 96));
        EXPECT_FALSE(seen[i].old_font_alive);
        // One font in, one out: the count of live objects never grows.
        EXPECT_EQ(seen[i].gdi_objects, seen[0].gdi_objects);
        // The top-left stays where the window was.
        EXPECT_EQ(seen[i].frame.left, seen[0].frame.left);
        EXPECT_EQ(seen[i].frame.top, seen[0].frame.top);
    }
    EXPECT_TRUE(winsim::gdi_misuses().empty());
    EXPECT_EQ(winsim::live_gdi_objects(), 0u);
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

}  // namespace
