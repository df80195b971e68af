// The mapping and analysis windows as a user sees them on winsim: their controls stay on the
// screen under frames copied straight in, their fonts follow the window's DPI, their places on
// the work area, and the lines that answer what the user did.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/analysis_layout.h"
#include "analysis/analysis_window.h"
#include "app/controller.h"
#include "app/controller_analysis.h"
#include "app/mapping_window.h"
#include "app/main_window.h"
#include "app/frames.h"
#include "app/actuation_run.h"
#include "mapping/mapping_table.h"
#include "mapping/mapping_controls.h"
#include "support/frame_time.h"
#include "support/input_support.h"
#include "support/main_window.h"
#include "support/work_dir.h"
#include "platform/window_place.h"
#include "winsim/control.h"

namespace {

// Drives the program's own window code on winsim and reads back what reached the screen: drawn
// text runs, control rectangles, font handles and presented frames. The fixture opens the main
// window around a heap-allocated state. Its tests then send keys or commands, move the simulated
// pad, and step the clock before pumping messages, because timers and paints act during the pump.
// Many tests also check that the controls or frames they judge existed, so an empty result cannot
// pass by accident. The last group needs no windows and checks the placement function on plain
// rectangles.
constexpr WPARAM key_a = 0x41;
constexpr WPARAM key_m = 0x4D;
// Compared with the pixel at a button's top-left corner. Its three channels are equal, so the byte
// order of COLORREF does not matter.
constexpr COLORREF button_border = 0x404040;

class SecondWindowsTest : public ::testing::Test {
protected:
    // Owned by the fixture: made in SetUp and deleted in TearDown once its window is destroyed.
    monitor_state* state = nullptr;
    // As a member it is built before SetUp and destroyed after TearDown, so it spans all the
    // reading and writing of files named without a path, such as top_scores.bin.
    test_support::scoped_work_dir work_dir;

    // winsim's state is shared by the whole process, so it is reset before anything is opened. The
    // state must exist before the main window, which is opened on it.
    void SetUp() override {
        winsim::reset();
        state = new monitor_state();
        ASSERT_NE(test_support::open_main_window(state), nullptr);
        register_raw_input(state);
    }
    // The order matters: resources go while the state is whole, then the window, whose destruction
    // messages may still reach the state. The pump drains what is left before the state is
    // deleted.
    void TearDown() override {
        // One test has already called this itself, so a second call on the same state has to be
        // harmless.
        release_resources(state);
        DestroyWindow(state->hwnd);
        winsim::pump();
        delete state;
        winsim::reset();
    }
    // Installs the library and connects pad 0 before discovery, which has to find both. A failed
    // ASSERT ends this helper only, and the calling test goes on.
    void start_xinput(const XINPUT_GAMEPAD& pad = {}) {
        winsim::install_xinput("xinput1_4.dll");
        winsim::set_pad(0, true, pad);
        discover_controller(state);
        ShowWindow(state->hwnd, SW_SHOW);
        winsim::pump();
        ASSERT_EQ(state->input_source, input_source::xinput);
    }
    // SendMessageW enters the window procedure directly, without the queue. The 1 is a repeat
    // count of one, and the pump then handles whatever the key caused to be posted.
    void press(HWND to, WPARAM key) {
        SendMessageW(to, WM_KEYDOWN, key, 1);
        winsim::pump();
    }
    // The clock moves first so that the frame timer is due when the pump looks for messages.
    void frame() {
        winsim::advance(test_support::frame_ms);
        winsim::pump();
    }
    // Takes x and y from -1 to 1. Scaling by 32767 keeps both ends inside a SHORT: -1.0 gives
    // -32767, and 0.9 gives 29490. The rest of the pad is set to zero, so no button stays down.
    void move_left_stick(double x, double y) {
        XINPUT_GAMEPAD pad = {};
        pad.sThumbLX = static_cast<SHORT>(std::lround(x * 32767.0));
        pad.sThumbLY = static_cast<SHORT>(std::lround(y * 32767.0));
        winsim::set_pad(0, true, pad);
    }
    HWND analysis() const { return state->analysis_window.hwnd; }

