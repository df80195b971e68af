// Run-time binding of an XInput library (the program has no link-time dependency on one):
// loading it once for the whole run.
#pragma once

#include <cstdint>

#include "platform/win32.h"

typedef DWORD(WINAPI* xinput_get_state_fn)(DWORD user_index, XINPUT_STATE* state);
typedef DWORD(WINAPI* xinput_set_state_fn)(DWORD user_index, XINPUT_VIBRATION* vibration);

struct xinput_library {
    HMODULE module;
    xinput_get_state_fn get_state;
    xinput_set_state_fn set_state;
};

// The first of the known libraries that has both entry points; all null when none has.
xinput_library load_xinput_library();
// Whether the pad of `user` answers now. Only the answer matters, not the state it gives.
bool xinput_user_answers(xinput_get_state_fn get_state, DWORD user);
// The first user 0..3 whose pad answers, or -1 (also without an entry point).
int32_t first_answering_xinput_user(xinput_get_state_fn get_state);
