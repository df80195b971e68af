// The thread's message queue: posted messages, generated WM_PAINT and WM_TIMER, WM_QUIT, and
// sending. Retrieval order follows Windows: posted messages, then the quit message, then
// paints, then due timers; with nothing of those the script plays its next step.
#include <deque>
#include <functional>

#include "user32_internal.h"

namespace winsim::user32 {
namespace {

struct posted {
    HWND hwnd;
    UINT msg;
    WPARAM wparam;
    LPARAM lparam;
    DWORD time;
    bool input;  // delivered by the window system as mouse or keyboard input
};

struct timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    TIMERPROC proc;
    uint64_t due_us;  // on the fine clock; it fires at the first clock interrupt at or after it
};

// Due a period after `from_us`. Wine counts a timer's period from the millisecond it was set
// or fired at.
uint64_t due_after(uint64_t from_us, UINT period) {
    const uint64_t period_us = static_cast<uint64_t>(period) * 1000;
    if (current_tick_model() == tick_model::wine) return (from_us / 1000) * 1000 + period_us;
    return from_us + period_us;
}

bool timer_due(const timer& t) { return internal::last_interrupt_us() >= t.due_us; }

// The next due time of a timer taken now. Windows fires a due timer at the interrupt and counts
// its next period from there, whether or not the thread takes the message: of the interrupts
// it fired at since it was due, the last one counts. Wine counts from the taking.
uint64_t next_due(const timer& t) {
    if (current_tick_model() == tick_model::wine) return due_after(clock_us(), t.period);
    const uint64_t first = internal::interrupt_at_or_after(t.due_us);
    const uint64_t period_us = static_cast<uint64_t>(t.period) * 1000;
    // From an interrupt, the next firing is a whole number of interrupts later.
    const uint64_t tick = tick_period_us();
    const uint64_t step = (period_us + tick - 1) / tick * tick;
    const uint64_t last_fired = first + (internal::last_interrupt_us() - first) / step * step;
    return last_fired + period_us;
}

constexpr UINT timer_minimum = USER_TIMER_MINIMUM;
constexpr UINT timer_maximum = USER_TIMER_MAXIMUM;

std::deque<posted> queue;
std::function<void(const MSG&)> retrieve_hook;
std::vector<timer> timers;
bool quit_pending = false;
int quit_code = 0;
UINT_PTR next_thread_timer = 0x7FF0;

bool in_filter(HWND msg_hwnd, UINT msg, HWND hwnd, UINT lo, UINT hi) {
    if (hwnd == reinterpret_cast<HWND>(-1)) {
        if (msg_hwnd != nullptr) return false;
    } else if (hwnd != nullptr) {
        if (!is_descendant(find_any(msg_hwnd), hwnd)) return false;
    }
    if (lo == 0 && hi == 0) return true;
    return msg >= lo && msg <= hi;
}

void fill(MSG* out, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, DWORD time) {
    out->hwnd = hwnd;
    out->message = msg;
    out->wParam = wparam;
    out->lParam = lparam;
    out->time = time;
    out->pt = POINT{0, 0};
    out->lPrivate = 0;
}

// A press of the left button makes its window's top-level window the active one, with the
// focus, before the press itself is handled (mouse activation).
void mouse_activate(HWND hwnd) {
    window* w = find(hwnd);
    window* top = top_level_of(w);
    if (top == nullptr || top->hwnd == active()) return;
    activate(top, true);
}

bool take_message(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove, bool with_quit);

// One message by the retrieval order, or false. Never plays the script.
bool next_message(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove, bool with_quit) {
    if (!take_message(out, hwnd, lo, hi, remove, with_quit)) return false;
    if (remove && retrieve_hook) {
        // A copy: the hook may set a new one.
        std::function<void(const MSG&)> hook = retrieve_hook;
        hook(*out);
    }
    return true;
}

bool take_message(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove, bool with_quit) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!in_filter(it->hwnd, it->msg, hwnd, lo, hi)) continue;
        const posted p = *it;
        fill(out, p.hwnd, p.msg, p.wparam, p.lparam, p.time);
        if (remove) {
            queue.erase(it);
            if (p.input && p.msg == WM_LBUTTONDOWN) mouse_activate(p.hwnd);
            if (p.input) note_key_message(p.msg, p.wparam);
        }
        return true;
    }
    if (with_quit && quit_pending) {
        fill(out, nullptr, WM_QUIT, static_cast<WPARAM>(quit_code), 0, GetTickCount());
        if (remove) quit_pending = false;
        return true;
    }
    if (lo == 0 && hi == 0 ? true : (WM_PAINT >= lo && WM_PAINT <= hi)) {
        if (window* w = next_to_paint(hwnd)) {
            // Never queued: a paint is produced while the update region stays non-empty.
            fill(out, w->hwnd, WM_PAINT, 0, 0, GetTickCount());
            return true;
        }
    }
    for (timer& t : timers) {
        if (!timer_due(t)) continue;
        if (!in_filter(t.hwnd, WM_TIMER, hwnd, lo, hi)) continue;
        // However many periods went by, one WM_TIMER stands for them all.
        fill(out, t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), GetTickCount());
        if (remove) t.due_us = next_due(t);
        return true;
    }
    return false;
}

}  // namespace

