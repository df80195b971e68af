#include "input/sampling.h"

void sample_input(monitor_state*, HRAWINPUT) {}
