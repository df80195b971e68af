#include "analysis/analysis_window.h"

#include "analysis/analysis_layout.h"
#include "platform/dpi.h"
#include "platform/window_class.h"

const char analysis_class_name[] = "VantorelAnalysisClass";
const char analysis_title[] = "Controller Analysis";

namespace {

constexpr DWORD analysis_style = WS_OVERLAPPEDWINDOW;

struct control_spec {
    int id;
    const char* text;
};

const control_spec controls[] = {
    {analysis_id_reset + 0, "Reset"},     {analysis_id_reset + 1, "Reset"},       {analysis_id_reset + 2, "Reset"},
    {analysis_id_low_motor, "Low motor"}, {analysis_id_high_motor, "High motor"}, {analysis_id_both_motors, "Both"},
    {analysis_id_save, "Save Report"},
};

// The work area of the monitor the main window is on, or the whole primary screen.
RECT work_area_of(HWND window) {
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) return info.rcWork;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The outer size whose client area shows the whole layout, as far as the work area allows.
SIZE frame_size_for(const analysis_layout& layout, const RECT& work) {
    RECT outer = {0, 0, scale_to_dpi(analysis_client_width, layout.dpi), layout.client_height};
    adjust_window_rect_for_dpi(&outer, analysis_style, FALSE, 0, layout.dpi);
    SIZE size = {outer.right - outer.left, outer.bottom - outer.top};
    if (size.cy > work.bottom - work.top && work.bottom > work.top) size.cy = work.bottom - work.top;
    return size;
}

RECT control_rect(const analysis_layout& l, int id) {
    if (id >= analysis_id_reset && id < analysis_id_reset + analysis_max_sticks)
        return l.stick_reset[id - analysis_id_reset];
    if (id == analysis_id_low_motor) return l.rumble_button[0];
    if (id == analysis_id_high_motor) return l.rumble_button[1];
    if (id == analysis_id_both_motors) return l.rumble_button[2];
    return l.save_button;
}

bool control_wanted(const analysis_state& figures, int id) {
    if (id >= analysis_id_reset && id < analysis_id_reset + analysis_max_sticks)
        return id - analysis_id_reset < figures.stick_count;
    if (id == analysis_id_low_motor || id == analysis_id_high_motor || id == analysis_id_both_motors) {
        return figures.rumble_capable != 0;
    }
    return true;
}

}  // namespace

bool create_analysis_window(analysis_window_state* w, const analysis_state& figures, const analysis_window_class& cls,
                            HWND main_window, UINT main_dpi, void* param) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // The picture covers the client area; the class's brush only shows while the window is sized.
    register_second_window_class(analysis_class_name, cls.procedure, cls.icon, cls.small_icon);

    RECT main_frame = {};
    GetWindowRect(main_window, &main_frame);
    const RECT work = work_area_of(main_window);
    // It opens beside the main window, so most likely on the same monitor, at the same DPI.
    const UINT dpi = main_dpi != 0 ? main_dpi : base_dpi;
    const SIZE size = frame_size_for(compute_analysis_layout(figures.stick_count, figures.value_count, dpi), work);
    const RECT frame = place_analysis_frame(main_frame, size.cx, size.cy, work, dpi);
    w->hwnd = CreateWindowExA(0, analysis_class_name, analysis_title, analysis_style, frame.left, frame.top, size.cx,
                              size.cy, nullptr, nullptr, instance, param);
    if (w->hwnd == nullptr) return false;
    w->dpi = window_dpi(w->hwnd);
    for (const control_spec& c : controls) {
        CreateWindowExA(0, "BUTTON", c.text, WS_CHILD | BS_PUSHBUTTON, 0, 0, 0, 0, w->hwnd,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
    }
    if (w->dpi != dpi) {
        // A monitor of another DPI beside the main one: the window follows its own.
        const SIZE own =
            frame_size_for(compute_analysis_layout(figures.stick_count, figures.value_count, w->dpi), work);
        MoveWindow(w->hwnd, frame.left, frame.top, own.cx, own.cy, FALSE);
    }
    place_analysis_controls(*w, figures);
    return true;
}

