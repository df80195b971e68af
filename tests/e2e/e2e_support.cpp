#include "e2e_support.h"

HWND open_tool_window(const tool_window& spec) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = spec.class_style;
    wc.lpfnWndProc = spec.proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = spec.background;
    wc.lpszClassName = spec.class_name;
    // A tool with two windows of one class registers it once.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;

    RECT outer = {0, 0, spec.width, spec.height};
    if (spec.client_size) AdjustWindowRectEx(&outer, spec.style, FALSE, 0);
    return CreateWindowExW(0, spec.class_name, spec.title, spec.style, spec.x, spec.y, outer.right - outer.left,
                           outer.bottom - outer.top, nullptr, nullptr, wc.hInstance, spec.create_param);
}

bool register_pad_input(HWND hwnd, DWORD flags) {
    RAWINPUTDEVICE devices[2] = {};
    for (int i = 0; i < 2; ++i) {
        devices[i].usUsagePage = 1;
        devices[i].usUsage = static_cast<USHORT>(4 + i);
        devices[i].dwFlags = flags;
        devices[i].hwndTarget = hwnd;
    }
    return RegisterRawInputDevices(devices, 2, sizeof(devices[0])) != FALSE;
}

void paint_grey(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH grey = CreateSolidBrush(RGB(240, 240, 240));
    FillRect(dc, &rc, grey);
    DeleteObject(grey);
    EndPaint(hwnd, &ps);
}

int run_message_loop() {
    MSG msg = {};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

double now_ms() {
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}

HWND open_reader_window(const wchar_t* class_name, const wchar_t* title, WNDPROC proc, int y) {
    tool_window spec = {};
    spec.class_name = class_name;
    spec.title = title;
    spec.proc = proc;
    spec.style = WS_OVERLAPPEDWINDOW;
    spec.x = 1250;
    spec.y = y;
    spec.width = 320;
    spec.height = 200;
    spec.background = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    return open_tool_window(spec);
}
