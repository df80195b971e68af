// A frame of the main view as a list of what it draws, in drawing order: a fixed place (slot)
// for every fill and every text the view can show. Two frames compare place by place, so the
// parts that changed between them, and everything that overlaps those, are all that must be
// drawn again for the new frame to come out as if it had been drawn whole. No drawing here.
#pragma once

#include <cstdint>

#include "input/input_table.h"
#include "platform/win32.h"

// Places for each input row: its tile, its label, what a value row shows over the tile, and
// the name printed on the controller for it.
constexpr int slots_per_row = 6;

// The places, in the order a whole frame draws them.
enum view_slot : int {
    slot_tiles = 0,  // input row i from slots_per_row * i on: see tile_slot .. rest_mark_slot
    slot_top_rate = slot_tiles + slots_per_row * max_inputs,
    slot_meter_frame,
    slot_meter_bar,
    slot_rate_text,
    slot_countdown,
    slot_live_count,
    slot_last_result,
    slot_press_figures,  // the last test's press analysis, under its result line
    slot_scores_note,    // under those: the results are not in top_scores.bin
    slot_button,
    slot_button_caption,
    slot_armed_prompt,
    slot_device_text,    // its first line, the device's name
    slot_device_counts,  // its second line, the inputs counted
    slot_rate_line,      // the report rate, under the device text
    slot_state_text,
    slot_splash_title,
    slot_splash_notice,
    slot_overlay_panel,
    slot_overlay_prompt,
    view_slot_count
};

constexpr int tile_slot(int row) { return slot_tiles + slots_per_row * row; }
constexpr int label_slot(int row) { return tile_slot(row) + 1; }
constexpr int value_text_slot(int row) { return tile_slot(row) + 2; }
constexpr int value_bar_slot(int row) { return tile_slot(row) + 3; }
constexpr int rest_mark_slot(int row) { return tile_slot(row) + 4; }
constexpr int printed_name_slot(int row) { return tile_slot(row) + 5; }

enum class item_kind : uint8_t {
    none = 0,  // nothing at this place in this frame
    fill,      // the rectangle in `color`
    framed,    // the rectangle in `color` inside a one-pixel black frame
    text,      // DrawTextA of the text in the rectangle, `color`, `format`, `font`
};

struct view_item {
    item_kind kind;
    RECT rect;
    COLORREF color;
    UINT format;
    HFONT font;  // null: the device context's own font
    // Smaller fonts, tried in order when the text is wider than its rectangle in `font`
    // (null: none); the last one tried is drawn even if it still does not fit.
    HFONT narrower[2];
    uint16_t text_at;  // into the list's text pool
    uint16_t text_length;
};

constexpr int view_text_pool_size = 16384;

struct display_list {
    view_item items[view_slot_count];
    char text[view_text_pool_size];
    int text_used;
};

void clear_display_list(display_list* list);
void put_fill(display_list* list, int slot, const RECT& rect, COLORREF color, bool framed);
// A text that does not fit in what is left of the pool is cut short; the pool holds every
// text of a frame with room to spare.
void put_text(display_list* list, int slot, const RECT& rect, const char* text, UINT format, COLORREF color,
              HFONT font);
// A text drawn in the first of `font`, `smaller`, `smallest` in which its line fits the
// rectangle's width (a null font is not tried).
void put_fitted_text(display_list* list, int slot, const RECT& rect, const char* text, UINT format, COLORREF color,
                     HFONT font, HFONT smaller, HFONT smallest);
// The item's text, terminated (a copy of at most `size` - 1 characters).
void item_text(const display_list& list, int slot, char* out, int size);
bool same_item(const display_list& a, const display_list& b, int slot);

// What a frame must draw again to turn `shown` into `next`: the rectangles to fill with the
// background first, and the items of `next` to draw over them, in slot order. An item that
// changed, came or went brings its old and new rectangles; every item that overlaps those is
// drawn again whole, and its rectangle joins them, until nothing more overlaps. Returns the
// number of rectangles (0: nothing changed). When more would be needed than `max_rects`, the
// whole client area is one rectangle and every item is drawn.
int collect_repaint(const display_list& shown, const display_list& next, const RECT& client, RECT* rects, int max_rects,
                    bool* redraw);
