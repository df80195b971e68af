#include "app/main_window_create.h"

#include "app/main_window.h"
#include "app/resource_ids.h"
#include "platform/dpi.h"
#include "view/layout.h"
#include "view/paint_tools.h"

namespace {

const wchar_t class_name[] = L"VantorelClass";
const wchar_t window_title[] = L"Vantorel";
// Frames are copied straight onto the window: a child window there stays its own.
constexpr DWORD main_style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

}  // namespace

program_icons load_program_icons(HINSTANCE instance) {
    program_icons icons = {};
    // The icon resource holds 16, 32, 48 and 256 px; the system picks the nearest to each size.
    icons.icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VANTOREL), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
    icons.small_icon =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VANTOREL), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    return icons;
}

bool register_main_window_class(HINSTANCE instance) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = main_window_proc;
    wc.hInstance = instance;
    const program_icons icons = load_program_icons(instance);
    wc.hIcon = icons.icon;
    wc.hIconSm = icons.small_icon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = class_name;
    return RegisterClassExW(&wc) != 0;
}

HWND create_main_window(monitor_state* state, HINSTANCE instance, HMENU menu_bar) {
    // The smallest view at 96 DPI: the window's own DPI is known once it exists, and
    // fit_main_window then sizes it for that DPI and for the controller.
    const view_layout smallest = compute_view_layout(0, base_dpi);
    // The menu bar lies in the frame: the window is that much taller, the client area the same.
    RECT frame = {0, 0, smallest.client_width, smallest.client_height};
    AdjustWindowRectEx(&frame, main_style, menu_bar != nullptr, 0);
    HWND hwnd = CreateWindowExW(0, class_name, window_title, main_style, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, menu_bar, instance, state);
    if (hwnd == nullptr) {
        return nullptr;
    }
    state->hwnd = hwnd;
    state->window.dpi = window_dpi(hwnd);
    state->font = view::create_main_font(state->window.dpi);
    return hwnd;
}
