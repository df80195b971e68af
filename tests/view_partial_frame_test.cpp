// Frames drawn only where something changed give the same pixels as whole frames.
#include "platform/counter_clock.h"
#include "support/view_paint_fixture.h"

namespace {

using namespace test_support;

// The view as the program keeps it (frames paced by the timer, each drawing only what changed),
// against a second window that is given the same record at the same moment and draws its first,
// whole frame from it.
class PartialFrameTest : public ViewPaintTest {
protected:
    monitor_state whole = {};
    int steps = 0;
    int frames_before = 0;

    void SetUp() override {
        ViewPaintTest::SetUp();
        fill_rows(20);
        paint();
        frames_before = winsim::frames_presented(state.hwnd);
        ASSERT_NE(test_support::open_main_window(&whole), nullptr);
        ShowWindow(whole.hwnd, SW_SHOW);
        winsim::pump();
    }

    void TearDown() override {
        release_resources(&whole);
        ViewPaintTest::TearDown();
    }

    void press(int row) {
        const int32_t before = state.inputs[row].state;
        state.inputs[row].state = 1;
        observe_actuation(&state, row, before, 1);
    }
    void release(int row) { state.inputs[row].state = 0; }
    // The row pressed at odd steps and released at even ones, as a test's counting goes.
    void press_at_odd(int row, int k) {
        if (k % 2 == 0) {
            release(row);
        } else {
            press(row);
        }
    }
    void click_start() {
        winsim::post_click(state.hwnd, 400, 570);
        winsim::pump();
    }

