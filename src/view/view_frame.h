// What the main view keeps between frames: when the next frame is due, whether the frame timer
// runs, the back buffer that holds the last frame, the fonts, the list of what that frame drew,
// and whether its rate line read more than 0/s. Only view/ writes it; release_frame_resources frees it.
#pragma once

#include <cstdint>

#include "input/report_rate.h"
#include "platform/back_buffer.h"
#include "platform/win32.h"
#include "view/display_list.h"
#include "view/paint_pacing.h"

// The rate line's figures as the view last took them: a count of the last second moves by a
// report or two at every frame, faster than anyone reads it, and each change is a present.
struct rate_line_hold {
    report_rate_summary summary;
    uint64_t taken_us;  // 0: nothing taken yet
};
// The figures change on the line at most this often.
constexpr uint64_t rate_line_period_us = 250000;

// Which of a text item's fonts its text fitted in when last drawn: measuring a text is most of
// what drawing it costs, and a tile's label is drawn again at every press with the same text.
struct fitted_font {
    HFONT font;          // what was chosen; nullptr: nothing remembered
    LONG width;          // of the item's rectangle
    HFONT tried[3];      // the item's font and its narrower ones
    char text[48];       // the text, whole (a longer one is measured each time)
};

struct view_frame {
    paint_pacer pacer;
    UINT frame_timer_elapse;      // 0 while the frame timer is off
    uint64_t frame_timer_due_us;  // when it fires next, as far as the program can tell
    uint8_t idle_ticks;           // frame ticks in a row that found nothing to draw
    // A test has just ended: the next frame still shows it as the frame that ends a test does
    // (the meter measuring it, no button yet), and the one after shows the result.
    uint8_t test_end_frame;
    // A frame that found no window DC (or no back buffer) waits for the next WM_PAINT to show it.
    uint8_t frame_waiting;
    // The next frame draws everything again, whatever the last one drew.
    uint8_t redraw_all;

    back_buffer back;  // no font of the view stays selected in it between frames

    HFONT label_font;
    HFONT small_label_font;  // a step smaller, for a label that does not fit in label_font
    HFONT tiny_label_font;   // for a tile's value that fits in neither (a 32-bit extreme)
    HFONT splash_title_font;
    HFONT splash_notice_font;
    UINT fonts_dpi;  // the DPI they were made for
    fitted_font fitted[view_slot_count];  // forgotten whenever the fonts are made again

    display_list shown;  // what the back buffer shows
    // The rate line last read more than 0/s, so the readout has yet to come to rest.
    uint8_t rate_shown_nonzero;
    rate_line_hold rate_line;
};

// The next frame draws everything again.
inline void request_whole_frame(view_frame* v) { v->redraw_all = 1; }
inline void note_test_end_frame(view_frame* v) { v->test_end_frame = 1; }
// After the frame that showed a test's end: true when there was one (the next frame shows the result).
inline bool take_test_end_frame(view_frame* v) {
    const bool was = v->test_end_frame != 0;
    v->test_end_frame = 0;
    return was;
}
inline void note_rate_shown(view_frame* v, bool zero) { v->rate_shown_nonzero = zero ? 0 : 1; }
// Whether a frame at `now_us` may show the rate line's count anew.
inline bool rate_line_may_change(const view_frame& v, uint64_t now_us) {
    return v.rate_line.taken_us == 0 || now_us < v.rate_line.taken_us ||
           now_us - v.rate_line.taken_us >= rate_line_period_us;
}
// The readout a frame at `now_us` shows of `live`: what the line showed until a quarter of a
// second has passed. The first count after 0/s and the 0/s of a rest show at once, once a
// burst each.
inline report_rate_summary rate_line_for_frame(view_frame* v, const report_rate_summary& live, uint64_t now_us) {
    rate_line_hold& h = v->rate_line;
    const bool held = !rate_line_may_change(*v, now_us);
    if (held && !readout_is_zero(live) && !readout_is_zero(h.summary)) return h.summary;
    h.summary = live;
    h.taken_us = now_us != 0 ? now_us : 1;
    return live;
}
// Whether the rate line last read 0/s, or has read nothing yet.
inline bool rate_shown_zero(const view_frame& v) { return v.rate_shown_nonzero == 0; }
