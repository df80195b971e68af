// When the main view is painted: the pacing rule on its own, and whole runs on winsim in which
// a controller floods the program, the clock moving as the program works through its queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/frames.h"
#include "app/main_window.h"
#include "support/frame_time.h"
#include "support/input_support.h"
#include "support/work_dir.h"
#include "view/frame_clock.h"
#include "view/layout.h"
#include "view/paint_pacing.h"
#include "winsim/control.h"

namespace {

// The longest a change may wait for its paint: it comes after a paint, and the next one is due
// a frame after that paint, from the next report or from the frame timer.
constexpr uint32_t paint_deadline_ms = 33;

TEST(PaintPacerTest, AChangeIsPaintedAtOnceWhenTheLastFrameIsAFrameOld) {
    constexpr uint64_t never = ~0ull;
    const struct {
        const char* what;
        uint64_t painted_at;  // never: no frame yet
        bool marked;
        uint64_t now;
        bool may_paint;
    } cases[] = {
        {"nothing marked", 1000000, false, 5000000, false},
        {"the first frame of the run", never, true, 5, true},
        {"a change after a quiet spell", 1000000, true, 9000000, true},
        {"inside the frame after a paint", 1000000, true, 1013999, false},
        {"14 ms after the paint", 1000000, true, 1014000, true},
        {"a reading from before the paint", 1000000, true, 999000, false},
    };
    for (const auto& c : cases) {
        paint_pacer pacer = {};
        if (c.painted_at != never) {
            pacer_painted(&pacer, c.painted_at);
        }
        if (c.marked) {
            pacer_mark(&pacer);
        }
        EXPECT_EQ(pacer_may_paint_now(&pacer, c.now), c.may_paint) << c.what;
        pacer_painted(&pacer, c.now);
        EXPECT_FALSE(pacer_may_paint_now(&pacer, c.now + 1000000)) << c.what << ": painted";
    }
}

// A second of chances to paint (timer ticks or reports), each with a change waiting: how many
// frames the rule lets through, and how close together.
TEST(PaintPacerTest, EveryTickOfWindowsTimerPaintsAndNothingPaintsMuchMoreThanSixtyFourTimesASecond) {
    const struct {
        const char* what;
        uint64_t every_us;
        uint64_t jitter_us;  // the chance comes up to this much late, in a repeating pattern
        int frames_min;
        int frames_max;
    } cases[] = {
        // Windows' timer, firing at every 15.625 ms interrupt: every one paints.
        {"Windows' timer tick", 15625, 0, 64, 64},
        {"Windows' timer tick, taken up to 1.5 ms late", 15625, 1500, 64, 64},
        // Wine's 10 ms timer: every other tick.
        {"Wine's 10 ms timer", 10000, 0, 50, 50},
        // Reports on Wine's millisecond clock would allow a frame every 14 ms; the schedule
        // keeps them to 64 a second.
        // (The first frame of the second comes at its start, so a second holds one more.)
        {"a report every millisecond", 1000, 0, 64, 65},
        {"a report every 100 us", 100, 0, 64, 65},
        {"a report every 4 ms", 4000, 0, 62, 63},
        // Two frames in every 35 ms: 14 ms after one, and at the first report after its place.
        {"a report every 7 ms", 7000, 0, 57, 58},
        // A 60 Hz beat (a display's refresh, a pad sending at 60 Hz) is followed frame for frame.
        {"a report every 16.7 ms", 16667, 0, 60, 60},
    };
    for (const auto& c : cases) {
        paint_pacer pacer = {};
        int frames = 0;
        uint64_t last = 0;
        uint64_t closest = ~0ull;
        for (uint64_t k = 0;; ++k) {
            const uint64_t now = k * c.every_us + (c.jitter_us * ((k * 7) % 5)) / 4;
            if (now >= 1000000) break;
            pacer_mark(&pacer);
            if (!pacer_may_paint_now(&pacer, now)) continue;
            if (frames > 0 && now - last < closest) closest = now - last;
            pacer_painted(&pacer, now);
            last = now;
            ++frames;
        }
        EXPECT_GE(frames, c.frames_min) << c.what;
        EXPECT_LE(frames, c.frames_max) << c.what;
        EXPECT_GE(closest, frame_min_gap_us) << c.what;
    }
}

TEST(PaintPacerTest, AFrameAfterAQuietSpellStartsTheScheduleAgain) {
    paint_pacer pacer = {};
    pacer_mark(&pacer);
    pacer_painted(&pacer, 0);
    // Early frames run the schedule ahead of the clock, by at most what the rule allows.
    pacer_mark(&pacer);
    ASSERT_TRUE(pacer_may_paint_now(&pacer, 14000));
    pacer_painted(&pacer, 14000);
    EXPECT_EQ(pacer.slot_us, 15625u);
    pacer_mark(&pacer);
    EXPECT_FALSE(pacer_may_paint_now(&pacer, 28000)) << "14 ms after the frame, but not after its place";
    EXPECT_TRUE(pacer_may_paint_now(&pacer, 29625));
    // After a second with nothing to paint the next change goes at once, and the one after it
    // a whole gap later: the quiet second is not owed frames.
    pacer_painted(&pacer, 29625);
    pacer_mark(&pacer);
    ASSERT_TRUE(pacer_may_paint_now(&pacer, 1029625));
    pacer_painted(&pacer, 1029625);
    EXPECT_EQ(pacer.slot_us, 1029625u);
    pacer_mark(&pacer);
    EXPECT_FALSE(pacer_may_paint_now(&pacer, 1029625 + frame_min_gap_us - 1));
    EXPECT_TRUE(pacer_may_paint_now(&pacer, 1029625 + frame_min_gap_us));
}

// The longest a change may wait for its frame: it comes just after one, the next is due a
// period later, and the timer or the next report may come up to one more period after that.
constexpr uint64_t paint_deadline_us = 33000;

// A 4-button joystick with an X axis, as discovery finds it.
test_support::synthetic_pad flood_pad() {
    test_support::synthetic_pad pad;
    pad.app_usage = 4;
    pad.buttons = 4;
    pad.axes = {0x30};
    return pad;
}

// One event of a run, in the order the program met it, on the fine clock.
struct run_event {
    enum kind_t { input, paint, timer } kind;
    uint64_t us;
};

// Each run under Windows' 64 Hz timer tick and under Wine's millisecond one.
class PacingRunTest : public ::testing::TestWithParam<winsim::tick_model> {
protected:
    test_support::scoped_work_dir work_dir;
    test_support::synthetic_pad pad = flood_pad();
    HANDLE device = nullptr;
    std::vector<run_event> events;
    // Reports the program works through per millisecond of the clock while a queue is full.
    int reports_per_ms = 0;
    int inputs_in_this_ms = 0;
    int frames_seen = 0;
    uint64_t last_us = 0;

