#include "app/main_window.h"

#include <cctype>

#include "app/actuation_run.h"
#include "app/controller.h"
#include "app/controller_analysis.h"
#include "app/controller_changes.h"
#include "app/controller_choice.h"
#include "app/device_answers.h"
#include "app/frames.h"
#include "app/mapping_window.h"
#include "app/sampling.h"
#include "app/view_scroll.h"
#include "input/hid_rules.h"
#include "platform/dpi.h"
#include "view/frame_clock.h"
#include "view/paint_tools.h"

namespace {

// Key presses that waited in the queue while the program was held up, or are still arriving.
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

// Takes, from the front of hwnd's queue, the key-downs of `vk` that follow one another (their
// key-ups and characters with them) and returns how many key-downs it took. It stops at the
// first message of anything else, so the order of everything else is kept.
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

bool is_folded_key(WPARAM vk) { return vk == key_m || vk == key_a || vk == VK_TAB; }

key_folds end_key_burst(key_folds* folds, HWND timer_window) {
    KillTimer(timer_window, key_fold_timer_id);
    const key_folds ended = *folds;
    *folds = key_folds{};
    return ended;
}

monitor_state* state_of(HWND hwnd) { return reinterpret_cast<monitor_state*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

LRESULT on_input(monitor_state* state, HWND hwnd, WPARAM wparam, LPARAM lparam) {
    // One reading of the counter serves the whole message (its reports' stamps, the pacing,
    // the timer) unless a frame drawn here moves it on.
    counter_moment now = counter_moment_now();
    // Before the report: a press that comes after the test's 5000 ms never counts.
    end_test_on_time(state);
    // A removed controller has nothing to read (an absent XInput pad is slow to ask).
    const bool changed =
        !state->controller.removed && sample_input(state, reinterpret_cast<HRAWINPUT>(lparam), now);
    analysis_after_input(state);
    if (changed) note_view_changed(state);
    if (paint_if_due(state, now.us)) now = counter_moment_now();
    // A change too soon after the last frame, and the report-rate readout that moves with every
    // report, are drawn by the timer.
    keep_frame_timer(state, now);
    analysis_frame(state);
    // The default procedure releases the input's data; the result stays 0.
    DefWindowProcW(hwnd, WM_INPUT, wparam, lparam);
    return 0;
}

LRESULT on_paint(monitor_state* state, HWND hwnd) {
    // Frames of the program's own are shown as they are drawn; a paint is what the window
    // system asks for (uncovered, invalidated by anyone) and copies from the back buffer. Only
    // one that finds no picture there for the window as it is (the first, resized, a new DPI)
    // draws a frame first. Changes still waiting keep their frame tick, and so does a test
    // whose time is up: a paint never stores a score.
    if (!view_frame_ready(state)) {
        render_next_frame(state);
    }
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    paint_main_view(state, hdc, ps.rcPaint);
    EndPaint(hwnd, &ps);
    return 0;
}

// The window now sits on a monitor of another DPI (or its monitor's scale changed): the fonts
// are made again at the new size, the window takes the frame the system suggests for it, and
// the whole view is drawn again at the new scale.
void on_dpi_changed(monitor_state* state, UINT dpi, const RECT& suggested) {
    // The view stays at the same place of itself, in pixels of the new DPI.
    window_metrics& w = state->window;
    if (w.dpi != 0 && dpi != 0) {
        w.view_scroll_y = MulDiv(w.view_scroll_y, static_cast<int>(dpi), static_cast<int>(w.dpi));
    }
    w.dpi = dpi;
    // A font that cannot be made leaves the old one in use: text at the old size beats none.
    HFONT font = view::create_main_font(dpi);
    if (font != nullptr) {
        if (state->font != nullptr) {
            DeleteObject(state->font);
        }
        state->font = font;
    }
    const view_layout layout = current_view_layout(state);
    // The button's place is what a click tests against.
    state->start_button_rect = layout.start_button;
    // WM_SIZE reads the view's height for the scroll bar's page: it must be the new one.
    w.view_height = layout.client_height;
    move_to_suggested_frame(state->hwnd, suggested);
    set_view_height(state, layout.client_height);
    // Everything moves and changes size: the kept frame is drawn again whole.
    repaint_whole_view(state);
    InvalidateRect(state->hwnd, nullptr, FALSE);
}

// Another controller's rows: everything on the view moves, and is shown at once.
void on_controller_switched(monitor_state* state, bool switched) {
    if (!switched) return;
    analysis_follow_controller(state);
    repaint_whole_view(state);
    mark_view_dirty(state);
    paint_view_now(state);
}

void toggle_mapping_window(monitor_state* state) {
    state->mapping_window_shown = !state->mapping_window_shown;
    show_mapping_window(state);
    // A selection's prompt panel shows only with the window.
    if (state->mapping.selecting) {
        mark_view_dirty(state);
    }
}

// A burst of presses has ended: each window is shown or hidden once for all of a key's presses
// (an even number leaves it as it was), and the choice moves once by all of Tab's steps. Under
// Wine without a window manager each hide waits 2 s: a call per press would keep the program
// minutes behind.
void act_on_key_burst(monitor_state* state) {
    const key_folds burst = end_key_burst(&state->keys, state->hwnd);
    if (burst.mapping_presses % 2 != 0) toggle_mapping_window(state);
    if (burst.analysis_presses % 2 != 0) toggle_analysis_window(state);
    if (burst.choice_steps != 0) on_controller_switched(state, step_controller_choice(state, burst.choice_steps));
}

}  // namespace

void fold_key_press(monitor_state* state, HWND hwnd, WPARAM vk, bool shifted) {
    if (!is_folded_key(vk)) return;
    key_folds* folds = &state->keys;
    const int presses = 1 + take_queued_key_presses(hwnd, vk);
    if (vk == key_m) folds->mapping_presses += presses % 2;
    if (vk == key_a) folds->analysis_presses += presses % 2;
    if (vk == VK_TAB) folds->choice_steps += shifted ? -presses : presses;
    folds->pending = 1;
    // Each press moves the end on: a burst still arriving is one burst, however it is spread.
    SetTimer(state->hwnd, key_fold_timer_id, key_fold_gap_ms, nullptr);
}

void register_raw_input(monitor_state* state) {
    // Usage page 1 (Generic Desktop): joysticks (4) and gamepads (5). The sink flag keeps the
    // reports coming while another program has the foreground.
    RAWINPUTDEVICE devices[2] = {};
    const USAGE usages[2] = {hid_usage_joystick, hid_usage_gamepad};
    for (int i = 0; i < 2; ++i) {
        devices[i].usUsagePage = hid_page_generic_desktop;
        devices[i].usUsage = usages[i];
        devices[i].dwFlags = RIDEV_INPUTSINK | RIDEV_DEVNOTIFY;
        devices[i].hwndTarget = state->hwnd;
    }
    if (!RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE))) {
        MessageBoxA(nullptr, "Failed to register raw input devices", "Error", MB_OK);
    }
}

