#include "analysis/analysis_window.h"

#include "analysis/analysis_layout.h"
#include "platform/dpi.h"
#include "platform/window_class.h"
#include "platform/window_place.h"

const char analysis_class_name[] = "VantorelAnalysisClass";
const char analysis_title[] = "Controller Analysis";

namespace {

// Its frames are copied straight onto the window: without WS_CLIPCHILDREN they would cover the
// buttons, which go on working unseen.
constexpr DWORD analysis_style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

struct control_spec {
    int id;
    const char* class_name;
    const char* text;
};

const control_spec controls[] = {
    {analysis_id_reset + 0, "BUTTON", "Reset"},
    {analysis_id_reset + 1, "BUTTON", "Reset"},
    {analysis_id_reset + 2, "BUTTON", "Reset"},
    {analysis_id_low_motor, "BUTTON", "Low motor"},
    {analysis_id_high_motor, "BUTTON", "High motor"},
    {analysis_id_both_motors, "BUTTON", "Both"},
    {analysis_id_save, "BUTTON", "Save Report"},
    {analysis_id_save_status, "STATIC", ""},
};
constexpr int control_count = sizeof(controls) / sizeof(controls[0]);

void control_ids(int* ids) {
    for (int i = 0; i < control_count; ++i) ids[i] = controls[i].id;
}

// The outer size whose client area is `client`, as far as the work area allows.
SIZE frame_size_for(LONG client_width, LONG client_height, UINT dpi, const RECT& work) {
    RECT outer = {0, 0, client_width, client_height};
    adjust_window_rect_for_dpi(&outer, analysis_style, FALSE, 0, dpi);
    SIZE size = {outer.right - outer.left, outer.bottom - outer.top};
    if (size.cy > work.bottom - work.top && work.bottom > work.top) size.cy = work.bottom - work.top;
    return size;
}

LONG outer_height_for(LONG client_height, UINT dpi) {
    RECT outer = {0, 0, 1, client_height};
    adjust_window_rect_for_dpi(&outer, analysis_style, FALSE, 0, dpi);
    return outer.bottom - outer.top;
}

RECT control_rect(const analysis_layout& l, int id) {
    if (id >= analysis_id_reset && id < analysis_id_reset + analysis_max_sticks)
        return l.stick_reset[id - analysis_id_reset];
    if (id == analysis_id_low_motor) return l.rumble_button[0];
    if (id == analysis_id_high_motor) return l.rumble_button[1];
    if (id == analysis_id_both_motors) return l.rumble_button[2];
    if (id == analysis_id_save_status) return l.save_status;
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

// The narrowest client area at which no line of the picture is cut, measured in the picture's
// font with DT_CALCRECT: the fonts of one system and another differ in width, so no fixed
// figure would hold for all.
LONG measure_min_client_width(HWND hwnd, UINT dpi) {
    LONG width = scale_to_dpi(analysis_min_width, dpi);
    HDC dc = GetDC(hwnd);
    if (dc == nullptr) return scale_to_dpi(analysis_client_width, dpi);
    HFONT font = create_analysis_font(dpi);
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    for (int i = 0; i < analysis_longest_line_count; ++i) {
        RECT r = {0, 0, 0, 0};
        DrawTextA(dc, analysis_longest_lines[i].text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        const LONG need = analysis_width_for_column(analysis_longest_lines[i].column, r.right - r.left, dpi);
        if (need > width) width = need;
    }
    if (old != nullptr) SelectObject(dc, old);
    if (font != nullptr) DeleteObject(font);
    ReleaseDC(hwnd, dc);
    return width;
}

LONG opening_client_width(const analysis_window_state& w) {
    const LONG standard = scale_to_dpi(analysis_client_width, w.dpi);
    return w.min_client_width > standard ? w.min_client_width : standard;
}

void set_fonts(analysis_window_state* w) {
    int ids[control_count];
    control_ids(ids);
    set_control_font(&w->controls_font, w->hwnd, ids, control_count, w->dpi);
}

}  // namespace

bool create_analysis_window(analysis_window_state* w, const analysis_state& figures, const analysis_window_class& cls,
                            HWND main_window, UINT main_dpi, const RECT& mapping_frame, void* param) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // The picture covers the client area; the class's brush only shows while the window is sized.
    register_second_window_class(analysis_class_name, cls.procedure, cls.icon, cls.small_icon);

    const RECT work = monitor_work_area(main_window);
    // It opens beside the main window, so most likely on the same monitor, at the same DPI.
    const UINT dpi = main_dpi != 0 ? main_dpi : base_dpi;
    RECT main_frame = {};
    GetWindowRect(main_window, &main_frame);
    w->hwnd = CreateWindowExA(0, analysis_class_name, analysis_title, analysis_style, main_frame.right, main_frame.top,
                              scale_to_dpi(analysis_client_width, dpi), scale_to_dpi(analysis_min_height, dpi), nullptr,
                              nullptr, instance, param);
    if (w->hwnd == nullptr) return false;
    w->dpi = window_dpi(w->hwnd);
    for (const control_spec& c : controls) {
        CreateWindowExA(0, c.class_name, c.text, WS_CHILD, 0, 0, 0, 0, w->hwnd,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
    }
    // Its size waits for its own DPI (a monitor of another beside the main one) and for the
    // width its texts need there.
    w->min_client_width = measure_min_client_width(w->hwnd, w->dpi);
    const analysis_layout l =
        compute_analysis_layout(figures.stick_count, figures.value_count, w->dpi, opening_client_width(*w));
    const SIZE size = frame_size_for(l.client_width, l.client_height, w->dpi, work);
    const LONG min_height = outer_height_for(scale_to_dpi(analysis_min_height, w->dpi), w->dpi);
    const RECT frame = place_beside_both(main_frame, mapping_frame, size.cx, size.cy, min_height, work,
                                         scale_to_dpi(analysis_gap_beside_main, w->dpi));
    MoveWindow(w->hwnd, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, FALSE);
    set_fonts(w);
    place_analysis_controls(*w, figures);
    return true;
}

void place_analysis_controls(const analysis_window_state& w, const analysis_state& figures) {
    if (w.hwnd == nullptr) return;
    RECT client = {};
    GetClientRect(w.hwnd, &client);
    const analysis_layout l =
        compute_analysis_layout(figures.stick_count, figures.value_count, w.dpi, client.right, client.bottom);
    for (const control_spec& c : controls) {
        HWND control = GetDlgItem(w.hwnd, c.id);
        if (control == nullptr) continue;
        const RECT r = control_rect(l, c.id);
        // Repainted where it lands: the window's own frames clip it out and never draw there.
        MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        // In a window too short for its picture, a stick's Reset that the strip of buttons
        // has come over goes with the figures it covers.
        const bool stick_control = c.id >= analysis_id_reset && c.id < analysis_id_reset + analysis_max_sticks;
        const bool covered = stick_control && l.client_height > client.bottom && r.bottom > l.bottom_band.top;
        ShowWindow(control, control_wanted(figures, c.id) && !covered ? SW_SHOW : SW_HIDE);
    }
}

void refit_analysis_window(const analysis_window_state& w, const analysis_state& figures) {
    if (w.hwnd == nullptr) return;
    RECT frame = {};
    RECT client = {};
    GetWindowRect(w.hwnd, &frame);
    GetClientRect(w.hwnd, &client);
    const analysis_layout l = compute_analysis_layout(figures.stick_count, figures.value_count, w.dpi, client.right);
    const RECT work = monitor_work_area(w.hwnd);
    const SIZE size = frame_size_for(client.right, l.client_height, w.dpi, work);
    const RECT fitted = fit_frame(work, frame.left, frame.top, frame.right - frame.left, size.cy);
    // The picture no longer fits the client area, so the paint that follows draws it again.
    MoveWindow(w.hwnd, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top, TRUE);
    place_analysis_controls(w, figures);
}

void show_save_status(const analysis_window_state& w, const char* text) {
    if (w.hwnd != nullptr) SetDlgItemTextA(w.hwnd, analysis_id_save_status, text);
}

void analysis_min_track_size(const analysis_window_state& w, MINMAXINFO* info) {
    const LONG width = w.min_client_width > 0 ? w.min_client_width : scale_to_dpi(analysis_min_width, w.dpi);
    RECT outer = {0, 0, width, scale_to_dpi(analysis_min_height, w.dpi)};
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
    for (plot_backdrop& b : c.backdrops) release_back_buffer(&b.buffer);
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
    w->min_client_width = measure_min_client_width(w->hwnd, dpi);
    // The suggested frame, held to what a window can be (as the other windows take it).
    move_to_suggested_frame(w->hwnd, suggested);
    set_fonts(w);
    place_analysis_controls(*w, figures);
}

void destroy_analysis_window(analysis_window_state* w) {
    release_analysis_canvas(w);
    int ids[control_count];
    control_ids(ids);
    release_control_font(&w->controls_font, w->hwnd, ids, control_count);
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
    return analysis_trail_fading(&figures, now, frequency) || analysis_trail_left_shown(w, figures, now, frequency);
}

bool analysis_statistics_due(const analysis_window_state& w, const analysis_state& figures, int64_t now,
                             int64_t frequency) {
    const analysis_canvas& c = w.canvas;
    if (!c.drawn || c.font_dpi != w.dpi || !analysis_picture_fits(w)) return true;
    if (c.drawn_note != figures.controller_note || c.drawn_sticks != figures.stick_count ||
        c.drawn_values != figures.value_count) {
        return true;
    }
    return now - c.drawn_at >= frequency / analysis_statistics_per_second;
}

uint64_t analysis_stick_signature(const stick_track& s) {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(s.have_position);
    mix(static_cast<uint32_t>(s.raw_x));
    mix(static_cast<uint32_t>(s.raw_y));
    mix(s.trail_written);
    return h;
}

uint64_t analysis_plots_signature(const analysis_state& a) {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(static_cast<uint64_t>(a.stick_count));
    for (int k = 0; k < a.stick_count; ++k) mix(analysis_stick_signature(a.sticks[k]));
    return h;
}

bool analysis_trail_left_shown(const analysis_window_state& w, const analysis_state& a, int64_t now,
                               int64_t frequency) {
    for (int k = 0; k < a.stick_count && k < analysis_max_sticks; ++k) {
        if (w.canvas.trail_shown[k] && !stick_trail_fading(a.sticks[k], now, frequency)) return true;
    }
    return false;
}

bool analysis_picture_fits(const analysis_window_state& w) {
    RECT client = {};
    if (w.hwnd == nullptr || !GetClientRect(w.hwnd, &client)) return false;
    return w.canvas.drawn && w.canvas.buffer.width == client.right && w.canvas.buffer.height == client.bottom;
}
