// Tile labels and tile values that are wider than their boxes: a label takes the pitch and a
// smaller font before it is cut; a value keeps every digit and its sign inside the tile.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/controller.h"
#include "app/frames.h"
#include "app/main_window.h"
#include "app/sampling.h"
#include "support/frame_time.h"
#include "support/input_support.h"
#include "support/main_window.h"
#include "support/work_dir.h"
#include "winsim/control.h"

namespace {

class TileLabelTest : public ::testing::Test {
protected:
    monitor_state* state = nullptr;
    test_support::scoped_work_dir work_dir;

    void SetUp() override {
        winsim::reset();
        state = new monitor_state();
        ASSERT_NE(test_support::open_main_window(state), nullptr);
        state->start_button_rect = {300, 550, 500, 590};
    }
    void TearDown() override {
        release_resources(state);
        DestroyWindow(state->hwnd);
        winsim::pump();
        delete state;
        winsim::reset();
    }
    void name_row(int i, const char* name) {
        std::snprintf(state->inputs[i].name, sizeof(state->inputs[i].name), "%s", name);
    }
    void paint() {
        ShowWindow(state->hwnd, SW_SHOW);
        InvalidateRect(state->hwnd, nullptr, FALSE);
        UpdateWindow(state->hwnd);
    }
    const winsim::text_run* run_inside(const RECT& box) const {
        for (const winsim::text_run& run : winsim::frame_texts(state->hwnd)) {
            if (run.rect.left >= box.left && run.rect.right <= box.right && run.rect.top >= box.top &&
                run.rect.bottom <= box.bottom) {
                return &run;
            }
        }
        return nullptr;
    }
};

TEST_F(TileLabelTest, ALabelTakesThePitchAndShrinksAStepOnlyWhereItMustThenEndsInAnEllipsis) {
    test_support::fill_button_rows(state, 4, "Test Pad");
    // winsim's Arial is half its height wide a character: 6 px at -12, 5 px at -10, and the
    // label box is 76 px. Twelve characters fit at -12, thirteen only at -10.
    const struct {
        const char* name;
        int height;
    } cases[] = {
        {"Left Trigger", -12},
        {"Right Trigger", -10},
        {"DPad Down", -12},
        {"A name that fits in no font at all", -10},
    };
    for (int i = 0; i < 4; ++i) name_row(i, cases[i].name);
    paint();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].name);
        const winsim::text_run* run = nullptr;
        for (const winsim::text_run& r : winsim::frame_texts(state->hwnd)) {
            if (r.rect.top == 155 && r.rect.left == 7 + 80 * i) run = &r;
        }
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->rect.right, 83 + 80 * i) << "the pitch less 4 px, centred under the tile";
        EXPECT_EQ(run->height, cases[i].height);
        EXPECT_EQ(run->format, static_cast<UINT>(DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS));
    }
}

// The font a label fitted in is remembered for its text only: renamed, it is measured again.
TEST_F(TileLabelTest, ARenamedLabelIsFittedAgain) {
    test_support::fill_button_rows(state, 1, "Test Pad");
    const struct {
        const char* name;
        int height;
    } steps[] = {{"DPad Down", -12}, {"Right Trigger", -10}, {"Right Trigger", -10}, {"Left Trigger", -12}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        name_row(0, step.name);
        repaint_whole_view(state);
        render_next_frame(state);
        paint();
        const winsim::text_run* run = nullptr;
        for (const winsim::text_run& r : winsim::frame_texts(state->hwnd)) {
            if (r.rect.top == 155 && r.rect.left == 7) run = &r;
        }
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->height, step.height);
    }
}

// A 32-bit signed axis: its extremes are eleven characters, wider than a tile in the label font.
test_support::bytes wide_axis_descriptor() {
    test_support::descriptor_builder d;
    d.application(1, 4).usage_page(1).usage(0x30).logical(INT32_MIN, INT32_MAX).report_size(32).report_count(1)
        .input(test_support::input_variable).end_collection();
    return d.data();
}

