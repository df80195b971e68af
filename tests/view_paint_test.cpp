// The main view and its test panel as the window presents them on winsim: pixels of the last
// frame, its text runs, and what failing GDI calls and the frame timer leave of them.
#include "platform/counter_clock.h"
#include "support/view_paint_fixture.h"

#include <cstring>
#include <filesystem>

namespace {

using namespace test_support;

// ---- Splash -------------------------------------------------------------------------------

TEST_F(ViewPaintTest, SplashShowsOnlyTheTitleAndTheNotice) {
    state.input_count = 0;
    paint();
    ASSERT_EQ(winsim::frame_width(state.hwnd), 800);
    ASSERT_EQ(winsim::frame_height(state.hwnd), 700);
    // Text is not rasterised, so every pixel of the splash is background.
    EXPECT_TRUE(area_is(RECT{0, 0, 800, 700}, background));
    EXPECT_EQ(winsim::frame_blits(state.hwnd), 1);
    ASSERT_EQ(texts().size(), 2u);
    const UINT centred = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    EXPECT_EQ(texts()[0].text, "QZ Vantorel");
    expect_text({"QZ Vantorel", {0, -10, 800, 350}, centred, black, 48, FW_BOLD});
    EXPECT_EQ(texts()[1].text, "No controller found - connect one");
    expect_text({"No controller found - connect one", {0, 340, 800, 700}, centred, black, 32, FW_NORMAL});
}

TEST_F(ViewPaintTest, SplashFollowsTheClientSize) {
    RECT outer;
    GetWindowRect(state.hwnd, &outer);
    MoveWindow(state.hwnd, outer.left, outer.top, outer.right - outer.left + 101, outer.bottom - outer.top + 51, TRUE);
    paint();
    ASSERT_EQ(winsim::frame_width(state.hwnd), 901);
    ASSERT_EQ(winsim::frame_height(state.hwnd), 751);
    EXPECT_TRUE(area_is(RECT{0, 0, 901, 751}, background));
    // 751 / 2 truncates to 375.
    EXPECT_TRUE(same_rect(find_text("QZ Vantorel")->rect, RECT{0, -10, 901, 375}));
    EXPECT_TRUE(same_rect(find_text("No controller found - connect one")->rect, RECT{0, 365, 901, 751}));
}

// ---- Tiles and texts ----------------------------------------------------------------------

TEST_F(ViewPaintTest, TwentyXInputRowsFillThreeGridRows) {
    fill_rows(20, "XInput Controller");
    state.input_source = input_source::xinput;
    paint();
    for (int i = 0; i < 20; ++i) {
        expect_tile(i, white);
        const int left = 20 + 80 * (i % 8);
        const int top = 155 + 80 * (i / 8);
        expect_text({"BTN" + std::to_string(i + 1), {left - 13, top, left + 63, top + 20},
                     DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, black, -12, FW_NORMAL});
    }
    // The fourth tile slot of the third grid row onwards is empty.
    EXPECT_TRUE(area_is(RECT{340, 260, 630, 310}, background));
    EXPECT_TRUE(area_is(RECT{20, 340, 70, 390}, background));
    // Beside the meter the device text stops 10 px short of its frame.
    expect_text({"Device: XInput Controller (user 0)", {20, 410, 730, 490}, device_format, black, -16, FW_NORMAL});
    expect_text({"Inputs: 20 (20 buttons, 0 values)", {20, 430, 730, 490}, device_format, black, -16, FW_NORMAL});
    expect_text({"00000000000000000000", {20, 20, 264, 50}, 0, black, -16, FW_NORMAL});
}

TEST_F(ViewPaintTest, SixtyFourRowsGrowTheWindowAndMoveTheButtonUnderTheDeviceText) {
    fill_rows(64);
    state.last_test_count = 7;
    fit_main_window(&state);
    paint();
    ASSERT_EQ(winsim::frame_width(state.hwnd), 800);
    ASSERT_EQ(winsim::frame_height(state.hwnd), 1010);
    // Nothing lies over the eighth grid row any more, the button included.
    for (int i = 0; i < 64; ++i) {
        expect_tile(i, white);
    }
    expect_text({"Device: Test Pad", {20, 810, 760, 890}, device_format, black, -16, FW_NORMAL});
    expect_text({"Inputs: 64 (64 buttons, 0 values)", {20, 830, 760, 890}, device_format, black, -16, FW_NORMAL});
    expect_text({"Start Input Test", {300, 870, 500, 910}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, black, -16,
                 FW_NORMAL});
    EXPECT_TRUE(area_is(RECT{301, 871, 499, 909}, button_face));
    expect_text({"Last test: 7 actuations in 5 seconds (1.4 per second)", {20, 920, 760, 950}, DT_CENTER, red, -16,
                 FW_NORMAL});

    // A window the user made taller stays so; the view never asks for less.
    RECT outer;
    GetWindowRect(state.hwnd, &outer);
    MoveWindow(state.hwnd, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top + 50, TRUE);
    fit_main_window(&state);
    RECT client;
    GetClientRect(state.hwnd, &client);
    EXPECT_TRUE(same_rect(client, RECT{0, 0, 800, 1060})) << show(client);
}

TEST_F(ViewPaintTest, StateCharactersAreOneExactlyForTheRedTiles) {
    fill_rows(20);
    const int active[] = {0, 5, 8, 19};
    for (int i : active) {
        state.inputs[i].state = 1;
    }
    state.inputs[13].state = -7;  // any nonzero state is active
    show_row_states(&state);
    paint();
    ASSERT_NE(find_text_at(RECT{20, 20, 264, 50}), nullptr);
    const std::string shown = find_text_at(RECT{20, 20, 264, 50})->text;
    EXPECT_EQ(shown, state.input_state_text);
    ASSERT_EQ(shown.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        const bool red_tile = px(20 + 80 * (i % 8) + 25, 100 + 80 * (i / 8) + 25) == red;
        EXPECT_EQ(shown[i] == '1', red_tile) << "row " << i;
        EXPECT_TRUE(shown[i] == '0' || shown[i] == '1');
    }
    EXPECT_EQ(shown, "10000100100001000001");
    expect_tile(13, red);

    // The characters follow the rows, and the next frame shows them.
    state.inputs[5].state = 0;
    show_row_states(&state);
    paint();
    EXPECT_EQ(find_text_at(RECT{20, 20, 264, 50})->text, "10000000100001000001");
    expect_tile(5, white);
}

TEST_F(ViewPaintTest, SelectionHighlightsGiveWayToAnActiveInput) {
    fill_rows(12);
    state.mapping.selecting = 1;
    state.mapping.pending_operation = mapping_type::swap;
    state.mapping.selected_source = 2;
    state.mapping.selected_target = 9;
    paint();
    expect_tile(2, source_green);
    expect_tile(9, target_magenta);
    expect_tile(3, white);

    state.inputs[2].state = 1;
    paint();
    expect_tile(2, red);

    // Highlights belong to a selection under way only.
    state.inputs[2].state = 0;
    state.mapping.selecting = 0;
    paint();
    expect_tile(2, white);
    expect_tile(9, white);
}

// ---- Test panel ---------------------------------------------------------------------------

TEST_F(ViewPaintTest, IdlePanelShowsTheButtonAndTheMeterOnly) {
    fill_rows(8);
    paint();
    EXPECT_TRUE(area_is(RECT{300, 550, 500, 551}, black));
    EXPECT_TRUE(area_is(RECT{300, 589, 500, 590}, black));
    EXPECT_TRUE(area_is(RECT{300, 550, 301, 590}, black));
    EXPECT_TRUE(area_is(RECT{499, 550, 500, 590}, black));
    EXPECT_TRUE(area_is(RECT{301, 551, 499, 589}, button_face));
    EXPECT_EQ(px(500, 570), background);
    expect_text({"Start Input Test", {300, 550, 500, 590}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, black, -16,
                 FW_NORMAL});
    expect_text({"Top: 10.0/s", {660, 55, 820, 75}, DT_CENTER, black, -16, FW_NORMAL});
    expect_text({"0.0/s", {680, 270, 735, 290}, DT_RIGHT, black, -16, FW_NORMAL});
    // No result before the first finished test, no prompt, no countdown.
    EXPECT_EQ(find_text_at(RECT{20, 600, 760, 630}), nullptr);
    EXPECT_EQ(find_text_at(RECT{20, 80, 760, 110}), nullptr);
    EXPECT_EQ(find_text_at(RECT{620, 20, 780, 70}), nullptr);
}

TEST_F(ViewPaintTest, ArmedPanelAddsThePrompt) {
    fill_rows(8);
    state.test_ready = 1;
    state.test_input = -1;
    state.last_test_count = 3;
    paint();
    expect_text({"Press any button or move joystick to start test...", {20, 80, 760, 110}, DT_CENTER, black, -16,
                 FW_NORMAL});
    EXPECT_NE(find_text("Start Input Test"), nullptr);
    // Arming keeps the last result on show.
    EXPECT_NE(find_text("Last test: 3 actuations in 5 seconds (0.6 per second)"), nullptr);
}

TEST_F(ViewPaintTest, LastResultLineSitsBelowTheButtonInRed) {
    fill_rows(8);
    state.last_test_count = 7;
    paint();
    expect_text({"Last test: 7 actuations in 5 seconds (1.4 per second)", {20, 600, 760, 630}, DT_CENTER, red, -16,
                 FW_NORMAL});
    // The colour is black again for what follows.
    expect_text({"Start Input Test", {300, 550, 500, 590}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, black, -16,
                 FW_NORMAL});

    // Under a grid of five rows the button moves down under the device text, and the line
    // with it.
    fill_rows(40);
    fit_main_window(&state);
    paint();
    EXPECT_NE(find_text_at(RECT{300, 630, 500, 670}), nullptr);
    EXPECT_TRUE(same_rect(find_text("Last test: 7 actuations in 5 seconds (1.4 per second)")->rect,
                          RECT{20, 680, 760, 710}));
    EXPECT_EQ(winsim::frame_height(state.hwnd), 770);
}

TEST_F(ViewPaintTest, RunningPanelShowsTheCountdownAndTheCountInsteadOfTheButton) {
    fill_rows(8);
    state.last_test_count = 5;
    const struct {
        DWORD elapsed;
        const char* countdown;
    } cases[] = {{0, "5:00"}, {1, "4:59"}, {679, "4:19"}, {3500, "1:30"}, {4984, "0:00"}, {4999, "0:00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.countdown);
        run_test(3, 2, c.elapsed);
        paint();
        ASSERT_EQ(state.test_running, 1);
        expect_text({c.countdown, {620, 20, 780, 70}, DT_RIGHT, red, -16, FW_NORMAL});
        expect_text({"Testing input 3... Count: 2", {20, 80, 600, 110}, DT_CENTER, black, -16, FW_NORMAL});
        EXPECT_EQ(find_text("Start Input Test"), nullptr);
        EXPECT_EQ(find_text_at(RECT{20, 600, 760, 630}), nullptr);
        EXPECT_TRUE(area_is(RECT{300, 550, 500, 590}, background));
        // The panel hands back black and the main font: the device text after it shows it.
        expect_text({"Device: Test Pad", {20, 250, 730, 330}, device_format, black, -16, FW_NORMAL});
        expect_text({"Inputs: 8 (8 buttons, 0 values)", {20, 270, 730, 330}, device_format, black, -16, FW_NORMAL});
    }
}

TEST_F(ViewPaintTest, TheRedrawThatEndsATestDrawsNoButtonAndTheNextOneDoes) {
    fill_rows(8);
    // A start just before the tick counter wraps ends 5000 ms later all the same.
    const DWORD starts[] = {1000, 0xFFFFFF00u};
    for (DWORD start : starts) {
        SCOPED_TRACE(start);
        winsim::set_tick(start);
        run_test(2, 4, 0);
        state.last_test_count = 9;
        winsim::set_tick(start + 4999);
        paint();
        ASSERT_EQ(state.test_running, 1);

        // The next millisecond, as a clock interrupt lands on it.
        winsim::set_tick(start + 5000);
        paint();
        EXPECT_EQ(state.test_running, 0);
        EXPECT_EQ(state.test_ready, 0);
        EXPECT_EQ(state.last_test_count, 4);
        EXPECT_EQ(find_text("Start Input Test"), nullptr);
        EXPECT_TRUE(area_is(RECT{300, 550, 500, 590}, background));
        EXPECT_EQ(find_text_at(RECT{20, 600, 760, 630}), nullptr);
        EXPECT_EQ(find_text_at(RECT{620, 20, 780, 70}), nullptr);
        EXPECT_EQ(find_text_at(RECT{20, 80, 600, 110}), nullptr);
        // The meter of that redraw still measured the running test: 4 in 5000 ms.
        EXPECT_FLOAT_EQ(state.current_rate, 0.8f);
        EXPECT_NE(find_text("Top: 10.0/s"), nullptr);

        paint();
        EXPECT_EQ(state.current_rate, 0.0f);
        EXPECT_NE(find_text("Start Input Test"), nullptr);
        EXPECT_TRUE(area_is(RECT{301, 551, 499, 589}, button_face));
        expect_text({"Last test: 4 actuations in 5 seconds (0.8 per second)", {20, 600, 760, 630}, DT_CENTER, red,
                     -16, FW_NORMAL});
        state.smoothed_rate = 0.0f;
    }
}

// A frame reads the record and writes only its own frame state, whatever it finds waiting:
// a test past its time, a meter with a rate to move, a state line behind its rows, reports at
// a standard rate whose steadiness is still to be timed.
TEST_F(ViewPaintTest, AFrameOnlyReadsTheRecord) {
    fill_rows(8);
    paint();
    run_test(2, 4, 6000);
    state.smoothed_rate = 5.0f;
    state.current_rate = 5.0f;
    state.inputs[3].state = 1;
    for (int k = 0; k < 250; ++k) {
        const unsigned char report[2] = {1, static_cast<unsigned char>(k)};
        count_hid_reports(&state.report_rate, report, sizeof(report), 1, counter_ticks());
        winsim::advance(4);
    }
    const size_t disk = winsim::file_log().size();
    std::vector<unsigned char> before(sizeof(state));
    std::memcpy(before.data(), &state, sizeof(state));

    mark_view_dirty(&state);
    render_view(&state);

    const auto* now = reinterpret_cast<const unsigned char*>(&state);
    const size_t view_from = static_cast<size_t>(reinterpret_cast<const unsigned char*>(&state.view) - now);
    const size_t view_to = view_from + sizeof(state.view);
    size_t first_written = sizeof(state);
    for (size_t i = 0; i < sizeof(state) && first_written == sizeof(state); ++i) {
        if ((i < view_from || i >= view_to) && before[i] != now[i]) first_written = i;
    }
    EXPECT_EQ(first_written, sizeof(state)) << "the frame wrote the record at byte " << first_written;
    EXPECT_EQ(winsim::file_log().size(), disk);
    expect_tile(3, red);
}

// A paint that has to draw a frame (nothing kept for the window as it is) draws the record as
// it stands; the test whose time is up is ended, and its score stored, by the next frame tick.
TEST_F(ViewPaintTest, APaintThatDrawsAFrameLeavesATestWhoseTimeIsUpToTheTimer) {
    fill_rows(8);
    paint();
    run_test(2, 4, 6000);
    const int frames = winsim::frames_presented(state.hwnd);
    release_view_resources(&state);
    InvalidateRect(state.hwnd, nullptr, FALSE);
    UpdateWindow(state.hwnd);
    ASSERT_GT(winsim::frames_presented(state.hwnd), frames) << "the paint drew a frame";
    EXPECT_EQ(state.test_running, 1);
    EXPECT_TRUE(winsim::file_log().empty());
    EXPECT_FALSE(std::filesystem::exists("top_scores.bin"));

    mark_view_dirty(&state);
    winsim::advance(test_support::frame_ms);
    winsim::pump();
    EXPECT_EQ(state.test_running, 0);
    EXPECT_EQ(state.last_test_count, 4);
    EXPECT_TRUE(std::filesystem::exists("top_scores.bin"));
}

TEST_F(ViewPaintTest, ZeroMillisecondsElapsedKeepsTheRate) {
    fill_rows(8);
    run_test(0, 1, 0);
    state.current_rate = 3.0f;
    paint();
    EXPECT_EQ(state.current_rate, 3.0f);
    EXPECT_FLOAT_EQ(state.smoothed_rate, 0.45f);
    EXPECT_NE(find_text("5:00"), nullptr);
}

TEST_F(ViewPaintTest, MeterBarHeightAndColour) {
    fill_rows(8);
    // Running cases hold the smoothed rate where it is (current = smoothed); idle ones decay
    // by 0.85 in the paint before the bar is drawn.
    const struct {
        float best;
        float smoothed;
        int count;  // 0: no test running
        DWORD elapsed;
        int top;  // 480: no bar pixel
        COLORREF color;
        const char* rate;
        const char* top_text;
    } cases[] = {
        {10.0f, 5.0f, 10, 2000, 280, 0x007F7F, "5.0/s", "Top: 10.0/s"},
        {10.0f, 10.0f, 20, 2000, 80, red, "10.0/s", "Top: 10.0/s"},
        {10.0f, 12.0f, 24, 2000, 80, red, "12.0/s", "Top: 10.0/s"},
        {10.0f, 0.0f, 0, 0, 480, 0, "0.0/s", "Top: 10.0/s"},
        {10.0f, 0.01f, 0, 0, 480, 0, "0.0/s", "Top: 10.0/s"},
        {0.0f, 0.0f, 0, 0, 480, 0, "0.0/s", "Top: 0.0/s"},
        {0.0f, 1.0f, 0, 0, 80, red, nullptr, "Top: 0.0/s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "best " << c.best << ", smoothed " << c.smoothed);
        state.best_rate = c.best;
        state.smoothed_rate = c.smoothed;
        state.current_rate = 0.0f;
        if (c.count > 0) {
            run_test(1, c.count, c.elapsed);
        } else {
            state.test_ready = 0;
            state.test_running = 0;
        }
        paint();
        // The frame: grey inside a black border, the bar 2 pixels in from each side.
        EXPECT_TRUE(area_is(RECT{740, 81, 741, 479}, black));
        EXPECT_TRUE(area_is(RECT{779, 80, 780, 480}, black));
        EXPECT_TRUE(area_is(RECT{741, 81, 742, 479}, meter_grey));
        EXPECT_TRUE(area_is(RECT{778, 81, 779, 479}, meter_grey));
        if (c.top < 480) {
            EXPECT_TRUE(area_is(RECT{742, c.top, 778, 480}, c.color));
            // The bar reaches down over the frame's bottom edge.
            EXPECT_EQ(px(760, 479), c.color);
        }
        if (c.top > 81) {
            EXPECT_TRUE(area_is(RECT{742, 81, 778, c.top < 479 ? c.top : 479}, meter_grey));
            EXPECT_TRUE(area_is(RECT{742, 80, 778, 81}, black));
        }
        EXPECT_EQ(px(781, 300), background);
        if (c.rate != nullptr) {
            expect_text({c.rate, {680, 270, 735, 290}, DT_RIGHT, black, -16, FW_NORMAL});
        }
        expect_text({c.top_text, {660, 55, 820, 75}, DT_CENTER, black, -16, FW_NORMAL});
    }
}

TEST_F(ViewPaintTest, MeterDecaysAtEveryRedrawAfterATest) {
    fill_rows(8);
    state.smoothed_rate = 12.0f;
    float last = state.smoothed_rate;
    for (int k = 0; k < 5; ++k) {
        paint();
        EXPECT_FLOAT_EQ(state.smoothed_rate, last * 0.85f);
        last = state.smoothed_rate;
    }
}

TEST_F(ViewPaintTest, FailedObjectsLeakNothingAndTheViewStillPaints) {
    fill_rows(12);
    // The second brush of a whole frame is row 0's fill; the first, the background's, would
    // leave no background to check the tiles against.
    const struct {
        winsim::api which;
        int nth;
        const char* name;
    } faults[] = {
        {winsim::api::CreateCompatibleDC, 1, "CreateCompatibleDC"},
        {winsim::api::CreateCompatibleBitmap, 1, "CreateCompatibleBitmap"},
        {winsim::api::CreateSolidBrush, 2, "CreateSolidBrush"},
        {winsim::api::CreateFontW, 1, "CreateFontW"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        // Each frame makes its buffer and fonts afresh, so each fault meets a making.
        release_view_resources(&state);
        const size_t baseline = winsim::live_gdi_objects();
        const int frames = winsim::frames_presented(state.hwnd);
        winsim::fail_nth(f.which, f.nth);
        paint();
        EXPECT_EQ(winsim::frames_presented(state.hwnd), frames + 1);
        EXPECT_TRUE(winsim::gdi_misuses().empty()) << winsim::gdi_misuses().front();
        EXPECT_EQ(state.input_state_text, std::string(12, '0'));
        // Every later row is drawn as usual.
        expect_tile(11, white);
        release_view_resources(&state);
        EXPECT_EQ(winsim::live_gdi_objects(), baseline);
    }
}

TEST_F(ViewPaintTest, WithoutABackBufferTheViewIsDrawnStraightIntoTheWindow) {
    fill_rows(12);
    state.inputs[4].state = 1;
    // The buffer is made again at the next frame, and that making fails.
    release_view_resources(&state);
    winsim::fail_nth(winsim::api::CreateCompatibleBitmap, 1);
    paint();
    EXPECT_EQ(winsim::frame_blits(state.hwnd), 0);
    expect_tile(0, white);
    expect_tile(4, red);
    EXPECT_NE(find_text("Start Input Test"), nullptr);
    // The window's own DC (CS_OWNDC) keeps no font of the record once the paint is over.
    EXPECT_TRUE(winsim::gdi_misuses().empty());
    DeleteObject(state.font);
    state.font = nullptr;
    EXPECT_TRUE(winsim::gdi_misuses().empty()) << winsim::gdi_misuses().front();

    // The next frame makes its buffer after all.
    state.inputs[4].state = 0;
    paint();
    EXPECT_EQ(winsim::frame_blits(state.hwnd), 1);
    expect_tile(4, white);
}

TEST_F(ViewPaintTest, ALabelFontThatCannotBeMadeLeavesTheMainFontUntilOneCanBe) {
    fill_rows(3);
    release_view_resources(&state);
    winsim::fail_nth(winsim::api::CreateFontW, 1);  // the label font is the first one made
    paint();
    EXPECT_EQ(find_text("BTN1")->height, -16);
    EXPECT_EQ(find_text("BTN3")->height, -16);
    // Tried again at the next frame, and then every label is drawn with it.
    paint();
    EXPECT_EQ(find_text("BTN1")->height, -12);
    EXPECT_EQ(find_text("BTN3")->height, -12);
}

TEST_F(ViewPaintTest, SplashWithoutItsFontsUsesTheMainFont) {
    release_view_resources(&state);
    const size_t baseline = winsim::live_gdi_objects();
    winsim::fail_from(winsim::api::CreateFontW, 1);
    paint();
    EXPECT_EQ(find_text("QZ Vantorel")->height, -16);
    EXPECT_EQ(find_text("No controller found - connect one")->height, -16);
    release_view_resources(&state);
    EXPECT_EQ(winsim::live_gdi_objects(), baseline);
    EXPECT_TRUE(winsim::gdi_misuses().empty()) << winsim::gdi_misuses().front();
}

TEST_F(ViewPaintTest, WithoutTheMainFontEveryPaintStaysClean) {
    fill_rows(8);
    DeleteObject(state.font);
    state.font = nullptr;
    const size_t baseline = winsim::live_gdi_objects();
    run_test(0, 2, 100);
    paint();
    state.test_running = 0;
    state.test_ready = 0;
    state.input_count = 0;
    paint();
    EXPECT_EQ(winsim::live_gdi_objects(), baseline);
    EXPECT_TRUE(winsim::gdi_misuses().empty()) << winsim::gdi_misuses().front();
    EXPECT_EQ(find_text("QZ Vantorel")->height, 48);
}

// ---- The 16 ms timer --------------------------------------------------------------------------

TEST_F(ViewPaintTest, AnimatingWhileATestIsUnderWayOrTheMeterStillMoves) {
    const struct {
        uint8_t ready;
        uint8_t running;
        float smoothed;
        bool animating;
    } cases[] = {
        {0, 0, 0.0f, false},
        {1, 0, 0.0f, false},  // armed: the prompt is drawn once and then nothing moves
        {1, 1, 0.0f, true},
        {0, 0, 0.5f, true},
        {0, 0, 0.04f, true},  // reads 0.0 but still one pixel row of bar
        {0, 0, 0.01f, false},
        {0, 0, 4.2e-45f, false},  // where the single-precision decay stalls, short of 0
    };
    for (const auto& c : cases) {
        state.test_ready = c.ready;
        state.test_running = c.running;
        state.smoothed_rate = c.smoothed;
        EXPECT_EQ(main_view_animating(&state), c.animating)
            << "ready " << int(c.ready) << ", running " << int(c.running) << ", smoothed " << c.smoothed;
    }
}

TEST_F(ViewPaintTest, ATimerTickEndsARunningTestWithoutAnyInput) {
    fill_rows(8);
    run_test(5, 3, 0);
    const DWORD test_start = winsim::tick();
    mark_view_dirty(&state);
    // The clock moves a millisecond at a time; the frame timer fires at every clock interrupt.
    while (state.test_running && winsim::tick() < test_start + 6000) {
        winsim::advance(1);
        winsim::pump();
    }
    EXPECT_EQ(state.test_running, 0);
    // The first tick at or after the 5000 ms mark ends the test: the 320th interrupt, 5000 ms
    // to the microsecond.
    EXPECT_EQ(winsim::clock_us() - test_start * 1000ull, 5000000u);
    EXPECT_EQ(state.last_test_count, 3);
}

TEST_F(ViewPaintTest, TimerRedrawsStopOnceTheMeterIsAtRest) {
    fill_rows(8);
    mark_view_dirty(&state);
    winsim::advance(16);
    winsim::pump();
    const int idle_frames = winsim::frames_presented(state.hwnd);
    for (int k = 0; k < 100; ++k) {
        winsim::advance(16);
        winsim::pump();
    }
    EXPECT_EQ(winsim::frames_presented(state.hwnd), idle_frames);

    // A test's last rate decays visibly, one step per tick, and then the ticks draw nothing.
    state.smoothed_rate = 12.0f;
    mark_view_dirty(&state);
    for (int k = 0; k < 400; ++k) {
        winsim::advance(16);
        winsim::pump();
    }
    const int decay_frames = winsim::frames_presented(state.hwnd) - idle_frames;
    EXPECT_GT(decay_frames, 30);
    EXPECT_LT(decay_frames, 400);
    EXPECT_NE(find_text("0.0/s"), nullptr);
    for (int k = 0; k < 100; ++k) {
        winsim::advance(16);
        winsim::pump();
    }
    EXPECT_EQ(winsim::frames_presented(state.hwnd) - idle_frames, decay_frames);
}

// A frame the program draws itself goes straight to the window, its changed rectangles only;
// WM_PAINT is for what the window system asks, and copies from the kept frame without drawing
// one, so a change still waiting for its frame waits on.
TEST_F(ViewPaintTest, OwnFramesAreShownWithoutAPaintAndAPaintOnlyCopies) {
    fill_rows(20);
    paint();
    auto paints_since = [](size_t from) {
        int n = 0;
        const auto& log = winsim::message_log();
        for (size_t i = from; i < log.size(); ++i) n += log[i].msg == WM_PAINT ? 1 : 0;
        return n;
    };
    const int frames = winsim::frames_presented(state.hwnd);
    size_t log_from = winsim::message_log().size();
    state.inputs[3].state = 1;
    show_row_states(&state);
    mark_view_dirty(&state);
    winsim::advance(test_support::frame_ms);
    winsim::pump();
    EXPECT_EQ(paints_since(log_from), 0);
    // The tile and the state characters, far apart, each copied by itself; nothing else of the
    // view is copied.
    EXPECT_EQ(winsim::frames_presented(state.hwnd), frames + 2);
    EXPECT_EQ(winsim::frame_blits(state.hwnd), 1);
    expect_tile(3, red);

    state.inputs[5].state = 1;
    show_row_states(&state);
    mark_view_dirty(&state);
    log_from = winsim::message_log().size();
    const RECT uncovered = {0, 0, 400, 300};
    InvalidateRect(state.hwnd, &uncovered, FALSE);
    UpdateWindow(state.hwnd);
    EXPECT_EQ(paints_since(log_from), 1);
    EXPECT_EQ(winsim::frame_blits(state.hwnd), 1);
    expect_tile(3, red);
    expect_tile(5, white);
    winsim::advance(test_support::frame_ms);
    winsim::pump();
    expect_tile(5, red);
}

TEST_F(ViewPaintTest, AnUncoveredPartIsPaintedAgainFromTheKeptFrame) {
    fill_rows(20);
    state.inputs[3].state = 1;
    state.last_test_count = 4;
    paint();
    const picture shown = picture_of(state.hwnd);
    // Another window lay over the top-left of the view and drew there; then it went away.
    const RECT covered = {0, 0, 400, 300};
    HDC dc = GetDC(state.hwnd);
    HBRUSH black_brush = CreateSolidBrush(black);
    FillRect(dc, &covered, black_brush);
    DeleteObject(black_brush);
    ReleaseDC(state.hwnd, dc);
    InvalidateRect(state.hwnd, &covered, FALSE);
    UpdateWindow(state.hwnd);
    const picture again = picture_of(state.hwnd);
    EXPECT_TRUE(again.pixels == shown.pixels);
    EXPECT_EQ(again.runs, shown.runs);
}

}  // namespace

namespace {

// A frame that finds nothing changed shows nothing and takes no place in the pacing schedule:
// a change right after it is still drawn at once from the message that brought it.
TEST_F(ViewPaintTest, AFrameThatShowsNothingLeavesTheNextChangeDrawnAtOnce) {
    fill_rows(8);
    paint();
    winsim::advance(200);
    winsim::pump();
    const int frames = winsim::frames_presented(state.hwnd);
    mark_view_dirty(&state);
    render_next_frame(&state);
    EXPECT_EQ(winsim::frames_presented(state.hwnd), frames) << "nothing differed, nothing shown";
    EXPECT_EQ(state.view.pacer.dirty, 0);
    state.inputs[3].state = 1;
    show_row_states(&state);
    note_view_changed(&state);
    EXPECT_TRUE(paint_if_due(&state, counter_now_us()));
    EXPECT_GT(winsim::frames_presented(state.hwnd), frames);
}

}  // namespace
