// The "Controller Analysis" window on winsim: the A key, its place, its picture from the frames,
// rumble through XInputSetState, the saved report, and nothing done while it is hidden.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_layout.h"
#include "analysis/analysis_window.h"
#include "app/controller.h"
#include "app/controller_analysis.h"
#include "app/controller_choice.h"
#include "app/main_window.h"
#include "platform/counter_clock.h"
#include "platform/palette.h"
#include "support/frame_time.h"
#include "mapping/mapping_controls.h"
#include "platform/window_place.h"
#include "support/input_support.h"
#include "support/main_window.h"
#include "support/work_dir.h"
#include "winsim/control.h"

namespace {

constexpr double pi = 3.14159265358979323846;

class AnalysisWindowTest : public ::testing::Test {
protected:
    monitor_state* state = nullptr;
    test_support::scoped_work_dir work_dir;
    HANDLE device = nullptr;
    test_support::synthetic_pad hid_pad;

    void SetUp() override {
        winsim::reset();
        state = new monitor_state();
        ASSERT_NE(test_support::open_main_window(state), nullptr);
        register_raw_input(state);
        state->start_button_rect = {300, 550, 500, 590};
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
        start();
        ASSERT_EQ(state->input_source, input_source::xinput);
    }
    void start_hid() {
        hid_pad.buttons = 4;
        hid_pad.axes = {0x30, 0x31, 0x32};
        device = winsim::add_hid_device(hid_pad.descriptor(), "Analysis Pad")[0];
        start();
        ASSERT_EQ(state->input_source, input_source::hid);
    }
    void start() {
        discover_controller(state);
        ShowWindow(state->hwnd, SW_SHOW);
        winsim::pump();
    }
    // As the user types it: its character comes after the key-down.
    void press_a(HWND to) {
        winsim::post_key(to, key_a);
        winsim::pump();
        test_support::let_key_burst_end();
        winsim::pump();
    }
    // One frame of time: the frame timer polls the pad and draws.
    void frame() {
        winsim::advance(test_support::frame_ms);
        winsim::pump();
    }
    // Long enough for the text and histograms, which are drawn at most four times a second.
    void statistics_frame() {
        winsim::advance(1000 / analysis_statistics_per_second);
        winsim::pump();
    }
    void set_left_stick(double x, double y) {
        XINPUT_GAMEPAD pad = right_stick;
        pad.sThumbLX = static_cast<SHORT>(std::lround(x * 32767.0));
        pad.sThumbLY = static_cast<SHORT>(std::lround(y * 32767.0));
        winsim::set_pad(0, true, pad);
    }
    XINPUT_GAMEPAD right_stick = {};  // where the right stick sits while the left one moves
    HWND analysis() const { return state->analysis_window.hwnd; }
    // What the window shows of the first stick's plot and the live dot's overhang around it.
    std::vector<COLORREF> plot_pixels() const {
        const RECT plot = compute_analysis_layout(state->analysis.stick_count, state->analysis.value_count,
                                                  state->analysis_window.dpi)
                              .stick_plot[0];
        std::vector<COLORREF> pixels;
        for (LONG y = plot.top - 4; y < plot.bottom + 4; ++y)
            for (LONG x = plot.left - 4; x < plot.right + 4; ++x) pixels.push_back(winsim::frame_pixel(analysis(), x, y));
        return pixels;
    }
    static int differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
        return n + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
    }
    void command(int id) {
        SendMessageA(analysis(), WM_COMMAND, static_cast<WPARAM>(id),
                     reinterpret_cast<LPARAM>(GetDlgItem(analysis(), id)));
        winsim::pump();
    }
    bool shows_text(const std::string& text) const {
        for (const winsim::text_run& run : winsim::frame_texts(analysis())) {
            if (run.text == text) return true;
        }
        return false;
    }
    bool control_visible(int id) const {
        winsim::window_info info;
        return winsim::get_window(GetDlgItem(analysis(), id), &info) && info.visible;
    }
    static std::string read_file(const char* name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(AnalysisWindowTest, TheAKeyInEitherWindowOpensAndHidesIt) {
    start_xinput();
    press_a(state->hwnd);
    ASSERT_NE(analysis(), nullptr);
    winsim::window_info info;
    ASSERT_TRUE(winsim::get_window(analysis(), &info));
    EXPECT_EQ(info.class_name, "VantorelAnalysisClass");
    EXPECT_EQ(info.title, "Controller Analysis");
    EXPECT_EQ(info.style & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW)) << "resizable";
    EXPECT_TRUE(info.visible);
    // Clear of the main window and of where the mapping window would open.
    RECT main_frame;
    GetWindowRect(state->hwnd, &main_frame);
    EXPECT_FALSE(frames_overlap(info.window_rect, main_frame));
    EXPECT_FALSE(frames_overlap(info.window_rect, mapping_frame_beside(state->hwnd, state->window.dpi)));

    press_a(analysis());
    ASSERT_TRUE(winsim::get_window(analysis(), &info));
    EXPECT_FALSE(info.visible) << "A in the analysis window hides it";
    press_a(state->hwnd);
    ASSERT_TRUE(winsim::get_window(analysis(), &info));
    EXPECT_TRUE(info.visible);
    winsim::close_window(analysis());
    winsim::pump();
    ASSERT_TRUE(winsim::get_window(analysis(), &info));
    EXPECT_FALSE(info.visible) << "the close box only hides it";
    EXPECT_EQ(state->analysis_window.shown, 0);
    EXPECT_FALSE(winsim::find_window("VantorelAnalysisClass") == nullptr) << "not destroyed";
}

TEST_F(AnalysisWindowTest, ScaledToTheDisplayAndAMinimumSize) {
    winsim::set_system_dpi(144);
    start_xinput();
    state->window.dpi = 144;
    press_a(state->hwnd);
    RECT client;
    GetClientRect(analysis(), &client);
    EXPECT_EQ(client.right, state->analysis_window.min_client_width > 960 ? state->analysis_window.min_client_width : 960)
        << "640 at 150%, or what its texts need there";
    // As tall as its layout, or the work area.
    RECT frame;
    GetWindowRect(analysis(), &frame);
    EXPECT_TRUE(client.bottom == compute_analysis_layout(2, 2, 144).client_height || frame.bottom - frame.top == 1160);
    MINMAXINFO mm = {};
    SendMessageA(analysis(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    RECT outer = {0, 0, state->analysis_window.min_client_width, 540};
    AdjustWindowRectExForDpi(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0, 144);
    EXPECT_EQ(mm.ptMinTrackSize.x, outer.right - outer.left);
    EXPECT_EQ(mm.ptMinTrackSize.y, outer.bottom - outer.top);
}

TEST_F(AnalysisWindowTest, MovedToAnotherScaleOrResizedItsPictureFollows) {
    start_xinput();
    press_a(state->hwnd);
    winsim::set_window_dpi(analysis(), 144);
    winsim::pump();
    frame();
    RECT client;
    GetClientRect(analysis(), &client);
    EXPECT_EQ(winsim::frame_width(analysis()), client.right);
    EXPECT_EQ(winsim::frame_height(analysis()), client.bottom);
    // At the client area's width, and its height where the work area made it shorter.
    const analysis_layout l = compute_analysis_layout(2, 2, 144, client.right, client.bottom);
    HWND save = GetDlgItem(analysis(), analysis_id_save);
    winsim::window_info info;
    ASSERT_TRUE(winsim::get_window(save, &info));
    EXPECT_EQ(info.window_rect.left, l.save_button.left) << "the controls at 150%";
    EXPECT_EQ(info.window_rect.top, l.save_button.top);
    EXPECT_EQ(info.window_rect.right - info.window_rect.left, 180);

    MoveWindow(analysis(), 0, 0, 700, 500, TRUE);
    winsim::pump();
    GetClientRect(analysis(), &client);
    // Short of its layout, the window keeps its buttons at its bottom, on the screen.
    ASSERT_TRUE(winsim::get_window(save, &info));
    EXPECT_EQ(info.window_rect.bottom, compute_analysis_layout(2, 2, 144, client.right, client.bottom).save_button.bottom);
    EXPECT_LE(info.window_rect.bottom, client.bottom);
    EXPECT_EQ(info.window_rect.right, client.right - 15);
    EXPECT_EQ(winsim::frame_width(analysis()), client.right) << "a resized window gets a picture of its size";
    EXPECT_EQ(winsim::frame_height(analysis()), client.bottom);
}

TEST_F(AnalysisWindowTest, ALeftStickDrivenRoundACircleAndLeftOffCentre) {
    // The right stick rests a hair left of and below its centre: less than 0.05% either way.
    right_stick.sThumbRX = -13;
    right_stick.sThumbRY = -1;
    start_xinput(right_stick);
    press_a(state->hwnd);
    // Two turns at the edge, 48 frames a turn, then let go off centre at (10%, -6%).
    for (int i = 0; i <= 96; ++i) {
        const double a = 2.0 * pi * i / 48.0;
        set_left_stick(std::cos(a), std::sin(a));
        frame();
    }
    set_left_stick(0.10, -0.06);
    for (int i = 0; i < 40; ++i) frame();
    statistics_frame();

    const stick_figures f = figure_stick(state->analysis.sticks[0]);
    EXPECT_EQ(f.outline.sectors_reached, 72);
    EXPECT_LT(f.outline.circularity_percent, 0.5);
    ASSERT_TRUE(f.rest_known);
    EXPECT_NEAR(f.rest_x_percent, 10.0, 0.01);
    EXPECT_NEAR(f.rest_y_percent, -6.0, 0.01);
    EXPECT_TRUE(shows_text("L-Stick X / L-Stick Y"));
    EXPECT_TRUE(shows_text("Rest: x 10.0%, y -6.0%, wander 0.0%"));
    EXPECT_TRUE(shows_text("Every sector reached"));
    EXPECT_TRUE(shows_text("R-Stick X / R-Stick Y"));
    // The right stick's values never changed: no rest was seen, whatever it reads.
    EXPECT_TRUE(shows_text("Rest: not measured yet (move it, let go)"));
    EXPECT_TRUE(shows_text("Left Trigger"));
    EXPECT_TRUE(control_visible(analysis_id_reset + 0));
    EXPECT_TRUE(control_visible(analysis_id_reset + 1));
    EXPECT_FALSE(control_visible(analysis_id_reset + 2));

    testing::internal::CaptureStdout();
    command(analysis_id_save);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Report saved: vantorel-report.txt\n");
    const std::string report = read_file("vantorel-report.txt");
    EXPECT_EQ(report.rfind("device: Device: XInput Controller", 0), 0u) << report;
    EXPECT_NE(report.find("stick L-Stick X/L-Stick Y: rest_x=10.0% rest_y=-6.0% wander=0.0% circularity=0."),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("sectors=72/72 deadzone=13.7% step="), std::string::npos) << report;
    // The right stick was never touched: its values never changed, so no rest was seen; the
    // triggers released.
    EXPECT_NE(report.find("stick R-Stick X/R-Stick Y: rest_x=n/a rest_y=n/a wander=n/a circularity=n/a "
                          "sectors=0/72 deadzone=n/a step=n/a\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("value Left Trigger: min=0 max=0 rest=0 low_end=yes high_end=no\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("reports: all median_ms="), std::string::npos) << report;
    EXPECT_NE(report.find("press: none\n"), std::string::npos) << report;

    // A report the user made read-only is kept, and the line says why it was not saved.
    ASSERT_TRUE(SetFileAttributesA("vantorel-report.txt", FILE_ATTRIBUTE_READONLY));
    set_left_stick(0.5, 0.5);
    frame();
    testing::internal::CaptureStdout();
    command(analysis_id_save);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to save report: vantorel-report.txt (read-only)\n");
    EXPECT_EQ(read_file("vantorel-report.txt"), report);
    EXPECT_EQ(GetFileAttributesA("vantorel-report.txt"), DWORD{FILE_ATTRIBUTE_READONLY});

    // Reset starts the left stick's figures again.
    command(analysis_id_reset + 0);
    EXPECT_EQ(figure_stick(state->analysis.sticks[0]).outline.sectors_reached, 0);
}

TEST_F(AnalysisWindowTest, RumbleRunsOneMotorForASecondAndStopsOnEveryWayOut) {
    start_xinput();
    press_a(state->hwnd);
    const auto log = [] { return winsim::vibration_log(); };
    command(analysis_id_low_motor);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].low, 65535);
    EXPECT_EQ(log()[0].high, 0);
    const DWORD started = log()[0].tick;
    for (int i = 0; i < 70; ++i) frame();
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[1].low, 0);
    EXPECT_EQ(log()[1].high, 0);
    EXPECT_GE(log()[1].tick - started, 1000u);
    EXPECT_LT(log()[1].tick - started, 1000u + test_support::frame_ms);

    command(analysis_id_high_motor);
    EXPECT_EQ(log().back().high, 65535);
    EXPECT_EQ(log().back().low, 0);
    winsim::close_window(analysis());
    winsim::pump();
    EXPECT_EQ(log().back().low, 0);
    EXPECT_EQ(log().back().high, 0) << "the close box stops it";

    press_a(state->hwnd);
    command(analysis_id_both_motors);
    EXPECT_EQ(log().back().low, 65535);
    EXPECT_EQ(log().back().high, 65535);
    const size_t before_exit = log().size();
    release_resources(state);
    ASSERT_EQ(log().size(), before_exit + 1) << "the program's exit stops it";
    EXPECT_EQ(log().back().low, 0);
    EXPECT_EQ(log().back().high, 0);
}

TEST_F(AnalysisWindowTest, SwitchingToAnotherPadStopsTheMotorsOfTheOneLeft) {
    winsim::set_pad(1, true, XINPUT_GAMEPAD{});
    start_xinput();
    testing::internal::CaptureStdout();
    begin_controller_choice(state);
    press_a(state->hwnd);
    command(analysis_id_both_motors);
    ASSERT_EQ(winsim::vibration_log().size(), 1u);
    SendMessageW(state->hwnd, WM_KEYDOWN, VK_TAB, 1);
    winsim::pump();
    test_support::let_key_burst_end();
    winsim::pump();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(state->xinput_user, 1) << "Tab chose the next pad";
    ASSERT_EQ(winsim::vibration_log().size(), 2u);
    EXPECT_EQ(winsim::vibration_log()[1].user, 0u) << "the pad left is the one stopped";
    EXPECT_EQ(winsim::vibration_log()[1].low, 0);
    EXPECT_EQ(winsim::vibration_log()[1].high, 0);
    frame();
    EXPECT_TRUE(shows_text("Another controller, figures anew: Device: XInput Controller (user 1)"));
}

TEST_F(AnalysisWindowTest, ThePadGoingStopsTheMotorsAndEmptiesTheWindow) {
    start_xinput();
    press_a(state->hwnd);
    set_left_stick(0.5, 0.5);
    frame();
    command(analysis_id_both_motors);
    const size_t running = winsim::vibration_log().size();
    // Unplugged: XInput no longer answers, and a device change makes the program look.
    winsim::set_pad(0, false);
    SendMessageW(state->hwnd, WM_INPUT_DEVICE_CHANGE, GIDC_REMOVAL, 0);
    ASSERT_EQ(state->controller.removed, 1);
    EXPECT_EQ(state->analysis_session.rumble_motors, 0) << "stopped by the change itself, not a later frame";
    winsim::pump();
    frame();
    // The pad is gone, so winsim logs no request it could not take; the program stopped asking.
    EXPECT_EQ(winsim::vibration_log().size(), running);
    EXPECT_EQ(state->analysis_session.rumble_motors, 0);
    EXPECT_EQ(state->analysis.stick_count, 0);
    EXPECT_TRUE(shows_text("The controller went away: its figures were cleared"));
    EXPECT_FALSE(control_visible(analysis_id_low_motor));
}

TEST_F(AnalysisWindowTest, AHidControllerPairsItsSticksAndHasNoRumble) {
    start_hid();
    // X/Y rest centred, Z at its low end: one stick and one value.
    winsim::send_report(device, hid_pad.report({}, {128, 128, 0}));
    winsim::pump();
    press_a(state->hwnd);
    winsim::send_report(device, hid_pad.report({}, {255, 128, 255}));
    winsim::pump();
    statistics_frame();
    EXPECT_EQ(state->analysis.stick_count, 1);
    EXPECT_EQ(state->analysis.value_count, 1);
    EXPECT_TRUE(shows_text("AXIS48 / AXIS49"));
    EXPECT_TRUE(shows_text("AXIS50"));
    EXPECT_TRUE(shows_text("min 0 (end), max 255 (end)")) << "from where it was when the window opened";
    EXPECT_TRUE(shows_text("raw 255 (100%)"));
    EXPECT_TRUE(shows_text("Rumble: not available for HID controllers"));
    for (int id : {analysis_id_low_motor, analysis_id_high_motor, analysis_id_both_motors}) {
        EXPECT_FALSE(control_visible(id)) << id;
    }
    EXPECT_TRUE(control_visible(analysis_id_save));
    command(analysis_id_low_motor);
    EXPECT_EQ(winsim::xinput_set_state_calls(), 0);

    // Pulled out: the window empties, with a line saying so.
    winsim::remove_device(device);
    winsim::pump();
    frame();
    EXPECT_TRUE(shows_text("The controller went away: its figures were cleared"));
    EXPECT_FALSE(shows_text("AXIS48 / AXIS49"));

    // Another comes: the window follows it, from nothing.
    test_support::synthetic_pad other;
    other.buttons = 2;
    other.axes = {0x30, 0x31, 0x33, 0x34};
    HANDLE second = winsim::add_hid_device(other.descriptor(), "Second Pad", 0x1234, 0x9999)[0];
    for (int i = 0; i < 200 && state->device_handle != second; ++i) frame();
    ASSERT_EQ(state->device_handle, second);
    winsim::send_report(second, other.report({}, {128, 128, 128, 128}));
    winsim::pump();
    frame();
    EXPECT_EQ(state->analysis.stick_count, 2) << "X/Y and Rx/Ry";
    EXPECT_EQ(state->analysis.value_count, 0);
    EXPECT_TRUE(shows_text("AXIS51 / AXIS52"));
    EXPECT_FALSE(shows_text("The controller went away: its figures were cleared"));
}

TEST_F(AnalysisWindowTest, HiddenItCostsNothingAndShownItDrawsOnceAFrame) {
    start_hid();
    press_a(state->hwnd);
    press_a(state->hwnd);
    const int frames_hidden = winsim::frames_presented(analysis());
    for (int k = 0; k < 30; ++k) {
        winsim::send_report(device, hid_pad.report({}, {k * 8, 128, 0}));
        winsim::pump();
        winsim::advance(5);
    }
    frame();
    EXPECT_EQ(winsim::frames_presented(analysis()), frames_hidden) << "no picture while hidden";
    EXPECT_FALSE(state->analysis.values[0].seen) << "no figures while hidden";

    press_a(state->hwnd);
    const int frames_shown = winsim::frames_presented(analysis());
    // A flood of 40 reports inside one frame's time draws at most one picture for it.
    for (int k = 0; k < 40; ++k) winsim::send_report(device, hid_pad.report({}, {k * 6, 128, 0}));
    winsim::pump();
    EXPECT_LE(winsim::frames_presented(analysis()) - frames_shown, 1);
    frame();
    EXPECT_LE(winsim::frames_presented(analysis()) - frames_shown, 2);
    EXPECT_TRUE(state->analysis.values[0].seen);
}

// A stick swept by a report every millisecond: pictures on the main view's schedule whichever
// message draws them, the whole picture (text, histograms) at most four times a second, and
// between those only the plots, each exactly as the whole picture draws it.
TEST_F(AnalysisWindowTest, AStickSweptAtAThousandReportsASecondIsPacedAndItsPlotsDrawnAlone) {
    start_hid();
    winsim::send_report(device, hid_pad.report({}, {128, 128, 0}));
    winsim::pump();
    press_a(state->hwnd);
    const analysis_canvas& canvas = state->analysis_window.canvas;
    const int frames_before = winsim::frames_presented(analysis());
    int wholes = 0;
    int plots_alone = 0;
    int64_t whole_at = canvas.drawn_at;
    bool compared = false;
    for (int ms = 0; ms < 1000; ++ms) {
        const int frames = winsim::frames_presented(analysis());
        winsim::send_report(device, hid_pad.report({}, {(ms * 7) % 256, (ms * 3) % 256, 0}));
        winsim::pump();
        if (canvas.drawn_at != whole_at) {
            ++wholes;
            whole_at = canvas.drawn_at;
        } else if (winsim::frames_presented(analysis()) != frames) {
            ++plots_alone;
            if (!compared) {
                // The same instant drawn whole: the plot's area must not differ by a pixel.
                compared = true;
                const std::vector<COLORREF> alone = plot_pixels();
                draw_analysis_now(state);
                EXPECT_EQ(differing(alone, plot_pixels()), 0);
                whole_at = canvas.drawn_at;
            }
        }
        winsim::advance(1);
    }
    const int frames = winsim::frames_presented(analysis()) - frames_before;
    EXPECT_GE(frames, 55);
    EXPECT_LE(frames, 66);
    EXPECT_GE(wholes, 3);
    EXPECT_LE(wholes, 5);
    EXPECT_GT(plots_alone, 40);
    EXPECT_TRUE(compared);
    // At rest again, the last whole picture shows the figures as they stand.
    for (int k = 0; k < 80; ++k) frame();
    EXPECT_EQ(state->analysis.figures_changed, 0);
}

// The plots' kept backdrops (square, grid, circles, outline) follow what they show: at every
// step of a stick reaching further round, and once its rest is known, the plot drawn over them
// is the plot drawn with nothing kept.
TEST_F(AnalysisWindowTest, APlotOverItsKeptBackdropIsThePlotDrawnAfresh) {
    start_hid();
    winsim::send_report(device, hid_pad.report({}, {128, 128, 0}));
    winsim::pump();
    press_a(state->hwnd);
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        // A quarter turn further at each step, out to the edge: the outline grows.
        for (int i = 0; i < 12; ++i) {
            const double a = 2.0 * pi * (step * 12 + i) / 48.0;
            const int x = 128 + static_cast<int>(std::lround(127 * std::cos(a)));
            const int y = 128 + static_cast<int>(std::lround(127 * std::sin(a)));
            winsim::send_report(device, hid_pad.report({}, {x, y, 0}));
            winsim::pump();
            frame();
        }
        draw_analysis_now(state);
        const std::vector<COLORREF> kept = plot_pixels();
        release_analysis_canvas(&state->analysis_window);
        draw_analysis_now(state);
        EXPECT_EQ(differing(kept, plot_pixels()), 0);
    }
}

