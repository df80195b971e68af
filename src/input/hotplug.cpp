#include "input/hotplug.h"

#include "input/device_list.h"

namespace {

// Neither the device list nor XInput is always up to date when the notice comes: Wine rereads
// its raw-input device list at most every 2 s, and its XInput takes a new pad in some 100 ms
// after the raw-input notice. So after each change the timer looks again, for a while.
constexpr DWORD settle_ms = 4000;
constexpr DWORD probe_interval_ms = 250;

}  // namespace

void note_device_change(hotplug_state* hotplug, WPARAM change, HANDLE device, bool wants_controller, uint32_t now) {
    // One that arrives while a controller is in use changes nothing, now or later.
    if (change == GIDC_ARRIVAL && wants_controller) hotplug->arrival_pending = 1;
    if (change == GIDC_ARRIVAL) hotplug->arrived = device;
    hotplug->change_pending = 1;
    hotplug->change_tick = now;
}

bool hotplug_look_due(const hotplug_state* hotplug, uint32_t now, bool* last_look) {
    if (!hotplug->change_pending) return false;
    const DWORD since_change = now - hotplug->change_tick;
    if (now - hotplug->probe_tick < probe_interval_ms && since_change < settle_ms) return false;
    *last_look = since_change >= settle_ms;
    return true;
}

void end_hotplug_looks(hotplug_state* hotplug) {
    hotplug->change_pending = 0;
    hotplug->arrival_pending = 0;
    hotplug->arrived = nullptr;
}

void controller_taken(hotplug_state* hotplug) { hotplug->arrival_pending = 0; }

hotplug_finding look_at_devices(hotplug_state* hotplug, const controller_facts& facts, bool last_look, uint32_t now) {
    hotplug->probe_tick = now;
    // The pad in use is asked whether it still answers.
    if (facts.xinput_pad_in_use) {
        if (xinput_user_answers(facts.get_state, static_cast<DWORD>(facts.xinput_user)))
            return hotplug_finding::nothing;
        return hotplug_finding::pad_gone;
    }
    // A controller that was there all along is not taken when the one in use goes: only one
    // that arrives while none is in use.
    if (!hotplug->arrival_pending || !facts.wants_controller) return hotplug_finding::nothing;
    // Wine rereads a process's device list at most every 2 s, but at once when asked about a
    // device the list does not hold: asked about the one that came, the list below has it.
    if (hotplug->arrived != nullptr) is_hid_controller(hotplug->arrived);
    const bool pad = first_answering_xinput_user(facts.get_state) >= 0;
    int xinput_interfaces = 0;
    const int listed = count_listed_controllers(&xinput_interfaces);
    if (!pad && listed == 0) return hotplug_finding::nothing;
    // The HID side of an XInput pad can be listed before XInput has the pad; taken now, the pad
    // would show as a plain HID gamepad. Only the last look takes it as one.
    if (!pad && xinput_interfaces > 0 && facts.get_state != nullptr && !last_look) return hotplug_finding::nothing;
    return hotplug_finding::controller_seen;
}
