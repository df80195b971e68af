// What the Wine test tools share: opening their windows, registering for the controllers'
// raw input, the bare grey paint and a millisecond clock. The tools are Windows programs
// built with the product's toolchain, so this talks to the real API directly.
#pragma once

#include <windows.h>

struct tool_window {
    const wchar_t* class_name;
    const wchar_t* title;
    WNDPROC proc;
    UINT class_style;
    DWORD style;
    int x, y;
    // The client area's size when `client_size` is set, the outer frame's otherwise.
    int width, height;
    bool client_size;
    HBRUSH background;
    void* create_param;
};

// Registers the window's class (unless it is already) and creates the window, not yet shown;
// null when either fails.
HWND open_tool_window(const tool_window& spec);

// A reader's small window in the screen's corner, clear of the product's, `y` from the top.
HWND open_reader_window(const wchar_t* class_name, const wchar_t* title, WNDPROC proc, int y);

// Raw input of joysticks and gamepads (usage page 1, usages 4 and 5), as the product asks
// for it, delivered to `hwnd` with `flags`.
bool register_pad_input(HWND hwnd, DWORD flags);

// The whole of a WM_PAINT that only fills the client area with the view's grey.
void paint_grey(HWND hwnd);

// GetMessage until WM_QUIT; returns its exit code.
int run_message_loop();

// QueryPerformanceCounter in milliseconds.
double now_ms();
