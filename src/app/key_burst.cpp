#include "app/key_burst.h"

#include <cctype>

namespace {

bool is_message_of_key(const MSG& msg, WPARAM vk) {
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
        return msg.wParam == vk;
    case WM_CHAR:
        // TranslateMessage's character for a letter key, in either case.
        return std::toupper(static_cast<int>(msg.wParam & 0xFF)) == static_cast<int>(vk);
    default:
        return false;
    }
}

}  // namespace

bool is_folded_key(WPARAM vk) { return vk == key_m || vk == key_a || vk == VK_TAB; }

void fold_key_press(key_folds* folds, HWND hwnd, WPARAM vk, bool shifted, HWND timer_window) {
    if (!is_folded_key(vk)) return;
    const int presses = 1 + take_queued_key_presses(hwnd, vk);
    if (vk == key_m) folds->mapping_presses += presses % 2;
    if (vk == key_a) folds->analysis_presses += presses % 2;
    if (vk == VK_TAB) folds->choice_steps += shifted ? -presses : presses;
    folds->pending = 1;
    // Each press moves the end on: a burst still arriving is one burst, however it is spread.
    SetTimer(timer_window, key_fold_timer_id, key_fold_gap_ms, nullptr);
}

key_folds end_key_burst(key_folds* folds, HWND timer_window) {
    KillTimer(timer_window, key_fold_timer_id);
    const key_folds ended = *folds;
    *folds = key_folds{};
    return ended;
}

int take_queued_key_presses(HWND hwnd, WPARAM vk) {
    int presses = 0;
    MSG next;
    while (PeekMessageW(&next, hwnd, 0, 0, PM_NOREMOVE) && is_message_of_key(next, vk)) {
        const UINT message = next.message;
        // The first message of that kind for the window is the one just looked at.
        if (!PeekMessageW(&next, hwnd, message, message, PM_REMOVE)) {
            break;
        }
        if (message == WM_KEYDOWN) {
            ++presses;
        }
    }
    return presses;
}
