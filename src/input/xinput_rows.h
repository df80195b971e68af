// The rows of an XInput pad: their order is where discovery puts each input and where sampling
// reads it back, so both take it from here.
#pragma once

#include <cstdint>

#include "input/input_table.h"
#include "input/row_changes.h"
#include "platform/win32.h"

constexpr int xinput_button_rows = 10;        // rows 0..9: A, B, X, Y, LB, RB, Back, Start, the stick clicks
constexpr int xinput_first_trigger_row = 10;  // left, then right
constexpr int xinput_first_stick_row = 12;    // LX, LY, RX, RY
constexpr int xinput_last_stick_row = 15;
constexpr int xinput_row_count = 20;  // the D-pad's four rows close the table

// Writes the pad's rows into a zeroed table; returns how many.
int build_xinput_rows(input_entry* rows);

// Brings the rows up to date from the pad's state and notes each row's change. True when a
// row's state, value or place changed.
bool update_xinput_rows(const XINPUT_GAMEPAD& pad, input_entry* rows, int count, row_changes* changes);
