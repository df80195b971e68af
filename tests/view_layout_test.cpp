// The view's geometry as a function of the row count: the fixed places of a small controller,
// the moved button of a large one, and that no two things on screen ever cover each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/view_boxes.h"
#include "view/layout.h"

using test_support::layout_element_box;
using test_support::layout_rect_of;
using test_support::layout_tile_box;
using test_support::view_element;
using test_support::view_elements_show_together;

namespace {

std::string show(const RECT& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

::testing::AssertionResult is_rect(const RECT& got, const RECT& want) {
    if (got.left == want.left && got.top == want.top && got.right == want.right && got.bottom == want.bottom) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << show(got) << " is not " << show(want);
}

bool overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && inner.left < inner.right && inner.top < inner.bottom;
}

const char* const element_names[] = {"state text", "device text", "device counts", "rate line", "start button", "last result",
                                     "analysis", "top rate", "meter frame", "rate text", "armed prompt",
                                     "countdown", "live count"};
static_assert(sizeof(element_names) / sizeof(element_names[0]) == static_cast<size_t>(view_element::count_),
              "a name for every element");

}  // namespace

TEST(ViewLayout, UpTo32RowsEverythingStandsWhereItAlwaysHas) {
    for (int rows : {1, 8, 20, 24, 25, 32}) {
        SCOPED_TRACE(rows);
        const view_layout l = compute_view_layout(rows, 96);
        const LONG r = (rows + 7) / 8;
        EXPECT_EQ(l.grid_rows, r);
        EXPECT_EQ(l.client_width, 800);
        EXPECT_EQ(l.client_height, 700);
        // As wide as its digits can be: 12 px each and 4 to spare.
        EXPECT_TRUE(is_rect(l.state_text, {20, 20, 20 + 12 * rows + 4, 50}));
        // Beside the meter (it reaches y = 480) the device text stops 10 px short of its frame.
        const LONG right = r <= 3 ? 730 : 760;
        EXPECT_TRUE(is_rect(l.device_text, {20, 170 + 80 * r, right, 250 + 80 * r}));
        EXPECT_TRUE(is_rect(l.device_counts, {20, 190 + 80 * r, right, 250 + 80 * r}));
        EXPECT_TRUE(is_rect(l.rate_line, {20, 210 + 80 * r, right, 230 + 80 * r}));
        EXPECT_TRUE(is_rect(l.start_button, {300, 550, 500, 590}));
        EXPECT_TRUE(is_rect(l.last_result, {20, 600, 760, 630}));
        EXPECT_TRUE(is_rect(l.analysis, {20, 630, 760, 670}));
        EXPECT_TRUE(is_rect(l.top_rate, {660, 55, 820, 75}));
        EXPECT_TRUE(is_rect(l.meter_frame, {740, 80, 780, 480}));
        EXPECT_TRUE(is_rect(layout_meter_bar(l, 280), {742, 280, 778, 480}));
        EXPECT_TRUE(is_rect(l.rate_text, {680, 270, 735, 290}));
        EXPECT_TRUE(is_rect(l.armed_prompt, {20, 80, 760, 110}));
        EXPECT_TRUE(is_rect(l.countdown, {620, 20, 780, 70}));
        EXPECT_TRUE(is_rect(l.live_count, {20, 80, 600, 110}));
    }
}

TEST(ViewLayout, TilesSitEightToARowOnAn80PixelPitch) {
    const struct {
        int index;
        RECT tile;
        RECT label;
    } cases[] = {
        {0, {20, 100, 70, 150}, {7, 155, 83, 175}},
        {7, {580, 100, 630, 150}, {567, 155, 643, 175}},
        {8, {20, 180, 70, 230}, {7, 235, 83, 255}},
        {63, {580, 660, 630, 710}, {567, 715, 643, 735}},
    };
    for (int rows : {8, 64}) {
        const view_layout l = compute_view_layout(rows, 96);
        for (const auto& c : cases) {
            EXPECT_TRUE(is_rect(layout_tile_rect(l, c.index), c.tile)) << c.index;
            EXPECT_TRUE(is_rect(layout_label_rect(l, c.index), c.label)) << c.index;
        }
    }
}