    void SetUp() override {
        winsim::reset();
        winsim::set_tick_model(GetParam());
        winsim::on_loop_ran_dry([] { ADD_FAILURE() << "the message loop idled with nothing left to play"; });
        device = winsim::add_hid_device(pad.descriptor(), "\\\\?\\HID#VID_1234&PID_5678#1").front();
        winsim::on_retrieve([this](const MSG& msg) { retrieved(msg); });
    }

    static HWND main_window() { return winsim::find_window("VantorelClass", "Vantorel"); }
    static monitor_state* state() {
        return reinterpret_cast<monitor_state*>(GetWindowLongPtrW(main_window(), GWLP_USERDATA));
    }

    // Paints are seen at the next message after the one that made them (a paint under a
    // flood is sent from inside WM_INPUT), with the clock of that one: the clock moves only
    // between messages.
    void note_paints() {
        HWND hwnd = main_window();
        const int frames = hwnd != nullptr ? winsim::frames_presented(hwnd) : frames_seen;
        if (frames != frames_seen) {
            frames_seen = frames;
            events.push_back({run_event::paint, last_us});
        }
        last_us = winsim::clock_us();
    }

    // A script step's move of the clock, after what the program did before it.
    void step_clock(DWORD ms) {
        note_paints();
        winsim::advance(ms);
        last_us = winsim::clock_us();
    }

    void retrieved(const MSG& msg) {
        note_paints();
        HWND hwnd = main_window();
        if (hwnd == nullptr) {
            return;
        }
        if (msg.hwnd != hwnd) {
            return;
        }
        if (msg.message == WM_TIMER) {
            events.push_back({run_event::timer, winsim::clock_us()});
        }
        if (msg.message == WM_INPUT) {
            if (reports_per_ms > 0 && ++inputs_in_this_ms == reports_per_ms) {
                inputs_in_this_ms = 0;
                winsim::advance(1);
                last_us = winsim::clock_us();
            }
            events.push_back({run_event::input, winsim::clock_us()});
        }
    }

