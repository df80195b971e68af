// The one clock behind GetTickCount, Sleep, _time64 and user32's timers.
#include <utility>

#include "internal.h"
#include "kernel32_parts.h"

namespace winsim {
namespace {

constexpr int64_t default_calendar = 1700000000;

uint64_t now_ms = 0;
// _time64 is calendar_base plus the whole seconds the clock has moved since calendar_at_ms.
int64_t calendar_base = default_calendar;
uint64_t calendar_at_ms = 0;
std::function<void(DWORD)> sleep_hook;

}  // namespace

void set_tick(DWORD ms) { now_ms = ms; }
void advance(DWORD ms) { now_ms += ms; }
DWORD tick() { return static_cast<DWORD>(now_ms & 0xffffffffu); }
uint64_t tick64() { return now_ms; }

void set_calendar(int64_t seconds_since_1970) {
    calendar_base = seconds_since_1970;
    calendar_at_ms = now_ms;
}

void on_sleep(std::function<void(DWORD)> hook) { sleep_hook = std::move(hook); }

namespace internal {

void reset_clock() {
    now_ms = 0;
    calendar_base = default_calendar;
    calendar_at_ms = 0;
    sleep_hook = nullptr;
}

}  // namespace internal
}  // namespace winsim

DWORD GetTickCount() { return winsim::tick(); }

void Sleep(DWORD ms) {
    // A copy, so that a hook which replaces itself (or resets winsim) is not destroyed mid-call.
    std::function<void(DWORD)> hook = winsim::sleep_hook;
    if (hook) hook(ms);
    winsim::advance(ms);
}

__time64_t _time64(__time64_t* out) {
    // set_tick may move the clock back past the calendar's anchor; round towards the past then.
    int64_t elapsed_ms = static_cast<int64_t>(winsim::now_ms - winsim::calendar_at_ms);
    int64_t elapsed_s = elapsed_ms >= 0 ? elapsed_ms / 1000 : -((-elapsed_ms + 999) / 1000);
    __time64_t now = winsim::calendar_base + elapsed_s;
    if (out) *out = now;
    return now;
}