TEST(ViewLayout, From33RowsTheButtonFollowsTheDeviceTextAndTheWindowGrows) {
    const struct {
        int rows;
        LONG device_top;
        LONG button_top;
        LONG client_height;
    } cases[] = {
        {33, 570, 630, 770}, {40, 570, 630, 770}, {41, 650, 710, 850}, {48, 650, 710, 850},
        {52, 730, 790, 930}, {56, 730, 790, 930}, {64, 810, 870, 1010},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        const view_layout l = compute_view_layout(c.rows, 96);
        EXPECT_TRUE(is_rect(l.device_text, {20, c.device_top, 760, c.device_top + 80}));
        EXPECT_TRUE(is_rect(l.device_counts, {20, c.device_top + 20, 760, c.device_top + 80}));
        EXPECT_TRUE(is_rect(l.rate_line, {20, c.device_top + 40, 760, c.device_top + 60}));
        EXPECT_TRUE(is_rect(l.start_button, {300, c.button_top, 500, c.button_top + 40}));
        EXPECT_TRUE(is_rect(l.last_result, {20, c.button_top + 50, 760, c.button_top + 80}));
        EXPECT_TRUE(is_rect(l.analysis, {20, c.button_top + 80, 760, c.button_top + 120}));
        EXPECT_EQ(l.client_width, 800);
        // 20 px under the lowest lines, the analysis under the result line.
        EXPECT_EQ(l.client_height, c.client_height);
        EXPECT_EQ(l.client_height, l.analysis.bottom + 20);
        // The right-hand column does not move.
        EXPECT_TRUE(is_rect(l.meter_frame, {740, 80, 780, 480}));
        EXPECT_TRUE(is_rect(l.countdown, {620, 20, 780, 70}));
    }
}

TEST(ViewLayout, RowsOutsideTheTableAreLaidOutAsItsEnds) {
    EXPECT_EQ(compute_view_layout(-5, 96).rows, 0);
    EXPECT_EQ(compute_view_layout(-5, 96).grid_rows, 0);
    EXPECT_EQ(compute_view_layout(1000, 96).rows, 128);
    EXPECT_TRUE(is_rect(compute_view_layout(1000, 96).start_button, compute_view_layout(128, 96).start_button));
}

TEST(ViewLayout, NothingCoversAnythingElseAndEverythingIsInsideTheClientArea) {
    for (UINT dpi : {96u, 120u, 144u, 192u})
    for (int rows : {0, 1, 8, 32, 33, 40, 48, 52, 56, 64, 65, 100, 128}) {
        SCOPED_TRACE("rows " + std::to_string(rows) + " at " + std::to_string(dpi) + " DPI");
        const view_layout l = compute_view_layout(rows, dpi);
        const RECT client = {0, 0, l.client_width, l.client_height};

        struct element {
            std::string name;
            RECT box;
            int kind;  // -1 for a tile, else the view_element
        };
        std::vector<element> shown;
        for (int i = 0; i < rows; ++i) {
            shown.push_back({"tile " + std::to_string(i), layout_tile_box(l, i), -1});
        }
        for (int e = 0; e < static_cast<int>(view_element::count_); ++e) {
            const auto which = static_cast<view_element>(e);
            const RECT box = layout_element_box(l, which);
            // DrawText clips to its rectangle, so a text can never cover more than that.
            EXPECT_TRUE(inside(box, layout_rect_of(l, which)) || which == view_element::top_rate)
                << element_names[e] << " " << show(box);
            shown.push_back({element_names[e], box, e});
        }
        for (size_t a = 0; a < shown.size(); ++a) {
            EXPECT_TRUE(inside(shown[a].box, client)) << shown[a].name << " " << show(shown[a].box);
            for (size_t b = a + 1; b < shown.size(); ++b) {
                if (shown[a].kind >= 0 && shown[b].kind >= 0 &&
                    !view_elements_show_together(static_cast<view_element>(shown[a].kind),
                                                 static_cast<view_element>(shown[b].kind))) {
                    continue;
                }
                EXPECT_FALSE(overlap(shown[a].box, shown[b].box))
                    << shown[a].name << " " << show(shown[a].box) << " and " << shown[b].name << " "
                    << show(shown[b].box);
            }
        }
    }
}

TEST(ViewLayout, ARunningTestAndAnIdlePanelShareNoFrame) {
    EXPECT_FALSE(view_elements_show_together(view_element::countdown, view_element::start_button));
    EXPECT_FALSE(view_elements_show_together(view_element::armed_prompt, view_element::live_count));
    EXPECT_FALSE(view_elements_show_together(view_element::live_count, view_element::last_result));
    EXPECT_TRUE(view_elements_show_together(view_element::countdown, view_element::state_text));
    EXPECT_TRUE(view_elements_show_together(view_element::start_button, view_element::device_text));
    EXPECT_TRUE(view_elements_show_together(view_element::live_count, view_element::meter_frame));
}