    // What the screen shows of each shown control of `window`: its text drawn on its own frame
    // and, for a button, its border there.
    static std::vector<std::string> hidden_controls(HWND window) {
        std::vector<std::string> hidden;
        for (HWND child : winsim::child_windows(window)) {
            winsim::window_info info;
            if (!winsim::get_window(child, &info) || !info.visible) continue;
            // A control without text has none to look for, so it counts as showing it.
            bool text_shows = info.title.empty();
            // The run must equal the whole title; text drawn in part or split over two runs counts
            // as hidden.
            for (const winsim::text_run& run : winsim::frame_texts(child)) text_shows = text_shows || run.text == info.title;
            const bool button = info.class_name == "BUTTON";
            const bool border_shows = !button || winsim::frame_pixel(child, 0, 0) == button_border;
            // The class name stands in for an empty title, so that a failure still says which kind
            // of control is missing.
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
        // Each step gives a new position, from (0, 0) to (0.9, -0.45), so there is something new
        // to draw every time.
        move_left_stick(0.1 * k, -0.05 * k);
        frame();
    }
    // Without several presented frames, the check on the controls would prove nothing about
    // copying over them.
    ASSERT_GT(winsim::frames_presented(analysis()), 1);
    EXPECT_TRUE(hidden_controls(analysis()).empty()) << ::testing::PrintToString(hidden_controls(analysis()));
    // The buttons were there to be seen at all.
    winsim::window_info save;
    // hidden_controls skips invisible controls, so its empty list would also fit a window that
    // shows none.
    ASSERT_TRUE(winsim::get_window(GetDlgItem(analysis(), analysis_id_save), &save));
    EXPECT_TRUE(save.visible);
}


// Every control's text at the window's DPI: 9 points there, not at the system's 96.
TEST_F(SecondWindowsTest, EveryControlsFontIsMadeForItsWindowsDpiAndGoesWithIt) {
    start_xinput();
    press(state->hwnd, key_m);
    press(state->hwnd, key_a);
    ASSERT_NE(state->mapping_hwnd, nullptr);
    ASSERT_NE(analysis(), nullptr);
    // Gathered in the first pass and checked after the second. Controls that share a font put the
    // same handle in more than once, which does no harm here.
    std::vector<HGDIOBJ> fonts_at_96;
    for (UINT dpi : {96u, 144u}) {
        SCOPED_TRACE(dpi);
        // The windows open at 96, so only the second pass changes the DPI. Both windows get the
        // change, then one pump handles it.
        if (dpi != 96) {
            winsim::set_window_dpi(state->mapping_hwnd, dpi);
            winsim::set_window_dpi(analysis(), dpi);
            winsim::pump();
        }
        for (HWND window : {state->mapping_hwnd, analysis()}) {
            for (HWND child : winsim::child_windows(window)) {
                HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(child, WM_GETFONT, 0, 0));
                winsim::font_info f;
                ASSERT_TRUE(winsim::get_font(font, &f)) << GetDlgCtrlID(child);
                // 9 points are 9 * 96 / 72 = 12 pixels, and 9 * 144 / 72 = 18. The minus sign asks
                // for character height instead of cell height.
                EXPECT_EQ(f.height, dpi == 96 ? -12 : -18) << GetDlgCtrlID(child);
                if (dpi == 96) fonts_at_96.push_back(font);
            }
        }
    }
    // The ones they replaced are gone, and the last ones with the program.
    for (HGDIOBJ f : fonts_at_96) EXPECT_FALSE(winsim::gdi_object_alive(f));
    // The handles are read before the release, since afterwards there may be no font left to ask
    // for.
    HGDIOBJ last = reinterpret_cast<HGDIOBJ>(SendMessageA(GetDlgItem(analysis(), analysis_id_save), WM_GETFONT, 0, 0));
    HGDIOBJ last_mapping =
        reinterpret_cast<HGDIOBJ>(SendMessageA(GetDlgItem(state->mapping_hwnd, mapping_id_toggle), WM_GETFONT, 0, 0));
    release_resources(state);
    EXPECT_FALSE(winsim::gdi_object_alive(last));
    EXPECT_FALSE(winsim::gdi_object_alive(last_mapping));
    EXPECT_TRUE(winsim::gdi_misuses().empty());
}

// The buffer starts zeroed, so a missing control gives an empty string, just like a control
// without text. Text longer than 255 characters is cut.
std::string window_text(HWND window, int id) {
    char text[256] = {};
    GetDlgItemTextA(window, id, text, sizeof(text));
    return text;
}

TEST_F(SecondWindowsTest, SaveReportAnswersOnTheWindowAsWellAsOnStdout) {
    // 2023-11-14 22:13:20 UTC, winsim's zone.
    winsim::set_calendar(1700000000);
    start_xinput();
    press(state->hwnd, key_a);
    EXPECT_EQ(window_text(analysis(), analysis_id_save_status), "") << "nothing said before a save";
    // The control's id with a zero high word is what a button click sends, so this takes the same
    // path as the mouse.
    const auto save = [&] {
        SendMessageA(analysis(), WM_COMMAND, analysis_id_save, 0);
        winsim::pump();
    };
    save();
    EXPECT_EQ(window_text(analysis(), analysis_id_save_status), "Report saved: vantorel-report.txt (22:13:20)");
    winsim::window_info status;
    ASSERT_TRUE(winsim::get_window(GetDlgItem(analysis(), analysis_id_save_status), &status));
    EXPECT_EQ(status.class_name, "STATIC");
    EXPECT_TRUE(status.visible);

    // Another program holds the file: the old report stays, and the line says why.
    winsim::hold_file("vantorel-report.txt");
    save();
    // The refusal takes the place of the earlier success text, so the line speaks of the last
    // attempt only.
    EXPECT_EQ(window_text(analysis(), analysis_id_save_status),
              "Report not saved: the file is read-only or in use");
    winsim::release_file("vantorel-report.txt");
    // The calendar moves with the clock: 22:13:20 plus 5000 ms is 22:13:25, which shows that the
    // line carries the time of this save and not of the first.
    winsim::advance(5000);
    save();
    EXPECT_EQ(window_text(analysis(), analysis_id_save_status), "Report saved: vantorel-report.txt (22:13:25)");
}

// What the analysis window draws at its narrowest, in every state it shows: every line whole.
TEST_F(SecondWindowsTest, AtItsNarrowestNoTextOfTheAnalysisWindowIsCut) {
    start_xinput();
    press(state->hwnd, key_a);
    MINMAXINFO mm = {};
    // The window is asked for its own minimum, so the test follows a change to that width without
    // a number of its own.
    SendMessageA(analysis(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    RECT outer;
    GetWindowRect(analysis(), &outer);
    MoveWindow(analysis(), outer.left, outer.top, mm.ptMinTrackSize.x, outer.bottom - outer.top, TRUE);
    winsim::pump();
    // Looks at the window's own frame and at each child's, because controls draw their text on
    // frames of their own.
    const auto cut_lines = [&] {
        std::vector<std::string> cut;
        for (const winsim::text_run& run : winsim::frame_texts(analysis())) {
            if (run.cut) cut.push_back(run.text);
        }
        for (HWND child : winsim::child_windows(analysis())) {
            for (const winsim::text_run& run : winsim::frame_texts(child)) {
                if (run.cut) cut.push_back(run.text);
            }
        }
        return cut;
    };
    // Idle; the stick pushed to a corner with every figure at its longest; after a save.
    frame();
    EXPECT_TRUE(cut_lines().empty()) << ::testing::PrintToString(cut_lines());
    // 72 steps of 5 degrees make one full turn at full deflection: k = 0 is (-1, 0), k = 18 is (0,
    // -1), and k = 71 ends at 355 degrees.
    for (int k = 0; k < 72; ++k) {
        const double a = k * 5.0 * 3.14159265358979 / 180.0;
        move_left_stick(-std::cos(a), -std::sin(a));
        frame();
    }
    // Both axes at full negative put a minus sign before each figure, which makes the text wider.
    move_left_stick(-1.0, -1.0);
    frame();
    EXPECT_TRUE(cut_lines().empty()) << ::testing::PrintToString(cut_lines());
    // The save adds its answer to the window, one more text that has to fit this width.
    SendMessageA(analysis(), WM_COMMAND, analysis_id_save, 0);
    winsim::pump();
    frame();
    EXPECT_TRUE(cut_lines().empty()) << ::testing::PrintToString(cut_lines());
    // Narrower than that, a line is cut: the check sees what it is about.
    MoveWindow(analysis(), outer.left, outer.top, mm.ptMinTrackSize.x - 60, outer.bottom - outer.top, TRUE);
    winsim::pump();
    frame();
    EXPECT_FALSE(cut_lines().empty());
}

// However short the window is made, its shown controls lie inside it and none on another.
TEST_F(SecondWindowsTest, AShortAnalysisWindowKeepsItsControlsInsideAndApart) {
    start_xinput();
    press(state->hwnd, key_a);
    // The heights shrink from pass to pass on the same window, so each layout starts from the one
    // before.
    for (int height : {900, 600, 420}) {
        SCOPED_TRACE(height);
        // These are outer sizes; the frame takes its part, which is why the client rectangle is
        // read back for the limits.
        MoveWindow(analysis(), 0, 0, 760, height, TRUE);
        winsim::pump();
        RECT client;
        GetClientRect(analysis(), &client);
        std::vector<RECT> shown;
        for (HWND child : winsim::child_windows(analysis())) {
            winsim::window_info info;
            if (!winsim::get_window(child, &info) || !info.visible) continue;
            const RECT& r = info.window_rect;
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom) << info.id;
            // Each control is held against those before it, so every pair is compared once: five
            // controls make ten comparisons.
            for (const RECT& o : shown) EXPECT_FALSE(frames_overlap(r, o)) << info.id;
            shown.push_back(r);
        }
        // Hidden controls are skipped above, so this floor stops a window that hides everything
        // from passing.
        EXPECT_GE(shown.size(), 5u) << "the motors, Save Report and its line at least";
    }
}

TEST_F(SecondWindowsTest, TheWindowRefitsWhenTheControllerGoes) {
    start_xinput();
    press(state->hwnd, key_a);
    RECT with_pad;
    GetClientRect(analysis(), &with_pad);
    // The pad is gone before the notice is sent, so a look at the pads in answer to it finds none.
    winsim::set_pad(0, false);
    SendMessageW(state->hwnd, WM_INPUT_DEVICE_CHANGE, GIDC_REMOVAL, 0);
    winsim::pump();
    frame();
    ASSERT_EQ(state->analysis.stick_count, 0);
    RECT without;
    GetClientRect(analysis(), &without);
    // The expected height is computed for the window's present width, so it follows changes to the
    // layout. The next check shows separately that the window shrank.
    EXPECT_EQ(without.bottom, compute_analysis_layout(0, 0, 96, without.right).client_height);
    EXPECT_LT(without.bottom, with_pad.bottom);
    // Either outcome will do: the reset button no longer exists, or it exists but is not visible.
    EXPECT_FALSE(winsim::get_window(GetDlgItem(analysis(), analysis_id_reset), nullptr) &&
                 IsWindowVisible(GetDlgItem(analysis(), analysis_id_reset)));
}

// The mapping window lists what is in force, and takes back the one selected.
TEST_F(SecondWindowsTest, TheMappingsInForceAreListedAndTheSelectedOneRemoved) {
    test_support::fill_button_rows(state, 8);
    ShowWindow(state->hwnd, SW_SHOW);
    press(state->hwnd, key_m);
    HWND map = state->mapping_hwnd;
    HWND list = GetDlgItem(map, mapping_id_list);
    ASSERT_NE(list, nullptr);
    // Taken once and used for all the clicks, which relies on the tiles staying where they are
    // throughout the test.
    const view_layout layout = current_view_layout(state);
    // Calls the click handler directly, with a point two pixels inside the tile's corner. Tiles
    // count from 0 and labels from 1, so tile 0 is BTN1.
    const auto click_tile = [&](int i) {
        const RECT t = layout_tile_rect(layout, i);
        handle_mapping_click(state, WM_LBUTTONDOWN, 0, MAKELPARAM(t.left + 2, t.top + 2));
        winsim::pump();
    };
    const auto lines = [&] {
        std::vector<std::string> out;
        const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[128] = {};
            // LB_GETTEXT is given no buffer size, so each line must fit in 128 characters with its
            // terminator.
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    };
    const auto hint = [&] { return window_text(map, mapping_id_hint); };
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(hint(), "");

    SendMessageA(map, WM_COMMAND, mapping_id_duplicate, 0);
    EXPECT_EQ(hint(), "Click the tile to copy from in the main window");
    click_tile(0);
    EXPECT_EQ(hint(), "Now click the tile to copy it onto");
    click_tile(2);
    EXPECT_EQ(hint(), "") << "the selection is over";
    SendMessageA(map, WM_COMMAND, mapping_id_swap, 0);
    EXPECT_EQ(hint(), "Click the first tile to swap in the main window");
    click_tile(1);
    EXPECT_EQ(hint(), "Now click the tile to swap it with");
    click_tile(3);
    EXPECT_EQ(lines(), (std::vector<std::string>{"BTN1 -> BTN3 (duplicate)", "BTN2 <-> BTN4 (swap)"}));
    // A swap exchanges the codes in the rows themselves: the row of BTN2 now carries code 4.
    EXPECT_EQ(state->inputs[1].code, 4);

    // Remove with nothing selected changes nothing; the swap selected and removed is undone.
    SendMessageA(map, WM_COMMAND, mapping_id_remove, 0);
    EXPECT_EQ(lines().size(), 2u);
    // Selecting by message sends the parent no notice, so Remove has to ask the list which line is
    // selected. Index 1 is the swap.
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    SendMessageA(map, WM_COMMAND, mapping_id_remove, 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"BTN1 -> BTN3 (duplicate)"}));
    EXPECT_EQ(state->inputs[1].code, 2);
    EXPECT_EQ(state->inputs[3].code, 4);
    // The list has changed since the last selection, so the line that is left is selected afresh.
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    SendMessageA(map, WM_COMMAND, mapping_id_remove, 0);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(state->mapping.mapping_count, 0);
}