// A second's trail is filled in runs of one shade; the pixels are those of its dots drawn one by
// one, oldest first (as the plot is drawn when no room can be had for the runs), on a stick
// swept across, then up and down, then taken round, at a thousand reports a second.
TEST_F(AnalysisWindowTest, ATrailFilledInRunsIsItsDotsDrawnOneByOne) {
    start_hid();
    winsim::send_report(device, hid_pad.report({}, {128, 128, 0}));
    winsim::pump();
    press_a(state->hwnd);
    for (int ms = 0; ms < 1500; ++ms) {
        const int swing = (ms * 3) % 512 < 256 ? (ms * 3) % 256 : 255 - (ms * 3) % 256;
        int x = 128, y = 128;
        if (ms < 900) {
            x = swing;  // back and forth
        } else if (ms < 1200) {
            y = swing;  // up and down: dots of other shades right above each other
        } else {
            const double a = 2.0 * pi * (ms - 1200) / 300.0;
            const double reach = 0.3 + 0.6 * (ms - 1200) / 300.0;  // widening as it goes round
            x = 128 + static_cast<int>(std::lround(127 * reach * std::cos(a)));
            y = 128 + static_cast<int>(std::lround(127 * reach * std::sin(a)));
        }
        winsim::send_report(device, hid_pad.report({}, {x, y, 0}));
        winsim::pump();
        winsim::advance(1);
    }
    const size_t blocks = winsim::heap_allocations();
    draw_analysis_now(state);
    ASSERT_EQ(winsim::heap_allocations(), blocks + 1) << "the trail's cells are the picture's one heap block";
    const std::vector<COLORREF> in_runs = plot_pixels();
    // The same instant, the cells refused: a FillRect a dot.
    winsim::fail_nth(winsim::api::HeapAlloc, 1);
    draw_analysis_now(state);
    const std::vector<COLORREF> dot_by_dot = plot_pixels();
    int trail_pixels = 0;
    for (COLORREF c : in_runs) {
        trail_pixels += c != palette::white && c != palette::analysis_face && c != palette::plot_grid && c != palette::black;
    }
    EXPECT_GT(trail_pixels, 500) << "a trail of many shades to compare";
    EXPECT_EQ(differing(in_runs, dot_by_dot), 0);
}

