#include "input/discovery.h"

void discover_controller(monitor_state*) {}
