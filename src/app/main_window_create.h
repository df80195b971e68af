// The main window as the program makes it: its class (with the icon every class of the program
// takes), and the window with the record as its creation parameter. WinMain's start-up goes
// through these, and so do the tests that drive the window without the rest of that start-up,
// so that both have the same window.
#pragma once

#include "app/monitor_state.h"

// The program's icon, as every window class of the program takes it.
struct program_icons {
    HICON icon;        // the class's large icon (Alt+Tab, the taskbar)
    HICON small_icon;  // the caption's and the taskbar button's
};

// The icon of the exe's resources at the two sizes the system uses. LR_SHARED handles belong to
// the system and are never destroyed. A build without resources gets null handles, and the
// classes then show the system's default icon.
program_icons load_program_icons(HINSTANCE instance);

// RegisterClassExW's answer for the main window's class (its icons, cursor and background).
bool register_main_window_class(HINSTANCE instance);

// The main window at the smallest view's size, with `menu_bar` (null for none) in its frame,
// not yet shown; the record gets the window, its DPI and the main font made for that DPI.
// Null (the record untouched, the menu still the caller's) when CreateWindowExW fails.
HWND create_main_window(monitor_state* state, HINSTANCE instance, HMENU menu_bar);
