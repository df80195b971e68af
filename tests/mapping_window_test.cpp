// The "Button Mappings" window and the tile selection, on winsim, with a main window whose
// input table the test fills in itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/main_window.h"
#include "app/mapping_window.h"
#include "app/sampling.h"
#include "support/frame_time.h"
#include "support/main_window.h"
#include "view/layout.h"
#include "view/paint_pacing.h"
#include "winsim/control.h"

namespace {

constexpr COLORREF red = 0x0000FF;
constexpr COLORREF green = 0x00FF00;
constexpr COLORREF source_green = 0xC8FFC8;
constexpr COLORREF target_magenta = 0xFFC8FF;
constexpr COLORREF white = 0xFFFFFF;

// While the mapping window is meant to be shown, a panel the size of its client area covers the
// view's top-left corner, so pixel checks use tiles 5 to 7, right of it.
class MappingWindowTest : public ::testing::Test {
protected:
    monitor_state state = {};

    void SetUp() override {
        winsim::reset();
        ASSERT_NE(test_support::open_main_window(&state), nullptr);
        fill_rows(12);
        init_mapping(&state.mapping);
        state.start_button_rect = {300, 550, 500, 590};
        ShowWindow(state.hwnd, SW_SHOW);
        winsim::pump();
    }

    void TearDown() override { release_resources(&state); }

    void fill_rows(int count) { test_support::fill_button_rows(&state, count); }

    void press_m() {
        SendMessageW(state.hwnd, WM_KEYDOWN, key_m, 1);
        winsim::pump();
        test_support::let_key_burst_end();
        winsim::pump();
    }
    void command(int id) {
        SendMessageA(state.mapping_hwnd, WM_COMMAND, static_cast<WPARAM>(id),
                     reinterpret_cast<LPARAM>(GetDlgItem(state.mapping_hwnd, id)));
        winsim::pump();
    }
    // A click, and the frame that shows what it changed.
    void click(int x, int y) {
        winsim::post_click(state.hwnd, x, y);
        winsim::pump();
        winsim::advance(test_support::frame_ms);
        winsim::pump();
    }
    // The centre of tile i, as the main view draws it.
    static POINT tile_centre(int i) { return POINT{20 + 80 * (i % 8) + 25, 100 + 80 * (i / 8) + 25}; }
    void click_tile(int i) {
        const POINT p = tile_centre(i);
        click(p.x, p.y);
    }

