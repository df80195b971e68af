// winsim's stand-in for windows.h, hidsdi.h, hidpi.h and xinput.h on host builds.
#pragma once

#include "winsim/types.h"
#include "winsim/kernel32.h"
#include "winsim/user32.h"
#include "winsim/gdi32.h"
#include "winsim/rawinput.h"
#include "winsim/xinput.h"
#include "winsim/hidpi.h"
#include "winsim/hidsdi.h"
