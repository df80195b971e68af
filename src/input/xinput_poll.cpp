#include "input/xinput_poll.h"

namespace {

bool since_at_least(uint64_t now_us, uint64_t then_us, uint64_t span_us) {
    return now_us >= then_us && now_us - then_us >= span_us;
}

}  // namespace

void xinput_note_activity(xinput_poll_clock* clock, uint64_t now_us) {
    clock->active = 1;
    clock->last_activity_us = now_us;
}

void xinput_note_poll(xinput_poll_clock* clock, uint64_t now_us) {
    clock->polled = 1;
    clock->last_poll_us = now_us;
}

void xinput_note_event(xinput_poll_clock* clock, uint64_t now_us) {
    xinput_note_activity(clock, now_us);
    clock->evented = 1;
    clock->last_event_us = now_us;
}

void xinput_note_change(xinput_poll_clock* clock, uint64_t now_us) {
    const bool announced = clock->evented && !since_at_least(now_us, clock->last_event_us, xinput_awake_us);
    if (!announced) {
        clock->unannounced = 1;
    } else if (clock->announced < xinput_announced_to_trust) {
        ++clock->announced;
    }
    xinput_note_activity(clock, now_us);
}

bool xinput_raw_input_trusted(const xinput_poll_clock* clock) {
    return clock->announced >= xinput_announced_to_trust && !clock->unannounced;
}

bool xinput_pad_awake(const xinput_poll_clock* clock, uint64_t now_us) {
    return clock->active && !since_at_least(now_us, clock->last_activity_us, xinput_awake_us);
}

bool xinput_poll_due(const xinput_poll_clock* clock, uint64_t now_us) {
    if (!clock->polled) return true;
    // A reading from before the last read is no read due, awake or not.
    if (xinput_pad_awake(clock, now_us)) return since_at_least(now_us, clock->last_poll_us, xinput_awake_poll_us);
    if (xinput_raw_input_trusted(clock)) return false;
    return since_at_least(now_us, clock->last_poll_us, xinput_rest_poll_us);
}