LRESULT call_proc(window* w, UINT msg, WPARAM wparam, LPARAM lparam) {
    mutable_message_log().push_back(delivered_message{w->hwnd, msg, wparam, lparam});
    if (w->proc == nullptr) return 0;
    return w->proc(w->hwnd, msg, wparam, lparam);
}

LRESULT send(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    window* w = find_or_fail(hwnd);
    if (w == nullptr) return 0;
    return call_proc(w, msg, wparam, lparam);
}

void post_input(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (find(hwnd) == nullptr) return;
    queue.push_back(posted{hwnd, msg, wparam, lparam, GetTickCount(), true});
}

void post_translated(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (find(hwnd) == nullptr) return;
    // A posted message, and Windows retrieves posted messages before the keyboard and mouse
    // input still waiting: the character comes before the key's own key-up.
    auto at = queue.begin();
    while (at != queue.end() && !at->input) ++at;
    queue.insert(at, posted{hwnd, msg, wparam, lparam, GetTickCount(), false});
}

void drop_messages_of(HWND hwnd) {
    for (auto it = queue.begin(); it != queue.end();) {
        it = it->hwnd == hwnd ? queue.erase(it) : it + 1;
    }
}

void drop_timers_of(HWND hwnd) {
    for (auto it = timers.begin(); it != timers.end();) {
        it = it->hwnd == hwnd ? timers.erase(it) : it + 1;
    }
}

void reset_messages() {
    queue.clear();
    retrieve_hook = nullptr;
    timers.clear();
    quit_pending = false;
    quit_code = 0;
    next_thread_timer = 0x7FF0;
}

}  // namespace winsim::user32

namespace winsim {

void on_retrieve(std::function<void(const MSG&)> hook) { user32::retrieve_hook = std::move(hook); }

int pump() {
    int dispatched = 0;
    MSG msg;
    // The quit message stays for the loop that owns it.
    while (user32::next_message(&msg, nullptr, 0, 0, true, false)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++dispatched;
    }
    return dispatched;
}

}  // namespace winsim

