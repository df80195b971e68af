// Choosing the one controller at start-up and describing it as the input table.
#pragma once

#include "app/monitor_state.h"

void discover_controller(monitor_state* state);
