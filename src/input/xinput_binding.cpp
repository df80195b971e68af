#include "input/xinput_binding.h"

void load_xinput(monitor_state*) {}
