// Posting what a user does to a window: clicks, keys, wheel turns, closing it.

#include "driver.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

LPARAM point_lparam(int x, int y) {
    return static_cast<LPARAM>((static_cast<unsigned>(y & 0xFFFF) << 16) | static_cast<unsigned>(x & 0xFFFF));
}

}  // namespace

int cmd_click(const command_args& args) {
    HWND hwnd = args.hwnd(0);
    if (!alive(hwnd)) return 1;
    const LPARAM at = point_lparam(args.num(1), args.num(2));
    PostMessageA(hwnd, WM_MOUSEMOVE, 0, at);
    PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(hwnd, WM_LBUTTONUP, 0, at);
    std::printf("clicked=1\n");
    return 0;
}

// For what a window shows only for a moment after a click (the program's
// pause before a mapping operation): one process, so no start-up delay between.
int cmd_clicktiles(const command_args& args) {
    HWND hwnd = args.hwnd(0);
    if (!alive(hwnd)) return 1;
    const LPARAM at = point_lparam(args.num(1), args.num(2));
    PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(hwnd, WM_LBUTTONUP, 0, at);
    Sleep(static_cast<DWORD>(args.num(3)));
    image img;
    if (!capture_or_report(hwnd, args.str_or_null(5), img)) return 1;
    std::printf("tiles=%s\n", classify_tiles(img, args.num(4), dpi_of(hwnd)).c_str());
    return 0;
}

int cmd_bmclick(const command_args& args) {
    HWND hwnd = args.hwnd(0);
    if (!alive(hwnd)) return 1;
    HWND ctl = GetDlgItem(hwnd, args.num(1));
    if (!ctl) {
        std::printf("error=no such control\n");
        return 1;
    }
    // Sent, not posted: it returns once the owner has handled the click.
    SendMessageA(ctl, BM_CLICK, 0, 0);
    std::printf("clicked=1\n");
    return 0;
}

// A turn of the mouse wheel over the window's middle, N notches of DELTA (120 is one notch
// away from the user; negative toward).
int cmd_wheel(const command_args& args) {
    HWND hwnd = args.hwnd(0);
    if (!alive(hwnd)) return 1;
    const int delta = args.num(1);
    const int n = args.num_or(2, 1);
    RECT r;
    GetWindowRect(hwnd, &r);
    const LPARAM at = point_lparam((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    for (int i = 0; i < n; ++i)
        PostMessageA(hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<unsigned>(delta & 0xFFFF) << 16), at);
    std::printf("wheel=%d\n", delta * n);
    return 0;
}

int cmd_key(const command_args& args) {
    HWND hwnd = args.hwnd(0);
    if (!alive(hwnd)) return 1;
    const char* k = args.str(1);
    const WPARAM vk = (std::strlen(k) == 1 && std::isalpha(static_cast<unsigned char>(k[0])))
                          ? static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(k[0])))
                          : static_cast<WPARAM>(args.num(1));
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(static_cast<UINT>(vk), MAPVK_VK_TO_VSC)) << 16;
    const int times = args.num_or(2, 1);
    const DWORD gap_ms = static_cast<DWORD>(args.num_or(3, 0));
    for (int i = 0; i < times; ++i) {
        if (i > 0 && gap_ms > 0) Sleep(gap_ms);
        PostMessageA(hwnd, WM_KEYDOWN, vk, scan | 1);
        PostMessageA(hwnd, WM_KEYUP, vk, scan | 1 | (static_cast<LPARAM>(3) << 30));
    }
    std::printf("key=%u\n", static_cast<unsigned>(vk));
    return 0;
}

int cmd_close(const command_args& args) {
    HWND hwnd = args.hwnd(0);
    if (!alive(hwnd)) return 1;
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    std::printf("closed=1\n");
    return 0;
}
