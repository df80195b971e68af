// The selection prompt the main view shows while the mapping window waits for tiles.
#include "support/view_paint_fixture.h"

#include "input/pad_names.h"
#include "view/display_list.h"
#include "view/frame_build.h"

namespace {

using namespace test_support;

class SelectionPromptTest : public ViewPaintTest {
protected:
    RECT panel = {};

    void SetUp() override {
        ViewPaintTest::SetUp();
        fill_rows(20);
        state.mapping_window_shown = 1;
        show_mapping_window(&state);
        ASSERT_NE(state.mapping_hwnd, nullptr);
        winsim::window_info info;
        ASSERT_TRUE(winsim::get_window(state.mapping_hwnd, &info));
        panel = info.client_rect;
        ASSERT_GT(panel.right, 100);
        ASSERT_GT(panel.bottom, 100);
        state.mapping.selecting = 1;
        state.mapping.pending_operation = mapping_type::duplicate;
    }

    RECT prompt_rect() const { return RECT{10, 10, panel.right - 10, 60}; }
};

TEST_F(SelectionPromptTest, PanelCoversTheTopLeftAndIsEmptyBeforeASource) {
    paint();
    EXPECT_TRUE(area_is(panel, background));
    // Just right of and below the panel the view shows through.
    EXPECT_EQ(px(20 + 80 * 5 + 25, 125), white);
    EXPECT_EQ(find_text_at(RECT{20, 20, 264, 50}), nullptr);  // the state line, under the panel whole
    EXPECT_EQ(find_text_at(prompt_rect()), nullptr);
}

TEST_F(SelectionPromptTest, PromptFollowsThePendingOperationAndThePair) {
    const struct {
        mapping_type operation;
        int source;
        int target;
        const char* prompt;
    } cases[] = {
        {mapping_type::duplicate, 1, -1, "Source: BTN2\nSelect target to duplicate to"},
        {mapping_type::swap, 1, -1, "Source: BTN2\nSelect target to swap with"},
        {static_cast<mapping_type>(0), 6, -1, "Source: BTN7\nSelect target to swap with"},
        {mapping_type::duplicate, 1, 4, "Mapping: BTN2 -> BTN5"},
        {mapping_type::swap, 19, 0, "Mapping: BTN20 -> BTN1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        state.mapping.pending_operation = c.operation;
        state.mapping.selected_source = c.source;
        state.mapping.selected_target = c.target;
        paint();
        const winsim::text_run* run = find_text_at(prompt_rect());
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->text, c.prompt);
        EXPECT_EQ(run->format, static_cast<UINT>(DT_CENTER | DT_VCENTER));
        EXPECT_EQ(run->color, black);
        EXPECT_EQ(run->height, -16);
        EXPECT_EQ(run->bk_mode, TRANSPARENT);
        // Nothing drawn after the prompt covers it. (A frame shows its changed rectangles one
        // by one, so texts elsewhere may come later in the screen's list.)
        const RECT at = prompt_rect();
        for (const winsim::text_run* later = run + 1; later <= &texts().back(); ++later) {
            const bool overlaps = later->rect.left < at.right && at.left < later->rect.right &&
                                  later->rect.top < at.bottom && at.top < later->rect.bottom;
            EXPECT_FALSE(overlaps) << later->text;
        }
    }
}

TEST_F(SelectionPromptTest, NoPanelWhileTheWindowIsNotMeantToBeShown) {
    state.mapping.selected_source = 1;
    state.mapping_window_shown = 0;
    paint();
    expect_tile(0, white);
    expect_tile(1, source_green);
    EXPECT_EQ(find_text("Source: BTN2\nSelect target to duplicate to"), nullptr);

    // And no panel without a selection, even with the window shown.
    state.mapping_window_shown = 1;
    state.mapping.selecting = 0;
    paint();
    expect_tile(0, white);
}

// Where the controller's row names the tiles, the prompt says the printed names beside the labels.
TEST(SelectionPromptNames, ThePrintedNamesFollowTheLabels) {
    input_entry rows[3] = {};
    const char* labels[3] = {"BTN1", "BTN2", "BTN3"};
    for (int i = 0; i < 3; ++i) std::snprintf(rows[i].name, sizeof(rows[i].name), "%s", labels[i]);
    pad_layout pad{};
    pad.kind = pad_layout_kind::row;
    std::snprintf(pad.long_names[0], pad_long_name_size, "Square");
    std::snprintf(pad.long_names[1], pad_long_name_size, "Cross");
    mapping_state mapping{};
    mapping.selecting = 1;
    mapping.pending_operation = mapping_type::swap;
    view_model m{};
    m.inputs = rows;
    m.rows = 3;
    m.input_state_text = "000";
    m.pad = &pad;
    const device_identity identity{};
    m.identity = &identity;
    m.device_name = "";
    m.mapping = &mapping;
    m.mapping_window_shown = 1;
    m.overlay_known = 1;
    m.overlay_width = 300;
    m.overlay_height = 100;
    m.layout = compute_view_layout(3, 96);
    const struct {
        int source, target;
        pad_layout_kind kind;
        const char* prompt;
    } cases[] = {
        {1, -1, pad_layout_kind::row, "Source: BTN2 (Cross)\nSelect target to swap with"},
        {1, 0, pad_layout_kind::row, "Mapping: BTN2 (Cross) -> BTN1 (Square)"},
        {2, 1, pad_layout_kind::row, "Mapping: BTN3 -> BTN2 (Cross)"},
        // Names of a device without a row are DirectInput's: the labels say as much.
        {1, 0, pad_layout_kind::none, "Mapping: BTN2 -> BTN1"},
    };
    auto* frame = new display_list;
    for (const auto& c : cases) {
        pad.kind = c.kind;
        mapping.selected_source = c.source;
        mapping.selected_target = c.target;
        build_frame(m, frame);
        char text[256];
        item_text(*frame, slot_overlay_prompt, text, sizeof(text));
        EXPECT_STREQ(text, c.prompt);
    }
    delete frame;
}

}  // namespace