test_support::bytes wide_axis_report(int32_t x) {
    const uint32_t u = static_cast<uint32_t>(x);
    return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u >> 16),
            static_cast<unsigned char>(u >> 24)};
}

TEST_F(TileLabelTest, AValueKeepsItsSignAndEveryDigitInsideTheTile) {
    register_raw_input(state);
    HANDLE device = winsim::add_hid_device(wide_axis_descriptor(), "Wide Axis")[0];
    discover_controller(state);
    ShowWindow(state->hwnd, SW_SHOW);
    winsim::pump();
    ASSERT_EQ(test_support::row_names(*state), "AXIS48");
    const RECT tile = layout_tile_rect(current_view_layout(state), 0);
    // At -12 a character is 6 px, at -10 5 px, at -8 4 px; the text box is the tile less its frame (48 px).
    const struct {
        int32_t value;
        const char* text;
        int height;
    } cases[] = {
        {0, "0", -12},
        {-32768, "-32768", -12},
        {-2000000, "-2000000", -12},
        {-20000000, "-20000000", -10},
        {INT32_MIN, "-2147483648", -8},
        {INT32_MAX, "2147483647", -8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        winsim::send_report(device, wide_axis_report(c.value));
        winsim::pump();
        winsim::advance(test_support::frame_ms);
        winsim::pump();
        const winsim::text_run* run = run_inside(tile);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->text, c.text);
        EXPECT_EQ(run->height, c.height);
        EXPECT_LE(static_cast<int>(std::strlen(c.text)) * (-c.height / 2), run->rect.right - run->rect.left)
            << "the whole number fits its box in the font drawn";
    }
}

// A pad posing as a DualShock 4 (054c:05c4) with the shape Wine gives a joystick: 13 buttons,
// X, Y, Z, Rx, Ry, Rz and a hat. Its printed names sit inside the tiles, small, above where a
// value's text goes; the labels under the tiles stay as they are.
TEST_F(TileLabelTest, ThePrintedNameSitsInsideTheTileAndTheLabelUnderItStays) {
    test_support::synthetic_pad pad;
    pad.buttons = 13;
    pad.axes = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35};
    pad.hat = true;
    winsim::add_hid_device(pad.descriptor(), winsim::hid_interface_path(0x054C, 0x05C4).c_str(), 0x054C, 0x05C4,
                           L"Wireless Controller");
    discover_controller(state);
    fit_main_window(state);
    paint();
    const struct {
        const char* label;
        const char* printed;
    } cases[] = {{"BTN1", "Square"}, {"BTN2", "Cross"},  {"BTN10", "Options"}, {"BTN13", "PS"},
                 {"AXIS48", "LX"},   {"AXIS51", "L2"},   {"AXIS53", "RY"},     {"LEFT", "Left"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int i = test_support::row_index(*state, c.label);
        ASSERT_GE(i, 0);
        const view_layout layout = current_view_layout(state);
        const RECT tile = layout_tile_rect(layout, i);
        const winsim::text_run* printed = run_inside(RECT{tile.left, tile.top, tile.right, tile.top + 25});
        ASSERT_NE(printed, nullptr);
        EXPECT_EQ(printed->text, c.printed);
        EXPECT_EQ(printed->height, -10);
        const winsim::text_run* label = run_inside(layout_label_rect(layout, i));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, c.label);
    }
    // An XInput pad's labels already are its printed names: nothing more in its tiles.
    TearDown();
    SetUp();
    winsim::install_xinput("xinput1_4.dll");
    winsim::set_pad(0, true);
    discover_controller(state);
    fit_main_window(state);
    paint();
    const RECT tile = layout_tile_rect(current_view_layout(state), 0);
    EXPECT_EQ(run_inside(RECT{tile.left, tile.top, tile.right, tile.top + 25}), nullptr);
}

}  // namespace