// The main view says, under the last result, that the scores are only in memory, for as long
// as that holds.
TEST_F(SecondWindowsTest, TheMainViewSaysWhileResultsAreNotSaved) {
    const char note[] = "Scores not saved: top_scores.bin could not be read";
    test_support::fill_button_rows(state, 8);
    std::FILE* f = std::fopen("top_scores.bin", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("held by another program", f);
    std::fclose(f);
    // Held before load_scores runs, so that loading meets a file that exists but cannot be read.
    winsim::hold_file("top_scores.bin");
    load_scores(state);
    ShowWindow(state->hwnd, SW_SHOW);
    const auto shown = [&] {
        repaint_whole_view(state);
        paint_view_now(state);
        for (const winsim::text_run& run : winsim::frame_texts(state->hwnd)) {
            // A note that is drawn but cut counts as not shown.
            if (run.text == note) return !run.cut;
        }
        return false;
    };
    EXPECT_FALSE(shown()) << "nothing lost before a result";
    ::testing::internal::CaptureStdout();
    // No test run is played here, so the count it would leave is set by hand next to the one
    // passed to record_score.
    state->last_test_count = 30;
    record_score(state, 30);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(note) + "\n") << "stdout as before";
    EXPECT_TRUE(shown());
    // The file can be read again: the next result is saved with the one kept, and the line goes.
    winsim::release_file("top_scores.bin");
    // The text written above is not scores, so the file goes as well and the next save starts
    // without one.
    std::remove("top_scores.bin");
    state->last_test_count = 40;
    record_score(state, 40);
    EXPECT_FALSE(shown());
}

}  // namespace

namespace {

TEST(SecondWindowPlaces, TheAnalysisWindowBesideBothWhereTheWorkAreaHasRoom) {
    const struct {
        const char* what;
        RECT work, main, mapping;
        // The size wanted, and the least height that will do. Only the height may give way; each
        // expected rectangle keeps the full width.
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
    // In the first case the left edge is 1226 + 10 = 1236 and the right is 1892, inside 2560. On
    // 1600 that does not fit, so the window goes under the mapping window at 300 + 10 = 310. In
    // the fifth, 1200 - 460 leaves 740 of the 1100 wanted, enough for a minimum of 560; the sixth
    // asks for 800 and so covers the main window.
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
