// The measurements on the tiles: the value bar's geometry, and the raw values and bars of HID
// and XInput value rows as the main window presents them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/controller.h"
#include "app/frames.h"
#include "app/main_window.h"
#include "app/sampling.h"
#include "support/frame_time.h"
#include "support/input_support.h"
#include "support/main_window.h"
#include "support/work_dir.h"
#include "view/layout.h"
#include "view/measure_view.h"
#include "view/paint_pacing.h"
#include "winsim/control.h"

namespace {

TEST(ValueBar, FillsToThePositionAndMarksTheRest) {
    const RECT tile = {20, 100, 70, 150};  // 48 pixels inside its frame, x 21..68
    const struct {
        float position;
        float rest;
        LONG fill_right;
        LONG mark_left;
    } cases[] = {
        {0.0f, 0.0f, 21, 21},
        {1.0f, 1.0f, 69, 68},   // the whole inside; the mark on its last column
        {0.5f, 0.5f, 45, 45},   // 24 pixels filled; the mark at 21 + 23.5, rounded
        {0.25f, 0.0f, 33, 21},
        {-0.5f, 2.0f, 21, 68},  // held at the ends
        {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 21, 21},
    };
    for (const auto& c : cases) {
        const value_bar bar = value_bar_for(tile, c.position, c.rest, 96);
        SCOPED_TRACE(testing::Message() << "position " << c.position << ", rest " << c.rest);
        EXPECT_EQ(bar.fill.left, 21);
        EXPECT_EQ(bar.fill.right, c.fill_right);
        // Three rows along the bottom, inside the frame's bottom row (149).
        EXPECT_EQ(bar.fill.top, 146);
        EXPECT_EQ(bar.fill.bottom, 149);
        EXPECT_EQ(bar.mark.left, c.mark_left);
        EXPECT_EQ(bar.mark.right, c.mark_left + 1);
        EXPECT_EQ(bar.mark.top, 143);
        EXPECT_EQ(bar.mark.bottom, 149);
    }
}

TEST(ValueBar, ScalesItsThicknessAndMarkWithTheDpi) {
    const RECT tile = {30, 150, 105, 225};  // a 50-pixel tile at 150%
    const value_bar bar = value_bar_for(tile, 1.0f, 0.5f, 144);
    EXPECT_EQ(bar.fill.left, 31);
    EXPECT_EQ(bar.fill.right, 104);
    EXPECT_EQ(bar.fill.top, 224 - 5) << "3 px at 150% is 4.5, rounded away from zero";
    EXPECT_EQ(bar.fill.bottom, 224);
    EXPECT_EQ(bar.mark.right - bar.mark.left, 2);
    EXPECT_EQ(bar.mark.left, 31 + 36);  // (73 - 2) / 2 = 35.5, rounded
    EXPECT_EQ(bar.mark.top, 224 - 9);
}

}  // namespace

// ---- Raw values on the tiles, as the main window presents them ---------------------------------

namespace {

using test_support::descriptor_builder;

// Two buttons, X signed 8-bit, Y signed 16-bit, a 4-bit hat 0..7 with a null state.
std::vector<unsigned char> signed_pad_descriptor() {
    descriptor_builder d;
    d.application(0x01, 0x05)
        .usage_page(0x09).usage_min(1).usage_max(2).logical(0, 1).report_size(1).report_count(2)
        .input(test_support::input_variable).padding(6)
        .usage_page(0x01).usage(0x30).logical(-128, 127).report_size(8).report_count(1)
        .input(test_support::input_variable)
        .usage(0x31).logical(-32768, 32767).report_size(16).report_count(1).input(test_support::input_variable)
        .usage(0x39).logical(0, 7).report_size(4).report_count(1).input(test_support::input_null_state).padding(4)
        .end_collection();
    return d.data();
}

std::vector<unsigned char> signed_pad_report(int buttons, int8_t x, int16_t y, int hat) {
    const uint16_t yy = static_cast<uint16_t>(y);
    return {static_cast<unsigned char>(buttons), static_cast<unsigned char>(x), static_cast<unsigned char>(yy & 0xFF),
            static_cast<unsigned char>(yy >> 8), static_cast<unsigned char>(hat & 0x0F)};
}

class TileValueTest : public ::testing::Test {
protected:
    monitor_state* state = nullptr;
    test_support::scoped_work_dir work_dir;
    HANDLE device = nullptr;

