// The main view's frame timer on its own: when it runs and how fast, as changes and ticks come,
// and how a change still reaches the screen when the timer cannot be set.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/counter_clock.h"
#include "view/frame_clock.h"
#include "winsim/control.h"

namespace {

int timer_messages = 0;
int paints = 0;

LRESULT CALLBACK counting_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_TIMER && wparam == frame_timer_id) ++timer_messages;
    if (msg == WM_PAINT) {
        ++paints;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

class FrameClock : public ::testing::Test {
protected:
    void SetUp() override {
        winsim::reset();
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = counting_proc;
        wc.lpszClassName = L"FrameClockTest";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        hwnd = CreateWindowExW(0, L"FrameClockTest", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        // Past the clock's start: a look or a frame at 0 would read as none.
        winsim::advance(1000);
        winsim::pump();
        std::memset(&v, 0, sizeof(v));
        timer_messages = 0;
        paints = 0;
    }
    void TearDown() override { winsim::reset(); }

    // The timer's messages and the paints over `ms` of time.
    void wait(uint32_t ms) {
        timer_messages = 0;
        paints = 0;
        for (uint32_t t = 0; t < ms; ++t) {
            winsim::advance(1);
            winsim::pump();
        }
    }

    HWND hwnd = nullptr;
    view_frame v;
};

// A change starts the timer at the frame rate, once; a slower one is quickened.
TEST_F(FrameClock, AChangeStartsTheTimerAtTheFrameRate) {
    mark_frame_dirty(&v, hwnd);
    EXPECT_EQ(v.frame_timer_elapse, frame_timer_elapse_ms);
    EXPECT_EQ(v.pacer.dirty, 1);
    const int sets = winsim::calls(winsim::api::SetTimer);
    mark_frame_dirty(&v, hwnd);
    EXPECT_EQ(winsim::calls(winsim::api::SetTimer), sets) << "the running timer is not set again";
    wait(100);
    EXPECT_EQ(paints, 0) << "the timer draws it, not the window system";
    SetUp();
    set_frame_timer(&v, hwnd, pad_rest_elapse_ms, counter_now_us());
    mark_frame_dirty(&v, hwnd);
    EXPECT_EQ(v.frame_timer_elapse, frame_timer_elapse_ms);
}

// A timer that cannot be set leaves the change to the window system's paint, and the next
// change tries again.
TEST_F(FrameClock, AChangeThatFindsNoTimerIsPaintedByTheWindowSystem) {
    SetUp();
    winsim::fail_nth(winsim::api::SetTimer, 1);
    mark_frame_dirty(&v, hwnd);
    EXPECT_EQ(v.frame_timer_elapse, 0u) << "the timer is as it was";
    wait(100);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(timer_messages, 0);
    mark_frame_dirty(&v, hwnd);
    EXPECT_EQ(v.frame_timer_elapse, frame_timer_elapse_ms);
    wait(100);
    EXPECT_EQ(paints, 0);
    EXPECT_GE(timer_messages, 1);
}

// After a message step, the timer as the need says: at a tick the one that fired is kept, set
// again or stopped; outside a tick one due in time stays and none is stopped.
TEST_F(FrameClock, AfterAStepTheTimerIsArmedForTheNextLook) {
    const UINT fast = frame_timer_elapse_ms;
    const UINT line_ms = static_cast<UINT>(rate_line_period_us / 1000);
    const struct {
        const char* what;
        UINT running;
        frame_timer_need need;
        bool at_tick;
        UINT after;
        bool sets;  // SetTimer called
    } cases[] = {
        {"a tick with nothing to look at stops it, after a few", fast, frame_timer_need::none, true, 0, false},
        {"outside a tick nothing is stopped", fast, frame_timer_need::none, false, fast, false},
        {"frames at the frame rate go on untouched", fast, frame_timer_need::frames, true, fast, false},
        {"the rate line alone: when it may change", fast, frame_timer_need::readout, true, line_ms, true},
        {"a pad at rest: slowly", fast, frame_timer_need::rest, true, pad_rest_elapse_ms, true},
        {"the rate line's timer, at a tick that wants frames", line_ms, frame_timer_need::frames, true, fast, true},
        {"a pad at rest, slow already", pad_rest_elapse_ms, frame_timer_need::rest, true, pad_rest_elapse_ms, false},
        {"outside a tick a slow timer is brought forward", pad_rest_elapse_ms, frame_timer_need::frames, false, fast,
         true},
        {"outside a tick a timer due sooner stays", fast, frame_timer_need::rest, false, fast, false},
        {"no timer: armed", 0, frame_timer_need::readout, false, line_ms, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const uint64_t now = counter_now_us();
        // The rate line's count was just taken.
        v.rate_line.taken_us = now;
        if (c.running != 0) set_frame_timer(&v, hwnd, c.running, now);
        const int calls = winsim::calls(winsim::api::SetTimer);
        // Past the idle ticks that keep the frame rate a little after the last change.
        if (c.at_tick) v.idle_ticks = 4;
        arm_frame_timer(&v, hwnd, c.need, now, c.at_tick, 0);
        EXPECT_EQ(v.frame_timer_elapse, c.after);
        EXPECT_EQ(winsim::calls(winsim::api::SetTimer) != calls, c.sets);
    }
    // Stopped at a tick, no message comes after.
    SetUp();
    mark_frame_dirty(&v, hwnd);
    v.pacer.dirty = 0;
    for (int tick = 0; tick < 4; ++tick) {
        arm_frame_timer(&v, hwnd, frame_timer_need::none, counter_now_us(), true, 0);
        EXPECT_EQ(v.frame_timer_elapse, frame_timer_elapse_ms) << "tick " << tick << ": too soon to stop";
    }
    arm_frame_timer(&v, hwnd, frame_timer_need::none, counter_now_us(), true, 0);
    EXPECT_EQ(v.frame_timer_elapse, 0u);
    wait(600);
    EXPECT_EQ(timer_messages, 0);
}

}  // namespace