// Between whole pictures a plot is drawn and copied to the window only while its stick moves or
// its trail fades: one stick moving costs one plot a frame, and a trail that has faded leaves
// nothing of itself on the plot.
TEST_F(AnalysisWindowTest, OnlyThePlotOfAStickThatMovesIsDrawnAndShown) {
    start_xinput();
    press_a(state->hwnd);
    // The sticks' first places fade from their plots for a second.
    for (int i = 0; i < 70; ++i) frame();
    const analysis_canvas& canvas = state->analysis_window.canvas;
    // Blits to the window in the plots-only frames, as many frames as each count was seen.
    const auto plots_alone = [&](auto move, int frames) {
        std::map<int, int> seen;
        for (int i = 0; i < frames; ++i) {
            move(i);
            const int before = winsim::frames_presented(analysis());
            const int64_t whole_at = canvas.drawn_at;
            frame();
            const int presents = winsim::frames_presented(analysis()) - before;
            if (canvas.drawn_at == whole_at && presents > 0) {
                // Far-apart plots go each through a DC of its own, near ones through one.
                ++seen[presents == 1 ? winsim::frame_blits(analysis()) : presents];
            }
        }
        return seen;
    };
    const auto left_only = plots_alone([&](int i) { set_left_stick(0.01 * (i % 50), 0.3); }, 120);
    ASSERT_FALSE(left_only.empty());
    EXPECT_EQ(left_only.begin()->first, 1) << "the right stick's plot is left as it is";
    EXPECT_EQ(left_only.rbegin()->first, 1);
    const auto both = plots_alone(
        [&](int i) {
            right_stick.sThumbRX = static_cast<SHORT>(300 * (i % 50));
            set_left_stick(0.01 * (i % 50), -0.3);
        },
        120);
    ASSERT_FALSE(both.empty());
    EXPECT_EQ(both.rbegin()->first, 2);

    // Let go: once the trails are gone, the plots are as a picture drawn now shows them.
    for (int i = 0; i < 90; ++i) frame();
    const std::vector<COLORREF> shown = plot_pixels();
    draw_analysis_now(state);
    EXPECT_EQ(differing(shown, plot_pixels()), 0);
}

