// Finding windows and reading what they say of themselves: size, place, texts, scale and
// the resources of the process behind them.

#include "driver.h"

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "e2e_support.h"

int cmd_find(const command_args& args) {
    const char* title = std::strcmp(args.str(1), "-") == 0 ? nullptr : args.str(1);
    const double end = now_ms() + args.num_or(2, 10000);
    for (;;) {
        HWND hwnd = FindWindowA(args.str(0), title);
        if (hwnd) {
            print_hwnd("hwnd", hwnd);
            return 0;
        }
        if (now_ms() > end) break;
        Sleep(20);
    }
    std::printf("error=not found\n");
    return 1;
}

int cmd_info(const command_args& args) {
    HWND hwnd = args.hwnd(0);
    if (!IsWindow(hwnd)) {
        std::printf("exists=0\n");
        return 1;
    }
    RECT client, frame;
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &frame);
    char title[256] = "", cls[256] = "";
    GetWindowTextA(hwnd, title, sizeof(title));
    GetClassNameA(hwnd, cls, sizeof(cls));
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    std::printf(
        "exists=1\nclass=%s\ntitle=%s\nclient=%ld %ld\nwindow=%ld %ld %ld %ld\nvisible=%d\npid=%lu\n"
        "style=%08lx\nforeground=%d\n",
        cls, title, client.right - client.left, client.bottom - client.top, frame.left, frame.top, frame.right,
        frame.bottom, IsWindowVisible(hwnd) ? 1 : 0, static_cast<unsigned long>(pid),
        static_cast<unsigned long>(GetWindowLongA(hwnd, GWL_STYLE)), GetForegroundWindow() == hwnd ? 1 : 0);
    return 0;
}

int cmd_child(const command_args& args) {
    HWND hwnd = args.hwnd(0);
    if (!alive(hwnd)) return 1;
    HWND ctl = GetDlgItem(hwnd, args.num(1));
    if (!ctl) {
        std::printf("exists=0\n");
        return 1;
    }
    char text[256] = "", cls[64] = "";
    GetWindowTextA(ctl, text, sizeof(text));
    GetClassNameA(ctl, cls, sizeof(cls));
    RECT r;
    GetWindowRect(ctl, &r);
    POINT tl = {r.left, r.top};
    ScreenToClient(hwnd, &tl);
    std::printf("exists=1\nclass=%s\ntext=%s\nvisible=%d\nrect=%ld %ld %ld %ld\n", cls, text,
                IsWindowVisible(ctl) ? 1 : 0, tl.x, tl.y, tl.x + (r.right - r.left), tl.y + (r.bottom - r.top));
    return 0;
}

int cmd_text(const command_args& args) {
    HWND hwnd = args.hwnd(0);
    if (!alive(hwnd)) return 1;
    char text[256] = "";
    GetDlgItemTextA(hwnd, args.num(1), text, sizeof(text));
    std::printf("text=%s\n", text);
    return 0;
}

int cmd_resize(const command_args& args) {
    HWND hwnd = args.hwnd(0);
    if (!alive(hwnd)) return 1;
    const int w = args.num(1), h = args.num(2);
    RECT client, frame;
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &frame);
    // Keep the frame's own extra size, whatever the window style makes it.
    const int extra_w = (frame.right - frame.left) - client.right;
    const int extra_h = (frame.bottom - frame.top) - client.bottom;
    SetWindowPos(hwnd, nullptr, 0, 0, w + extra_w, h + extra_h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(hwnd, &client);
    std::printf("client=%ld %ld\n", client.right, client.bottom);
    return client.right == w && client.bottom == h ? 0 : 1;
}

// What the window system says of a window's scale: its DPI, its DPI awareness (0 unaware,
// 1 system, 2 per monitor) and the system DPI.
int cmd_dpi(const command_args& args) {
    HWND hwnd = args.hwnd(0);
    if (!alive(hwnd)) return 1;
    typedef UINT(WINAPI * dpi_for_window_fn)(HWND);
    typedef HANDLE(WINAPI * window_context_fn)(HWND);
    typedef int(WINAPI * awareness_fn)(HANDLE);
    const auto dpi_for_window = user32_entry<dpi_for_window_fn>("GetDpiForWindow");
    const auto window_context = user32_entry<window_context_fn>("GetWindowDpiAwarenessContext");
    const auto awareness = user32_entry<awareness_fn>("GetAwarenessFromDpiAwarenessContext");
    HDC screen = GetDC(nullptr);
    const int system_dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    std::printf("dpi=%u\nawareness=%d\nsystem_dpi=%d\n", dpi_for_window ? dpi_for_window(hwnd) : 0u,
                window_context && awareness ? awareness(window_context(hwnd)) : -1, system_dpi);
    return 0;
}

int cmd_gui(const command_args& args) {
    HWND hwnd = args.hwnd(0);
    if (!alive(hwnd)) return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    HANDLE proc = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!proc) {
        std::printf("error=OpenProcess failed: %lu\n", static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    PROCESS_MEMORY_COUNTERS_EX mem;
    std::memset(&mem, 0, sizeof(mem));
    mem.cb = sizeof(mem);
    GetProcessMemoryInfo(proc, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&mem), sizeof(mem));
    std::printf("pid=%lu\ngdi=%lu\nuser=%lu\nworking_set=%llu\nprivate=%llu\n", static_cast<unsigned long>(pid),
                static_cast<unsigned long>(GetGuiResources(proc, GR_GDIOBJECTS)),
                static_cast<unsigned long>(GetGuiResources(proc, GR_USEROBJECTS)),
                static_cast<unsigned long long>(mem.WorkingSetSize), static_cast<unsigned long long>(mem.PrivateUsage));
    CloseHandle(proc);
    return 0;
}

int cmd_ask(const command_args& args) {
    HWND hwnd = args.hwnd(0);
    if (!alive(hwnd)) return 1;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(hwnd, static_cast<UINT>(std::strtoul(args.str(1), nullptr, 0)), 0, 0, SMTO_ABORTIFHUNG,
                             5000, &result)) {
        std::printf("error=no answer\n");
        return 1;
    }
    std::printf("result=%llu\n", static_cast<unsigned long long>(result));
    return 0;
}

int cmd_listitem(const command_args& args) {
    HWND hwnd = args.hwnd(0);
    if (!alive(hwnd)) return 1;
    HWND list = GetDlgItem(hwnd, args.num(1));
    if (!list) {
        std::printf("exists=0\n");
        return 1;
    }
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    const WPARAM index = static_cast<WPARAM>(args.num(2));
    // The wide form: the list keeps its strings in UTF-16, and only that form is carried
    // across processes whole.
    wchar_t wide[512] = L"";
    char text[512] = "";
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
    if (length >= 0 && length < static_cast<LRESULT>(sizeof(wide) / sizeof(wide[0]))) {
        SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(wide));
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof(text), nullptr, nullptr);
    }
    std::printf("count=%ld\ntext=%s\n", static_cast<long>(count), text);
    return 0;
}
