#include "view/frame_clock.h"

#include "platform/counter_clock.h"

namespace {

constexpr uint64_t us_per_ms = 1000;
// Ticks with nothing to draw before the timer leaves the frame rate: a controller in use
// changes again within a few frames, and on Windows a timer started again just after a tick
// fires only at the tick after next, so a change would wait well over a frame for it.
constexpr uint8_t idle_ticks_before_stop = 4;

// The elapse that fires at `at_us`, or as soon as a timer can.
UINT elapse_until(uint64_t at_us, uint64_t now_us) {
    if (at_us <= now_us) return frame_timer_elapse_ms;
    const uint64_t ms = (at_us - now_us + us_per_ms - 1) / us_per_ms;
    return ms < frame_timer_elapse_ms ? frame_timer_elapse_ms : static_cast<UINT>(ms);
}

// What the timer is set for, from now, to serve `need`: frames at every tick of the system's
// timer (the pacing rule picks the ticks that draw: on Windows' 15.625 ms tick a timer aimed
// at a moment of its own would miss the tick it is for), the rate line when it may next change,
// a pad at rest slowly; 0 for nothing.
UINT elapse_for(const view_frame& v, frame_timer_need need, uint64_t now_us, uint64_t line_zero_us) {
    if (v.pacer.dirty || need == frame_timer_need::frames) return frame_timer_elapse_ms;
    if (need == frame_timer_need::readout) {
        uint64_t at = v.rate_line.taken_us + rate_line_period_us;
        if (line_zero_us != 0 && line_zero_us < at) at = line_zero_us;
        return elapse_until(at, now_us);
    }
    if (need == frame_timer_need::rest) return pad_rest_elapse_ms;
    return 0;
}

}  // namespace

void set_frame_timer(view_frame* v, HWND hwnd, UINT elapse_ms, uint64_t now_us) {
    if (v->frame_timer_elapse == elapse_ms) {
        return;
    }
    if (elapse_ms == 0) {
        KillTimer(hwnd, frame_timer_id);
        v->frame_timer_elapse = 0;
        return;
    }
    // Setting the timer again only changes its elapse; a failure leaves it as it was.
    if (SetTimer(hwnd, frame_timer_id, elapse_ms, nullptr) != 0) {
        v->frame_timer_elapse = elapse_ms;
        v->frame_timer_due_us = now_us + elapse_ms * us_per_ms;
        v->idle_ticks = 0;
    }
}

void mark_frame_dirty(view_frame* v, HWND hwnd) {
    pacer_mark(&v->pacer);
    // A slower timer (the rate line's, a pad's at rest) is quickened.
    set_frame_timer(v, hwnd, frame_timer_elapse_ms, counter_now_us());
    if (v->frame_timer_elapse != frame_timer_elapse_ms) {
        // Without a timer nothing would ever paint the change: let the window system do it.
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

bool frame_tick_draws(view_frame* v, uint64_t now_us) {
    // A change to draw: the ticks before the timer may stop count again from here.
    if (v->pacer.dirty) v->idle_ticks = 0;
    return pacer_may_paint_now(&v->pacer, now_us);
}

void arm_frame_timer(view_frame* v, HWND hwnd, frame_timer_need need, uint64_t now_us, bool at_tick,
                     uint64_t line_zero_us) {
    const UINT elapse = elapse_for(*v, need, now_us, line_zero_us);
    if (at_tick) {
        // The timer that fired is kept when it comes again as wanted, else set again or
        // stopped after a few idle ticks: nothing ticks on while nothing changes.
        if (elapse != frame_timer_elapse_ms && v->frame_timer_elapse == frame_timer_elapse_ms &&
            v->idle_ticks < idle_ticks_before_stop) {
            ++v->idle_ticks;
            v->frame_timer_due_us = now_us + frame_timer_elapse_ms * us_per_ms;
            return;
        }
        if (elapse != 0 && v->frame_timer_elapse == elapse) {
            v->frame_timer_due_us = now_us + elapse * us_per_ms;
            return;
        }
        set_frame_timer(v, hwnd, elapse, now_us);
        return;
    }
    // Outside a tick: none is stopped (one still due fires once, finds nothing and stops then),
    // and one due in time is left as it is.
    if (elapse == 0) return;
    if (v->frame_timer_elapse != 0 && v->frame_timer_due_us <= now_us + elapse * us_per_ms) return;
    set_frame_timer(v, hwnd, elapse, now_us);
}
