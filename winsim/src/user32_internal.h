// user32's own records, shared by its files (classes, windows, messages, painting, controls).
// Nothing outside user32_*.cpp includes this.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "internal.h"

namespace winsim::user32 {

struct window_class {
    class_info info;
    ATOM atom = 0;
    bool system = false;  // STATIC and BUTTON: registered by winsim itself at reset
};

// A pending update: one bounding rectangle, as the program never needs more than "which part
// of the client area", plus whether the background must be erased first.
struct update_region {
    bool pending = false;
    bool erase = false;
    RECT rect{};
};

// A window's standard vertical scroll bar: what SetScrollInfo set. It shows (and takes its
// width from the client area) while the range holds more than one page.
struct scroll_bar {
    bool set = false;
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    int track_pos = 0;
};

struct window {
    HWND hwnd = nullptr;
    window_class* cls = nullptr;
    WNDPROC proc = nullptr;  // the class's procedure unless GWLP_WNDPROC replaced it
    std::string title;
    DWORD style = 0;
    DWORD ex_style = 0;
    RECT rect{};  // outer rectangle: screen coordinates, or the parent's client coordinates for a child
    HWND parent = nullptr;  // WS_CHILD windows only
    HWND owner = nullptr;   // the parent argument of a top-level window
    int id = 0;
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    LPVOID create_param = nullptr;
    LONG_PTR user_data = 0;
    std::vector<unsigned char> extra;  // cbWndExtra bytes
    update_region update;
    bool destroyed = false;
    bool destroying = false;  // inside DestroyWindow: no second round of it
    bool shown_once = false;  // the first showing sends WM_SIZE and WM_MOVE
    bool button_pressed = false;  // BUTTON: a left press began on it
    HGDIOBJ font = nullptr;       // a control's WM_SETFONT; null: the system font
    std::vector<std::string> items;  // LISTBOX: its strings, in order
    int selected_item = -1;          // LISTBOX: LB_ERR for none
    UINT dpi = USER_DEFAULT_SCREEN_DPI;  // of the monitor it is on; children follow their parent
    scroll_bar vscroll;
};

// ---- State of the window manager (user32_windows.cpp) ----------------------------------
// Windows are keyed by handle; handles only grow, so map order is creation order.
std::map<HWND, window>& windows();
window* find(HWND hwnd);        // live windows only
window* find_or_fail(HWND hwnd);  // find, with ERROR_INVALID_WINDOW_HANDLE set when there is none
window* find_any(HWND hwnd);    // destroyed ones too (their record stays until reset)
window* top_level_of(window* w);
bool is_descendant(const window* w, HWND ancestor);  // w itself counts
bool effectively_visible(const window* w);
int client_width(const window* w);
int client_height(const window* w);
// What AdjustWindowRectEx adds around a client area for this style, at a DPI (the frame of a
// per-monitor aware window scales with the window's DPI).
RECT frame_insets(DWORD style, bool menu, UINT dpi = USER_DEFAULT_SCREEN_DPI);
// A length given at 96 DPI, at this DPI.
int at_dpi(int length, UINT dpi);
// The width of a standard vertical scroll bar at this DPI.
int vscroll_width(UINT dpi);

// The height of a one-line menu bar at this DPI (SM_CYMENU).
int menu_bar_height(UINT dpi);

// ---- Menus (user32_menus.cpp) -------------------------------------------------------------
bool is_menu(HMENU handle);
// A window that goes takes its menu with it, drop-down menus and all.
void destroy_window_menu(HMENU handle);
void reset_menus();

// ---- Keyboard state (user32_script.cpp) ------------------------------------------------------
// GetKeyState answers from the key messages the thread has taken from its queue so far.
void note_key_message(UINT msg, WPARAM vk);

// ---- Classes (user32_classes.cpp) ---------------------------------------------------------
window_class* find_class(const char* name);
window_class* find_class_atom(ATOM atom);
void reset_classes();
window_class* register_system_class(const char* name, WNDPROC proc);

// ---- Messages (user32_messages.cpp) -------------------------------------------------------
// Calls the window's procedure, recording the message in message_log.
LRESULT call_proc(window* w, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT send(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Posts as the window system delivers input (a left press activates the window it lands on).
void post_input(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// A message TranslateMessage makes: posted, so retrieved before the input still queued.
void post_translated(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
void drop_messages_of(HWND hwnd);  // the window was destroyed
void drop_timers_of(HWND hwnd);
void reset_messages();

// ---- Focus and activation (user32_focus.cpp) ----------------------------------------------
void activate(window* w, bool give_focus);
void set_focus(HWND hwnd);
// A window is going away or being hidden: move activation and focus off it and its children.
void release_activation(window* w);
void forget_focus();
HWND focus_window();
HWND active();

// ---- Painting (user32_paint.cpp) ----------------------------------------------------------
void invalidate_all(window* w, bool erase);  // the whole client area
void invalidate_with_children(window* w, bool erase);
window* next_to_paint(HWND filter);

// ---- Script and logs (user32_script.cpp) ------------------------------------------------
// GetMessage's last resort when nothing is waiting: plays the next step and returns true, or
// reports the loop as dry and returns false.
bool play_next_step();
std::vector<delivered_message>& mutable_message_log();
std::vector<delivered_message>& mutable_default_proc_log();

// ---- Display (user32_display.cpp) ----------------------------------------------------------
void reset_display();

// ---- Controls (user32_controls.cpp) -------------------------------------------------------
void register_system_classes();

// ---- Text -------------------------------------------------------------------------------
// Wide text as the ANSI side sees it: Latin-1 characters kept, anything else '?'.
std::string narrow(LPCWSTR text);
std::wstring widen(LPCSTR text);

constexpr DWORD error_invalid_index = 1413;
constexpr DWORD error_tlw_with_wschild = 1406;
constexpr DWORD error_resource_name_not_found = 1814;
constexpr DWORD error_invalid_menu_handle = 1401;
constexpr DWORD error_child_window_menu = 1436;
constexpr DWORD error_menu_item_not_found = 1456;

}  // namespace winsim::user32
