// Bringing the input rows up to date from each raw-input event.
#pragma once

#include "app/monitor_state.h"

void sample_input(monitor_state* state, HRAWINPUT raw);
