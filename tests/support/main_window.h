// The main window as WinMain makes it (class, style, 800 by 700 client area, the record as its
// creation parameter, the main font), for tests and benchmarks that drive it without WinMain's
// start-up. Header-only so that the benchmarks can use it without the test libraries.
#pragma once

#include <cstdio>

#include "app/shell.h"
#include "winsim/control.h"

namespace test_support {

inline HWND open_main_window(monitor_state* state) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = main_window_proc;
    wc.hInstance = winsim::module_instance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = L"VantorelClass";
    RegisterClassExW(&wc);  // a second window in one test finds the class registered already
    RECT outer = {0, 0, 800, 700};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    state->hwnd = CreateWindowExW(0, L"VantorelClass", L"Vantorel", WS_OVERLAPPEDWINDOW, 40, 40,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                  winsim::module_instance(), state);
    state->font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, L"Arial");
    return state->hwnd;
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
