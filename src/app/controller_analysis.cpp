#include "app/controller_analysis.h"

#include <cerrno>
#include <cstdio>

#include "actuation/press_analysis.h"
#include "analysis/analysis_report.h"
#include "analysis/analysis_window.h"
#include "app/controller_names.h"
#include "app/frames.h"
#include "app/main_window.h"
#include "app/main_window_create.h"
#include "mapping/mapping_controls.h"
#include "platform/counter_clock.h"
#include "platform/diag.h"

namespace {

constexpr size_t report_text_size = 32768;

monitor_state* state_of(HWND hwnd) { return reinterpret_cast<monitor_state*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

// What the user is told of a failed save, from what the runtime and the system said last.
const char* save_failure_reason(int err, DWORD error) {
    if (err == ENOSPC || error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return "the disk is full";
    if (err == EACCES || err == EPERM || err == EROFS || error == ERROR_ACCESS_DENIED ||
        error == ERROR_SHARING_VIOLATION) {
        return "the file is read-only or in use";
    }
    return "the file could not be written";
}

// The answer on the screen as well as on stdout: a user who started the program from its icon
// never sees stdout.
void show_save_outcome(monitor_state* state, bool saved, const char* reason) {
    char line[160];
    if (saved) {
        SYSTEMTIME now = {};
        GetLocalTime(&now);
        std::snprintf(line, sizeof(line), "Report saved: %s (%02u:%02u:%02u)", analysis_report_file,
                      static_cast<unsigned>(now.wHour), static_cast<unsigned>(now.wMinute),
                      static_cast<unsigned>(now.wSecond));
    } else {
        std::snprintf(line, sizeof(line), "Report not saved: %s", reason);
    }
    show_save_status(state->analysis_window, line);
}

void save_report(monitor_state* state) {
    const int64_t now = counter_ticks();
    const int64_t frequency = counter_frequency();
    char device[device_name_size + 64];
    analysis_device_line(state, device, sizeof(device));
    char press[256];
    analysis_report r = {};
    r.device_line = device;
    char layout[pad_report_lines_size];
    r.layout_lines = format_controller_layout_lines(state, layout, sizeof(layout));
    if (state->press_log.last_analysis_valid) {
        format_press_analysis(press, sizeof(press), state->press_log.last_analysis);
        r.press_line = press;
    }
    take_interval_figures(state, now, frequency, &r.all_reports, &r.changed_reports);
    r.analysis = &state->analysis;
    char* text = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, report_text_size));
    if (text == nullptr) {
        diag_line("Failed to save report: %s\n", analysis_report_file);
        show_save_outcome(state, false, "not enough memory");
        return;
    }
    const size_t length = format_analysis_report(text, report_text_size, r);
    errno = 0;
    SetLastError(0);
    const file_replace_result result = save_analysis_report(text, length);
    const int saved_errno = errno;
    const DWORD saved_error = GetLastError();
    switch (result) {
    case file_replace_result::replaced:
        diag_line("Report saved: %s\n", analysis_report_file);
        show_save_outcome(state, true, nullptr);
        break;
    case file_replace_result::read_only:
        diag_line("Failed to save report: %s (read-only)\n", analysis_report_file);
        show_save_outcome(state, false, "the file is read-only");
        break;
    case file_replace_result::no_room:
    case file_replace_result::failed:
        diag_line("Failed to save report: %s\n", analysis_report_file);
        show_save_outcome(state, false, save_failure_reason(saved_errno, saved_error));
        break;
    }
    HeapFree(GetProcessHeap(), 0, text);
}

void hide_analysis(monitor_state* state) {
    stop_analysis_rumble(state);
    show_analysis_window(&state->analysis_window, false);
}

void on_command(monitor_state* state, int id) {
    if (id >= analysis_id_reset && id < analysis_id_reset + analysis_max_sticks) {
        analysis_reset_stick(&state->analysis, id - analysis_id_reset);
    } else if (id == analysis_id_low_motor) {
        start_analysis_rumble(state, rumble_low);
    } else if (id == analysis_id_high_motor) {
        start_analysis_rumble(state, rumble_high);
    } else if (id == analysis_id_both_motors) {
        start_analysis_rumble(state, rumble_low | rumble_high);
    } else if (id == analysis_id_save) {
        save_report(state);
    }
}

LRESULT on_paint(monitor_state* state, HWND hwnd) {
    analysis_window_state& w = state->analysis_window;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // A picture of another size (the window was resized) is drawn again first; drawing
    // it asks for this paint again, which then only copies it.
    if (!analysis_picture_fits(w)) {
        EndPaint(hwnd, &ps);
        draw_analysis_now(state);
        return 0;
    }
    paint_analysis(w, dc, ps.rcPaint);
    EndPaint(hwnd, &ps);
    return 0;
}

}  // namespace

void toggle_analysis_window(monitor_state* state) {
    analysis_window_state& w = state->analysis_window;
    if (w.shown) {
        hide_analysis(state);
        return;
    }
    if (w.hwnd == nullptr) {
        follow_analysed_controller(state);
        const program_icons icons = load_program_icons(GetModuleHandleA(nullptr));
        const analysis_window_class cls = {analysis_window_proc, icons.icon, icons.small_icon};
        // Beside the mapping window too, where it is or would open, so that neither hides the other.
        RECT mapping = {};
        if (state->mapping_hwnd == nullptr || !GetWindowRect(state->mapping_hwnd, &mapping)) {
            mapping = mapping_frame_beside(state->hwnd, state->window.dpi);
        }
        if (!create_analysis_window(&w, state->analysis, cls, state->hwnd, state->window.dpi, mapping, state)) return;
    }
    show_analysis_window(&w, true);
    follow_analysed_controller(state);
    // Where the controller is now, once it has said anything: the window opens showing it.
    if (state->report_rate.reports.written > 0 || state->controller.xinput_state_known) analysis_after_input(state);
    draw_analysis_now(state);
    // The window's frames come from the frame timer, which now runs while it shows.
    keep_frame_timer(state, counter_moment_now());
}

void release_analysis(monitor_state* state) {
    stop_analysis_rumble(state);
    destroy_analysis_window(&state->analysis_window);
}

LRESULT CALLBACK analysis_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    monitor_state* state = state_of(hwnd);
    if (state == nullptr) return DefWindowProcA(hwnd, msg, wparam, lparam);
    analysis_window_state& w = state->analysis_window;
    switch (msg) {
    case WM_CLOSE:
        // Closing only hides: the figures stay for the next time it is shown.
        hide_analysis(state);
        return 0;
    case WM_KEYDOWN:
        if (wparam != key_a) return DefWindowProcA(hwnd, msg, wparam, lparam);
        // With the main window's own presses: one burst, whichever window had the focus.
        fold_key_press(state, hwnd, wparam, false);
        return 0;
    case WM_COMMAND:
        on_command(state, LOWORD(wparam));
        return 0;
    case WM_TIMER:
        if (wparam == analysis_rumble_timer_id) stop_analysis_rumble(state);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return on_paint(state, hwnd);
    case WM_SIZE:
        // The buttons keep to the right edge and, in a short window, to the bottom.
        place_analysis_controls(w, state->analysis);
        return 0;
    case WM_GETMINMAXINFO:
        if (lparam != 0) analysis_min_track_size(w, reinterpret_cast<MINMAXINFO*>(lparam));
        return 0;
    case WM_DPICHANGED: {
        const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
        if (suggested == nullptr) return DefWindowProcA(hwnd, msg, wparam, lparam);
        analysis_dpi_changed(&w, state->analysis, HIWORD(wparam), *suggested);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
}
