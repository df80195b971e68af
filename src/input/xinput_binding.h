// Run-time binding of an XInput library (the program has no link-time dependency on one).
#pragma once

#include "app/monitor_state.h"

void load_xinput(monitor_state* state);