using winsim::user32::find;
using winsim::user32::find_or_fail;
using winsim::user32::window;

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max) {
    // A failure leaves *msg as it was: a caller that dispatches it anyway replays a stale message.
    if (winsim::should_fail(winsim::api::GetMessageW)) return -1;
    if (msg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hwnd != nullptr && hwnd != reinterpret_cast<HWND>(-1) && find_or_fail(hwnd) == nullptr) return -1;
    for (;;) {
        if (winsim::user32::next_message(msg, hwnd, filter_min, filter_max, true, true)) {
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        // Idle: the script stands in for the user. With nothing left, end the loop.
        if (!winsim::user32::play_next_step()) {
            msg->hwnd = nullptr;
            msg->message = WM_QUIT;
            msg->wParam = 0;
            msg->lParam = 0;
            return FALSE;
        }
    }
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
    if (msg == nullptr) return FALSE;
    return winsim::user32::next_message(msg, hwnd, filter_min, filter_max, (remove & PM_REMOVE) != 0, true) ? TRUE
                                                                                                            : FALSE;
}

namespace {

bool key_held(int vk) { return GetKeyState(vk) < 0; }

// The character a key-down of `vk` types on a US layout as the thread's key state stands, or 0
// for a key that types none (arrows, function keys, Shift itself...).
WPARAM character_of(WPARAM vk) {
    const bool shift = key_held(VK_SHIFT);
    if (vk >= 'A' && vk <= 'Z') {
        if (key_held(VK_CONTROL)) return vk - 'A' + 1;
        return shift ? vk : vk - 'A' + 'a';
    }
    if (vk >= '0' && vk <= '9') return shift ? static_cast<WPARAM>(")!@#$%^&*("[vk - '0']) : vk;
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_TAB: return '\t';
    case VK_RETURN: return '\r';
    case VK_BACK: return 0x08;
    case VK_ESCAPE: return 0x1B;
    default: return 0;
    }
}

}  // namespace

BOOL TranslateMessage(const MSG* msg) {
    // The result says whether the message was a key message, as on Windows; a key-down of a
    // key that types a character posts that character, with the key-down's repeat count and
    // scan code, for the same window.
    if (msg == nullptr) return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const WPARAM c = character_of(msg->wParam);
        if (c != 0) {
            winsim::user32::post_translated(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, c,
                                            msg->lParam);
        }
        return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (msg == nullptr) return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // A timer with its own procedure calls that instead of the window procedure.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    window* w = find(msg->hwnd);
    if (w == nullptr) {
        if (msg->hwnd != nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return winsim::user32::call_proc(w, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (hwnd != nullptr && find_or_fail(hwnd) == nullptr) return FALSE;
    winsim::user32::queue.push_back(winsim::user32::posted{hwnd, msg, wparam, lparam, GetTickCount(), false});
    return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return winsim::user32::send(hwnd, msg, wparam, lparam);
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return winsim::user32::send(hwnd, msg, wparam, lparam);
}

void PostQuitMessage(int exit_code) {
    winsim::user32::quit_pending = true;
    winsim::user32::quit_code = exit_code;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    if (winsim::should_fail(winsim::api::SetTimer)) return 0;
    if (hwnd != nullptr && find_or_fail(hwnd) == nullptr) return 0;
    UINT period = elapse_ms;
    if (period < winsim::user32::timer_minimum) period = winsim::user32::timer_minimum;
    if (period > winsim::user32::timer_maximum) period = winsim::user32::timer_maximum;
    auto& timers = winsim::user32::timers;
    // A thread timer (no window) gets an id of the system's choosing unless it names one it has.
    if (hwnd == nullptr) {
        bool known = false;
        for (const auto& t : timers) known = known || (t.hwnd == nullptr && t.id == id && id != 0);
        if (!known) id = winsim::user32::next_thread_timer++;
    }
    const uint64_t due = winsim::user32::due_after(winsim::clock_us(), period);
    for (auto& t : timers) {
        if (t.hwnd == hwnd && t.id == id) {
            // Setting an existing timer again restarts it with the new period and procedure.
            t.period = period;
            t.proc = proc;
            t.due_us = due;
            return hwnd == nullptr ? id : (id != 0 ? id : 1);
        }
    }
    timers.push_back(winsim::user32::timer{hwnd, id, period, proc, due});
    return hwnd == nullptr ? id : (id != 0 ? id : 1);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& timers = winsim::user32::timers;
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->hwnd == hwnd && it->id == id) {
            timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}