// A stick whose rows have yet to show their rest is paired again at every report; its window's
// controls stay where they are, unmoved and unpainted, while the pairing comes out the same.
TEST_F(AnalysisWindowTest, RowsPairedAgainAsTheyWereLeaveTheControlsAlone) {
    start_hid();
    winsim::send_report(device, hid_pad.report({}, {128, 128, 0}));
    winsim::pump();
    press_a(state->hwnd);
    HWND save = GetDlgItem(analysis(), analysis_id_save);
    ASSERT_NE(save, nullptr);
    winsim::pump();
    winsim::clear_message_log();
    for (int k = 0; k < 50; ++k) {
        // As a pair still waiting for its rows' rest leaves the figures at each report.
        state->analysis.waiting_for_rest = 1;
        follow_analysed_controller(state);
        winsim::pump();
    }
    int repainted = 0;
    for (const winsim::delivered_message& m : winsim::message_log()) {
        repainted += m.hwnd == save && (m.msg == WM_PAINT || m.msg == WM_MOVE || m.msg == WM_SIZE) ? 1 : 0;
    }
    EXPECT_EQ(repainted, 0);
}

// Drawing only reads the figures; the step that draws marks their change as shown, so that
// the next frame draws again only for a new one.
TEST_F(AnalysisWindowTest, TheStepThatDrawsMarksTheFiguresShown) {
    start_xinput();
    press_a(state->hwnd);
    EXPECT_EQ(state->analysis.figures_changed, 0) << "the opening picture shows them";
    command(analysis_id_reset);
    ASSERT_EQ(state->analysis.figures_changed, 1);
    analysis_frame_text t = {};
    t.now = counter_ticks();
    t.frequency = counter_frequency();
    ASSERT_TRUE(draw_analysis(&state->analysis_window, state->analysis, t));
    EXPECT_EQ(state->analysis.figures_changed, 1);
    EXPECT_TRUE(analysis_picture_stale(state->analysis_window, state->analysis, 0, 0, t.now, t.frequency));
    statistics_frame();
    EXPECT_EQ(state->analysis.figures_changed, 0);

    // No picture to be had: the change waits for the next one.
    command(analysis_id_reset);
    winsim::fail_nth(winsim::api::CreateCompatibleBitmap, 1);
    MoveWindow(analysis(), 0, 0, 700, 500, FALSE);
    draw_analysis_now(state);
    EXPECT_EQ(state->analysis.figures_changed, 1);
    frame();
    EXPECT_EQ(state->analysis.figures_changed, 0);
}

