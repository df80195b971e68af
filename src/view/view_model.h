// What a frame of the main view shows, read from the program's state in the step before the
// frame is built. The frame is a function of this alone: building it changes nothing.
#pragma once

#include <cstdint>

#include "actuation/press_analysis.h"
#include "input/controller_status.h"
#include "input/input_table.h"
#include "input/pad_names.h"
#include "input/report_rate.h"
#include "mapping/mapping_state.h"
#include "platform/win32.h"
#include "view/layout.h"

struct view_model {
    const input_entry* inputs;
    int rows;  // rows of `inputs` in use; 0 shows the splash
    const char* input_state_text;
    view_layout layout;  // of those rows at the window's DPI
    RECT area;           // the whole view in its own coordinates
    int32_t scroll_y;    // how far the window is scrolled into it

    HFONT font;  // the main font
    HFONT label_font;
    HFONT small_label_font;
    HFONT tiny_label_font;
    HFONT splash_title_font;
    HFONT splash_notice_font;

    uint8_t test_ready;
    uint8_t test_running;
    uint8_t test_end_frame;  // this frame ends a test: the meter measures it, no button yet
    int32_t test_input;
    int32_t test_count;
    int32_t last_test_count;
    uint32_t test_elapsed_ms;  // since the test's first actuation
    float smoothed_rate;
    float best_rate;
    const press_log* presses;
    uint8_t scores_unsaved;  // results are kept in memory only: top_scores.bin could not be read

    ::input_source input_source;
    int32_t xinput_user;
    const char* device_name;
    const device_identity* identity;
    const pad_layout* pad;  // the rows' printed names and the controller's layout; null: none
    const xinput_pad_info* xinput_pad;  // what an XInput pad says of itself; null: nothing
    int32_t battery_percent;    // -1: no battery, or its charge not known yet
    int32_t buttons_not_shown;  // the device's buttons that have no tile
    uint8_t controller_removed;
    uint8_t xinput_state_known;
    uint8_t reports_seen;  // a report of the controller has been counted
    report_rate_summary rate;

    const mapping_state* mapping;
    uint8_t mapping_window_shown;
    uint8_t overlay_known;  // the mapping window's client size below was read
    LONG overlay_width;
    LONG overlay_height;
};
