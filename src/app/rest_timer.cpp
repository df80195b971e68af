#include "app/rest_timer.h"

#include "app/actuation_run.h"
#include "app/sampling.h"
#include "input/hid_reports.h"

namespace {

// USER_TIMER_MINIMUM: Windows raises shorter periods to this.
constexpr uint32_t timer_floor_ms = 10;

bool rests_learned(const monitor_state* state) {
    // A controller that went away keeps its rows off until one comes.
    return state->input_source == input_source::hid && !state->controller.removed;
}

}  // namespace

void schedule_rest_timer(monitor_state* state) {
    const uint32_t now = GetTickCount();
    window_metrics& w = state->window;
    uint32_t due = rest_never;
    if (rests_learned(state)) due = next_hid_rest_change(state->inputs, rows_in_use(state), now);
    if (due == rest_never) {
        if (w.rest_timer_on) KillTimer(state->hwnd, rest_timer_id);
        w.rest_timer_on = 0;
        return;
    }
    if (due < timer_floor_ms) due = timer_floor_ms;
    // A value held where it is keeps its moment however many reports repeat it: the timer is
    // set again only when that moment moves, not at every report.
    if (w.rest_timer_on && w.rest_timer_tick == now + due) return;
    if (SetTimer(state->hwnd, rest_timer_id, due, nullptr) == 0) {
        w.rest_timer_on = 0;
        return;
    }
    w.rest_timer_on = 1;
    w.rest_timer_tick = now + due;
}

bool on_rest_timer(monitor_state* state) {
    bool changed = false;
    if (rests_learned(state)) {
        row_changes changes;
        changes.count = 0;
        if (settle_hid_rests(state->inputs, rows_in_use(state), GetTickCount(), &changes)) {
            for (int k = 0; k < changes.count; ++k) {
                const row_change& c = changes.changes[k];
                observe_actuation(state, c.row, c.previous, c.now);
            }
            // A mapped row follows its source, as after a report.
            apply_mappings(state);
            changed = true;
        }
    }
    schedule_rest_timer(state);
    return changed;
}