    void SetUp() override {
        winsim::reset();
        state = new monitor_state();
        ASSERT_NE(test_support::open_main_window(state), nullptr);
        register_raw_input(state);
        state->start_button_rect = {300, 550, 500, 590};
    }
    void TearDown() override {
        DestroyWindow(state->hwnd);
        winsim::pump();
        delete state;
        winsim::reset();
    }
    void start() {
        discover_controller(state);
        ShowWindow(state->hwnd, SW_SHOW);
        winsim::pump();
    }
    // The runs drawn inside tile i (the label sits below it).
    std::vector<winsim::text_run> tile_texts(int i) const {
        const RECT tile = layout_tile_rect(current_view_layout(state), i);
        std::vector<winsim::text_run> out;
        for (const winsim::text_run& run : winsim::frame_texts(state->hwnd)) {
            // The lower half holds the value; the upper one the name printed on the pad.
            const LONG middle = tile.top + (tile.bottom - tile.top) / 2;
            if (run.rect.top >= middle && run.rect.bottom <= tile.bottom && run.rect.left >= tile.left &&
                run.rect.right <= tile.right) {
                out.push_back(run);
            }
        }
        return out;
    }
    std::string tile_text(int i) const {
        const std::vector<winsim::text_run> runs = tile_texts(i);
        return runs.empty() ? "(none)" : runs.size() == 1 ? runs[0].text : "(several)";
    }
    // A report, and the frame that shows it.
    void send(const std::vector<unsigned char>& report) {
        winsim::send_report(device, report);
        winsim::pump();
        winsim::advance(test_support::frame_ms);
        winsim::pump();
    }
    COLORREF px(int x, int y) const { return winsim::frame_pixel(state->hwnd, x, y); }
    // The bar's middle row, left to right inside the frame: g grey fill, k black mark, . tile colour.
    std::string bar_row(int i) const {
        const RECT tile = layout_tile_rect(current_view_layout(state), i);
        std::string out;
        for (int x = tile.left + 1; x < tile.right - 1; ++x) {
            const COLORREF c = px(x, tile.bottom - 3);
            out += c == 0x606060 ? 'g' : c == 0x000000 ? 'k' : '.';
        }
        return out;
    }
};

TEST_F(TileValueTest, HidValuesShowSignExtendedWithTheirBarAndTheHatOnItsUpTileOnly) {
    device = winsim::add_hid_device(signed_pad_descriptor(), "Signed Pad")[0];
    start();
    // BTN1 BTN2, X, Y, then the hat's four directions.
    ASSERT_EQ(test_support::row_names(*state), "BTN1 BTN2 AXIS48 AXIS49 UP RIGHT DOWN LEFT");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tile_text(i), "(none)") << "no report yet: tile " << i;

    // At rest in the middle: the rest is found at 0.5.
    send(signed_pad_report(0, 0, 0, 8));
    EXPECT_EQ(tile_text(2), "0");
    EXPECT_EQ(tile_text(3), "0");
    EXPECT_EQ(tile_text(4), "8") << "the hat's null state, as reported";
    for (int i : {0, 1, 5, 6, 7}) EXPECT_EQ(tile_text(i), "(none)") << "tile " << i;