    // One change, then the next frame tick; the frame must look like a whole frame of the
    // record as it stood when the tick came.
    void step(const char* what, const std::function<void()>& change, DWORD ms = test_support::frame_ms) {
        SCOPED_TRACE(what);
        ++steps;
        change();
        // The rows' states reach the state line as sampling leaves them.
        show_row_states(&state);
        mark_view_dirty(&state);
        winsim::advance(ms);

        HWND own_hwnd = whole.hwnd;
        HFONT own_font = whole.font;
        release_view_resources(&whole);
        KillTimer(own_hwnd, frame_timer_id);
        whole = state;
        whole.hwnd = own_hwnd;
        whole.font = own_font;
        whole.view = view_frame{};
        // The rate line as the view held it is what the record shows now, not a fresh count.
        whole.view.rate_line = state.view.rate_line;
        // The rate line as the view held it is what the record shows now, not a fresh count.
        whole.view.rate_line = state.view.rate_line;
        // The tick ends a test whose time is up before it draws.
        end_test_on_time(&whole);
        InvalidateRect(whole.hwnd, nullptr, FALSE);
        UpdateWindow(whole.hwnd);

        winsim::pump();
        const picture partial = picture_of(state.hwnd);
        const picture full = picture_of(whole.hwnd);
        ASSERT_EQ(partial.pixels.size(), full.pixels.size());
        size_t differing = 0;
        for (size_t i = 0; i < full.pixels.size(); ++i) {
            differing += partial.pixels[i] != full.pixels[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u) << "pixels differ";
        EXPECT_EQ(partial.runs, full.runs);
    }
};

TEST_F(PartialFrameTest, EachFrameEqualsAWholeFrameOfTheSameRecord) {

    step("rows 0, 5 and 19 pressed", [&] { press(0); press(5); press(19); });
    step("row 5 released", [&] { release(5); });
    step("nothing changed", [] {});
    step("armed", [&] { click_start(); });
    step("the first press starts the test", [&] { release(0); release(19); press(3); });
    for (int k = 0; k < 6; ++k) {
        step("counting", [&, k] { press_at_odd(3, k); });
    }
    step("another row during the test", [&] { press(12); });
    step("countdown near its end", [] {}, 4800);
    step("the frame that ends the test", [] {}, 200);
    ASSERT_EQ(state.test_running, 0);
    step("the result and the button", [] {});
    for (int k = 0; k < 5; ++k) {
        step("the meter falls", [] {});
    }
    step("selection panel", [&] {
        state.mapping_window_shown = 1;
        show_mapping_window(&state);
        state.mapping.selecting = 1;
        state.mapping.pending_operation = mapping_type::swap;
    });
    step("source chosen", [&] { state.mapping.selected_source = 6; });
    step("an active row under the panel", [&] { press(1); });
    step("target chosen", [&] { state.mapping.selected_target = 9; });
    step("selection over", [&] {
        state.mapping.selecting = 0;
        state.mapping.selected_source = -1;
        state.mapping.selected_target = -1;
        release(1);
    });
    // The partial road was taken: frames came, most of them not whole.
    EXPECT_GT(winsim::frames_presented(state.hwnd) - frames_before, steps / 2);
}

TEST_F(PartialFrameTest, FramesWithValuesTheRateLineAndThePressFiguresEqualWholeFrames) {
    state.input_source = input_source::hid;
    // Rows 2 and 7 become axes resting in the middle, row 10 a hat's UP row.
    auto axis = [&](int row, int32_t raw, float position) {
        input_entry& r = state.inputs[row];
        r.kind = input_kind::value;
        r.usage_page = 0x01;
        r.code = 0x30;
        r.rest = 0.5f;
        r.rest_known = 1;
        r.raw_value = raw;
        r.position = position;
    };
    // `count` reports of 4 bytes in one batch, each differing from the one before.
    auto reports = [&](DWORD count) {
        std::vector<unsigned char> batch(4 * count);
        for (DWORD k = 0; k < count; ++k) batch[4 * k] = static_cast<unsigned char>(k);
        count_hid_reports(&state.report_rate, batch.data(), 4, count, counter_ticks());
    };
    step("value rows appear", [&] {
        axis(2, 128, 0.5f);
        axis(7, 128, 0.5f);
        state.inputs[10].kind = input_kind::value;
        state.inputs[10].usage_page = 0x01;
        state.inputs[10].code = 0x39;
        state.inputs[10].direction = hat_up;
        state.inputs[10].raw_value = 8;
    });
    step("reports arrive: the rate line counts them and the hat shows its value", [&] { reports(40); });
    EXPECT_NE(find_text("Reports: 40/s, 40/s distinct"), nullptr);
    EXPECT_NE(find_text("8"), nullptr) << "the hat's value";
    step("a value moves inside its tile", [&] { axis(2, 141, 0.55f); });
    step("values at their ends", [&] {
        axis(2, 0, 0.0f);
        axis(7, 255, 1.0f);
    });
    step("a value row active: its value on red", [&] {
        axis(7, 250, 0.98f);
        state.inputs[7].state = 1;
    });
    step("back near the rest, with more reports", [&] {
        axis(7, 127, 0.5f);
        state.inputs[7].state = 0;
        reports(3);
    });
    step("the rate line falls to 0/s", [] {}, 1100);
    EXPECT_NE(find_text("Reports: 0/s, 0/s distinct"), nullptr);
    step("armed", [&] { click_start(); });
    step("the first press starts the test", [&] { press(3); });
    for (int k = 0; k < 6; ++k) {
        step("counting, the value moving too", [&, k] {
            press_at_odd(3, k);
            axis(2, 10 * k, static_cast<float>(k) / 10.0f);
            winsim::advance(80);
        });
    }
    step("the frame that ends the test", [] {}, 5000);
    step("the result and its figures", [] {});
    ASSERT_EQ(state.press_log.last_analysis_valid, 1);
    const auto figures = std::find_if(texts().begin(), texts().end(),
                                      [](const winsim::text_run& r) { return r.text.rfind("Presses 4,", 0) == 0; });
    EXPECT_NE(figures, texts().end());
    step("a value and a release after the test", [&] {
        axis(7, 60, 0.25f);
        release(3);
    });
    step("armed again: the figures stay", [&] { click_start(); });
    step("the next test's first press takes them away", [&] { press(3); });
    ASSERT_EQ(state.press_log.last_analysis_valid, 0);
    EXPECT_GT(winsim::frames_presented(state.hwnd) - frames_before, steps / 2);
}

TEST_F(PartialFrameTest, FramesOfAScrolledViewEqualWholeFramesToo) {
    // 64 rows in a window shorter than their view, scrolled part of the way down.
    fill_rows(64);
    state.window.view_height = 900;
    state.window.view_scroll_y = 150;
    InvalidateRect(state.hwnd, nullptr, FALSE);
    UpdateWindow(state.hwnd);
    auto set = [&](int row, int32_t value) { state.inputs[row].state = value; };
    step("a row near the bottom", [&] { set(60, 1); });
    step("a row half scrolled out", [&] { set(1, 1); set(60, 0); });
    step("scrolled further", [&] {
        state.window.view_scroll_y = 200;
        InvalidateRect(state.hwnd, nullptr, FALSE);
    });
    step("a row after the scroll", [&] { set(63, 1); });
    step("selection panel at the top of what shows", [&] {
        state.mapping_window_shown = 1;
        show_mapping_window(&state);
        state.mapping.selecting = 1;
        state.mapping.pending_operation = mapping_type::duplicate;
        state.mapping.selected_source = 9;
    });
}

}  // namespace
