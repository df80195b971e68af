// When the XInput pad is read on the frame timer: the rule on its own, and whole runs in which
// the pad rests, changes with no raw input at all, and sends events.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "input/xinput_rows.h"
#include "support/input_support.h"
#include "winsim/control.h"

namespace {

TEST(XInputPollRuleTest, AwakeAfterAnEventOrAChangeAndEveryQuarterSecondAtRest) {
    constexpr uint64_t never = ~0ull;
    const struct {
        const char* what;
        uint64_t activity_at;  // never: no event or change seen yet
        uint64_t polled_at;    // never: not read yet
        uint64_t now;
        bool awake;
        bool due;
    } cases[] = {
        {"never read: read now", never, never, 5000000, false, true},
        {"at rest, read 249.999 ms ago", never, 10000000, 10249999, false, false},
        {"at rest, read 250 ms ago", never, 10000000, 10250000, false, true},
        {"an event just now, read with it: not again within the frame", 10000000, 10000000, 10000000, true, false},
        {"awake, read 7.999 ms ago", 10000000, 10200000, 10207999, true, false},
        {"awake, read 8 ms ago: a frame tick reads", 10000000, 10200000, 10208000, true, true},
        {"249.999 ms after an event, read a frame ago: read", 10000000, 10230000, 10249999, true, true},
        {"250 ms after an event, read 10 ms ago: asleep, not due", 10000000, 10240000, 10250000, false, false},
        {"asleep again, a quarter second after the last read", 10000000, 10240000, 10490000, false, true},
        {"a reading from before the stamps is not a read due", 10000000, 10000000, 9999000, true, false},
        {"a reading from before the last read at rest", never, 10000000, 9000000, false, false},
    };
    for (const auto& c : cases) {
        xinput_poll_clock clock = {};
        if (c.activity_at != never) xinput_note_activity(&clock, c.activity_at);
        if (c.polled_at != never) xinput_note_poll(&clock, c.polled_at);
        EXPECT_EQ(xinput_pad_awake(&clock, c.now), c.awake) << c.what;
        EXPECT_EQ(xinput_poll_due(&clock, c.now), c.due) << c.what;
    }
}

// The program with an XInput pad (and its HID face, through which raw input sees it), the clock
// stepping 5 ms at a time.
class XInputPollRunTest : public ::testing::TestWithParam<winsim::tick_model> {
protected:
    test_support::synthetic_pad face;
    HANDLE device = nullptr;
    HWND main = nullptr;
    int timer_messages = 0;

    void SetUp() override { set_up(true); }
    // With its HID side listed (`face`), as Windows and Wine list an XInput pad's; or without,
    // as where its raw input does not come.
    void set_up(bool face_listed) {
        winsim::reset();
        winsim::set_tick_model(GetParam());
        winsim::on_loop_ran_dry([] { ADD_FAILURE() << "the message loop idled with nothing left to play"; });
        winsim::install_xinput("xinput1_4.dll");
        winsim::set_pad(0, true);
        face.buttons = 10;
        device = nullptr;
        if (face_listed) {
            device = winsim::add_hid_device(face.descriptor(),
                                            winsim::hid_interface_path(0x045E, 0x0B13, "&IG_00").c_str(), 0x045E,
                                            0x0B13)[0];
        }
        winsim::on_retrieve([this](const MSG& msg) {
            if (msg.message == WM_TIMER && msg.hwnd == main && main != nullptr) ++timer_messages;
        });
    }
    void TearDown() override { winsim::reset(); }

    void script_wait(int ms) {
        for (int t = 0; t < ms; t += 5) winsim::script([] { winsim::advance(5); });
    }
    void script_wait_ms(int ms) {
        for (int t = 0; t < ms; ++t) winsim::script([] { winsim::advance(1); });
    }
    // Past the looks that follow the device notices of the start.
    void script_start() {
        winsim::script([this] { main = winsim::find_window("VantorelClass"); });
        script_wait(6000);
    }
    // Counts the pad's reads and the timer's messages over `ms`, then closes the window.
    void script_count_then_close(int ms, int* reads, int* timers) {
        auto before = std::make_shared<std::pair<int, int>>();
        winsim::script([this, before] { *before = {winsim::xinput_get_state_calls(), timer_messages}; });
        script_wait(ms);
        winsim::script([this, before, reads, timers] {
            *reads = winsim::xinput_get_state_calls() - before->first;
            *timers = timer_messages - before->second;
            winsim::close_window(main);
        });
    }
    bool tile_red(int index) const { return winsim::frame_pixel(main, 45 + 80 * index, 125) == 0x0000FF; }