    // X at its far left (a long way from its rest: active, red), Y pushed up, the hat RIGHT.
    send(signed_pad_report(1, -128, 16384, 2));
    EXPECT_EQ(tile_text(2), "-128");
    EXPECT_EQ(tile_text(3), "16384");
    EXPECT_EQ(tile_text(4), "2");
    const std::vector<winsim::text_run> x = tile_texts(2);
    ASSERT_EQ(x.size(), 1u);
    const RECT tile = layout_tile_rect(current_view_layout(state), 2);
    EXPECT_EQ(x[0].rect.left, tile.left + 1);
    EXPECT_EQ(x[0].rect.top, tile.top + 26);
    EXPECT_EQ(x[0].rect.right, tile.right - 1);
    EXPECT_EQ(x[0].rect.bottom, tile.bottom - 6);
    EXPECT_EQ(x[0].color, 0x000000u);
    EXPECT_EQ(x[0].face, "Arial");
    EXPECT_EQ(x[0].height, -12);
    EXPECT_EQ(x[0].format, static_cast<UINT>(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
    EXPECT_EQ(px(tile.left + 5, tile.top + 5), COLORREF{0x0000FF}) << "the far-left X is active: a red tile";

    // X at its left end: no fill, the mark at the middle. Y at 16384: three quarters filled.
    // The middle of 48 columns, 21 + 23.5 rounded up: the 25th.
    const std::string half_mark = std::string(24, '.') + 'k' + std::string(23, '.');
    EXPECT_EQ(bar_row(2), half_mark);
    std::string y_bar = std::string(36, 'g') + std::string(12, '.');
    y_bar[24] = 'k';
    EXPECT_EQ(bar_row(3), y_bar);
    // Buttons and the hat have no bar; button tiles stay one colour inside their frame.
    for (int i : {0, 1, 4, 5}) EXPECT_EQ(bar_row(i).find_first_not_of('.'), std::string::npos) << "tile " << i;
    EXPECT_EQ(px(layout_tile_rect(current_view_layout(state), 0).left + 25, layout_tile_rect(current_view_layout(state), 0).bottom - 3), COLORREF{0x0000FF}) << "BTN1 red";
}

TEST_F(TileValueTest, AtOneHundredFiftyPercentTheValueAndTheBarScaleWithTheTile) {
    device = winsim::add_hid_device(signed_pad_descriptor(), "Signed Pad")[0];
    state->window.dpi = 144;
    start();
    winsim::send_report(device, signed_pad_report(0, 0, 0, 8));
    send(signed_pad_report(0, 0, 32767, 8));
    const RECT tile = layout_tile_rect(current_view_layout(state), 3);
    ASSERT_EQ(tile.left, 30 + 120 * 3);
    const std::vector<winsim::text_run> y = tile_texts(3);
    ASSERT_EQ(y.size(), 1u);
    EXPECT_EQ(y[0].text, "32767");
    EXPECT_EQ(y[0].height, -18);
    EXPECT_EQ(y[0].rect.top, tile.top + 39);
    EXPECT_EQ(y[0].rect.bottom, tile.bottom - 9);
    // Y at its top end: the bar fills the inside, five rows tall.
    for (int row = tile.bottom - 6; row < tile.bottom - 1; ++row) EXPECT_EQ(px(tile.left + 3, row), COLORREF{0x606060});
    EXPECT_NE(px(tile.left + 3, tile.bottom - 7), COLORREF{0x606060});
}

TEST_F(TileValueTest, XInputValuesAreTheShortAndByteValues) {
    winsim::install_xinput("xinput1_4.dll");
    XINPUT_GAMEPAD pad = {};
    pad.bLeftTrigger = 200;
    pad.sThumbLX = -32768;
    pad.sThumbRY = 32767;
    winsim::set_pad(0, true, pad);
    start();
    ASSERT_EQ(state->input_source, input_source::xinput);
    // A raw-input event makes the program poll; the frame shows what it read.
    poll_xinput_pad(state);
    render_view(state);
    EXPECT_EQ(tile_text(10), "200");
    EXPECT_EQ(tile_text(11), "0");
    EXPECT_EQ(tile_text(12), "-32768");
    EXPECT_EQ(tile_text(13), "0");
    EXPECT_EQ(tile_text(15), "32767");
    for (int i : {0, 9, 16, 19}) EXPECT_EQ(tile_text(i), "(none)") << "button and D-pad tiles: tile " << i;
    // Triggers rest at their low end, sticks in the middle.
    EXPECT_EQ(bar_row(11), "k" + std::string(47, '.'));
    EXPECT_EQ(bar_row(12), std::string(24, '.') + 'k' + std::string(23, '.'));
    EXPECT_EQ(bar_row(15), std::string(24, 'g') + 'k' + std::string(23, 'g'));
}

TEST_F(TileValueTest, APaintWithValuesLeaksNothing) {
    device = winsim::add_hid_device(signed_pad_descriptor(), "Signed Pad")[0];
    start();
    const size_t live = winsim::live_gdi_objects();
    for (int k = 0; k < 20; ++k) {
        send(signed_pad_report(k & 3, static_cast<int8_t>(k * 10), static_cast<int16_t>(k * 1000), k % 9));
    }
    EXPECT_EQ(winsim::live_gdi_objects(), live);
    EXPECT_TRUE(winsim::gdi_misuses().empty());
}

}  // namespace