// A new DPI whose frame keeps the window's size, while nothing else moves: the picture is still
// drawn again, in the font of the new DPI.
TEST_F(AnalysisWindowTest, ANewDpiAloneDrawsThePictureInItsFont) {
    start_hid();
    winsim::send_report(device, hid_pad.report({}, {128, 128, 0}));
    winsim::pump();
    press_a(state->hwnd);
    // Past the report's trail, up to the picture a second old stamps bring: from there the
    // picture stands still for a second.
    while (analysis_trail_fading(&state->analysis, counter_ticks(), counter_frequency())) frame();
    const int shown = winsim::frames_presented(analysis());
    while (winsim::frames_presented(analysis()) == shown) frame();
    ASSERT_FALSE(winsim::frame_texts(analysis()).empty());
    EXPECT_EQ(winsim::frame_texts(analysis())[0].height, -14);
    RECT frame_rect;
    GetWindowRect(analysis(), &frame_rect);
    SendMessageA(analysis(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&frame_rect));
    winsim::pump();
    frame();
    ASSERT_FALSE(winsim::frame_texts(analysis()).empty());
    EXPECT_EQ(winsim::frame_texts(analysis())[0].height, -21);
}

// A resize whose bitmap cannot be made: the old picture goes with nothing left behind, and the
// next frame draws one of the new size.
TEST_F(AnalysisWindowTest, APictureThatCannotBeMadeLeaksNothingAndComesAtTheNextFrame) {
    start_hid();
    frame();
    const size_t live = winsim::live_gdi_objects();
    press_a(state->hwnd);
    frame();
    winsim::fail_nth(winsim::api::CreateCompatibleBitmap, 1);
    MoveWindow(analysis(), 0, 0, 700, 500, TRUE);
    winsim::pump();
    // The controls' font stays with the window.
    EXPECT_EQ(winsim::live_gdi_objects(), live + 1) << "no bitmap, no DC, no picture font";
    EXPECT_TRUE(winsim::gdi_misuses().empty());
    frame();
    RECT client;
    GetClientRect(analysis(), &client);
    EXPECT_EQ(winsim::frame_width(analysis()), client.right);
    EXPECT_EQ(winsim::frame_height(analysis()), client.bottom);
    EXPECT_TRUE(shows_text("Report intervals over the last 2000 reports or 10 s"));
}

TEST_F(AnalysisWindowTest, ItsPicturesLeakNothing) {
    start_xinput();
    frame();
    const size_t live = winsim::live_gdi_objects();
    press_a(state->hwnd);
    for (int i = 0; i < 20; ++i) {
        set_left_stick(std::cos(i * 0.3), std::sin(i * 0.3));
        frame();
    }
    MoveWindow(analysis(), 0, 0, 700, 500, TRUE);
    winsim::pump();
    release_analysis(state);
    EXPECT_EQ(winsim::live_gdi_objects(), live);
    EXPECT_EQ(analysis(), nullptr);
    EXPECT_TRUE(winsim::gdi_misuses().empty());
}

}  // namespace
