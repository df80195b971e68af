// The four XInput users that tests set up, and the two entry points the program binds.
#include <cstddef>
#include <vector>

#include "internal.h"
#include "xinput_parts.h"

namespace winsim {
namespace {

struct queued_state {
    uint64_t due_ms;
    XINPUT_GAMEPAD pad;
};

struct pad_slot {
    bool connected = false;
    XINPUT_STATE state{};
    std::vector<queued_state> queued;  // in the order given
    BYTE subtype = 0x01;  // XINPUT_DEVSUBTYPE_GAMEPAD
    WORD flags = 0;
    DWORD battery_answer = ERROR_SUCCESS;
    BYTE battery_type = 0x01;  // BATTERY_TYPE_WIRED
    BYTE battery_level = 0x03;
};

// XInputGetState never shows the Guide button; only the unnamed ordinal 100 does.
constexpr WORD guide_button = 0x0400;

pad_slot pads[XUSER_MAX_COUNT];
int get_state_calls = 0;
int set_state_calls = 0;
std::vector<vibration_request> vibrations;

bool same_gamepad(const XINPUT_GAMEPAD& a, const XINPUT_GAMEPAD& b) {
    return a.wButtons == b.wButtons && a.bLeftTrigger == b.bLeftTrigger &&
           a.bRightTrigger == b.bRightTrigger && a.sThumbLX == b.sThumbLX &&
           a.sThumbLY == b.sThumbLY && a.sThumbRX == b.sThumbRX && a.sThumbRY == b.sThumbRY;
}

void take_state(pad_slot& slot, bool connected, const XINPUT_GAMEPAD& pad) {
    // The packet number is how a caller tells that anything changed since its last read.
    if (slot.connected != connected || !same_gamepad(slot.state.Gamepad, pad)) ++slot.state.dwPacketNumber;
    slot.connected = connected;
    slot.state.Gamepad = pad;
}

void take_due_states(pad_slot& slot) {
    size_t taken = 0;
    while (taken < slot.queued.size() && slot.queued[taken].due_ms <= internal::fine_ms()) {
        take_state(slot, true, slot.queued[taken].pad);
        ++taken;
    }
    slot.queued.erase(slot.queued.begin(), slot.queued.begin() + static_cast<std::ptrdiff_t>(taken));
}

}  // namespace

void set_pad(DWORD user, bool connected, const XINPUT_GAMEPAD& pad) {
    if (user >= XUSER_MAX_COUNT) return;
    pads[user].queued.clear();
    take_state(pads[user], connected, pad);
}

void set_pad_capabilities(DWORD user, BYTE subtype, WORD flags) {
    if (user >= XUSER_MAX_COUNT) return;
    pads[user].subtype = subtype;
    pads[user].flags = flags;
}

void set_pad_battery(DWORD user, DWORD answer, BYTE type, BYTE level) {
    if (user >= XUSER_MAX_COUNT) return;
    pads[user].battery_answer = answer;
    pads[user].battery_type = type;
    pads[user].battery_level = level;
}

void set_pad_later(DWORD user, const XINPUT_GAMEPAD& pad, DWORD delay_ms) {
    if (user >= XUSER_MAX_COUNT) return;
    pads[user].queued.push_back({internal::fine_ms() + delay_ms, pad});
}

int xinput_get_state_calls() { return get_state_calls; }
int xinput_set_state_calls() { return set_state_calls; }
const std::vector<vibration_request>& vibration_log() { return vibrations; }

namespace internal {

DWORD xinput_get_state(DWORD user, XINPUT_STATE* state) {
    ++get_state_calls;
    if (user >= XUSER_MAX_COUNT || !state) return ERROR_BAD_ARGUMENTS;
    take_due_states(pads[user]);
    if (!pads[user].connected) return ERROR_DEVICE_NOT_CONNECTED;
    *state = pads[user].state;
    state->Gamepad.wButtons = static_cast<WORD>(state->Gamepad.wButtons & ~guide_button);
    return ERROR_SUCCESS;
}

DWORD xinput_get_state_ex(DWORD user, XINPUT_STATE* state) {
    if (user >= XUSER_MAX_COUNT || !state) return ERROR_BAD_ARGUMENTS;
    take_due_states(pads[user]);
    if (!pads[user].connected) return ERROR_DEVICE_NOT_CONNECTED;
    *state = pads[user].state;
    return ERROR_SUCCESS;
}

DWORD xinput_get_capabilities(DWORD user, DWORD flags, XINPUT_CAPABILITIES* caps) {
    // The only flag documented is XINPUT_FLAG_GAMEPAD.
    if (user >= XUSER_MAX_COUNT || !caps || (flags & ~XINPUT_FLAG_GAMEPAD) != 0) return ERROR_BAD_ARGUMENTS;
    if (!pads[user].connected) return ERROR_DEVICE_NOT_CONNECTED;
    *caps = XINPUT_CAPABILITIES{};
    caps->Type = XINPUT_DEVTYPE_GAMEPAD;
    caps->SubType = pads[user].subtype;
    caps->Flags = pads[user].flags;
    return ERROR_SUCCESS;
}

DWORD xinput_get_battery_information(DWORD user, BYTE device_type, XINPUT_BATTERY_INFORMATION* battery) {
    if (user >= XUSER_MAX_COUNT || !battery || device_type > 1) return ERROR_BAD_ARGUMENTS;
    const pad_slot& slot = pads[user];
    if (slot.battery_answer != ERROR_SUCCESS) return slot.battery_answer;
    // A pad that is not there has a battery of type "disconnected", and the call succeeds.
    if (!slot.connected) {
        *battery = XINPUT_BATTERY_INFORMATION{0x00, 0x00};
        return ERROR_SUCCESS;
    }
    *battery = XINPUT_BATTERY_INFORMATION{slot.battery_type, slot.battery_level};
    return ERROR_SUCCESS;
}

DWORD xinput_set_state(DWORD user, XINPUT_VIBRATION* vibration) {
    ++set_state_calls;
    if (user >= XUSER_MAX_COUNT || !vibration) return ERROR_BAD_ARGUMENTS;
    if (!pads[user].connected) return ERROR_DEVICE_NOT_CONNECTED;
    vibrations.push_back({tick(), user, vibration->wLeftMotorSpeed, vibration->wRightMotorSpeed});
    return ERROR_SUCCESS;
}

void reset_xinput() {
    for (pad_slot& slot : pads) slot = pad_slot{};
    get_state_calls = 0;
    set_state_calls = 0;
    vibrations.clear();
}

}  // namespace internal
}  // namespace winsim