void place_analysis_controls(const analysis_window_state& w, const analysis_state& figures) {
    if (w.hwnd == nullptr) return;
    const analysis_layout l = compute_analysis_layout(figures.stick_count, figures.value_count, w.dpi);
    for (const control_spec& c : controls) {
        HWND control = GetDlgItem(w.hwnd, c.id);
        if (control == nullptr) continue;
        const RECT r = control_rect(l, c.id);
        MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
        ShowWindow(control, control_wanted(figures, c.id) ? SW_SHOW : SW_HIDE);
    }
}

void analysis_min_track_size(const analysis_window_state& w, MINMAXINFO* info) {
    RECT outer = {0, 0, scale_to_dpi(analysis_min_width, w.dpi), scale_to_dpi(analysis_min_height, w.dpi)};
    adjust_window_rect_for_dpi(&outer, analysis_style, FALSE, 0, w.dpi);
    info->ptMinTrackSize.x = outer.right - outer.left;
    info->ptMinTrackSize.y = outer.bottom - outer.top;
}

bool paint_analysis(const analysis_window_state& w, HDC dc, const RECT& area) {
    const analysis_canvas& c = w.canvas;
    if (c.buffer.dc == nullptr || !c.drawn) return false;
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, c.buffer.dc, area.left, area.top,
           SRCCOPY);
    return true;
}

void release_analysis_canvas(analysis_window_state* w) {
    analysis_canvas& c = w->canvas;
    release_back_buffer(&c.buffer);
    if (c.font != nullptr) DeleteObject(c.font);
    c = analysis_canvas{};
}

void show_analysis_window(analysis_window_state* w, bool show) {
    w->shown = show ? 1 : 0;
    if (w->hwnd != nullptr) ShowWindow(w->hwnd, show ? SW_SHOW : SW_HIDE);
}

void analysis_dpi_changed(analysis_window_state* w, const analysis_state& figures, UINT dpi, const RECT& suggested) {
    // The picture's font is of the old DPI from here, which makes it stale.
    w->dpi = dpi;
    // The suggested frame, held to what a window can be (as the other windows take it).
    move_to_suggested_frame(w->hwnd, suggested);
    place_analysis_controls(*w, figures);
}

void destroy_analysis_window(analysis_window_state* w) {
    release_analysis_canvas(w);
    if (w->hwnd == nullptr) return;
    HWND hwnd = w->hwnd;
    w->hwnd = nullptr;
    w->shown = 0;
    DestroyWindow(hwnd);
}

bool analysis_picture_stale(const analysis_window_state& w, const analysis_state& figures, uint64_t reports_written,
                            uint64_t changes_written, int64_t now, int64_t frequency) {
    const analysis_canvas& c = w.canvas;
    if (!c.drawn || figures.figures_changed || c.font_dpi != w.dpi) return true;
    const bool stamps_held = reports_written > 0 || changes_written > 0;
    if (reports_written != c.drawn_reports || changes_written != c.drawn_changes) return true;
    if (stamps_held && now - c.drawn_at >= frequency) return true;
    return analysis_trail_fading(&figures, now, frequency);
}

bool analysis_statistics_due(const analysis_window_state& w, const analysis_state& figures, int64_t now,
                             int64_t frequency) {
    const analysis_canvas& c = w.canvas;
    if (!c.drawn || c.font_dpi != w.dpi || !analysis_picture_fits(w)) return true;
    if (c.drawn_note != figures.controller_note || c.drawn_sticks != figures.stick_count ||
        c.drawn_values != figures.value_count) {
        return true;
    }
    // Figures read to a tenth of a percent, changing at every report, cannot be read faster.
    return now - c.drawn_at >= frequency / analysis_statistics_per_second;
}

uint64_t analysis_plots_signature(const analysis_state& a) {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(static_cast<uint64_t>(a.stick_count));
    for (int k = 0; k < a.stick_count; ++k) {
        const stick_track& s = a.sticks[k];
        mix(s.have_position);
        mix(static_cast<uint32_t>(s.raw_x));
        mix(static_cast<uint32_t>(s.raw_y));
        mix(s.trail_written);
    }
    return h;
}

bool analysis_picture_fits(const analysis_window_state& w) {
    RECT client = {};
    if (w.hwnd == nullptr || !GetClientRect(w.hwnd, &client)) return false;
    return w.canvas.drawn && w.canvas.buffer.width == client.right && w.canvas.buffer.height == client.bottom;
}