    static XINPUT_GAMEPAD pressing(WORD buttons) {
        XINPUT_GAMEPAD pad;
        std::memset(&pad, 0, sizeof(pad));
        pad.wButtons = buttons;
        return pad;
    }
};

// At rest a pad whose HID side is listed is not read at all, and nothing ticks; one whose HID
// side is not listed (its raw input does not come) is read four times a second.
TEST_P(XInputPollRunTest, AtRestThePadIsReadOnlyWhereItsRawInputDoesNotCome) {
    const struct {
        const char* what;
        bool face_listed;
        int least_reads, most_reads;  // over 10 s at rest
    } cases[] = {{"its HID side listed", true, 0, 0}, {"no HID side listed", false, 38, 41}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_up(c.face_listed);
        int reads = -1, timers = -1;
        script_start();
        script_count_then_close(10000, &reads, &timers);
        ASSERT_EQ(winsim::run_winmain(), 0);
        // Every 250 ms, to within a tick.
        EXPECT_GE(reads, c.least_reads);
        EXPECT_LE(reads, c.most_reads);
        EXPECT_EQ(timers, reads) << "the timer ticks only to read the pad";
    }
}

TEST_P(XInputPollRunTest, AChangeWithNoRawInputShowsWithinAQuarterSecond) {
    std::vector<int> shown_after;  // ms from each change to its tile turning red or white
    set_up(false);
    script_start();
    for (int round = 0; round < 4; ++round) {
        const bool press = round % 2 == 0;
        auto elapsed = std::make_shared<int>(0);
        winsim::script([&, press, elapsed] {
            winsim::set_pad(0, true, pressing(press ? XINPUT_GAMEPAD_A : 0));
            *elapsed = 0;
        });
        // 400 ms, looking at every step.
        for (int t = 0; t < 400; t += 5) {
            winsim::script([&, press, elapsed] {
                if (*elapsed >= 0 && tile_red(0) == press) {
                    shown_after.push_back(*elapsed);
                    *elapsed = -1;
                } else if (*elapsed >= 0) {
                    *elapsed += 5;
                }
                winsim::advance(5);
            });
        }
        // A different wait each round, so the change falls at another point of the rest period.
        script_wait(1000 + 35 * round);
    }
    winsim::script([&] { winsim::close_window(main); });
    ASSERT_EQ(winsim::run_winmain(), 0);
    ASSERT_EQ(shown_after.size(), 4u) << "every change showed within 400 ms";
    for (int ms : shown_after) {
        // The next read at rest, then the frame (the change wakes the pad's reads).
        EXPECT_LE(ms, 250 + 20) << ms;
    }
}

TEST_P(XInputPollRunTest, AfterAnEventThePadIsReadOnceAFrameForAQuarterSecond) {
    int shown_after = -1;
    int reads_awake = -1;
    script_start();
    int reads_before = 0;
    winsim::script([&] {
        reads_before = winsim::xinput_get_state_calls();
        // An event whose change XInput has only 100 ms later (far later than Wine's lag, so
        // that only the ticks can bring it).
        winsim::set_pad_later(0, pressing(XINPUT_GAMEPAD_A), 100);
        winsim::send_report(device, face.report({1}));
    });
    for (int t = 0; t < 200; t += 5) {
        winsim::script([&, t] {
            if (shown_after < 0 && tile_red(0)) shown_after = t;
            winsim::advance(5);
        });
    }
    winsim::script([&] {
        reads_awake = winsim::xinput_get_state_calls() - reads_before;
        winsim::close_window(main);
    });
    ASSERT_EQ(winsim::run_winmain(), 0);
    // Within a frame tick and a frame of the change reaching XInput.
    EXPECT_GE(shown_after, 100);
    EXPECT_LE(shown_after, 100 + 35);
    // The event's own read, then one at every frame tick over the 200 ms: Windows' 64 Hz timer,
    // Wine's 10 ms one.
    const int ticks = winsim::tick_period_us() == winsim::windows_tick_us ? 12 : 20;
    EXPECT_GE(reads_awake, ticks);
    EXPECT_LE(reads_awake, ticks + 3);
}

// A press that XInput holds for little less than two ticks of the timer (Wine's 10 ms, Windows'
// 15.625 ms, which a timer set just after one may wait for nearly twice) starts an armed test, whether the pad was
// awake with the events of a moving stick or at rest since: every frame tick reads while awake,
// whatever the events read before it. An event's own read may come before XInput has its change,
// as under Wine, and the release's after XInput has it.
TEST_P(XInputPollRunTest, AShortPressStartsAnArmedTest) {
    const bool windows = winsim::tick_period_us() == winsim::windows_tick_us;
    const int hold_ms = windows ? 30 : 18;
    for (const int rest_ms : {0, 1000}) {
        SCOPED_TRACE(rest_ms);
        SetUp();
        script_start();
        // Stick motion announced by its events, every 5 ms for a tenth of a second.
        for (int k = 0; k < 20; ++k) {
            winsim::script([&, k] {
                XINPUT_GAMEPAD pad = pressing(0);
                pad.sThumbLX = static_cast<SHORT>(1000 * (k + 1));
                winsim::set_pad(0, true, pad);
                winsim::send_report(device, face.report({}));
                winsim::advance(5);
            });
        }
        winsim::script([&] { winsim::post_click(main, 400, 570); });
        script_wait(rest_ms + 50);
        XINPUT_GAMEPAD held = pressing(XINPUT_GAMEPAD_A), let_go = pressing(0);
        held.sThumbLX = let_go.sThumbLX = 20000;
        winsim::script([&] {
            winsim::set_pad_later(0, held, 3);
            winsim::send_report(device, face.report({1}));
        });
        script_wait_ms(hold_ms);
        winsim::script([&] {
            winsim::set_pad_later(0, let_go, 0);
            winsim::send_report(device, face.report({}));
        });
        script_wait(200);
        winsim::script([&] { winsim::close_window(main); });
        ::testing::internal::CaptureStdout();
        const int exit_code = winsim::run_winmain();
        const std::string out = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(exit_code, 0);
        EXPECT_NE(out.find("start_test finished: test_ready=1"), std::string::npos) << out;
        EXPECT_NE(out.find("Test starting: input=0\n"), std::string::npos) << "A (row 0) started the test\n" << out;
    }
}

// Each event whose report differs from the last is read at once: a press and its release that
// come a millisecond apart (a backlog of reports delivered together) still start an armed test.
// A repeat of the last report reads nothing.
TEST_P(XInputPollRunTest, AChangedReportIsReadAtItsEventAndARepeatIsNot) {
    int reads_for_repeats = -1;
    script_start();
    // The stick moves just before the test is armed: the reads at the ticks since do not make up
    // for reads skipped at the events.
    winsim::script([&] {
        XINPUT_GAMEPAD pad = pressing(0);
        pad.sThumbLX = 9000;
        winsim::set_pad(0, true, pad);
        winsim::send_report(device, face.report({2}));
    });
    winsim::script([&] { winsim::post_click(main, 400, 570); });
    winsim::script([&] {
        winsim::advance(2);
        XINPUT_GAMEPAD pad = pressing(XINPUT_GAMEPAD_A);
        pad.sThumbLX = 9000;
        winsim::set_pad(0, true, pad);
        winsim::send_report(device, face.report({1, 2}));
    });
    winsim::script([&] {
        winsim::advance(1);
        XINPUT_GAMEPAD pad = pressing(0);
        pad.sThumbLX = 9000;
        winsim::set_pad(0, true, pad);
        winsim::send_report(device, face.report({2}));
    });
    script_wait(1000);
    winsim::script([&] {
        const int before = winsim::xinput_get_state_calls();
        for (int k = 0; k < 20; ++k) winsim::send_report(device, face.report({2}));
        winsim::advance(1);
        reads_for_repeats = winsim::xinput_get_state_calls() - before;
    });
    script_wait(300);
    winsim::script([&] { winsim::close_window(main); });
    ::testing::internal::CaptureStdout();
    const int exit_code = winsim::run_winmain();
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(exit_code, 0);
    EXPECT_NE(out.find("Test starting: input=0\n"), std::string::npos) << "A (row 0) started the test\n" << out;
    EXPECT_EQ(reads_for_repeats, 0);
}

// A pad whose raw input announced its changes is not read at rest, and the timer sleeps; one
// whose changes came with no event, its raw input not coming, is read at rest for good.
TEST_P(XInputPollRunTest, RawInputThatAnnouncesTheChangesEndsTheReadsAtRest) {
    const struct {
        const char* what;
        bool with_events;
        int least_reads, most_reads;  // over 5 s at rest after the changes
    } cases[] = {{"each change announced by an event", true, 0, 0},
                 {"changes with no event", false, 19, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_up(c.with_events);
        int reads = -1, timers = -1;
        script_start();
        for (int k = 0; k < 4; ++k) {
            winsim::script([&, k] {
                winsim::set_pad(0, true, pressing(k % 2 == 0 ? XINPUT_GAMEPAD_A : 0));
                if (c.with_events) {
                    winsim::send_report(device, face.report(k % 2 == 0 ? std::vector<int>{1} : std::vector<int>{}));
                }
            });
            script_wait(400);
        }
        // Past the second in which the rate line's count of them comes down.
        script_wait(1200);
        script_count_then_close(5000, &reads, &timers);
        ASSERT_EQ(winsim::run_winmain(), 0);
        EXPECT_GE(reads, c.least_reads);
        EXPECT_LE(reads, c.most_reads);
        if (c.with_events) {
            EXPECT_EQ(timers, 0) << "nothing wakes at rest";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TickModels, XInputPollRunTest,
                         ::testing::Values(winsim::tick_model::windows, winsim::tick_model::wine),
                         [](const ::testing::TestParamInfo<winsim::tick_model>& model) {
                             return std::string(model.param == winsim::tick_model::windows ? "Windows" : "Wine");
                         });

}  // namespace
