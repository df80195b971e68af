// The one state record of the program. WinMain owns it and both windows point to it. Its first
// fields are the ones the program was built around, in their order; everything added since is
// a sub-record declared in the folder whose functions write it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "actuation/press_analysis.h"
#include "actuation/score_file.h"
#include "actuation/score_table.h"
#include "analysis/analysis_state.h"
#include "analysis/analysis_window.h"
#include "input/controller_list.h"
#include "input/controller_status.h"
#include "input/device_identity.h"
#include "input/device_reads.h"
#include "input/hid_reports.h"
#include "input/hotplug.h"
#include "input/input_table.h"
#include "input/pad_db.h"
#include "input/pad_names.h"
#include "input/report_rate.h"
#include "input/xinput_binding.h"
#include "input/xinput_rows.h"
#include "mapping/mapping_state.h"
#include "platform/control_font.h"
#include "platform/win32.h"
#include "view/layout.h"
#include "view/view_frame.h"

struct kept_mappings;

// Which controller the user chose, kept by identity so that it outlives a replug, with the menu
// that shows the choice and the mappings each controller left behind. Written by app/ (start-up,
// a switch, a controller taken after a device change).
struct controller_choice {
    // The controller chosen last (by the start-up, the user or a controller that came while none
    // was in use); it stays while that controller is away, and discovery prefers it.
    controller_id chosen;
    // The controller a device change brought is the chosen one back (under a new path too).
    uint8_t returned;
    HMENU menu;  // the main window's "Controller" menu; destroyed with the window
    // The mappings of controllers not in use, a heap block made at the first switch; null
    // before then, or when it could not be made (a switch then starts with an empty table).
    kept_mappings* kept;
};

// The main window's measures that the view is drawn at: its DPI, the view's height at that
// DPI, and how far the window is scrolled into it. Written by app/ (start-up, WM_DPICHANGED,
// fitting the window and scrolling).
struct window_metrics {
    // Every size and font of the view is its 96-DPI figure scaled to this.
    UINT dpi;
    // The view's height at that DPI and how far it is scrolled (0 while the window holds it all);
    // wheel_remainder keeps the part of a wheel notch that fine-grained wheels send.
    LONG view_height;
    int32_t view_scroll_y;
    int32_t wheel_remainder;
};

// What the application keeps of the analysis beside the analysis's own record: who its figures
// are of, which motors it set running, and when its window's pictures are drawn.
struct analysis_session {
    // The controller the figures are of; 0 before the window first showed.
    uint64_t controller_token;
    // Which rows rest near their centre, as the rows last said: when that moves, the rows are
    // paired again.
    uint64_t rest_signature;
    uint8_t rumble_motors;  // rumble_low | rumble_high, running now
    // The window's pictures on the main view's schedule, whichever message draws them.
    paint_pacer pacer;
};

// The presses of a burst of M, A and Tab not acted on yet: only the parity of a show/hide key's
// presses matters; Tab's are steps through the list, Shift+Tab's back. Written by app/ (the
// main window's key-downs and its key-fold timer, the analysis window's key-downs).
struct key_folds {
    int32_t mapping_presses;
    int32_t analysis_presses;
    int32_t choice_steps;
    uint8_t pending;
};

struct monitor_state {
    HWND hwnd;
    HANDLE device_handle;
    HFONT font;
    input_entry inputs[max_inputs];
    int32_t input_count;
    RECT start_button_rect;
    uint8_t test_ready;
    uint8_t test_running;
    uint32_t test_start_tick;
    int32_t test_count;
    int32_t last_test_count;
    int32_t test_input;
    char input_state_text[max_inputs + 1];
    ::score_table score_table;
    float current_rate;
    float smoothed_rate;
    float best_rate;
    char device_name[device_name_size];
    PHIDP_PREPARSED_DATA preparsed_data;
    HIDP_CAPS hid_caps;
    ::input_source input_source;
    int32_t xinput_user;
    HMODULE xinput_module;
    xinput_get_state_fn xinput_get_state;
    xinput_set_state_fn xinput_set_state;
    XINPUT_STATE xinput_state;
    mapping_state mapping;
    HWND mapping_hwnd;
    uint8_t mapping_window_shown;
    // ---- The fields above end here; the sub-records below came with the program's growth.

