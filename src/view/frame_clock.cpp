#include "view/frame_clock.h"

namespace {

// Ticks with nothing to draw before the timer slows down or stops: a controller in use changes
// again within a few frames, and a timer that stops and starts at every change would make each
// change wait a whole period for the first tick.
constexpr uint8_t idle_ticks_before_stop = 4;

UINT elapse_for(frame_timer_need need) {
    switch (need) {
    case frame_timer_need::frames:
        return frame_timer_elapse_ms;
    case frame_timer_need::rest:
        return pad_rest_elapse_ms;
    case frame_timer_need::none:
        break;
    }
    return 0;
}

}  // namespace

void set_frame_timer(view_frame* v, HWND hwnd, UINT elapse_ms) {
    if (v->frame_timer_elapse == elapse_ms) {
        return;
    }
    if (elapse_ms == 0) {
        KillTimer(hwnd, frame_timer_id);
        v->frame_timer_elapse = 0;
        v->idle_ticks = 0;
        return;
    }
    // Setting the timer again only changes its period; a failure leaves it as it was.
    if (SetTimer(hwnd, frame_timer_id, elapse_ms, nullptr) != 0) {
        v->frame_timer_elapse = elapse_ms;
        v->idle_ticks = 0;
    }
}

void mark_frame_dirty(view_frame* v, HWND hwnd) {
    pacer_mark(&v->pacer);
    set_frame_timer(v, hwnd, frame_timer_elapse_ms);
    if (v->frame_timer_elapse != frame_timer_elapse_ms) {
        // Without a timer nothing would ever paint the change: let the window system do it.
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

bool frame_tick_draws(view_frame* v, HWND hwnd, frame_timer_need need, uint64_t now_us) {
    bool draws = false;
    if (v->pacer.dirty) {
        v->idle_ticks = 0;
        draws = pacer_may_paint_now(&v->pacer, now_us);
    } else if (v->idle_ticks < idle_ticks_before_stop) {
        ++v->idle_ticks;
    }
    if (need == frame_timer_need::frames || v->pacer.dirty) {
        set_frame_timer(v, hwnd, frame_timer_elapse_ms);
    } else if (v->idle_ticks >= idle_ticks_before_stop || v->frame_timer_elapse != frame_timer_elapse_ms) {
        set_frame_timer(v, hwnd, elapse_for(need));
    }
    return draws;
}

void keep_frame_timer_for(view_frame* v, HWND hwnd, frame_timer_need need) {
    if (need == frame_timer_need::frames) {
        set_frame_timer(v, hwnd, frame_timer_elapse_ms);
    } else if (need == frame_timer_need::rest && v->frame_timer_elapse == 0) {
        set_frame_timer(v, hwnd, pad_rest_elapse_ms);
    }
}
