// winsim's XInput entry points, which GetProcAddress hands out for installed libraries.
#pragma once

#include "winsim/xinput.h"

namespace winsim::internal {

DWORD xinput_get_state(DWORD user, XINPUT_STATE* state);
DWORD xinput_set_state(DWORD user, XINPUT_VIBRATION* vibration);

}  // namespace winsim::internal
