// The "Button Mappings" window's own parts: its class, its controls at a DPI, the indicator,
// and the steps of a tile selection. Its procedure, which works on the program's record, is
// the application's.
#pragma once

#include "mapping/mapping_state.h"
#include "platform/control_font.h"
#include "platform/win32.h"

constexpr int mapping_id_toggle = 1001;
constexpr int mapping_id_duplicate = 1002;
constexpr int mapping_id_swap = 1003;
constexpr int mapping_id_indicator = 1005;
constexpr int mapping_id_label = 1006;
constexpr int mapping_id_hint = 1007;
constexpr int mapping_id_list = 1008;
constexpr int mapping_id_remove = 1009;

extern const char mapping_title[];

struct mapping_window_class {
    WNDPROC procedure;
    HICON icon;
    HICON small_icon;
};

// Where the window opens: 10 px (at the DPI) right of the main window's frame, top-aligned
// with it, moved just enough to lie on the work area of the main window's monitor.
RECT mapping_frame_beside(HWND main_window, UINT main_dpi);
// The window, hidden, beside the main window's frame, with its controls at the window's own
// DPI, and `param` as its creation parameter; null when it cannot be made.
HWND create_mapping_controls(const mapping_window_class& cls, HWND main_window, UINT main_dpi, void* param);
// The controls at a DPI: the figures of the controls are their 96-DPI places and sizes.
void place_mapping_controls(HWND window, UINT dpi);
// The controls' font at a DPI (made for it, the old one released).
void set_mapping_font(control_font* font, HWND window, UINT dpi);
void release_mapping_font(control_font* font, HWND window);
// The list shows the mappings in force; the selection, if its line is still there, stays.
void show_mapping_list(HWND window, const mapping_state& mapping);
// The line of the list selected, or -1.
int selected_mapping_line(HWND window);
// The line under the buttons: what to do next in the selection under way, or nothing.
void show_selection_hint(HWND window, const mapping_state& mapping);
// Brings the indicator and its label in line with `on`.
void show_mapping_indicator(HWND window, bool on);
// WM_CTLCOLORSTATIC of the indicator: its brush; other controls go to the default procedure.
bool indicator_brush(HWND control, HDC dc, LRESULT* brush);

// The selection's steps on the sub-record. Each returns the window title to show, or null to
// leave it as it is.
const char* begin_selection(mapping_state* mapping, mapping_type operation);
enum class selection_step {
    none,  // the click changed nothing
    source_chosen,
    target_chosen,  // both are chosen: the operation follows
};
selection_step select_tile(mapping_state* mapping, int tile);
void end_selection(mapping_state* mapping);
