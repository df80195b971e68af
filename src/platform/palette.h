// Every colour the program paints, as COLORREF (0x00BBGGRR), in one place.
#pragma once

#include "platform/win32.h"

namespace palette {

constexpr COLORREF black = 0x000000;
constexpr COLORREF white = 0xFFFFFF;
constexpr COLORREF red = 0x0000FF;         // the countdown, the last result, an active tile
constexpr COLORREF background = 0xF0F0F0;  // the main view behind everything
constexpr COLORREF idle_tile = white;
constexpr COLORREF active_tile = red;
constexpr COLORREF source_tile = 0xC8FFC8;  // a selection's first tile: green
constexpr COLORREF target_tile = 0xFFC8FF;  // its second tile: magenta
constexpr COLORREF meter_grey = 0xC8C8C8;
constexpr COLORREF button_face = 0xDCDCDC;
constexpr COLORREF value_bar = 0x606060;
constexpr COLORREF indicator_off = 0x0000FF;  // the mapping window's indicator: red
constexpr COLORREF indicator_on = 0x00FF00;   // green

// The analysis window: plots and bars on white, behind them the main view's background.
constexpr COLORREF analysis_face = background;
constexpr COLORREF plot_grid = 0xD8D8D8;
constexpr COLORREF stick_outline = 0xC04000;  // blue; the report intervals' bars too
constexpr COLORREF dead_zone = 0x0080FF;      // orange
constexpr COLORREF stick_position = red;
constexpr COLORREF value_fill = 0x40A040;    // green
constexpr COLORREF trail_newest = 0x208020;  // green, fading toward white with age

}  // namespace palette
