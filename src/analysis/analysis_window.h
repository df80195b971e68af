// The "Controller Analysis" window's own parts: its class, its controls, its kept picture and
// how that picture is drawn from the figures and shown. Its procedure, which works on the
// program's record (rumble, the saved report), is the application's.
#pragma once

#include <cstdint>

#include "analysis/analysis_state.h"
#include "analysis/report_timing.h"
#include "platform/back_buffer.h"
#include "platform/control_font.h"
#include "platform/win32.h"

extern const char analysis_class_name[];
extern const char analysis_title[];

constexpr int analysis_id_reset = 2001;  // + the stick's index
constexpr int analysis_id_low_motor = 2011;
constexpr int analysis_id_high_motor = 2012;
constexpr int analysis_id_both_motors = 2013;
constexpr int analysis_id_save = 2020;
constexpr int analysis_id_save_status = 2030;  // a STATIC, so that screen readers read it
constexpr UINT_PTR analysis_rumble_timer_id = 2;
// The text and histograms at most this many times a second, as often as the main view's rate
// line: figures read to a tenth of a percent cannot be read faster, and a whole picture costs
// some ten plots-only frames. The stick plots follow every frame.
constexpr int analysis_statistics_per_second = 4;

// The window's kept picture: drawn once a frame while its figures change, shown from here.
// A stick plot's parts that change seldom (the face around it, its square, grid, circles and
// outline), kept drawn: a frame copies them and draws only the trail and the live dot over them.
struct plot_backdrop {
    back_buffer buffer;  // the plot's area, from its top-left corner
    RECT area;
    UINT dpi;
    uint8_t y_up;
    uint8_t rest_known;
    double deadzone_percent;
    float outline[outline_sectors];
};

struct analysis_canvas {
    back_buffer buffer;
    plot_backdrop backdrops[analysis_max_sticks];
    HFONT font;
    UINT font_dpi;
    uint8_t drawn;         // holds a picture of the figures
    int64_t drawn_at;      // the performance counter at the last whole picture
    uint64_t plots_drawn;  // analysis_plots_signature of the sticks the plots last showed
    // Each plot as last drawn: its stick's signature, and whether it showed a trail still fading
    // (the plot is drawn once more when that trail has gone). A plot whose stick neither moved
    // nor fades is not drawn again, nor copied to the window.
    uint64_t stick_drawn[analysis_max_sticks];
    uint8_t trail_shown[analysis_max_sticks];
    // What the last whole picture was laid out for: another controller or pairing draws anew.
    uint8_t drawn_note;
    int32_t drawn_sticks;
    int32_t drawn_values;
    uint64_t drawn_reports;  // the report rings' counts the picture's timing was taken at
    uint64_t drawn_changes;
};

// The window as the record holds it (its `analysis_window` member); only analysis/ writes it.
struct analysis_window_state {
    HWND hwnd;
    uint8_t shown;
    UINT dpi;  // the window's own
    analysis_canvas canvas;
    control_font controls_font;
    LONG min_client_width;  // where no text is cut, measured at `dpi`; 0 until measured
};

struct analysis_window_class {
    WNDPROC procedure;
    HICON icon;
    HICON small_icon;
};

// The window, hidden, beside the main window's frame and the mapping window's (where it is or
// would open) at the window's own DPI, sized for the layout of `figures`, with `param` as its
// creation parameter. False when it cannot be made.
bool create_analysis_window(analysis_window_state* window, const analysis_state& figures,
                            const analysis_window_class& cls, HWND main_window, UINT main_dpi,
                            const RECT& mapping_frame, void* param);
// The controller changed what the window shows (its sticks and values): the window's height
// follows, on the work area; its place and width stay.
void refit_analysis_window(const analysis_window_state& window, const analysis_state& figures);
// The line under the buttons: what the last Save Report did.
void show_save_status(const analysis_window_state& window, const char* text);
// The controls that go with what is shown: a Reset for each stick, the motors for an XInput pad.
void place_analysis_controls(const analysis_window_state& window, const analysis_state& figures);
// Shows or hides the window; `shown` follows.
void show_analysis_window(analysis_window_state* window, bool show);
// WM_DPICHANGED: the window takes the frame the system suggests, its controls and picture
// follow the new DPI.
void analysis_dpi_changed(analysis_window_state* window, const analysis_state& figures, UINT dpi,
                          const RECT& suggested);
// Destroys the window and frees its picture. Safe to repeat.
void destroy_analysis_window(analysis_window_state* window);
// WM_GETMINMAXINFO: the smallest the window may be made.
void analysis_min_track_size(const analysis_window_state& window, MINMAXINFO* info);

// What the picture says besides the figures of the record.
struct analysis_frame_text {
    const char* device_line;
    const char* guide_line;  // an XInput pad's Guide button, beside the motor buttons; null: none
    interval_figures all_reports;
    interval_figures changed_reports;
    int64_t now;  // performance counter, for the trail's fading
    int64_t frequency;
    // The report rings' counts the timing figures were taken at: kept with the picture, to
    // tell when the figures have moved on.
    uint64_t reports_written;
    uint64_t changes_written;
};
// The picture's font at a DPI; the caller deletes it.
HFONT create_analysis_font(UINT dpi);
// The picture of the figures as they stand, into the kept bitmap; the figures are only read.
// False when nothing was drawn (no client area, no bitmap to be had): a picture drawn before
// is kept as it was.
bool draw_analysis(analysis_window_state* window, const analysis_state& figures, const analysis_frame_text& text);
// Whether the picture is out of date: the figures changed, the window's DPI did, the timing's
// stamps moved on (or it is a second old, so old stamps leave its window), or a trail still
// fades or has faded from a plot since it was drawn.
bool analysis_picture_stale(const analysis_window_state& window, const analysis_state& figures,
                            uint64_t reports_written, uint64_t changes_written, int64_t now, int64_t frequency);
// Whether the text and histograms may be drawn again at `now`: at most four times a second, and
// at once when there is no picture for the window as it is (none yet, resized, a new DPI) or
// for the controller and the sticks and values it has now.
bool analysis_statistics_due(const analysis_window_state& window, const analysis_state& figures, int64_t now,
                             int64_t frequency);
// What the stick plots show of the figures, as a number: another number, another plot. Of all
// the sticks, or of one.
uint64_t analysis_plots_signature(const analysis_state& figures);
uint64_t analysis_stick_signature(const stick_track& stick);
// Whether a plot last showed a trail that has faded since, and so must be drawn once more.
bool analysis_trail_left_shown(const analysis_window_state& window, const analysis_state& figures, int64_t now,
                               int64_t frequency);
// Only the stick plots drawn again into the kept picture, which must hold a whole one for the
// window as it is; their areas (with the live dot's overhang) into `rects`, at most
// analysis_max_sticks. The number of areas drawn, 0 when nothing was.
int draw_analysis_plots(analysis_window_state* window, const analysis_state& figures, const analysis_frame_text& text,
                        RECT* rects);
// Whether the picture fits the client area; a resized window is drawn again.
bool analysis_picture_fits(const analysis_window_state& window);
// WM_PAINT: the kept picture; false when there is none yet.
bool paint_analysis(const analysis_window_state& window, HDC dc, const RECT& area);
void release_analysis_canvas(analysis_window_state* window);
