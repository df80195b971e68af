// The main window as WinMain makes it, by WinMain's own functions (class, style, 800 by 700
// client area at 96 DPI, the record as its creation parameter, the window's DPI and the main
// font), for tests and benchmarks that drive it without the rest of WinMain's start-up.
// Header-only so that the benchmarks can use it without the test libraries.
#pragma once

#include <cstdio>

#include "app/main_window.h"
#include "app/main_window_create.h"
#include "winsim/control.h"

namespace test_support {

inline HWND open_main_window(monitor_state* state) {
    // A second window in one test finds the class registered already.
    register_main_window_class(winsim::module_instance());
    return create_main_window(state, winsim::module_instance(), nullptr);
}

// `count` idle button rows BTN1.. with their state characters, as a HID pad of that size gives.
inline void fill_button_rows(monitor_state* state, int count, const char* device = "Test Pad") {
    state->input_count = count;
    state->input_source = input_source::hid;
    std::snprintf(state->device_name, sizeof(state->device_name), "%s", device);
    for (int i = 0; i < count; ++i) {
        input_entry& e = state->inputs[i];
        e.kind = input_kind::button;
        e.code = i + 1;
        e.direction = -1;
        std::snprintf(e.name, sizeof(e.name), "BTN%d", i + 1);
        state->input_state_text[i] = '0';
    }
    state->input_state_text[count] = '\0';
}

}  // namespace test_support
