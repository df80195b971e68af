// The one clock behind GetTickCount, Sleep, _time64, user32's timers and the performance counter.
#include <utility>

#include "internal.h"
#include "kernel32_parts.h"

namespace winsim {
namespace {

constexpr int64_t default_calendar = 1700000000;
constexpr uint64_t us_per_ms = 1000;
constexpr uint64_t counts_per_us = static_cast<uint64_t>(performance_frequency) / 1000000;

uint64_t now_us = 0;
tick_model model = tick_model::windows;
// A clock interrupt came at origin_us, when GetTickCount read origin_ms; the next ones follow a
// whole period apart.
uint64_t origin_us = 0;
uint64_t origin_ms = 0;
// _time64 is calendar_base plus the whole seconds the clock has moved since calendar_at_us.
int64_t calendar_base = default_calendar;
uint64_t calendar_at_us = 0;
std::function<void(DWORD)> sleep_hook;

}  // namespace

void set_tick_model(tick_model which) {
    // From here the interrupts of the new model: GetTickCount carries on from what it reads.
    origin_ms = tick64();
    origin_us = now_us;
    model = which;
}
tick_model current_tick_model() { return model; }
uint64_t tick_period_us() { return model == tick_model::windows ? windows_tick_us : us_per_ms; }

void set_tick(DWORD ms) {
    now_us = static_cast<uint64_t>(ms) * us_per_ms;
    origin_us = now_us;
    origin_ms = ms;
}
void advance(DWORD ms) { now_us += static_cast<uint64_t>(ms) * us_per_ms; }
void advance_us(uint64_t us) { now_us += us; }
void advance_to_next_tick() { now_us = internal::last_interrupt_us() + tick_period_us(); }
DWORD tick() { return static_cast<DWORD>(tick64() & 0xffffffffu); }
uint64_t tick64() { return origin_ms + (internal::last_interrupt_us() - origin_us) / us_per_ms; }
uint64_t clock_us() { return now_us; }

void set_calendar(int64_t seconds_since_1970) {
    calendar_base = seconds_since_1970;
    calendar_at_us = now_us;
}

void on_sleep(std::function<void(DWORD)> hook) { sleep_hook = std::move(hook); }

namespace internal {

uint64_t last_interrupt_us() {
    const uint64_t period = tick_period_us();
    return origin_us + (now_us - origin_us) / period * period;
}

uint64_t interrupt_at_or_after(uint64_t us) {
    if (us <= origin_us) return origin_us;
    const uint64_t period = tick_period_us();
    return origin_us + (us - origin_us + period - 1) / period * period;
}

uint64_t fine_ms() { return now_us / us_per_ms; }

void reset_clock() {
    now_us = 0;
    model = tick_model::windows;
    origin_us = 0;
    origin_ms = 0;
    calendar_base = default_calendar;
    calendar_at_us = 0;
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

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    // Windows faults on a null pointer here; winsim reports it as the invalid parameter it is.
    if (count == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    count->QuadPart = static_cast<LONGLONG>(winsim::now_us * winsim::counts_per_us);
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (frequency == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    frequency->QuadPart = winsim::performance_frequency;
    return TRUE;
}

__time64_t _time64(__time64_t* out) {
    // set_tick may move the clock back past the calendar's anchor; round towards the past then.
    const int64_t elapsed_us = static_cast<int64_t>(winsim::now_us - winsim::calendar_at_us);
    const int64_t us_per_s = 1000000;
    const int64_t elapsed_s = elapsed_us >= 0 ? elapsed_us / us_per_s : -((-elapsed_us + us_per_s - 1) / us_per_s);
    __time64_t now = winsim::calendar_base + elapsed_s;
    if (out) *out = now;
    return now;
}

void GetLocalTime(LPSYSTEMTIME time) {
    if (time == nullptr) return;
    const int64_t now = _time64(nullptr);
    int64_t days = now >= 0 ? now / 86400 : -((-now + 86399) / 86400);
    const int64_t seconds = now - days * 86400;
    *time = SYSTEMTIME{};
    time->wHour = static_cast<WORD>(seconds / 3600);
    time->wMinute = static_cast<WORD>(seconds / 60 % 60);
    time->wSecond = static_cast<WORD>(seconds % 60);
    time->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1 January 1970 was a Thursday
    // The civil date of a day count (proleptic Gregorian), as in Howard Hinnant's days_from_civil inverse.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    time->wYear = static_cast<WORD>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    time->wMonth = static_cast<WORD>(month);
    time->wDay = static_cast<WORD>(day);
}
