// The main view's frame timer on its own: when it runs and how fast, as changes and ticks come,
// and how a change still reaches the screen when the timer cannot be set.
#include <gtest/gtest.h>

#include <cstring>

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

TEST_F(FrameClock, AChangeStartsTheTimerAtTheFrameRate) {
    mark_frame_dirty(&v, hwnd);
    EXPECT_EQ(v.frame_timer_elapse, frame_timer_elapse_ms);
    EXPECT_EQ(v.pacer.dirty, 1);
    wait(1000);
    EXPECT_GE(timer_messages, 60) << "at every tick of the system's timer";
    EXPECT_EQ(paints, 0) << "the timer draws it, not the window system";
    // Marked again, the running timer is not set again.
    const int sets = winsim::calls(winsim::api::SetTimer);
    mark_frame_dirty(&v, hwnd);
    EXPECT_EQ(winsim::calls(winsim::api::SetTimer), sets);
}

// A timer that cannot be set leaves the change to the window system's paint, and the next
// change tries again.
TEST_F(FrameClock, AChangeThatFindsNoTimerIsPaintedByTheWindowSystem) {
    const struct {
        const char* what;
        UINT running;  // the timer's elapse before the change (0: off)
    } cases[] = {{"the timer off", 0}, {"the timer slowed for a pad at rest", pad_rest_elapse_ms}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.running != 0) set_frame_timer(&v, hwnd, c.running);
        winsim::fail_nth(winsim::api::SetTimer, 1);
        mark_frame_dirty(&v, hwnd);
        EXPECT_EQ(v.frame_timer_elapse, c.running) << "the timer is as it was";
        wait(100);
        EXPECT_EQ(paints, 1);
        EXPECT_EQ(timer_messages, 0) << "nothing at the frame rate";
        mark_frame_dirty(&v, hwnd);
        EXPECT_EQ(v.frame_timer_elapse, frame_timer_elapse_ms);
        wait(100);
        EXPECT_EQ(paints, 0);
        EXPECT_GE(timer_messages, 5);
    }
}

// Ticks that find nothing to draw: after a few, the timer goes to what is still needed.
TEST_F(FrameClock, IdleTicksSlowOrStopTheTimerAsTheNeedSays) {
    const struct {
        frame_timer_need need;
        UINT after_idle;
        int least, most;  // timer messages in the 600 ms after
    } cases[] = {{frame_timer_need::none, 0, 0, 0},
                 {frame_timer_need::rest, pad_rest_elapse_ms, 2, 3},
                 {frame_timer_need::frames, frame_timer_elapse_ms, 36, 61}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.need));
        SetUp();
        mark_frame_dirty(&v, hwnd);
        uint64_t now = 1000000;
        EXPECT_TRUE(frame_tick_draws(&v, hwnd, c.need, now)) << "a change waits and no frame was drawn yet";
        pacer_painted(&v.pacer, now);
        for (int tick = 1; tick < 4; ++tick) {
            now += frame_period_us;
            EXPECT_FALSE(frame_tick_draws(&v, hwnd, c.need, now));
            EXPECT_EQ(v.frame_timer_elapse, frame_timer_elapse_ms) << "tick " << tick << ": too soon to slow";
        }
        now += frame_period_us;
        EXPECT_FALSE(frame_tick_draws(&v, hwnd, c.need, now));
        EXPECT_EQ(v.frame_timer_elapse, c.after_idle);
        wait(600);
        EXPECT_GE(timer_messages, c.least);
        EXPECT_LE(timer_messages, c.most);
        // A change brings the frame rate back at once.
        mark_frame_dirty(&v, hwnd);
        EXPECT_EQ(v.frame_timer_elapse, frame_timer_elapse_ms);
    }
}

TEST_F(FrameClock, TheNeedOutsideATickStartsOrQuickensButNeverSlows) {
    const struct {
        UINT running;
        frame_timer_need need;
        UINT after;
    } cases[] = {
        {0, frame_timer_need::rest, pad_rest_elapse_ms},
        {0, frame_timer_need::frames, frame_timer_elapse_ms},
        {0, frame_timer_need::none, 0},
        {pad_rest_elapse_ms, frame_timer_need::frames, frame_timer_elapse_ms},
        {frame_timer_elapse_ms, frame_timer_need::rest, frame_timer_elapse_ms},
        {frame_timer_elapse_ms, frame_timer_need::none, frame_timer_elapse_ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.running << " ms, need " << static_cast<int>(c.need));
        SetUp();
        if (c.running != 0) set_frame_timer(&v, hwnd, c.running);
        keep_frame_timer_for(&v, hwnd, c.need);
        EXPECT_EQ(v.frame_timer_elapse, c.after);
    }
}

}  // namespace
