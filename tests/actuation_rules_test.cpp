// The actuation test's states, its edge rule, the start button and its log lines, on winsim's
// clock. Each test runs in a fresh working directory, since a finished test writes
// top_scores.bin there.
#include <gtest/gtest.h>


#include <cstdint>
#include <filesystem>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>


#include "app/actuation_run.h"
#include "app/frames.h"
#include "support/frame_time.h"
#include "support/work_dir.h"
#include "view/frame_clock.h"
#include "winsim/control.h"

namespace {

namespace fs = std::filesystem;

constexpr RECT start_button = {300, 550, 500, 590};

// The long parameter of a mouse message: x in bits 0-15, y in bits 16-31, both signed 16-bit.
LPARAM point_lparam(int x, int y) {
    const uint32_t low = static_cast<uint16_t>(x);
    const uint32_t high = static_cast<uint16_t>(y);
    return static_cast<LPARAM>((high << 16) | low);
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    // Every diagnostic line ends in a newline: a last piece without one is a fault.
    if (!text.empty() && text.back() != '\n') {
        lines.push_back("<no newline>");
    }
    return lines;
}

const std::vector<std::string> arming_lines = {
    "Mouse click: test_ready=0",
    "Start button clicked",
    "start_test called: test_running=0, test_ready=0",
    "start_test finished: test_ready=1, test_running=0",
};

class ActuationTest : public ::testing::Test {
protected:
    monitor_state state = {};
    test_support::scoped_work_dir work_dir;

    void SetUp() override {
        winsim::reset();
        state.start_button_rect = start_button;
        state.input_count = 8;
        load_scores(&state);
    }

    void begin_capture() { ::testing::internal::CaptureStdout(); }
    std::vector<std::string> end_capture() { return split_lines(::testing::internal::GetCapturedStdout()); }

