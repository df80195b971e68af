// Choosing the one controller and describing it as the record's input table, and letting go
// of what that took.
#pragma once

#include "app/monitor_state.h"

void discover_controller(monitor_state* state);
// Binds an XInput library to the record unless one is bound already; it stays bound until the
// process ends (it is never freed, see the definition).
void load_xinput(monitor_state* state);
// Releases what discovery acquired for the controller (the preparsed block) and forgets the
// report sampling read last; safe to repeat.
// The XInput library and its entry points stay.
void release_controller(monitor_state* state);
// Discovery once more, after releasing what the last one held (preparsed block, the
// controller's handle and name). The window, the mapping table and the analysis (whose motors
// must stop before another controller is taken) are the caller's.
void rediscover_controller(monitor_state* state);
