// winsim's XInput entry points, which GetProcAddress hands out for installed libraries.
#pragma once

#include "winsim/xinput.h"

namespace winsim::internal {

DWORD xinput_get_state(DWORD user, XINPUT_STATE* state);
DWORD xinput_set_state(DWORD user, XINPUT_VIBRATION* vibration);
DWORD xinput_get_state_ex(DWORD user, XINPUT_STATE* state);
DWORD xinput_get_capabilities(DWORD user, DWORD flags, XINPUT_CAPABILITIES* caps);
DWORD xinput_get_battery_information(DWORD user, BYTE device_type, XINPUT_BATTERY_INFORMATION* battery);

}  // namespace winsim::internal