    void click(int x, int y) { handle_click(&state, WM_LBUTTONDOWN, 0, point_lparam(x, y)); }
    void rise(int row) { observe_actuation(&state, row, 0, 1); }
    void fall(int row) { observe_actuation(&state, row, 1, 0); }
};

// ---- The state machine, one event from a known state ---------------------------------------

enum class from { idle, armed, running };

struct event {
    enum { click, button_up, mouse_move, edge } kind;
    int a;  // x, or the row
    int b;  // y, or the previous state
    int c;  // the new state
};

struct transition_case {
    const char* name;
    from start;
    event what;
    input_source source;
    uint8_t ready;
    uint8_t running;
    int32_t input;
    int32_t count;
    bool tick_taken;  // test_start_tick became the tick at the event
    std::vector<std::string> lines;
    RECT button = start_button;
    LPARAM raw_lparam = 0;  // used instead of a and b when nonzero
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const transition_case& c, std::ostream* os) {
    *os << c.name;
}

// Running tests count row 2, have 3 actuations and started at tick 1000.
constexpr int32_t row_under_test = 2;
constexpr int32_t running_count = 3;
constexpr DWORD running_start = 1000;
constexpr DWORD event_tick = 4321;

const std::vector<transition_case>& transition_cases() {
    static const std::vector<transition_case> cases = {
        // The button's left and top edges belong to it, its right and bottom edges do not.
        {"idle_press_on_top_left_corner_arms", from::idle, {event::click, 300, 550, 0}, input_source::hid, 1, 0,
         -1, 0, false, arming_lines},
        {"idle_press_on_last_pixel_arms", from::idle, {event::click, 499, 589, 0}, input_source::hid, 1, 0, -1, 0,
         false, arming_lines},
        {"idle_press_on_right_edge_only_logs", from::idle, {event::click, 500, 570, 0}, input_source::hid, 0, 0, 0,
         0, false, {"Mouse click: test_ready=0"}},
        {"idle_press_on_bottom_edge_only_logs", from::idle, {event::click, 400, 590, 0}, input_source::hid, 0, 0, 0,
         0, false, {"Mouse click: test_ready=0"}},
        {"idle_press_left_of_button_only_logs", from::idle, {event::click, 299, 570, 0}, input_source::hid, 0, 0, 0,
         0, false, {"Mouse click: test_ready=0"}},
        {"idle_press_above_button_only_logs", from::idle, {event::click, 400, 549, 0}, input_source::hid, 0, 0, 0,
         0, false, {"Mouse click: test_ready=0"}},
        // Coordinates are signed: 0xFFFB is -5, inside a button around the origin, not 65531.
        {"negative_coordinates_are_signed", from::idle, {event::click, -5, -5, 0}, input_source::hid, 1, 0, -1, 0,
         false, arming_lines, RECT{-20, -20, 20, 20}},
        // Only bits 0-31 of the long parameter carry the point.
        {"bits_above_31_are_ignored", from::idle, {event::click, 0, 0, 0}, input_source::hid, 1, 0, -1, 0, false,
         arming_lines, start_button, static_cast<LPARAM>(0x7654321002260140LL)},
        {"button_up_inside_does_nothing", from::idle, {event::button_up, 400, 570, 0}, input_source::hid, 0, 0, 0, 0,
         false, {}},
        {"mouse_move_inside_does_nothing", from::idle, {event::mouse_move, 400, 570, 0}, input_source::hid, 0, 0, 0,
         0, false, {}},
        {"armed_press_inside_does_not_rearm", from::armed, {event::click, 400, 570, 0}, input_source::hid, 1, 0, -1,
         0, false, {"Mouse click: test_ready=1"}},
        {"armed_press_outside_only_logs", from::armed, {event::click, 10, 10, 0}, input_source::hid, 1, 0, -1, 0,
         false, {"Mouse click: test_ready=1"}},
        {"running_press_inside_only_logs", from::running, {event::click, 400, 570, 0}, input_source::hid, 1, 1,
         row_under_test, running_count, false, {"Mouse click: test_ready=1"}},
        {"running_press_outside_only_logs", from::running, {event::click, 10, 10, 0}, input_source::hid, 1, 1,
         row_under_test, running_count, false, {"Mouse click: test_ready=1"}},

        {"idle_actuation_changes_nothing", from::idle, {event::edge, 4, 0, 1}, input_source::xinput, 0, 0, 0, 0,
         false, {}},
        {"armed_hid_actuation_starts_silently", from::armed, {event::edge, 4, 0, 1}, input_source::hid, 1, 1, 4, 1,
         true, {}},
        {"armed_xinput_actuation_starts_with_a_line", from::armed, {event::edge, 4, 0, 1}, input_source::xinput, 1,
         1, 4, 1, true, {"Test starting: input=4"}},
        {"armed_any_nonzero_state_is_active", from::armed, {event::edge, 6, 0, 255}, input_source::hid, 1, 1, 6, 1,
         true, {}},
        {"armed_row_that_stays_active_does_not_start", from::armed, {event::edge, 4, 1, 1}, input_source::xinput, 1,
         0, -1, 0, false, {}},
        {"armed_row_that_falls_does_not_start", from::armed, {event::edge, 4, 1, 0}, input_source::xinput, 1, 0, -1,
         0, false, {}},
        {"armed_row_that_stays_inactive_does_not_start", from::armed, {event::edge, 4, 0, 0}, input_source::xinput,
         1, 0, -1, 0, false, {}},
        {"running_rise_of_test_input_counts", from::running, {event::edge, row_under_test, 0, 1}, input_source::hid,
         1, 1, row_under_test, running_count + 1, false, {}},
        {"running_held_test_input_does_not_count", from::running, {event::edge, row_under_test, 1, 1},
         input_source::hid, 1, 1, row_under_test, running_count, false, {}},
        {"running_fall_of_test_input_does_not_count", from::running, {event::edge, row_under_test, 1, 0},
         input_source::hid, 1, 1, row_under_test, running_count, false, {}},
        {"running_rise_of_other_row_neither_counts_nor_restarts", from::running, {event::edge, 5, 0, 1},
         input_source::xinput, 1, 1, row_under_test, running_count, false, {}},
    };
    return cases;
}

class TransitionTest : public ActuationTest, public ::testing::WithParamInterface<transition_case> {};

TEST_P(TransitionTest, EventFromStateGivesStateFieldsAndLines) {
    const transition_case& tc = GetParam();
    state.start_button_rect = tc.button;
    state.input_source = tc.source;
    state.last_test_count = 17;
    switch (tc.start) {
    case from::idle:
        break;
    case from::armed:
        state.test_ready = 1;
        state.test_input = -1;
        break;
    case from::running:
        state.test_ready = 1;
        state.test_running = 1;
        state.test_input = row_under_test;
        state.test_count = running_count;
        state.test_start_tick = running_start;
        break;
    }
    const uint32_t tick_before = state.test_start_tick;
    winsim::set_tick(event_tick);

    begin_capture();
    const LPARAM lparam = tc.raw_lparam != 0 ? tc.raw_lparam : point_lparam(tc.what.a, tc.what.b);
    switch (tc.what.kind) {
    case event::click:
        handle_click(&state, WM_LBUTTONDOWN, 1, lparam);  // MK_LBUTTON, which nothing reads
        break;
    case event::button_up:
        handle_click(&state, WM_LBUTTONUP, 0, lparam);
        break;
    case event::mouse_move:
        handle_click(&state, WM_MOUSEMOVE, 0, lparam);
        break;
    case event::edge:
        observe_actuation(&state, tc.what.a, tc.what.b, tc.what.c);
        break;
    }
    EXPECT_EQ(end_capture(), tc.lines);

    EXPECT_EQ(state.test_ready, tc.ready);
    EXPECT_EQ(state.test_running, tc.running);
    EXPECT_EQ(state.test_input, tc.input);
    EXPECT_EQ(state.test_count, tc.count);
    EXPECT_EQ(state.test_start_tick, tc.tick_taken ? event_tick : tick_before);
    EXPECT_EQ(state.last_test_count, 17) << "only a finished test replaces the last result";
}

INSTANTIATE_TEST_SUITE_P(Actuation, TransitionTest, ::testing::ValuesIn(transition_cases()),
                         [](const ::testing::TestParamInfo<transition_case>& param_info) { return param_info.param.name; });

// ---- Sequences of events ------------------------------------------------------------------

TEST_F(ActuationTest, ArmingWithNoInputRowsStillArmsAndStaysArmed) {
    state.input_count = 0;
    begin_capture();
    click(400, 570);
    EXPECT_EQ(end_capture(), arming_lines);
    EXPECT_EQ(state.test_ready, 1);
    EXPECT_EQ(state.test_running, 0);
    EXPECT_EQ(state.test_input, -1);
}

TEST_F(ActuationTest, ArmingClearsTheCountButKeepsLastResultAndStartTick) {
    state.last_test_count = 9;
    state.test_count = 9;
    state.test_input = 3;
    state.test_start_tick = 777;
    click(300, 550);
    EXPECT_EQ(state.test_count, 0);
    EXPECT_EQ(state.test_input, -1);
    EXPECT_EQ(state.test_start_tick, 777u);
    EXPECT_EQ(state.last_test_count, 9);
}

TEST_F(ActuationTest, StartTestWhileRunningDoesNothing) {
    state.test_ready = 1;
    state.test_running = 1;
    state.test_input = 2;
    state.test_count = 5;
    begin_capture();
    start_test(&state);
    EXPECT_EQ(end_capture(), std::vector<std::string>{});
    EXPECT_EQ(state.test_running, 1);
    EXPECT_EQ(state.test_count, 5);
    EXPECT_EQ(state.test_input, 2);
}

TEST_F(ActuationTest, FirstOfTwoRowsRisingInOneEventStartsAndTheOtherNeverCounts) {
    click(400, 570);
    // One event: sampling visits row 5 before row 7.
    rise(5);
    rise(7);
    EXPECT_EQ(state.test_input, 5);
    EXPECT_EQ(state.test_count, 1);
    for (int i = 0; i < 4; ++i) {
        fall(7);
        rise(7);
    }
    EXPECT_EQ(state.test_count, 1);
    fall(5);
    rise(5);
    EXPECT_EQ(state.test_count, 2);
}

TEST_F(ActuationTest, HeldInputCountsOnceAndEachNewPressCounts) {
    click(400, 570);
    rise(3);
    for (int event_no = 0; event_no < 20; ++event_no) {
        observe_actuation(&state, 3, 1, 1);
    }
    EXPECT_EQ(state.test_count, 1);
    for (int press = 0; press < 6; ++press) {
        fall(3);
        rise(3);
    }
    EXPECT_EQ(state.test_count, 7);
}

TEST_F(ActuationTest, OnlyARedrawEndsATestSoPressesAfterFiveSecondsStillCount) {
    click(400, 570);
    rise(3);
    winsim::advance(7000);
    fall(3);
    rise(3);
    EXPECT_EQ(state.test_running, 1);
    EXPECT_EQ(state.test_count, 2);
}

TEST_F(ActuationTest, ClickThatArmsRedrawsWithoutErasingAndOthersDoNot) {
    struct counts {
        int paints = 0;
        int erases = 0;
    };
    static counts seen;
    static monitor_state* probed;
    seen = counts{};
    probed = &state;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) -> LRESULT {
        // The frame timer's tick turns a marked change into a paint, as the main window's does.
        if (msg == WM_TIMER) {
            on_frame_tick(probed);
            return 0;
        }
        if (msg == WM_PAINT) {
            ++seen.paints;
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        if (msg == WM_ERASEBKGND) {
            ++seen.erases;
            return 1;
        }
        return DefWindowProcW(hwnd, msg, wparam, lparam);
    };
    wc.hInstance = winsim::module_instance();
    wc.lpszClassName = L"ActuationProbe";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    state.hwnd = CreateWindowExW(0, L"ActuationProbe", L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 816, 739, nullptr,
                                 nullptr, winsim::module_instance(), nullptr);
    ASSERT_NE(state.hwnd, nullptr);
    ShowWindow(state.hwnd, SW_SHOW);
    winsim::pump();
    seen = counts{};
    // Frames are shown as they are drawn, without a paint message.
    const int shown_before = winsim::frames_presented(state.hwnd);
    auto frames = [&] { return winsim::frames_presented(state.hwnd) - shown_before; };

    click(10, 10);
    winsim::pump();
    EXPECT_EQ(frames(), 0) << "a press outside the button does not redraw";

    click(400, 570);
    winsim::pump();
    EXPECT_EQ(frames(), 0) << "the change waits for the next frame";
    winsim::advance(test_support::frame_ms);
    winsim::pump();
    EXPECT_EQ(frames(), 1);
    EXPECT_EQ(seen.paints, 0);
    EXPECT_EQ(seen.erases, 0);

    click(400, 570);
    for (int frame = 0; frame < 3; ++frame) {
        winsim::advance(test_support::frame_ms);
        winsim::pump();
    }
    EXPECT_EQ(frames(), 1) << "a press while armed does not redraw";
    DestroyWindow(state.hwnd);
}

TEST_F(ActuationTest, WholeTestWritesItsLinesInOrderAndRecordsTheResult) {
    state.input_source = input_source::xinput;
    winsim::set_tick(50000);
    begin_capture();
    click(400, 570);
    rise(6);
    winsim::advance(1200);
    fall(6);
    rise(6);
    rise(1);
    winsim::advance(3799);
    EXPECT_FALSE(test_time_is_up(GetTickCount(), state.test_start_tick));
    fall(6);
    rise(6);
    winsim::advance(1);
    ASSERT_TRUE(test_time_is_up(GetTickCount(), state.test_start_tick));
    finish_test(&state);
    std::vector<std::string> want = arming_lines;
    want.push_back("Test starting: input=6");
    want.push_back("Test complete: count=3");
    // Presses at 0, 1200 and 4999 ms: gaps of 1200 and 3799 ms, 1299.5 ms either side of their mean.
    want.push_back("Press analysis: presses=3 best_1s=1 min_gap_ms=1200.0 p10_gap_ms=1459.9 median_gap_ms=2499.5 "
                   "p90_gap_ms=3539.1 cv=52.0% flags=none");
    want.push_back("Test states reset: test_ready=0, test_running=0");
    EXPECT_EQ(end_capture(), want);

    EXPECT_EQ(state.test_ready, 0);
    EXPECT_EQ(state.test_running, 0);
    EXPECT_EQ(state.last_test_count, 3);
    // The finished test's fields stay until the next arming.
    EXPECT_EQ(state.test_count, 3);
    EXPECT_EQ(state.test_input, 6);
    EXPECT_EQ(state.test_start_tick, 50000u);
    // 3 is below every default row, so the table is unchanged, yet the file is written.
    EXPECT_EQ(state.score_table.entries[9].count, 13);
    EXPECT_EQ(fs::file_size("top_scores.bin"), 168u);
}

TEST_F(ActuationTest, LastResultSurvivesTheNextArmingAndCountingUntilThatTestEnds) {
    click(400, 570);
    rise(0);
    finish_test(&state);
    EXPECT_EQ(state.last_test_count, 1);

    click(400, 570);
    rise(1);
    fall(1);
    rise(1);
    EXPECT_EQ(state.last_test_count, 1);
    EXPECT_EQ(state.test_count, 2);
    finish_test(&state);
    EXPECT_EQ(state.last_test_count, 2);
}

TEST_F(ActuationTest, TestStartedTwoSecondsBeforeTheTickWrapStillLastsFiveSeconds) {
    const DWORD start = 0xFFFFFFFFu - 1999u;  // 2000 ms before GetTickCount wraps to 0
    winsim::set_tick(start);
    click(400, 570);
    rise(2);
    EXPECT_EQ(state.test_start_tick, start);
    winsim::advance(2000);
    EXPECT_EQ(GetTickCount(), 0u);
    EXPECT_FALSE(test_time_is_up(GetTickCount(), state.test_start_tick));
    winsim::advance(2999);
    EXPECT_FALSE(test_time_is_up(GetTickCount(), state.test_start_tick));
    fall(2);
    rise(2);
    winsim::advance(1);
    EXPECT_EQ(GetTickCount(), 3000u);
    EXPECT_TRUE(test_time_is_up(GetTickCount(), state.test_start_tick));
    EXPECT_EQ(state.test_count, 2);
}

TEST(TestTimeIsUp, FiveThousandMillisecondsOrMoreAcrossTheWrap) {
    struct row {
        uint32_t start;
        uint32_t now;
        bool up;
    };
    const row rows[] = {
        {1000, 1000, false},
        {1000, 5999, false},
        {1000, 6000, true},
        {1000, 60000, true},
        {0xFFFFF830u, 0x00000BB7u, false},  // 4999 ms, across the wrap
        {0xFFFFF830u, 0x00000BB8u, true},   // 5000 ms, across the wrap
        {0xFFFFFFFFu, 0x00001387u, true},   // 5000 ms from the last tick before the wrap
        {7, 6, true},                       // 2^32 - 1 ms: a panel not drawn for 49 days
    };
    for (const row& r : rows) {
        EXPECT_EQ(test_time_is_up(r.now, r.start), r.up) << r.start << " -> " << r.now;
    }
}

}  // namespace