    // Button 1 down on even reports and up on odd ones: every report changes a tile.
    std::vector<unsigned char> toggling_report(int k) const {
        return k % 2 == 0 ? pad.report({1}, {0x80}) : pad.report({}, {0x80});
    }

    // The four buttons count through 1 to 11 in binary: every report changes a tile, and no
    // frame's worth of reports (16 ms of them) brings the picture back to where it was, so
    // every frame has something new to show.
    std::vector<unsigned char> counting_report(int k) const {
        const int n = k % 11 + 1;
        std::vector<int> down;
        for (int b = 0; b < 4; ++b) {
            if (n & (1 << b)) {
                down.push_back(b + 1);
            }
        }
        return pad.report(down, {0x80});
    }

    // Lets the program settle: the first frames, then a quiet spell.
    void script_settle() {
        for (int k = 0; k < 10; ++k) {
            winsim::script([this] { step_clock(10); });
        }
    }

    // The controller announces itself when the program registers for its notices, and the
    // program looks again for a few seconds after every such notice, on the frame timer.
    void script_past_device_notices() {
        for (int k = 0; k < 100; ++k) {
            winsim::script([this] { step_clock(50); });
        }
        script_settle();
    }

    // The record is gone once WinMain returns: what a test reads of it, it reads here.
    void script_close(std::function<void(const monitor_state&)> read = nullptr) {
        script_settle();
        winsim::script([this, read] {
            note_paints();
            if (read) {
                read(*state());
            }
            winsim::close_window(main_window());
        });
    }

    std::vector<run_event> paints_from(size_t first) const {
        std::vector<run_event> out;
        for (size_t i = first; i < events.size(); ++i) {
            if (events[i].kind == run_event::paint) {
                out.push_back(events[i]);
            }
        }
        return out;
    }

    // Paints from the first report of a flood to the paint that shows its last one.
    size_t paints_during_flood(size_t first) const {
        uint64_t last_input = 0;
        for (size_t i = first; i < events.size(); ++i) {
            if (events[i].kind == run_event::input) {
                last_input = events[i].us;
            }
        }
        size_t n = 0;
        for (const run_event& p : paints_from(first)) {
            n += p.us <= last_input + paint_deadline_us ? 1 : 0;
        }
        return n;
    }

