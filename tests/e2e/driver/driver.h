// What vdriver's commands share: their arguments, the client-area capture and the reading
// of the main view's tiles. Every command prints key=value lines on stdout and returns the
// exit code: 0 on success, 1 when what was asked for is not there (window missing,
// timeout); the table in driver.cpp answers bad usage with 2.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The words after the command's name; the table has checked that the required ones are
// there, so only optional ones need has().
struct command_args {
    int count;
    char** words;

    bool has(int i) const { return i < count; }
    const char* str(int i) const { return words[i]; }
    const char* str_or_null(int i) const { return has(i) ? words[i] : nullptr; }
    // Decimal, or hexadecimal with 0x.
    int num(int i) const;
    int num_or(int i, int fallback) const { return has(i) ? num(i) : fallback; }
    // A colour as RRGGBB.
    unsigned long rgb(int i) const;
    // Window handles are printed and taken in hexadecimal.
    HWND hwnd(int i) const;
};

typedef int (*command_fn)(const command_args& args);

// Prints "error=no such window" when the window is gone.
bool alive(HWND hwnd);

void print_hwnd(const char* key, HWND hwnd);

struct image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> px;  // 0x00RRGGBB, top row first

    uint32_t at(int x, int y) const {
        return px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// Reads the client area. "window" (or null) blits from the window's own DC, "screen" from
// the desktop at the client's screen position, "print" asks the window to draw itself
// (PrintWindow; a window that ignores WM_PRINTCLIENT gives nothing).
bool capture(HWND hwnd, const char* source, image& img);
// The same, with the error line printed when the window is gone or cannot be read.
bool capture_or_report(HWND hwnd, const char* source, image& img);

int channel(uint32_t p, int shift);
RECT clip_rect(const image& img, int l, int t, int r, int b);

// The per-monitor DPI functions came with Windows 10 1607, so they are looked up by name.
template <typename Fn>
Fn user32_entry(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

// The DPI the window is drawn at (96 where the system cannot say).
int dpi_of(HWND hwnd);

// The colour classes of the main view's tiles 0..n-1 (n at most 64): R W G M, '?' for a
// tile that is none of them or not whole, '-' for one outside the image.
std::string classify_tiles(const image& img, int n, int dpi);

// XInput's state of one user, as XInputGetState fills it.
struct pad_state {
    DWORD packet;
    WORD buttons;
    BYTE lt, rt;
    SHORT lx, ly, rx, ry;
};
typedef DWORD(WINAPI* xinput_get_state_fn)(DWORD, pad_state*);

// Bound at run time, as the product does, so the driver needs no import library. Prints the
// error line when no XInput library loads; the caller frees *lib.
xinput_get_state_fn bind_xinput(HMODULE* lib);

// The commands, by what they do.
// windows.cpp: finding windows and reading what they say of themselves
int cmd_find(const command_args& args);
int cmd_info(const command_args& args);
int cmd_child(const command_args& args);
int cmd_text(const command_args& args);
int cmd_listitem(const command_args& args);
int cmd_resize(const command_args& args);
int cmd_dpi(const command_args& args);
int cmd_gui(const command_args& args);
int cmd_ask(const command_args& args);
// input.cpp: posting a user's clicks, keys and wheel turns
int cmd_click(const command_args& args);
int cmd_clicktiles(const command_args& args);
int cmd_bmclick(const command_args& args);
int cmd_wheel(const command_args& args);
int cmd_key(const command_args& args);
int cmd_close(const command_args& args);
// pixels.cpp: reading the client area's pixels
int cmd_shot(const command_args& args);
int cmd_pixel(const command_args& args);
int cmd_count(const command_args& args);
int cmd_dark(const command_args& args);
// controls.cpp: a window's controls as the screen shows them
int cmd_controls(const command_args& args);
int cmd_tiles(const command_args& args);
// text.cpp: comparing drawn text with text drawn here the same way
int cmd_textmatch(const command_args& args);
int cmd_readtext(const command_args& args);
// devices.cpp: raw-input devices and XInput pads as the platform sees them
int cmd_devices(const command_args& args);
int cmd_waitdev(const command_args& args);
int cmd_rawwatch(const command_args& args);
int cmd_devwatch(const command_args& args);
int cmd_xinput(const command_args& args);
// files.cpp: what other programs do to the program's files
int cmd_hold(const command_args& args);
// timing.cpp: how long the program takes to start, paint and show a change
int cmd_launch(const command_args& args);
int cmd_paint(const command_args& args);
int cmd_latency(const command_args& args);
int cmd_follow(const command_args& args);
