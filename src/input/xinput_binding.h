// Run-time binding of an XInput library (the program has no link-time dependency on one):
// loading it once for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

typedef DWORD(WINAPI* xinput_get_state_fn)(DWORD user_index, XINPUT_STATE* state);
typedef DWORD(WINAPI* xinput_set_state_fn)(DWORD user_index, XINPUT_VIBRATION* vibration);

struct xinput_library {
    HMODULE module;
    xinput_get_state_fn get_state;
    xinput_set_state_fn set_state;
};

typedef DWORD(WINAPI* xinput_get_capabilities_fn)(DWORD user_index, DWORD flags, XINPUT_CAPABILITIES* caps);
typedef DWORD(WINAPI* xinput_get_battery_fn)(DWORD user_index, BYTE device_type, XINPUT_BATTERY_INFORMATION* info);

// What a library may also export; each one null where it does not (then nothing of it is shown).
// get_state_ex is ordinal 100, XInputGetStateEx, whose state has the Guide button.
struct xinput_extras {
    xinput_get_capabilities_fn get_capabilities;
    xinput_get_battery_fn get_battery;
    xinput_get_state_fn get_state_ex;
};

// The Guide button's bit in XInputGetStateEx's wButtons (XInputGetState never sets it).
constexpr WORD xinput_guide_button = 0x0400;

// What the pad says of itself beyond its state: a plain record that starts zeroed.
struct xinput_pad_info {
    uint8_t caps_known;
    uint8_t subtype;  // XINPUT_DEVSUBTYPE_*
    uint16_t flags;   // XINPUT_CAPS_*
    uint8_t battery_known;
    uint8_t battery_type;  // BATTERY_TYPE_*
    uint8_t battery_level;
    uint8_t guide_known;  // XInputGetStateEx answered
    uint8_t guide_down;
    uint8_t guide_seen;  // down at some read since the pad was chosen
};

// The first of the known libraries that has both entry points; all null when none has.
xinput_library load_xinput_library();
// The further entry points of a loaded library (all null for a null module).
xinput_extras load_xinput_extras(HMODULE module);
// Asks the pad of `user` for its capabilities and battery, as far as the entry points exist
// and answer; the Guide button's state is kept as it was.
void read_xinput_pad_info(const xinput_extras& extras, DWORD user, xinput_pad_info* info);
// Reads the Guide button through XInputGetStateEx; returns whether what is known of it changed.
bool read_xinput_guide(const xinput_extras& extras, DWORD user, xinput_pad_info* info);
// ", Gamepad, wireless, force feedback - Battery: full" for the device line: the subtype and
// flags if known, the battery only if it answered and the pad runs on one. "" for nothing.
void format_xinput_pad_info(const xinput_pad_info& info, char* out, size_t size);
// "guide: down=no seen=yes", or "" while XInputGetStateEx has not answered.
void format_xinput_guide(const xinput_pad_info& info, char* out, size_t size);
// Whether the pad of `user` answers now. Only the answer matters, not the state it gives.
bool xinput_user_answers(xinput_get_state_fn get_state, DWORD user);
// The first user 0..3 whose pad answers, or -1 (also without an entry point).
int32_t first_answering_xinput_user(xinput_get_state_fn get_state);