// The places of the first tests above at 125%, 150% and 200%: each figure times 1.25, 1.5 or 2,
// rounded to the nearest pixel with halves away from zero, as MulDiv rounds.
TEST(ViewLayout, AtAnyDpiEveryRectangleIsIts96DpiRectangleScaled) {
    struct tile_place {
        int index;
        RECT tile;
        RECT label;
    };
    const struct {
        int rows;
        int grid_rows;
        UINT dpi;
        LONG client_width;
        LONG client_height;
        RECT elements[static_cast<int>(view_element::count_)];  // in view_element's order
        std::vector<tile_place> tiles;
        RECT meter_bar_at_280;
    } cases[] = {
        // clang-format off
        {8, 1, 120, 1000, 875,
         {{25, 25, 150, 63}, {25, 313, 913, 413}, {25, 338, 913, 413}, {25, 363, 913, 388}, {375, 688, 625, 738},
          {25, 750, 950, 788}, {25, 788, 950, 838}, {825, 69, 1025, 94}, {925, 100, 975, 600}, {850, 338, 919, 363},
          {25, 100, 950, 138}, {775, 25, 975, 88}, {25, 100, 750, 138}},
         {{0, {25, 125, 88, 188}, {9, 194, 104, 219}}, {7, {725, 125, 788, 188}, {709, 194, 804, 219}}},
         {928, 350, 973, 600}},
        {8, 1, 144, 1200, 1050,
         {{30, 30, 180, 75}, {30, 375, 1095, 495}, {30, 405, 1095, 495}, {30, 435, 1095, 465}, {450, 825, 750, 885},
          {30, 900, 1140, 945}, {30, 945, 1140, 1005}, {990, 83, 1230, 113}, {1110, 120, 1170, 720},
          {1020, 405, 1103, 435}, {30, 120, 1140, 165}, {930, 30, 1170, 105}, {30, 120, 900, 165}},
         {{0, {30, 150, 105, 225}, {11, 233, 125, 263}}, {7, {870, 150, 945, 225}, {851, 233, 965, 263}}},
         {1113, 420, 1167, 720}},
        {8, 1, 192, 1600, 1400,
         {{40, 40, 240, 100}, {40, 500, 1460, 660}, {40, 540, 1460, 660}, {40, 580, 1460, 620},
          {600, 1100, 1000, 1180}, {40, 1200, 1520, 1260}, {40, 1260, 1520, 1340}, {1320, 110, 1640, 150},
          {1480, 160, 1560, 960}, {1360, 540, 1470, 580}, {40, 160, 1520, 220}, {1240, 40, 1560, 140},
          {40, 160, 1200, 220}},
         {{0, {40, 200, 140, 300}, {14, 310, 166, 350}}, {7, {1160, 200, 1260, 300}, {1134, 310, 1286, 350}}},
         {1484, 560, 1556, 960}},
        {64, 8, 120, 1000, 1263,
         {{25, 25, 950, 63}, {25, 1013, 950, 1113}, {25, 1038, 950, 1113}, {25, 1063, 950, 1088},
          {375, 1088, 625, 1138}, {25, 1150, 950, 1188}, {25, 1188, 950, 1238}, {825, 69, 1025, 94},
          {925, 100, 975, 600}, {850, 338, 919, 363}, {25, 100, 950, 138}, {775, 25, 975, 88}, {25, 100, 750, 138}},
         {{0, {25, 125, 88, 188}, {9, 194, 104, 219}}, {7, {725, 125, 788, 188}, {709, 194, 804, 219}},
          {8, {25, 225, 88, 288}, {9, 294, 104, 319}}, {63, {725, 825, 788, 888}, {709, 894, 804, 919}}},
         {928, 350, 973, 600}},
        {64, 8, 144, 1200, 1515,
         {{30, 30, 1140, 75}, {30, 1215, 1140, 1335}, {30, 1245, 1140, 1335}, {30, 1275, 1140, 1305},
          {450, 1305, 750, 1365}, {30, 1380, 1140, 1425}, {30, 1425, 1140, 1485}, {990, 83, 1230, 113},
          {1110, 120, 1170, 720}, {1020, 405, 1103, 435}, {30, 120, 1140, 165}, {930, 30, 1170, 105},
          {30, 120, 900, 165}},
         {{0, {30, 150, 105, 225}, {11, 233, 125, 263}}, {7, {870, 150, 945, 225}, {851, 233, 965, 263}},
          {8, {30, 270, 105, 345}, {11, 353, 125, 383}}, {63, {870, 990, 945, 1065}, {851, 1073, 965, 1103}}},
         {1113, 420, 1167, 720}},
        {64, 8, 192, 1600, 2020,
         {{40, 40, 1520, 100}, {40, 1620, 1520, 1780}, {40, 1660, 1520, 1780}, {40, 1700, 1520, 1740},
          {600, 1740, 1000, 1820}, {40, 1840, 1520, 1900}, {40, 1900, 1520, 1980}, {1320, 110, 1640, 150},
          {1480, 160, 1560, 960}, {1360, 540, 1470, 580}, {40, 160, 1520, 220}, {1240, 40, 1560, 140},
          {40, 160, 1200, 220}},
         {{0, {40, 200, 140, 300}, {14, 310, 166, 350}}, {7, {1160, 200, 1260, 300}, {1134, 310, 1286, 350}},
          {8, {40, 360, 140, 460}, {14, 470, 166, 510}}, {63, {1160, 1320, 1260, 1420}, {1134, 1430, 1286, 1470}}},
         {1484, 560, 1556, 960}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("rows " + std::to_string(c.rows) + " at " + std::to_string(c.dpi) + " DPI");
        const view_layout l = compute_view_layout(c.rows, c.dpi);
        EXPECT_EQ(l.dpi, c.dpi);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_EQ(l.grid_rows, c.grid_rows);
        EXPECT_EQ(l.client_width, c.client_width);
        EXPECT_EQ(l.client_height, c.client_height);
        for (int e = 0; e < static_cast<int>(view_element::count_); ++e) {
            EXPECT_TRUE(is_rect(layout_rect_of(l, static_cast<view_element>(e)), c.elements[e])) << element_names[e];
        }
        for (const tile_place& t : c.tiles) {
            EXPECT_TRUE(is_rect(layout_tile_rect(l, t.index), t.tile)) << t.index;
            EXPECT_TRUE(is_rect(layout_label_rect(l, t.index), t.label)) << t.index;
        }
        EXPECT_TRUE(is_rect(layout_meter_bar(l, 280), c.meter_bar_at_280));
    }
}

TEST(ViewLayout, ScaledPlacesRoundToTheNearestPixelWithHalvesAwayFromZero) {
    // 150%: every figure times 1.5, x.5 rounding up.
    const view_layout l144 = compute_view_layout(18, 144);
    EXPECT_EQ(l144.client_width, 1200);
    EXPECT_EQ(l144.client_height, 1050);
    EXPECT_TRUE(is_rect(layout_tile_rect(l144, 0), {30, 150, 105, 225}));
    EXPECT_TRUE(is_rect(layout_label_rect(l144, 0), {11, 233, 125, 263}));  // 10.5, 232.5, 124.5 and 262.5
    EXPECT_TRUE(is_rect(layout_tile_rect(l144, 17), {150, 390, 225, 465}));
    EXPECT_TRUE(is_rect(l144.start_button, {450, 825, 750, 885}));
    EXPECT_TRUE(is_rect(l144.meter_frame, {1110, 120, 1170, 720}));
    // 125%: 70 * 1.25 = 87.5 becomes 88, 155 * 1.25 = 193.75 becomes 194.
    const view_layout l120 = compute_view_layout(8, 120);
    EXPECT_TRUE(is_rect(layout_tile_rect(l120, 0), {25, 125, 88, 188}));
    EXPECT_TRUE(is_rect(layout_label_rect(l120, 0), {9, 194, 104, 219}));  // 8.75 and 103.75
    EXPECT_EQ(l120.client_width, 1000);
    EXPECT_EQ(l120.client_height, 875);
    // 200%, and a DPI of 0 (no window yet) is 96.
    EXPECT_TRUE(is_rect(layout_tile_rect(compute_view_layout(64, 192), 63), {1160, 1320, 1260, 1420}));
    EXPECT_TRUE(is_rect(layout_tile_rect(compute_view_layout(64, 0), 63), {580, 660, 630, 710}));
    EXPECT_EQ(compute_view_layout(64, 0).dpi, 96u);
}
