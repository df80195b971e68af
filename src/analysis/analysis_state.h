// The controller analysis's figures for the controller in use; its window is analysis_window's.
// The record holds them as its `analysis` member; only analysis/ writes it. Fixed sizes
// throughout: a report costs a few stores per stick and value, and nothing at all while the
// window is hidden.
#pragma once

#include <cstdint>

#include "analysis/row_pairing.h"
#include "analysis/stick_figures.h"
#include "analysis/value_figures.h"

constexpr int analysis_name_size = 32;  // as the input rows' names

// Where the motors run: bit 0 the low-frequency (left) motor, bit 1 the high-frequency (right).
constexpr uint8_t rumble_low = 0x1;
constexpr uint8_t rumble_high = 0x2;
constexpr uint32_t rumble_ms = 1000;

struct analysis_state {
    uint8_t waiting_for_rest;  // a pair's rows had not reported: pair again at the next report
    // What the window says of the controller (analysis_controller_note).
    uint8_t controller_note;
    uint8_t figures_changed;  // since the last picture (analysis_figures_shown)
    int32_t stick_count;
    stick_track sticks[analysis_max_sticks];
    char stick_names[analysis_max_sticks][2][analysis_name_size];
    int32_t value_count;
    value_track values[analysis_max_rows];
    char value_names[analysis_max_rows][analysis_name_size];
    uint8_t rumble_capable;  // the controller in use is an XInput pad
    int64_t stick_levels[analysis_max_sticks];  // the raw values a stick's rows can take
};

enum analysis_controller_note : uint8_t {
    analysis_controller_in_use = 0,
    analysis_no_controller = 1,
    analysis_controller_gone = 2,
    analysis_controller_replaced = 3,  // in use, another than the one before: figures afresh
};

// One row's value in a report, as the input rows keep it.
struct analysis_reading {
    int32_t raw;
    float position;  // 0..1 of the row's range
    float rest;      // where the row rests as the rows learn it, 0..1
};

// Pairs the rows of the controller in use into sticks and values, with their ranges (raw units,
// as the rows' values read) for the values; the figures start afresh. `rumble` says whether
// the window offers the motors.
void analysis_pair(analysis_state* analysis, const analysis_row* rows, const int32_t* range_min,
                   const int32_t* range_max, int count, bool xinput, bool rumble);
// A report: every row's reading, stamped in counts of `frequency`. True when a figure moved.
bool analysis_observe(analysis_state* analysis, const analysis_reading* readings, int count, int64_t stamp,
                      int64_t frequency);
// A frame with no report: sticks that have sat still long enough are at rest.
bool analysis_settle(analysis_state* analysis, int64_t now, int64_t frequency);
// The controller went, or another took its place: every figure goes.
void analysis_forget_controller(analysis_state* analysis, analysis_controller_note note);
// The Reset button of a stick.
void analysis_reset_stick(analysis_state* analysis, int stick);
// A picture of the figures as they stand now shows: figures_changed is cleared. The step that
// draws says so, so that drawing itself only reads the figures.
inline void analysis_figures_shown(analysis_state* analysis) { analysis->figures_changed = 0; }
// Whether a trail still fades: a point of it younger than its second. Of one stick, or of any.
bool stick_trail_fading(const stick_track& stick, int64_t now, int64_t frequency);
bool analysis_trail_fading(const analysis_state* analysis, int64_t now, int64_t frequency);
