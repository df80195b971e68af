#include "actuation/actuation_test.h"

void handle_click(monitor_state*, UINT, WPARAM, LPARAM) {}
void start_test(monitor_state*) {}
void observe_actuation(monitor_state*, int, int32_t, int32_t) {}
void finish_test(monitor_state*) {}
