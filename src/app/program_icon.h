// The program's icon, as both window classes take it.
#pragma once

#include "platform/win32.h"

struct program_icons {
    HICON icon;        // the class's large icon (Alt+Tab, the taskbar)
    HICON small_icon;  // the caption's and the taskbar button's
};

// The icon of the exe's resources at the two sizes the system uses. LR_SHARED handles belong to
// the system and are never destroyed. A build without resources gets null handles, and the
// classes then show the system's default icon.
program_icons load_program_icons(HINSTANCE instance);
