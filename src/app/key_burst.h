// Key presses that come in bursts: the show/hide keys and Tab act once for a whole burst, so
// that presses queued while a show or a switch held the thread never keep it minutes behind.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// The main window's timer that ends a burst. A burst ends once no press of it has come for one
// frame of a 64 Hz display.
constexpr UINT_PTR key_fold_timer_id = 3;
constexpr UINT key_fold_gap_ms = 16;

constexpr WPARAM key_m = 0x4D;  // shows or hides the mapping window
constexpr WPARAM key_a = 0x41;  // shows or hides the analysis window

// The presses of a burst not acted on yet. Only the parity of a show/hide key's presses
// matters; Tab's are steps through the list, Shift+Tab's back.
struct key_folds {
    int32_t mapping_presses;
    int32_t analysis_presses;
    int32_t choice_steps;
    uint8_t pending;
};

// M, A, Tab: the keys whose presses are folded.
bool is_folded_key(WPARAM vk);
// A key-down of a folded key that `hwnd` got, with the presses of it queued right behind it:
// counted in `folds`, and the burst's end put one gap later on `timer_window`'s timer.
void fold_key_press(key_folds* folds, HWND hwnd, WPARAM vk, bool shifted, HWND timer_window);
// The burst has ended: what it comes to, and `folds` empty again.
key_folds end_key_burst(key_folds* folds, HWND timer_window);

// Takes, from the front of hwnd's queue, the key-downs of `vk` that follow one another (their
// key-ups and characters with them) and returns how many key-downs it took. It stops at the
// first message of anything else, so the order of everything else is kept.
int take_queued_key_presses(HWND hwnd, WPARAM vk);
