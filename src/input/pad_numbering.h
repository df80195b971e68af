// A HID controller's inputs numbered as the controller database's Windows rows number them:
// buttons bN in capability order (vendor pages left out), hats hN in capability order, axes aN
// over the slots X, Y, Z, Rx, Ry, Rz, Slider 0, Slider 1 that the device has.
#pragma once

#include "input/input_table.h"
#include "input/pad_db.h"
#include "platform/win32.h"

// The axis slots a value usage fills (-1: none): Generic Desktop X..Rz are slots 0..5, Wheel
// counts as Z; on the Simulation page Steering counts as X, Accelerator as Y, Brake and Rudder
// as Rz; Slider, Dial and Throttle take the slider slots 6 and 7 in turn (slider_slot).
int pad_axis_slot(uint16_t page, uint16_t usage);
constexpr int pad_slider_slot = 6;
constexpr int pad_axis_slots = 8;

// Each row's number in `numbers` (a type of 0 for a row with none), from the device's
// capabilities. A hat row gets its hat and its direction's mask.
void number_pad_inputs(PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& caps, const input_entry* rows, int count,
                       pad_input* numbers);
