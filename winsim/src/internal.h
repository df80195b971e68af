// What the parts of winsim (user32, gdi32, kernel32, raw input, XInput, HID) ask of each other.
// Each part keeps its own state in its own .cpp; this header is the only way between them.
#pragma once

#include <vector>

#include "winsim/control.h"

namespace winsim::internal {

// Each part's share of winsim::reset().
void reset_kernel32();
void reset_user32();
void reset_gdi32();
void reset_rawinput();
void reset_xinput();
void reset_hidpi();

// gdi32 for user32: the device context of a window's client area (one per window, as with
// CS_OWNDC), sized to the client area; a paint starts and ends a frame on it.
HDC window_dc(HWND hwnd, int width, int height);
void begin_frame(HWND hwnd);
void present_frame(HWND hwnd);  // the frame becomes the one frame_pixel/frame_texts read
// GetDC and ReleaseDC outside a paint: what was copied into the window between them is a frame.
void window_dc_taken(HWND hwnd);
void window_dc_released(HWND hwnd);
void forget_window(HWND hwnd);  // the window was destroyed

// user32 for raw input: is this a live window?
bool window_alive(HWND hwnd);

// user32 for gdi32: a window's shown children, each with its rectangle in the window's client
// coordinates, and whether the window clips them out of its own drawing (WS_CLIPCHILDREN).
struct child_area {
    HWND child;
    RECT rect;
};
std::vector<child_area> shown_children(HWND parent, bool* clips);

// raw input for user32: DefWindowProc's WM_INPUT handling releases the packet's data.
void release_raw_packet(HRAWINPUT raw);

// kernel32 for user32's timers: the clock interrupt at or before now, and the first at or after
// `us`, on the fine clock. The whole milliseconds of the fine clock, for delays that a device or
// a cache takes in real time whatever the interrupt's rate.
uint64_t last_interrupt_us();
uint64_t interrupt_at_or_after(uint64_t us);
uint64_t fine_ms();

// kernel32 for XInput: a library handle's entry point, if the installed library has it.
FARPROC xinput_entry(HMODULE module, const char* name);
FARPROC xinput_ordinal(HMODULE module, uintptr_t ordinal);

// user32 for kernel32: what GetProcAddress finds in user32.dll by name (null when nothing).
FARPROC user32_entry(const char* name);
// user32 for gdi32: the system DPI that GetDeviceCaps reports.
UINT system_dpi();

}  // namespace winsim::internal