    std::string title() const {
        char text[128] = {};
        GetWindowTextA(state.mapping_hwnd, text, sizeof(text));
        return text;
    }
    std::string label() const {
        char text[32] = {};
        GetDlgItemTextA(state.mapping_hwnd, 1006, text, sizeof(text));
        return text;
    }
    COLORREF indicator_pixel() const {
        HWND indicator = GetDlgItem(state.mapping_hwnd, 1005);
        return winsim::frame_pixel(indicator, 8, 8);
    }
    COLORREF tile_pixel(int i) const {
        const POINT p = tile_centre(i);
        return winsim::frame_pixel(state.hwnd, p.x, p.y);
    }
    bool prompt_shown(const std::string& text) const {
        for (const winsim::text_run& run : winsim::frame_texts(state.hwnd)) {
            if (run.text == text) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(MappingWindowTest, FirstMCreatesTheWindowBesideTheMainWindow) {
    press_m();
    ASSERT_NE(state.mapping_hwnd, nullptr);
    EXPECT_EQ(state.mapping_window_shown, 1);

    winsim::class_info cls;
    ASSERT_TRUE(winsim::find_class("MappingWindow", &cls));
    EXPECT_FALSE(cls.unicode);
    EXPECT_EQ(cls.style, 0u);
    EXPECT_EQ(cls.proc, &mapping_window_proc);
    EXPECT_EQ(cls.instance, winsim::module_instance());
    EXPECT_EQ(cls.cursor, winsim::arrow_cursor());
    EXPECT_EQ(cls.background, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(16)));

    RECT main_frame;
    GetWindowRect(state.hwnd, &main_frame);
    winsim::window_info info;
    ASSERT_TRUE(winsim::get_window(state.mapping_hwnd, &info));
    EXPECT_EQ(info.title, "Button Mappings");
    EXPECT_EQ(info.style & ~static_cast<DWORD>(WS_VISIBLE), 0x00C80000u);
    EXPECT_EQ(info.ex_style, 0u);
    EXPECT_EQ(info.parent, nullptr);
    EXPECT_EQ(info.create_param, &state);
    EXPECT_TRUE(info.visible);
    EXPECT_EQ(info.window_rect.left, main_frame.right + 10);
    EXPECT_EQ(info.window_rect.top, main_frame.top);
    EXPECT_EQ(info.window_rect.right - info.window_rect.left, 400);
    EXPECT_EQ(info.window_rect.bottom - info.window_rect.top, 300);
    EXPECT_EQ(winsim::active_window(), state.mapping_hwnd);
    EXPECT_EQ(GetFocus(), state.mapping_hwnd);

    struct expected_control {
        int id;
        const char* cls;
        const char* text;
        DWORD style;
        RECT rect;
    };
    const expected_control controls[] = {
        {1005, "STATIC", "", 0x50000100u, {280, 10, 296, 26}},
        {1006, "STATIC", "OFF", 0x50000000u, {300, 10, 380, 40}},
        {1001, "BUTTON", "Toggle Mappings", 0x50000000u, {10, 40, 390, 70}},
        {1002, "BUTTON", "Duplicate Input", 0x50000000u, {10, 80, 195, 110}},
        {1003, "BUTTON", "Swap Inputs", 0x50000000u, {205, 80, 390, 110}},
        {1007, "STATIC", "", 0x50000000u, {10, 118, 390, 138}},
        {1008, "LISTBOX", "", 0x50A00001u, {10, 142, 290, 252}},
        {1009, "BUTTON", "Remove", 0x50000000u, {300, 142, 390, 172}},
    };
    const std::vector<HWND> children = winsim::child_windows(state.mapping_hwnd);
    ASSERT_EQ(children.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const expected_control& want = controls[i];
        SCOPED_TRACE(want.id);
        winsim::window_info c;
        ASSERT_TRUE(winsim::get_window(children[i], &c));
        EXPECT_EQ(c.id, want.id);
        EXPECT_EQ(c.class_name, want.cls);
        EXPECT_EQ(c.title, want.text);
        EXPECT_EQ(c.style, want.style);
        EXPECT_EQ(c.ex_style, 0u);
        EXPECT_EQ(c.window_rect.left, want.rect.left);
        EXPECT_EQ(c.window_rect.top, want.rect.top);
        EXPECT_EQ(c.window_rect.right, want.rect.right);
        EXPECT_EQ(c.window_rect.bottom, want.rect.bottom);
    }
    EXPECT_EQ(indicator_pixel(), red);
    EXPECT_EQ(label(), "OFF");
}

// The control table in the window's client coordinates: its 96-DPI places, and the same
// scaled with MulDiv's rounding (12.5 to 13), so that shared edges stay shared.
const struct {
    UINT dpi;
    RECT controls[8];
} controls_at[] = {
    {96,
     {{280, 10, 296, 26}, {300, 10, 380, 40}, {10, 40, 390, 70}, {10, 80, 195, 110}, {205, 80, 390, 110},
      {10, 118, 390, 138}, {10, 142, 290, 252}, {300, 142, 390, 172}}},
    {120,
     {{350, 13, 370, 33}, {375, 13, 475, 50}, {13, 50, 488, 88}, {13, 100, 244, 138}, {256, 100, 488, 138},
      {13, 148, 488, 173}, {13, 178, 363, 315}, {375, 178, 488, 215}}},
    {144,
     {{420, 15, 444, 39}, {450, 15, 570, 60}, {15, 60, 585, 105}, {15, 120, 293, 165}, {308, 120, 585, 165},
      {15, 177, 585, 207}, {15, 213, 435, 378}, {450, 213, 585, 258}}},
    {192,
     {{560, 20, 592, 52}, {600, 20, 760, 80}, {20, 80, 780, 140}, {20, 160, 390, 220}, {410, 160, 780, 220},
      {20, 236, 780, 276}, {20, 284, 580, 504}, {600, 284, 780, 344}}},
};

void expect_controls_at(HWND window, UINT dpi) {
    SCOPED_TRACE(testing::Message() << dpi << " DPI");
    const RECT* want = nullptr;
    for (const auto& row : controls_at) {
        if (row.dpi == dpi) want = row.controls;
    }
    ASSERT_NE(want, nullptr);
    const std::vector<HWND> children = winsim::child_windows(window);
    ASSERT_EQ(children.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        winsim::window_info c;
        ASSERT_TRUE(winsim::get_window(children[i], &c));
        EXPECT_EQ(c.window_rect.left, want[i].left) << c.id;
        EXPECT_EQ(c.window_rect.top, want[i].top) << c.id;
        EXPECT_EQ(c.window_rect.right, want[i].right) << c.id;
        EXPECT_EQ(c.window_rect.bottom, want[i].bottom) << c.id;
    }
}

TEST_F(MappingWindowTest, TheWindowAndItsControlsAreScaledToItsOwnDpi) {
    // The gap beside the main window and the window's size: 10, 400 and 300 px at 96 DPI.
    const struct {
        UINT dpi;
        LONG gap, width, height;
    } sizes[] = {{120, 13, 500, 375}, {144, 15, 600, 450}, {192, 20, 800, 600}};
    for (const auto& size : sizes) {
        const UINT dpi = size.dpi;
        winsim::reset();
        state = {};
        winsim::set_system_dpi(dpi);
        ASSERT_NE(test_support::open_main_window(&state), nullptr);
        fill_rows(12);
        init_mapping(&state.mapping);
        state.window.dpi = GetDpiForWindow(state.hwnd);
        press_m();
        ASSERT_NE(state.mapping_hwnd, nullptr);
        RECT main_frame;
        GetWindowRect(state.hwnd, &main_frame);
        winsim::window_info info;
        ASSERT_TRUE(winsim::get_window(state.mapping_hwnd, &info));
        EXPECT_EQ(info.window_rect.left, main_frame.right + size.gap);
        EXPECT_EQ(info.window_rect.top, main_frame.top);
        EXPECT_EQ(info.window_rect.right - info.window_rect.left, size.width);
        EXPECT_EQ(info.window_rect.bottom - info.window_rect.top, size.height);
        expect_controls_at(state.mapping_hwnd, dpi);
        release_resources(&state);
    }
}

TEST_F(MappingWindowTest, OpenedOnAMonitorOfAnotherDpiThanTheMainWindowItTakesThatMonitors) {
    // The main window at 96 DPI; the monitor the new window lands on is at 144.
    state.window.dpi = 96;
    winsim::set_system_dpi(144);
    press_m();
    ASSERT_NE(state.mapping_hwnd, nullptr);
    EXPECT_EQ(GetDpiForWindow(state.mapping_hwnd), 144u);
    RECT frame;
    GetWindowRect(state.mapping_hwnd, &frame);
    EXPECT_EQ(frame.right - frame.left, 600);
    EXPECT_EQ(frame.bottom - frame.top, 450);
    expect_controls_at(state.mapping_hwnd, 144);
}

TEST_F(MappingWindowTest, MovedToAMonitorOfAnotherDpiItTakesTheSuggestedFrameAndRescalesItsControls) {
    press_m();
    RECT client_96;
    GetClientRect(state.mapping_hwnd, &client_96);
    for (UINT dpi : {144u, 120u}) {
        winsim::set_window_dpi(state.mapping_hwnd, dpi);
        // The suggestion scales the client area; the window took it.
        RECT client;
        GetClientRect(state.mapping_hwnd, &client);
        EXPECT_EQ(client.right, MulDiv(client_96.right, static_cast<int>(dpi), 96));
        EXPECT_EQ(client.bottom, MulDiv(client_96.bottom, static_cast<int>(dpi), 96));
        expect_controls_at(state.mapping_hwnd, dpi);
    }
    // The main window stays as it was: the mapping window follows its own monitor.
    EXPECT_EQ(GetDpiForWindow(state.hwnd), 96u);
    command(1001);
    EXPECT_EQ(label(), "ON");
}

TEST_F(MappingWindowTest, MHidesAndShowsAndTheCloseBoxOnlyHides) {
    press_m();
    HWND window = state.mapping_hwnd;
    press_m();
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(state.mapping_window_shown, 0);
    press_m();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(state.mapping_window_shown, 1);

    winsim::close_window(window);
    winsim::pump();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(state.mapping_window_shown, 0);
    press_m();
    EXPECT_EQ(state.mapping_hwnd, window);
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(MappingWindowTest, ToggleSwitchesTheMappingsWithTheIndicatorAndKeepsOneBrush) {
    const size_t objects_before_open = winsim::live_gdi_objects();
    press_m();
    const size_t objects_after_open = winsim::live_gdi_objects();
    // Opening adds the one indicator brush, which the STATIC class now holds, and the
    // controls' font.
    EXPECT_EQ(objects_after_open, objects_before_open + 2);
    HGDIOBJ installed = reinterpret_cast<HGDIOBJ>(
        GetClassLongPtrA(GetDlgItem(state.mapping_hwnd, 1005), GCLP_HBRBACKGROUND));
    EXPECT_TRUE(winsim::gdi_object_alive(installed));
    for (int round = 0; round < 5; ++round) {
        command(1001);
        EXPECT_EQ(state.mapping.mappings_enabled, 1);
        EXPECT_EQ(label(), "ON");
        EXPECT_EQ(indicator_pixel(), green);
        command(1001);
        EXPECT_EQ(state.mapping.mappings_enabled, 0);
        EXPECT_EQ(label(), "OFF");
        EXPECT_EQ(indicator_pixel(), red);
    }
    // The indicator's brush is replaced, never added to.
    EXPECT_EQ(winsim::live_gdi_objects(), objects_after_open);
    EXPECT_TRUE(winsim::gdi_misuses().empty());
    EXPECT_EQ(GetFocus(), state.mapping_hwnd);
}

TEST_F(MappingWindowTest, ADuplicateSelectionWalksThroughItsSteps) {
    press_m();
    command(1002);
    EXPECT_EQ(title(), "Select source for duplication");
    EXPECT_EQ(state.mapping.selecting, 1);
    EXPECT_EQ(state.mapping.pending_operation, mapping_type::duplicate);
    EXPECT_EQ(GetFocus(), state.hwnd);

    click(5, 5);  // outside every tile
    EXPECT_EQ(state.mapping.selected_source, -1);
    EXPECT_EQ(title(), "Select source for duplication");

    click_tile(5);
    EXPECT_EQ(state.mapping.selected_source, 5);
    EXPECT_EQ(title(), "Select target button");
    EXPECT_EQ(tile_pixel(5), source_green);
    EXPECT_TRUE(prompt_shown("Source: BTN6\nSelect target to duplicate to"));

    click_tile(5);  // the source again
    click(75, 125);  // between two tiles
    EXPECT_EQ(state.mapping.selected_source, 5);
    EXPECT_EQ(state.mapping.selected_target, -1);
    EXPECT_EQ(title(), "Select target button");

    const DWORD before = winsim::tick();
    click_tile(7);
    // The pause, and the frame after it.
    EXPECT_EQ(winsim::tick() - before, 500u + test_support::frame_ms);
    EXPECT_EQ(state.mapping.selecting, 0);
    EXPECT_EQ(state.mapping.selected_source, -1);
    EXPECT_EQ(state.mapping.selected_target, -1);
    EXPECT_EQ(state.mapping.pending_operation, mapping_type::duplicate);
    EXPECT_EQ(title(), "Button Mappings");
    ASSERT_EQ(state.mapping.mapping_count, 1);
    EXPECT_EQ(state.mapping.mappings[0].source, 5);
    EXPECT_EQ(state.mapping.mappings[0].target, 7);
    EXPECT_STREQ(state.mapping.mappings[0].name, "BTN6 -> BTN8");
    EXPECT_EQ(state.mapping.mappings_enabled, 1);
    EXPECT_EQ(label(), "ON");
    EXPECT_EQ(indicator_pixel(), green);
    EXPECT_EQ(tile_pixel(5), white);
    EXPECT_EQ(tile_pixel(7), white);

    command(1001);
    EXPECT_EQ(state.mapping.mappings_enabled, 0);
    EXPECT_EQ(label(), "OFF");
}

TEST_F(MappingWindowTest, ThePausedFrameShowsBothHighlightsAndTheMappingPrompt) {
    press_m();
    command(1003);
    EXPECT_EQ(title(), "Select first input to swap");
    click_tile(5);
    EXPECT_TRUE(prompt_shown("Source: BTN6\nSelect target to swap with"));

    // The frame presented during the pause is the one UpdateWindow drew before Sleep.
    COLORREF source = 0, target = 0;
    bool prompt = false;
    winsim::on_sleep([&](DWORD) {
        source = tile_pixel(5);
        target = tile_pixel(6);
        prompt = prompt_shown("Mapping: BTN6 -> BTN7");
    });
    click_tile(6);
    EXPECT_EQ(source, source_green);
    EXPECT_EQ(target, target_magenta);
    EXPECT_TRUE(prompt);
    EXPECT_EQ(state.inputs[5].code, 7);
    EXPECT_EQ(state.inputs[6].code, 6);
    EXPECT_EQ(state.mapping.mapping_count, 0);
    EXPECT_EQ(state.mapping.mappings_enabled, 0);
    EXPECT_EQ(tile_pixel(5), white);
    EXPECT_EQ(tile_pixel(6), white);
}

TEST_F(MappingWindowTest, TheHitTestTakesATilesLeftAndTopEdgesButNotItsRightAndBottom) {
    struct probe {
        int x, y;
        int source;  // -1: no tile there
    };
    // Tile 9 spans {100, 180, 150, 230}.
    const probe probes[] = {
        {100, 180, 9}, {149, 229, 9}, {150, 200, -1}, {120, 230, -1}, {99, 200, -1}, {120, 179, -1},
        {-5, 120, -1}, {20, -1, -1},
    };
    press_m();
    for (const probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        command(1003);
        click(p.x, p.y);
        EXPECT_EQ(state.mapping.selected_source, p.source);
    }
}

TEST_F(MappingWindowTest, AtAHigherDpiTheHitTestIsTheScaledTiles) {
    struct probe {
        UINT dpi;
        int x, y;
        int source;
    };
    // Tile 9 at 96 DPI is {100, 180, 150, 230}; at 150% {150, 270, 225, 345}, at 125%
    // {125, 225, 188, 288}, at 200% {200, 360, 300, 460}.
    const probe probes[] = {
        {144, 150, 270, 9}, {144, 224, 344, 9}, {144, 225, 300, -1}, {144, 149, 300, -1},
        {144, 125, 205, -1},  // tile 9's centre at 96 DPI: between tiles here
        {120, 125, 225, 9},   {120, 187, 287, 9}, {120, 188, 250, -1}, {120, 150, 288, -1},
        {192, 200, 360, 9},   {192, 299, 459, 9}, {192, 300, 400, -1}, {192, 250, 359, -1},
    };
    fill_rows(64);
    press_m();
    for (const probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.dpi << " DPI at " << p.x << "," << p.y);
        state.window.dpi = p.dpi;
        command(1003);
        click(p.x, p.y);
        EXPECT_EQ(state.mapping.selected_source, p.source);
    }
}

TEST_F(MappingWindowTest, WithSixtyFourRowsATileClickNeverArmsTheTestNorAButtonClickSelectsATile) {
    // Discovery places the button below a grid of eight rows, under the device text.
    fill_rows(64);
    state.start_button_rect = compute_view_layout(64, 96).start_button;
    press_m();
    command(1002);
    click_tile(5);
    testing::internal::CaptureStdout();
    // The top of tile 52, where the button used to stand.
    click(350, 585);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Mouse click: test_ready=0\n");
    EXPECT_EQ(state.test_ready, 0);
    ASSERT_EQ(state.mapping.mapping_count, 1);
    EXPECT_EQ(state.mapping.mappings[0].target, 52);

    // The button itself: the click reaches both handlers, the test first, and no tile is there.
    command(1002);
    testing::internal::CaptureStdout();
    click(400, 890);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Mouse click: test_ready=0\nStart button clicked\n", 0), 0u) << out;
    EXPECT_EQ(state.test_ready, 1);
    EXPECT_EQ(state.mapping.selected_source, -1);
    EXPECT_EQ(state.mapping.mapping_count, 1);
}

TEST_F(MappingWindowTest, OtherStaticsGetTheDefaultColours) {
    press_m();
    HWND label = GetDlgItem(state.mapping_hwnd, 1006);
    HWND indicator = GetDlgItem(state.mapping_hwnd, 1005);
    HDC dc = GetDC(state.mapping_hwnd);
    const size_t defaults = winsim::default_proc_log().size();
    const LRESULT for_label =
        SendMessageA(state.mapping_hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
    EXPECT_EQ(winsim::default_proc_log().size(), defaults + 1);
    const LRESULT for_indicator = SendMessageA(state.mapping_hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                               reinterpret_cast<LPARAM>(indicator));
    EXPECT_EQ(winsim::default_proc_log().size(), defaults + 1);
    EXPECT_EQ(for_indicator, static_cast<LRESULT>(GetClassLongPtrA(indicator, GCLP_HBRBACKGROUND)));
    EXPECT_NE(for_label, for_indicator);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    ReleaseDC(state.mapping_hwnd, dc);
}

TEST_F(MappingWindowTest, AWindowThatCouldNotBeMadeIsMadeAtTheNextM) {
    winsim::fail_nth(winsim::api::CreateWindowExA, 1);
    press_m();
    EXPECT_EQ(state.mapping_hwnd, nullptr);
    EXPECT_EQ(state.mapping_window_shown, 1);
    // This press clears the flag, but a window made now is shown all the same.
    press_m();
    ASSERT_NE(state.mapping_hwnd, nullptr);
    EXPECT_EQ(state.mapping_window_shown, 0);
    EXPECT_TRUE(IsWindowVisible(state.mapping_hwnd));
    EXPECT_EQ(winsim::child_windows(state.mapping_hwnd).size(), 8u);
}

TEST_F(MappingWindowTest, MissingControlsLeaveNothingBehind) {
    // The controls all fail: the window still opens, and toggling leaks and misuses nothing.
    const size_t before = winsim::live_gdi_objects();
    winsim::fail_from(winsim::api::CreateWindowExA, 2);
    press_m();
    ASSERT_NE(state.mapping_hwnd, nullptr);
    EXPECT_TRUE(winsim::child_windows(state.mapping_hwnd).empty());
    command(1001);
    command(1001);
    EXPECT_EQ(winsim::live_gdi_objects(), before);
    EXPECT_TRUE(winsim::gdi_misuses().empty());
}

TEST_F(MappingWindowTest, AnActiveSourceStaysRed) {
    press_m();
    command(1002);
    state.inputs[6].state = 1;
    click_tile(6);
    EXPECT_EQ(tile_pixel(6), red);
}

TEST_F(MappingWindowTest, BeginningASelectionRedrawsTheViewAtTheNextFrame) {
    press_m();
    winsim::pump();
    // The empty panel comes; starting the other operation then shows the same panel and
    // paints nothing.
    const struct {
        int id;
        int paints;
    } cases[] = {{1002, 1}, {1003, 0}};
    for (const auto& c : cases) {
        const int frames = winsim::frames_presented(state.hwnd);
        command(c.id);
        winsim::advance(test_support::frame_ms);
        winsim::pump();
        EXPECT_EQ(winsim::frames_presented(state.hwnd) > frames, c.paints > 0) << c.id;
    }
}

TEST_F(MappingWindowTest, DuplicateDuringASwapSelectionStartsAfresh) {
    press_m();
    command(1003);
    click_tile(4);
    command(1002);
    EXPECT_EQ(state.mapping.pending_operation, mapping_type::duplicate);
    EXPECT_EQ(state.mapping.selected_source, -1);
    EXPECT_EQ(title(), "Select source for duplication");
}

TEST_F(MappingWindowTest, StartingASelectionShowsItsEmptyPanelAtTheNextFrame) {
    press_m();
    EXPECT_EQ(tile_pixel(0), white);
    command(1003);
    winsim::advance(test_support::frame_ms);
    winsim::pump();
    // Tile 0 lies under the panel, tile 7 beside it.
    EXPECT_EQ(tile_pixel(0), 0xF0F0F0u);
    EXPECT_EQ(tile_pixel(7), white);
    // Hidden and shown again with M, the panel goes and comes with the window.
    press_m();
    winsim::advance(test_support::frame_ms);
    winsim::pump();
    EXPECT_EQ(tile_pixel(0), white);
    press_m();
    winsim::advance(test_support::frame_ms);
    winsim::pump();
    EXPECT_EQ(tile_pixel(0), 0xF0F0F0u);
}

TEST_F(MappingWindowTest, ClosingDuringASelectionHidesThePromptButTheSelectionGoesOn) {
    press_m();
    command(1002);
    click_tile(0);
    winsim::close_window(state.mapping_hwnd);
    winsim::pump();
    EXPECT_EQ(state.mapping_window_shown, 0);
    EXPECT_EQ(state.mapping.selecting, 1);
    // The panel goes at the next frame, with nothing else asking for one.
    winsim::advance(test_support::frame_ms);
    winsim::pump();
    EXPECT_EQ(tile_pixel(0), source_green);
    EXPECT_FALSE(prompt_shown("Source: BTN1\nSelect target to duplicate to"));
    click_tile(1);
    EXPECT_EQ(state.mapping.selecting, 0);
    EXPECT_EQ(state.mapping.mapping_count, 1);
}

TEST_F(MappingWindowTest, TheSixtyFifthDuplicateLeavesSixtyFourRows) {
    press_m();
    for (int i = 0; i < 65; ++i) {
        command(1002);
        click_tile(0);
        click_tile(1);
    }
    EXPECT_EQ(state.mapping.mapping_count, 64);
    EXPECT_EQ(state.mapping.selecting, 0);
    EXPECT_TRUE(winsim::gdi_misuses().empty());
}

TEST_F(MappingWindowTest, WithNoRowsASelectionNeverCompletes) {
    fill_rows(0);
    press_m();
    command(1002);
    click_tile(0);
    EXPECT_EQ(state.mapping.selecting, 1);
    EXPECT_EQ(state.mapping.selected_source, -1);
}

TEST_F(MappingWindowTest, MessagesWithoutAStatePointerDoNothing) {
    // A window of the class made without the record: commands are ignored, close only hides.
    press_m();
    HWND bare = CreateWindowExA(0, "MappingWindow", "bare", WS_CAPTION | WS_SYSMENU, 0, 0, 400, 300, nullptr,
                                nullptr, winsim::module_instance(), nullptr);
    ASSERT_NE(bare, nullptr);
    ShowWindow(bare, SW_SHOW);
    EXPECT_EQ(SendMessageA(bare, WM_COMMAND, 1001, 0), 0);
    EXPECT_EQ(state.mapping.mappings_enabled, 0);
    winsim::close_window(bare);
    winsim::pump();
    EXPECT_TRUE(IsWindow(bare));
    EXPECT_FALSE(IsWindowVisible(bare));
    EXPECT_EQ(state.mapping_window_shown, 1);
}

}  // namespace
