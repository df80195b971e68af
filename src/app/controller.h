// Choosing the one controller and describing it as the record's input table, and letting go
// of what that took.
#pragma once

#include "app/monitor_state.h"

void discover_controller(monitor_state* state);
// Binds an XInput library to the record (a library already held is freed first).
void load_xinput(monitor_state* state);
// Releases what discovery acquired (the preparsed block, the XInput library and its entry
// points) and clears those fields; safe to repeat.
void release_controller(monitor_state* state);
// Discovery once more, after releasing what the last one held (preparsed block, XInput library,
// the controller's handle and name). The window, the mapping table and the analysis (whose
// motors must stop while the pad's library can still be asked) are the caller's.
void rediscover_controller(monitor_state* state);
