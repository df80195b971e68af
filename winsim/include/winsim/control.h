// winsim's control surface for tests: set up the simulated machine (clock, devices, XInput
// libraries, faults), drive a whole run through a script, and read back what the program did
// (windows, messages, message boxes, presented frames, GDI and heap accounting).
// The product never includes this header.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "winsim/win32.h"

namespace winsim {

// A fresh machine: no windows or classes (the system classes STATIC and BUTTON registered
// anew), empty queue and script, no devices, no XInput libraries, no faults, clock at tick 0
// and calendar time 1700000000, accounting zeroed. Every test starts with it.
void reset();

// ---- Clock ---------------------------------------------------------------------------------
// One clock drives GetTickCount, Sleep, timers, _time64 and the performance counter. It counts
// microseconds. QueryPerformanceCounter reads it at performance_frequency (10 MHz, as Windows 10
// reports on most machines), to the microsecond.
//
// GetTickCount and WM_TIMER follow the system's clock interrupt, not the fine clock. On Windows
// it comes every 15.625 ms (64 Hz) unless a program raises the rate, and since Windows 10 2004
// another program's timeBeginPeriod no longer raises it for this one: GetTickCount then moves
// in steps of 15 or 16 ms, and a WM_TIMER, whatever its elapse, comes at the first interrupt at
// or after its due time. Wine counts whole milliseconds and fires timers on the millisecond.
// reset() gives Windows' model; a test that stands for what Wine does asks for Wine's.
constexpr int64_t performance_frequency = 10000000;
constexpr uint64_t windows_tick_us = 15625;
enum class tick_model { windows, wine };
void set_tick_model(tick_model model);
tick_model current_tick_model();
uint64_t tick_period_us();  // 15625 or 1000
// The clock at exactly ms milliseconds, at a clock interrupt: GetTickCount reads ms, and the
// next interrupts come a whole period apart from here.
void set_tick(DWORD ms);
void advance(DWORD ms);  // Sleep does the same
void advance_us(uint64_t us);  // a step shorter than a tick; GetTickCount moves at the next interrupt
// To the next clock interrupt (a test that waits for "the next tick" in either model).
void advance_to_next_tick();
DWORD tick();  // what GetTickCount reads now
uint64_t tick64();  // the same, 64 bits wide (for timers that must not wrap)
uint64_t clock_us();  // the fine clock itself
void set_calendar(int64_t seconds_since_1970);  // _time64 now; it then follows the clock
// Called by Sleep with its argument before the clock moves, so a test can look at the program
// while it pauses (what the screen shows meanwhile). Cleared by reset().
void on_sleep(std::function<void(DWORD)> hook);

// ---- Faults ----------------------------------------------------------------------------------
enum class api {
    HeapAlloc,
    RegisterClassExW,
    RegisterClassExA,
    CreateWindowExW,
    CreateWindowExA,
    RegisterRawInputDevices,
    GetRawInputDeviceList,
    GetRawInputDeviceInfoA,
    GetRawInputData,
    CreateFontW,
    CreateSolidBrush,
    CreateCompatibleDC,
    CreateCompatibleBitmap,
    MoveFileExA,
    LoadLibraryA,
    SetTimer,
    GetMessageW,
    commit,  // the runtime's _commit
    count_
};
// The nth call of `which` from now on (1 = the next one) fails with `error` as last error.
void fail_nth(api which, int nth, DWORD error = ERROR_NOT_ENOUGH_MEMORY);
// Every call of `which` from the nth on fails.
void fail_from(api which, int nth, DWORD error = ERROR_NOT_ENOUGH_MEMORY);
int calls(api which);  // calls made since reset
// For winsim's own implementations: counts a call and says whether it must fail (the last
// error is then already set).
bool should_fail(api which);

// ---- Files -----------------------------------------------------------------------------------
// What reached the disk, in order: "commit NAME" for a _commit of a descriptor open on NAME (the
// file's name in the working directory), "move FROM TO" for a successful MoveFileExA.
const std::vector<std::string>& file_log();
// Another program opens NAME (in the working directory) with share mode 0 and keeps it open
// until release_file: _fsopen of it fails with EACCES (last error ERROR_SHARING_VIOLATION), and
// MoveFileExA or DeleteFileA with it as source or target fail with ERROR_SHARING_VIOLATION.
// Its attributes can still be read. A file's read-only attribute is SetFileAttributesA's.
void hold_file(const char* name);
void release_file(const char* name);

// ---- Heap ----------------------------------------------------------------------------------
size_t live_heap_blocks();
size_t heap_allocations();  // successful HeapAlloc calls since reset
size_t heap_misuses();      // frees of unknown or already freed blocks

// ---- Windows, classes, messages ---------------------------------------------------------
struct class_info {
    bool unicode = false;  // registered with RegisterClassExW
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cls_extra = 0;
    int wnd_extra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON icon_small = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;  // what GCLP_HBRBACKGROUND now holds
    bool has_menu_name = false;
};
bool find_class(const char* name, class_info* out);

struct window_info {
    std::string class_name;
    std::string title;
    DWORD style = 0;
    DWORD ex_style = 0;
    RECT window_rect{};  // screen coordinates (for a child: relative to its parent's client area)
    RECT client_rect{};  // {0, 0, width, height}
    HWND parent = nullptr;
    int id = 0;
    HINSTANCE instance = nullptr;
    LPVOID create_param = nullptr;
    HMENU menu = nullptr;
    bool visible = false;
    bool destroyed = false;
};
bool get_window(HWND hwnd, window_info* out);
// Live (not destroyed) top-level or child window by class and, if given, title.
HWND find_window(const char* class_name, const char* title = nullptr);
std::vector<HWND> child_windows(HWND parent);  // in creation order
HWND active_window();
// The default cursor handle that LoadCursor gives for IDC_ARROW.
HCURSOR arrow_cursor();
// The module handle GetModuleHandleA(nullptr) returns; pass it to WinMain.
HINSTANCE module_instance();

// Every message a window procedure received, in order (sent and posted alike).
struct delivered_message {
    HWND hwnd;
    UINT msg;
    WPARAM wparam;
    LPARAM lparam;
};
const std::vector<delivered_message>& message_log();
void clear_message_log();
// What DefWindowProcW/A were asked to handle, in order.
const std::vector<delivered_message>& default_proc_log();

struct message_box {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};
const std::vector<message_box>& message_boxes();

// Input as the window system would deliver it: posted to the window's queue.
void post_click(HWND hwnd, int x, int y);  // WM_LBUTTONDOWN then WM_LBUTTONUP at client x, y
void post_mouse_move(HWND hwnd, int x, int y);
void post_key(HWND hwnd, WPARAM vk, int repeats = 1);  // repeats key-downs (auto-repeat) then one key-up
// A key as the user types it: to the window with the keyboard focus, if any.
void type_key(WPARAM vk, int repeats = 1);
// Shift held down around one press of vk (Shift down, vk down, vk up, Shift up), posted to the
// window. GetKeyState follows the key messages as the thread takes them from its queue.
void post_shifted_key(HWND hwnd, WPARAM vk);
// The close box: WM_SYSCOMMAND/SC_CLOSE handled by the default procedure, i.e. WM_CLOSE.
void close_window(HWND hwnd);

// ---- Menus -----------------------------------------------------------------------------------
struct menu_item {
    UINT id = 0;               // the command id; 0 for an item that opens a drop-down menu
    HMENU submenu = nullptr;   // the drop-down menu it opens, if any
    std::string text;          // narrowed to 8-bit text, "&" mnemonics as given
    bool checked = false;
    bool grayed = false;       // MF_GRAYED or MF_DISABLED: it cannot be chosen
    bool separator = false;
};
// The items of a menu, in order; empty for a handle that names no menu.
std::vector<menu_item> menu_items(HMENU menu);
size_t live_menus();  // created and not yet destroyed (a window's menu goes with the window)
// The user opens the window's menu bar and chooses the command item `id` (in the bar or one of
// its drop-down menus): WM_INITMENU is sent, then WM_INITMENUPOPUP for each drop-down menu the
// user opens in turn until one shows the item (a window may fill a menu only then), and
// WM_COMMAND (wParam MAKEWPARAM(id, 0), lParam 0) is posted once the menu has closed. False,
// with no command, when no menu shows such an item or it is grayed.
bool choose_menu_item(HWND hwnd, UINT id);

// ---- Resources and the display ---------------------------------------------------------
// The program's module holds an icon with this resource id, as the Windows build's .rc gives it.
void add_icon_resource(WORD id);
// The system DPI: what GetDeviceCaps(LOGPIXELSX/Y) and GetSystemMetrics answer at, and the DPI
// that top-level windows are created at. 96 unless a test sets it.
void set_system_dpi(UINT dpi);
// The top-level window now sits on a monitor of this DPI (it was dragged there, or the monitor's
// scale changed): it and its children take the DPI and, when it differs, the window is sent
// WM_DPICHANGED with the suggested rectangle: its top-left kept, its client area scaled by
// new / old and its frame at the new DPI. winsim sends nothing to the children.
void set_window_dpi(HWND hwnd, UINT dpi);
// The one monitor: its rectangle and its work area (the rectangle less the taskbar), screen
// coordinates. {0, 0, 1920, 1200} and {0, 0, 1920, 1160} unless a test sets them.
void set_monitor(const RECT& monitor, const RECT& work_area);
// Windows before 10 1607: user32 exports no GetDpiForWindow, GetSystemMetricsForDpi or
// AdjustWindowRectExForDpi (GetProcAddress finds none). They are there unless a test says not.
void set_per_monitor_dpi_api(bool available);
// A scroll bar as the user works it: WM_VSCROLL with `code` (for SB_THUMBTRACK and
// SB_THUMBPOSITION with `pos` in the high word and as nTrackPos), then WM_VSCROLL SB_ENDSCROLL,
// both posted to the window.
void post_vscroll(HWND hwnd, int code, int pos = 0);
// A turn of the mouse wheel: WM_MOUSEWHEEL with `delta` (WHEEL_DELTA a notch, positive away from
// the user) posted to the window with the keyboard focus, if any.
void post_wheel(int delta);

// ---- Scripted runs ----------------------------------------------------------------------
// GetMessageW plays the next step when nothing is queued, no paint is pending and no timer is
// due. With no step left it reports through the idle-failure handler and returns 0, so a run
// that would otherwise hang ends and the test fails instead.
void script(std::function<void()> step);
size_t script_remaining();
void on_loop_ran_dry(std::function<void()> handler);
// Called with each message that GetMessageW or PeekMessageW with PM_REMOVE takes (posted,
// paint or timer), before the program sees it, so a test can move the clock as a busy machine
// would while the program works through a full queue. Cleared by reset().
void on_retrieve(std::function<void(const MSG&)> hook);  // default: prints to stderr and sets ran_dry()
bool ran_dry();
// Runs WinMain with the module instance, a null previous instance, an empty command line and
// the given show state; returns its exit code.
int run_winmain(int show_cmd = SW_SHOWDEFAULT);
// Dispatches queued messages, pending paints and due timers until the queue is idle (for tests
// that drive windows without WinMain's loop). Returns the number dispatched.
int pump();

// ---- GDI and frames ----------------------------------------------------------------------
size_t live_gdi_objects();  // created (brushes, fonts, bitmaps, DCs) and not yet deleted; stock excluded
// Misuse recorded since reset: deleting a selected object, deleting a DC with a non-default
// bitmap selected, deleting or using an unknown or already deleted object, selecting a bitmap
// that another DC holds. Deleting a stock object or a system colour brush is harmless on
// Windows and is not recorded; a null handle fails quietly, as after a failed creation.
const std::vector<std::string>& gdi_misuses();
bool gdi_object_alive(HGDIOBJ obj);

// What a live font was created with (face narrowed to 8-bit text); false for anything else.
struct font_info {
    int height = 0;
    int width = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    DWORD charset = 0;
    std::string face;
};
bool get_font(HGDIOBJ font, font_info* out);

struct text_run {
    std::string text;  // what shows: mnemonic "&"s gone, clipped, the ellipsis added; lines joined by "\n"
    RECT rect;  // in the target surface's coordinates (after a blit: the window's client area)
    RECT extent;  // the character cells that show, with the fixed metrics below
    UINT format;
    COLORREF color;
    std::string face;
    int height;
    int weight;
    int bk_mode;
    bool cut = false;  // some of the text did not fit: clipped at the rectangle or shortened by DT_END_ELLIPSIS
};
// The last frame presented to a window: the pixels of its client area and the text runs drawn
// into it (directly or through a blit of a memory bitmap), in drawing order. A run painted over
// whole by a later fill or blit is gone. The frame stays readable after the window is destroyed.
// Text is laid out with fixed metrics: a line is |height| pixels (16 for height 0), a
// character half as wide. DT_CALCRECT measures with them; a drawn run keeps the characters
// whose cells reach into its rectangle (all of them with DT_NOCLIP).
int frames_presented(HWND hwnd);
int frame_width(HWND hwnd);
int frame_height(HWND hwnd);
COLORREF frame_pixel(HWND hwnd, int x, int y);  // CLR_INVALID outside the frame
const std::vector<text_run>& frame_texts(HWND hwnd);
// The number of BitBlt calls that targeted the window during its last frame.
int frame_blits(HWND hwnd);

// ---- Raw Input devices -----------------------------------------------------------------------
// A device added while a window is registered with RIDEV_DEVNOTIFY for its usage page and usage
// is announced to it by a posted WM_INPUT_DEVICE_CHANGE (GIDC_ARRIVAL, the device's handle), as
// is every device already present when a window registers with that flag.
HANDLE add_keyboard(const char* name);
HANDLE add_mouse(const char* name);
// A HID device from its report descriptor. Windows makes one raw-input device per top-level
// collection; this returns their handles in descriptor order (a malformed descriptor still gives
// one device, whose capabilities cannot be read).
// The device's own strings answer HidD_GetProductString and HidD_GetManufacturerString; a null
// one is a string the device does not have (the call fails).
std::vector<HANDLE> add_hid_device(const std::vector<unsigned char>& descriptor, const char* name,
                                   DWORD vendor_id = 0x1234, DWORD product_id = 0x5678,
                                   const wchar_t* product = nullptr, const wchar_t* manufacturer = nullptr);
// CreateFileW on the device's path fails with `error` (the device went, or a driver refuses).
void fail_device_open(HANDLE device, DWORD error = ERROR_FILE_NOT_FOUND);
// Another program holds the device exclusively: opening it for reading or writing is refused
// (ERROR_SHARING_VIOLATION), opening it with no access rights still works.
void hold_device_exclusively(HANDLE device);
size_t open_file_handles();  // CreateFileW handles not yet closed
// What the device answers HidD_GetInputReport with for this report's ID (the bytes as
// send_report takes them), without sending anything: its controls sit there. Every report sent
// also becomes the device's current one. A device given neither does not answer for that ID.
void set_device_input(HANDLE device, const std::vector<unsigned char>& report);
// The device stalls every HidD_GetInputReport (ERROR_GEN_FAILURE), as many pads do.
void refuse_input_reports(HANDLE device);
// Unplugs a device: it leaves the device list, its handle names nothing (GetRawInputDeviceInfoA
// fails with ERROR_INVALID_HANDLE), and then WM_INPUT_DEVICE_CHANGE (GIDC_REMOVAL, the handle)
// is posted to a window registered with RIDEV_DEVNOTIFY for its usage. Data of WM_INPUT already
// posted stays readable.
void remove_device(HANDLE device);
// Devices added from now on are announced at once but listed (GetRawInputDeviceList,
// GetRawInputDeviceInfoA) only `ms` later on winsim's clock, as under Wine, whose cached device
// list is reread at most every 2 s, or at once when GetRawInputDeviceInfoA asks about a device
// it does not hold yet (which then lists every device announced). 0 (the default after reset)
// lists them at once.
void set_listing_delay(DWORD ms);
// Makes GetRawInputDeviceInfoA(device, command, ...) fail (-1) for that device. Size queries (null
// data) still answer, so the read after the caller has sized its buffer is the one that fails.
void fail_device_info(HANDLE device, UINT command);
// Overrides the preparsed block that RIDI_PREPARSEDDATA returns (for blocks that are not winsim's).
void set_preparsed_data(HANDLE device, const std::vector<unsigned char>& block);
// One WM_INPUT carrying one report (the bytes as the device sends them; winsim adds the report
// ID byte 0 for a device without IDs and pads to the input report length).
void send_report(HANDLE device, const std::vector<unsigned char>& report);
// One WM_INPUT carrying several reports at once (dwCount = reports.size()).
void send_reports(HANDLE device, const std::vector<std::vector<unsigned char>>& reports);
// One WM_INPUT whose RAWINPUT packet is exactly these bytes (header included, as a fuzzer or a
// misbehaving driver would make it); GetRawInputData returns them as they are.
void send_raw_packet(const std::vector<unsigned char>& packet);
// A HID collection's device interface path as Windows spells it for RIDI_DEVICENAME,
// "\\?\HID#VID_045E&PID_0B13<tail>#<instance>#{4d1e55b2-f16f-11cf-88cb-001111000030}"; the tail
// ends the hardware ID (XInput-capable pads have "&IG_00"). add_hid_device puts "&ColNN" at
// the end of the hardware ID of each collection of a device that has several.
std::string hid_interface_path(DWORD vendor_id, DWORD product_id, const char* hardware_id_tail = "");
// The report length that a device's reports are padded to (its InputReportByteLength).
ULONG input_report_length(HANDLE device);
size_t pending_raw_packets();  // WM_INPUT data not yet released
// The live registrations, one per usage page and usage, in the order first registered.
std::vector<RAWINPUTDEVICE> registered_raw_input();

// ---- XInput ----------------------------------------------------------------------------------
// Makes a library loadable by that name, with either entry point present or missing.
void install_xinput(const char* dll_name, bool has_get_state = true, bool has_set_state = true);
// The exe's path that GetModuleFileNameA gives (by default under C:\\Program Files).
void set_exe_path(const char* path);
// The library's further entry points: XInputGetCapabilities, XInputGetBatteryInformation and the
// unnamed ordinal 100 (XInputGetStateEx, whose state has the Guide button, 0x0400, which
// XInputGetState leaves out). A library has none of them until a test gives it them.
void install_xinput_extras(const char* dll_name, bool has_capabilities, bool has_battery, bool has_state_ex);
// What XInputGetCapabilities (subtype, flags) and XInputGetBatteryInformation (its return
// value, type and level) answer for a connected pad. By default a wired gamepad.
void set_pad_capabilities(DWORD user, BYTE subtype, WORD flags);
void set_pad_battery(DWORD user, DWORD answer, BYTE type, BYTE level);
void set_pad(DWORD user, bool connected, const XINPUT_GAMEPAD& pad = XINPUT_GAMEPAD{});
// The connected pad's state as XInputGetState will give it once the clock has moved delay_ms
// on: XInput and raw input are two roads from the device, and XInput's can be the slower one
// (under Wine the WM_INPUT of a report often comes before XInput has taken it in). Changes
// queued for one user are taken in the order given; a set_pad drops what is still queued.
void set_pad_later(DWORD user, const XINPUT_GAMEPAD& pad, DWORD delay_ms);
int library_loads(const char* dll_name);  // successful LoadLibraryA calls
int library_frees(const char* dll_name);  // FreeLibrary calls
int loaded_libraries();                    // libraries loaded and not freed, all names
int xinput_get_state_calls();
// Report fields HidP_GetData has read since the reset: the work reports cost the HID parser.
uint64_t hidp_data_fields_read();
int xinput_set_state_calls();
// What XInputSetState handed a connected pad, in order.
struct vibration_request {
    DWORD tick;
    DWORD user;
    WORD low;   // wLeftMotorSpeed: the low-frequency motor
    WORD high;  // wRightMotorSpeed
};
const std::vector<vibration_request>& vibration_log();

}  // namespace winsim