    // Paints at least 14 ms apart, and every input followed by a paint within 33 ms.
    void expect_paced(size_t first) const {
        const std::vector<run_event> paints = paints_from(first);
        ASSERT_GE(paints.size(), 2u);
        for (size_t i = 1; i < paints.size(); ++i) {
            EXPECT_GE(paints[i].us - paints[i - 1].us, frame_min_gap_us) << "paint " << i << " at " << paints[i].us;
        }
        for (size_t i = first; i < events.size(); ++i) {
            if (events[i].kind != run_event::input) {
                continue;
            }
            size_t p = i + 1;
            while (p < events.size() && events[p].kind != run_event::paint) {
                ++p;
            }
            ASSERT_LT(p, events.size()) << "the report at " << events[i].us << " was never painted";
            ASSERT_LE(events[p].us - events[i].us, paint_deadline_us) << "the report at " << events[i].us;
        }
    }
};

TEST_P(PacingRunTest, AFloodThatStarvesPaintAndTimerIsPaintedWithinThirtyThreeMilliseconds) {
    size_t first = 0;
    script_settle();
    winsim::script([&] {
        first = events.size();
        // 4000 reports/s for a second, all queued at once: the queue never empties, so no
        // WM_PAINT and no WM_TIMER can be retrieved until it does.
        reports_per_ms = 4;
        for (int k = 0; k < 4000; ++k) {
            winsim::send_report(device, counting_report(k));
        }
    });
    script_close();
    ASSERT_EQ(winsim::run_winmain(), 0);
    expect_paced(first);
    // About one paint per 64 Hz period over the flood's second, none early and none skipped.
    // (After it the rate line still falls, a frame at a time.)
    EXPECT_GE(paints_during_flood(first), 60u);
    EXPECT_LE(paints_during_flood(first), 66u);
}

TEST_P(PacingRunTest, AFloodThatOnlyMovesAnAxisIsPaintedOncePerFrameAndShowsTheLastValue) {
    size_t first = 0;
    // Every report moves the axis, inside its dead zone around the rest at 128, and no two
    // reports in a row carry the same value.
    auto value_at = [](int k) { return 100 + (k * 7) % 51; };
    constexpr int flood = 4000;
    script_settle();
    winsim::script([&] { winsim::send_report(device, pad.report({}, {128})); });
    script_settle();
    winsim::script([&] {
        first = events.size();
        reports_per_ms = 4;
        for (int k = 0; k < flood; ++k) {
            winsim::send_report(device, pad.report({}, {value_at(k)}));
        }
    });
    std::string axis_text;
    bool no_row_active = false;
    script_close([&](const monitor_state& s) {
        no_row_active = test_support::active_rows(s).empty();
        const RECT tile = layout_tile_rect(current_view_layout(&s), 4);
        // The value is in the tile's lower half, under the name printed on the pad.
        const LONG middle = tile.top + (tile.bottom - tile.top) / 2;
        for (const winsim::text_run& run : winsim::frame_texts(s.hwnd)) {
            if (run.rect.top >= middle && run.rect.bottom <= tile.bottom && run.rect.left >= tile.left &&
                run.rect.right <= tile.right) {
                axis_text = run.text;
            }
        }
    });
    ASSERT_EQ(winsim::run_winmain(), 0);
    EXPECT_TRUE(no_row_active) << "the axis never left its dead zone";
    expect_paced(first);
    // A paint a frame, never one a report.
    EXPECT_GE(paints_during_flood(first), 60u);
    EXPECT_LE(paints_during_flood(first), 66u);
    EXPECT_EQ(axis_text, std::to_string(value_at(flood - 1)));
}

TEST_P(PacingRunTest, ASteadyStreamIsPaintedAboutSixtyFourTimesASecond) {
    size_t first = 0;
    script_settle();
    winsim::script([&] { first = events.size(); });
    // Two reports every millisecond for 400 ms; the queue empties between them.
    for (int ms = 0; ms < 400; ++ms) {
        winsim::script([&, ms] {
            winsim::send_report(device, counting_report(2 * ms));
            winsim::send_report(device, counting_report(2 * ms + 1));
            step_clock(1);
        });
    }
    script_close();
    ASSERT_EQ(winsim::run_winmain(), 0);
    expect_paced(first);
    // 400 ms at 64 a second, the first of them at once.
    EXPECT_GE(paints_from(first).size(), 25u);
    EXPECT_LE(paints_from(first).size(), 27u);
}

TEST_P(PacingRunTest, ATestUnderAFloodEndsAtItsFiveThousandthMillisecondAndCountsNothingLater) {
    DWORD test_start = 0;
    DWORD ended_at = 0;
    int presses_in_time = 0;
    script_settle();
    winsim::script([] { winsim::post_click(main_window(), 400, 570); });
    script_settle();
    winsim::script([&] {
        reports_per_ms = 4;
        for (int k = 0; k < 4 * 6000; ++k) {
            winsim::send_report(device, toggling_report(k));
        }
    });
    winsim::on_retrieve([&](const MSG& msg) {
        retrieved(msg);
        monitor_state* s = state();
        if (s == nullptr || msg.message != WM_INPUT) {
            return;
        }
        // The report about to be handled: a press while running, or the one that starts it.
        const bool press = test_support::active_rows(*s).empty();
        if (s->test_ready && !s->test_running && press && test_start == 0) {
            test_start = winsim::tick();
        }
        if (test_start != 0 && press && winsim::tick() - test_start < 5000) {
            ++presses_in_time;
        }
        if (test_start != 0 && ended_at == 0 && s->test_ready == 0) {
            ended_at = winsim::tick();
        }
    });
    int counted = -1;
    script_close([&](const monitor_state& s) { counted = s.last_test_count; });
    ASSERT_EQ(winsim::run_winmain(), 0);
    ASSERT_NE(test_start, 0u);
    ASSERT_NE(ended_at, 0u);
    // Ended by the first report at or after the mark, not by a paint the flood kept away.
    EXPECT_GE(ended_at - test_start, 5000u);
    EXPECT_LT(ended_at - test_start, 5000u + test_support::frame_ms);
    EXPECT_EQ(counted, presses_in_time);
    // Two presses a millisecond for the test's 5000 ms of tick count, which on Windows' 64 Hz
    // tick may start up to a tick before the press that started it.
    const double tick_ms = static_cast<double>(winsim::tick_period_us()) / 1000.0;
    EXPECT_NEAR(presses_in_time, 2 * 5000, 4 + 2 * (tick_ms - 1));
}

TEST_P(PacingRunTest, RepeatedReportsMarkNothingAndTheRateLineStopsTheTimerOnceItReadsZero) {
    size_t first = 0;
    bool marked_by_reports = true;
    script_past_device_notices();
    // The axis shows its value from the first report on; the repeats change no tile.
    // Past the second in which the readout counts it.
    auto script_past_readout = [this] {
        for (int k = 0; k < 150; ++k) {
            winsim::script([this] { step_clock(10); });
        }
    };
    winsim::script([&] { winsim::send_report(device, pad.report({}, {124})); });
    script_past_readout();
    winsim::script([&] {
        first = events.size();
        for (int k = 0; k < 1000; ++k) {
            winsim::send_report(device, pad.report({}, {124}));
        }
    });
    winsim::script([&] { marked_by_reports = state()->view.pacer.dirty != 0; });
    // The readout counts the repeats for a second, then falls to 0/s.
    script_past_readout();
    std::vector<std::string> texts;
    script_close([&](const monitor_state& s) {
        for (const winsim::text_run& run : winsim::frame_texts(s.hwnd)) {
            texts.push_back(run.text);
        }
    });
    ASSERT_EQ(winsim::run_winmain(), 0);
    EXPECT_FALSE(marked_by_reports);
    size_t inputs = 0;
    std::vector<run_event> paints;
    uint64_t last_timer = 0;
    for (size_t i = first; i < events.size(); ++i) {
        inputs += events[i].kind == run_event::input ? 1 : 0;
        if (events[i].kind == run_event::paint) paints.push_back(events[i]);
        if (events[i].kind == run_event::timer) last_timer = events[i].us;
    }
    EXPECT_EQ(inputs, 1000u);
    // The line as the frame timer first draws it, and its 0/s a second later; the frames
    // between them show the same count and draw nothing.
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_GE(paints[1].us - paints[0].us, 1000000u - 2 * frame_period_us);
    // Between them the count alone falls: the timer wakes when the line may change, not at
    // every frame.
    size_t timers_between = 0;
    for (size_t i = first; i < events.size(); ++i) {
        const bool between = events[i].us > paints[0].us && events[i].us < paints[1].us;
        timers_between += between && events[i].kind == run_event::timer ? 1 : 0;
    }
    EXPECT_LE(timers_between, 1000000u / rate_line_period_us + 6);
    // Then the timer stops: a few idle ticks after the last paint, no more.
    EXPECT_LE(last_timer - paints[1].us, 5 * frame_period_us);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Reports: 0/s, 0/s distinct"), texts.end());
}

TEST_P(PacingRunTest, IdleWithAHidPadNoTimerFiresAndArmingDrawsThePromptOnce) {
    size_t idle_from = 0, armed_from = 0, armed_to = 0;
    script_past_device_notices();
    winsim::script([&] { idle_from = events.size(); });
    for (int k = 0; k < 5; ++k) {
        winsim::script([this] { step_clock(1000); });
    }
    winsim::script([&] {
        armed_from = events.size();
        winsim::post_click(main_window(), 400, 570);
    });
    for (int k = 0; k < 5; ++k) {
        winsim::script([this] { step_clock(1000); });
    }
    winsim::script([&] { armed_to = events.size(); });
    int armed = -1;
    script_close([&](const monitor_state& s) { armed = s.test_ready; });
    ASSERT_EQ(winsim::run_winmain(), 0);
    for (size_t i = idle_from; i < armed_from; ++i) {
        ADD_FAILURE() << "idle, yet a " << (events[i].kind == run_event::paint ? "paint" : "timer") << " at "
                      << events[i].us;
    }
    int paints = 0;
    for (size_t i = armed_from; i < armed_to; ++i) {
        paints += events[i].kind == run_event::paint ? 1 : 0;
    }
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(armed, 1);
}

INSTANTIATE_TEST_SUITE_P(TickModels, PacingRunTest,
                         ::testing::Values(winsim::tick_model::windows, winsim::tick_model::wine),
                         [](const ::testing::TestParamInfo<winsim::tick_model>& model) {
                             return std::string(model.param == winsim::tick_model::windows ? "Windows" : "Wine");
                         });

}  // namespace
