// The measurements' pieces of the main view that are plain arithmetic: the value bar of a tile.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "view/measure_view.h"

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
        const value_bar bar = value_bar_for(tile, c.position, c.rest);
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

}  // namespace