void release_resources(monitor_state* state) {
    // Results a full disk refused get one more try before they are lost with the process.
    save_owed_scores(state);
    // Before anything a read's answer would go into.
    end_device_answers(state);
    // The motors stop before the program ends: a pad left running would go on rumbling.
    release_analysis(state);
    release_mapping_window(state);
    release_view_resources(state);
    if (state->font != nullptr) {
        DeleteObject(state->font);
        state->font = nullptr;
    }
    release_controller(state);
    release_controller_choice(state);
    free_user_pad_rows(&state->pad_rows);
}

LRESULT CALLBACK main_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    monitor_state* state = state_of(hwnd);
    if (state == nullptr) {
        return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
    switch (msg) {
    case WM_DESTROY:
        release_resources(state);
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        return on_paint(state, hwnd);
    case WM_ERASEBKGND:
        // The paint covers the whole client area from its back buffer; erasing would flicker.
        return 1;
    case WM_INPUT:
        return on_input(state, hwnd, wparam, lparam);
    case device_read_message:
        // A device slow to answer is filled in now: its name, its values' rests, the menu.
        if (take_device_answers(state)) mark_view_dirty(state);
        return 0;
    case WM_INPUT_DEVICE_CHANGE: {
        // Rare enough to paint at once when it changes the view. One that is still settling
        // is looked at again from the frame timer, which the mark keeps running.
        const controller_change change = handle_device_change(state, wparam, reinterpret_cast<HANDLE>(lparam));
        if (change != controller_change::none) {
            paint_view_now(state);
        } else if (state->hotplug.change_pending || state->hotplug.arrival_pending) {
            mark_view_dirty(state);
        }
        return 0;
    }
    case WM_TIMER:
        if (wparam == key_fold_timer_id) {
            act_on_key_burst(state);
            return 0;
        }
        if (wparam == frame_timer_id) {
            // Before the poll, as before a report: a press first seen 5000 ms or more after
            // the start comes after the test.
            end_test_on_time(state);
            const bool devices_changed = hotplug_tick(state) != controller_change::none;
            // XInput's state may arrive after the raw-input event that announced it (Wine's
            // does): read on the ticks after each event as well, a pad's tiles follow it
            // without waiting for another report.
            const bool pad_changed = poll_xinput_pad_on_tick(state);
            if (devices_changed || pad_changed) {
                mark_view_dirty(state);
            }
            if (pad_changed) analysis_after_input(state);
            on_frame_tick(state);
            analysis_frame(state);
        }
        return 0;
    case WM_KEYDOWN:
        if (!is_folded_key(wparam)) {
            return DefWindowProcW(hwnd, msg, wparam, lparam);
        }
        // Shift as it was when this key message was sent, not as it is now.
        fold_key_press(state, hwnd, wparam, GetKeyState(VK_SHIFT) < 0);
        return 0;
    case WM_INITMENUPOPUP:
        // The list as it is when the user looks: a device Wine lists only after the looks of
        // its notice have ended is there too.
        if (reinterpret_cast<HMENU>(wparam) == state->choice.menu) {
            refresh_controller_list(state);
        }
        return 0;
    case WM_COMMAND:
        // Only the Controller menu sends commands to this window.
        on_controller_switched(state, handle_controller_command(state, wparam));
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        handle_click(state, msg, wparam, client_to_view(state, lparam));
        return 0;
    case WM_LBUTTONDOWN: {
        // The button and the tiles are where the view has them, however far it is scrolled.
        const LPARAM at = client_to_view(state, lparam);
        handle_click(state, msg, wparam, at);
        if (state->mapping.selecting) {
            handle_mapping_click(state, msg, wparam, at);
        }
        return 0;
    }
    case WM_SIZE:
        // A new client height is a new page of the view.
        set_view_height(state, state->window.view_height);
        return 0;
    case WM_DPICHANGED:
        // The system always suggests a frame; without one there is nothing to take.
        if (lparam == 0) {
            return DefWindowProcW(hwnd, msg, wparam, lparam);
        }
        on_dpi_changed(state, HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
        return 0;
    case WM_VSCROLL:
        scroll_view_by_bar(state, wparam);
        return 0;
    case WM_MOUSEWHEEL:
        scroll_view_by_wheel(state, wparam);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
}
