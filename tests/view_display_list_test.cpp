// What a frame draws again: the places that changed between two frames, and whatever overlaps them.
#include <gtest/gtest.h>

#include <vector>

#include "view/display_list.h"

namespace {

constexpr RECT client = {0, 0, 800, 700};

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Two tiles far apart, a text that overlaps tile 0, and a text that overlaps that text only.
void base_frame(display_list* f) {
    clear_display_list(f);
    put_fill(f, tile_slot(0), RECT{20, 100, 70, 150}, 0xFFFFFF, true);
    put_fill(f, tile_slot(7), RECT{580, 100, 630, 150}, 0xFFFFFF, true);
    put_text(f, slot_live_count, RECT{20, 80, 300, 110}, "Count: 1", 0, 0, nullptr);
    put_text(f, slot_state_text, RECT{250, 20, 400, 90}, "00000000", 0, 0, nullptr);
}

struct repaint {
    int count;
    std::vector<RECT> rects;
    std::vector<int> drawn;
};

repaint collect(const display_list& shown, const display_list& next) {
    RECT rects[16];
    bool redraw[view_slot_count];
    repaint r;
    r.count = collect_repaint(shown, next, client, rects, 16, redraw);
    r.rects.assign(rects, rects + (r.count > 0 ? r.count : 0));
    for (int s = 0; s < view_slot_count; ++s) {
        if (redraw[s]) r.drawn.push_back(s);
    }
    return r;
}

TEST(DisplayListTest, SameFramesDrawNothing) {
    display_list a, b;
    base_frame(&a);
    base_frame(&b);
    const repaint r = collect(a, b);
    EXPECT_EQ(r.count, 0);
    EXPECT_TRUE(r.drawn.empty());
}

TEST(DisplayListTest, ALoneChangeDrawsItselfOnly) {
    display_list a, b;
    base_frame(&a);
    base_frame(&b);
    put_fill(&b, tile_slot(7), RECT{580, 100, 630, 150}, 0x0000FF, true);
    const repaint r = collect(a, b);
    ASSERT_EQ(r.count, 1);
    EXPECT_TRUE(same(r.rects[0], RECT{580, 100, 630, 150}));
    EXPECT_EQ(r.drawn, (std::vector<int>{tile_slot(7)}));
}

TEST(DisplayListTest, WhatOverlapsAChangeIsDrawnAgainAndSoIsWhatOverlapsThat) {
    display_list a, b;
    base_frame(&a);
    base_frame(&b);
    put_fill(&b, tile_slot(0), RECT{20, 100, 70, 150}, 0x0000FF, true);
    const repaint r = collect(a, b);
    // The tile, the count line over its top, and the state line that reaches into the count line.
    EXPECT_EQ(r.drawn, (std::vector<int>{tile_slot(0), slot_live_count, slot_state_text}));
    EXPECT_EQ(r.count, 3);
}

TEST(DisplayListTest, AnItemThatGoesLeavesItsPlaceToTheBackground) {
    display_list a, b;
    base_frame(&a);
    base_frame(&b);
    b.items[slot_live_count] = view_item{};
    const repaint r = collect(a, b);
    // Its old place is filled; the tile and the state line it overlapped are drawn over it again.
    EXPECT_TRUE(same(r.rects[0], RECT{20, 80, 300, 110}));
    EXPECT_EQ(r.drawn, (std::vector<int>{tile_slot(0), slot_state_text}));
}

TEST(DisplayListTest, ATextThatChangesOnlyInItsCharactersIsAChange) {
    display_list a, b;
    base_frame(&a);
    base_frame(&b);
    b.items[slot_state_text] = view_item{};
    put_text(&b, slot_state_text, RECT{250, 20, 400, 90}, "00000001", 0, 0, nullptr);
    EXPECT_FALSE(same_item(a, b, slot_state_text));
    EXPECT_TRUE(same_item(a, b, slot_live_count));
    EXPECT_GT(collect(a, b).count, 0);
}

TEST(DisplayListTest, MoreRectanglesThanRoomRepaintTheWholeClientArea) {
    display_list a, b;
    clear_display_list(&a);
    clear_display_list(&b);
    for (int i = 0; i < 40; ++i) {
        const LONG left = 20 + 15 * i;
        put_fill(&b, tile_slot(i), RECT{left, 100, left + 10, 110}, 0xFFFFFF, true);
    }
    const repaint r = collect(a, b);
    ASSERT_EQ(r.count, 1);
    EXPECT_TRUE(same(r.rects[0], client));
    EXPECT_EQ(r.drawn.size(), 40u);
}

}  // namespace