    ::controller_status controller;         // input/: identity, XInput's first answer, removal
    xinput_poll_clock xinput_poll;          // input/: when the pad was last read and last showed something
    ::hotplug_state hotplug;                // input/: the looks after a device change
    ::controller_list controllers;          // input/: every connected controller it can read
    controller_choice choice;               // app/: the one chosen, its menu, the mappings kept
    report_rate_state report_rate;          // input/: the controller's report stamps
    decoded_report last_decoded;            // input/: the HID report last read into the rows
    ::press_log press_log;                  // actuation/: the test's press stamps and their figures
    ::score_file_state score_file;          // actuation/: whether top_scores.bin was read, results it owes
    window_metrics window;                  // app/: DPI, view height, scroll
    view_frame view;                        // view/: pacing, back buffer, fonts, the frame shown
    ::analysis_state analysis;              // analysis/: the analysis's figures
    analysis_window_state analysis_window;  // analysis/: its window, DPI and picture
    ::analysis_session analysis_session;    // app/: whose figures they are, the motors running
    control_font mapping_font;              // app/: the mapping window's controls at its DPI
    ::user_pad_rows pad_rows;               // input/: the user's own controller database rows
    pad_layout pad;                         // input/: the controller's printed names, its row and face
    ::xinput_extras xinput_extras;          // input/: the XInput library's further entry points
    key_folds keys;                         // app/: the presses of a burst not acted on yet
    ::device_reads device_reads;            // input/: the reads that reach a device, under way
    ::identity_cache identities;            // input/: what each device said of itself, by path
};
static_assert(max_inputs <= analysis_max_rows, "the analysis pairs every row");

// The first fields keep their order; each static_assert pins one after the one before it.
#define VANTOREL_FIELD_AFTER(a, b) \
    static_assert(offsetof(monitor_state, a) < offsetof(monitor_state, b), #a " before " #b)
static_assert(offsetof(monitor_state, hwnd) == 0, "hwnd first");
VANTOREL_FIELD_AFTER(hwnd, device_handle);
VANTOREL_FIELD_AFTER(device_handle, font);
VANTOREL_FIELD_AFTER(font, inputs);
VANTOREL_FIELD_AFTER(inputs, input_count);
VANTOREL_FIELD_AFTER(input_count, start_button_rect);
VANTOREL_FIELD_AFTER(start_button_rect, test_ready);
VANTOREL_FIELD_AFTER(test_ready, test_running);
VANTOREL_FIELD_AFTER(test_running, test_start_tick);
VANTOREL_FIELD_AFTER(test_start_tick, test_count);
VANTOREL_FIELD_AFTER(test_count, last_test_count);
VANTOREL_FIELD_AFTER(last_test_count, test_input);
VANTOREL_FIELD_AFTER(test_input, input_state_text);
VANTOREL_FIELD_AFTER(input_state_text, score_table);
VANTOREL_FIELD_AFTER(score_table, current_rate);
VANTOREL_FIELD_AFTER(current_rate, smoothed_rate);
VANTOREL_FIELD_AFTER(smoothed_rate, best_rate);
VANTOREL_FIELD_AFTER(best_rate, device_name);
VANTOREL_FIELD_AFTER(device_name, preparsed_data);
VANTOREL_FIELD_AFTER(preparsed_data, hid_caps);
VANTOREL_FIELD_AFTER(hid_caps, input_source);
VANTOREL_FIELD_AFTER(input_source, xinput_user);
VANTOREL_FIELD_AFTER(xinput_user, xinput_module);
VANTOREL_FIELD_AFTER(xinput_module, xinput_get_state);
VANTOREL_FIELD_AFTER(xinput_get_state, xinput_set_state);
VANTOREL_FIELD_AFTER(xinput_set_state, xinput_state);
VANTOREL_FIELD_AFTER(xinput_state, mapping);
VANTOREL_FIELD_AFTER(mapping, mapping_hwnd);
VANTOREL_FIELD_AFTER(mapping_hwnd, mapping_window_shown);
VANTOREL_FIELD_AFTER(mapping_window_shown, controller);
#undef VANTOREL_FIELD_AFTER

// The rows of the table that hold data: input_count, kept within the table.
inline int rows_in_use(const monitor_state* state) { return rows_within_table(state->input_count); }

// The layout of the record's rows at its main window's DPI: what the view draws and hit-tests now.
inline view_layout current_view_layout(const monitor_state* state) {
    return compute_view_layout(state->input_count, state->window.dpi);
}
