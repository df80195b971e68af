// A frame of the main view built from a view model made by hand: what each state of the program
// puts in the display list, with no window, no device and no clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mapping/mapping_table.h"
#include "platform/palette.h"
#include "view/frame_build.h"
#include "view/layout.h"

namespace {

struct model_parts {
    input_entry rows[max_inputs];
    char states[max_inputs + 1];
    mapping_state mapping;
    device_identity identity;
    press_log presses;
};

// Three button rows of a HID device known by its path, nothing pressed, no test, 96 DPI.
view_model three_buttons(model_parts* p) {
    std::memset(p, 0, sizeof(*p));
    for (int i = 0; i < 3; ++i) {
        p->rows[i].kind = input_kind::button;
        p->rows[i].code = i + 1;
        std::snprintf(p->rows[i].name, sizeof(p->rows[i].name), "BTN%d", i + 1);
    }
    std::snprintf(p->states, sizeof(p->states), "000");
    init_mapping(&p->mapping);
    view_model m;
    std::memset(&m, 0, sizeof(m));
    m.inputs = p->rows;
    m.rows = 3;
    m.input_state_text = p->states;
    m.layout = compute_view_layout(3, 96);
    m.area = RECT{0, 0, 800, 700};
    m.best_rate = 10.0f;
    m.presses = &p->presses;
    m.input_source = input_source::hid;
    m.device_name = "pad-path";
    m.identity = &p->identity;
    m.battery_percent = -1;
    m.mapping = &p->mapping;
    return m;
}

// A selection under way with the mapping window shown, its panel 300 by 80.
void select(view_model& m, model_parts* p, int source, int target) {
    p->mapping.selecting = 1;
    p->mapping.selected_source = source;
    p->mapping.selected_target = target;
    m.mapping_window_shown = 1;
    m.overlay_known = 1;
    m.overlay_width = 300;
    m.overlay_height = 80;
}

void press(model_parts* p, int row) {
    p->rows[row].state = 1;
    p->states[row] = '1';
}

constexpr int any_color = -1;

struct item_want {
    int slot;
    item_kind kind;  // none: the slot holds nothing in this frame
    const char* text;  // null: not checked
    long color = any_color;
};

struct frame_case {
    const char* what;
    std::function<void(view_model&, model_parts*)> change;
    std::vector<item_want> items;
};

std::string text_of(const display_list& list, int slot) {
    char text[512];
    item_text(list, slot, text, sizeof(text));
    return text;
}

TEST(FrameFromModel, EachStateGivesItsItems) {
    const item_kind none = item_kind::none;
    const item_kind text = item_kind::text;
    const item_kind framed = item_kind::framed;
    const item_kind fill = item_kind::fill;
    const frame_case cases[] = {
        {"no controller: the splash alone",
         [](view_model& m, model_parts*) { m.rows = 0; },
         {{slot_splash_title, text, "QZ Vantorel"},
          {slot_splash_notice, text, "No controller found - connect one"},
          {tile_slot(0), none, nullptr},
          {slot_device_text, none, nullptr},
          {slot_button, none, nullptr},
          {slot_state_text, none, nullptr}}},
        {"a controller at rest",
         [](view_model&, model_parts*) {},
         {{tile_slot(0), framed, nullptr, palette::idle_tile},
          {label_slot(2), text, "BTN3"},
          {tile_slot(3), none, nullptr},
          {slot_device_text, text, "Device: pad-path"},
          {slot_device_counts, text, "Inputs: 3 (3 buttons, 0 values)"},
          {slot_state_text, text, "000"},
          {slot_button, framed, nullptr},
          {slot_button_caption, text, "Start Input Test"},
          {slot_armed_prompt, none, nullptr},
          {slot_countdown, none, nullptr},
          {slot_last_result, none, nullptr},
          {slot_splash_title, none, nullptr}}},
        {"a button held",
         [](view_model&, model_parts* p) { press(p, 1); },
         {{tile_slot(0), framed, nullptr, palette::idle_tile},
          {tile_slot(1), framed, nullptr, palette::active_tile},
          {slot_state_text, text, "010"}}},
        {"armed", [](view_model& m, model_parts*) { m.test_ready = 1; },
         {{slot_armed_prompt, text, "Press any button or move joystick to start test..."},
          {slot_button_caption, text, "Start Input Test"}}},
        {"a test under way",
         [](view_model& m, model_parts*) {
             m.test_running = 1;
             m.test_input = 2;
             m.test_count = 7;
             m.test_elapsed_ms = 1500;
             m.last_test_count = 30;
         },
         {{slot_live_count, text, "Testing input 2... Count: 7"},
          {slot_countdown, text, nullptr, palette::red},
          {slot_button, none, nullptr},
          {slot_last_result, none, nullptr},
          {slot_meter_frame, framed, nullptr}}},
        {"the frame that ends a test: the meter, no button and no result yet",
         [](view_model& m, model_parts*) {
             m.test_end_frame = 1;
             m.last_test_count = 30;
         },
         {{slot_meter_frame, framed, nullptr},
          {slot_button, none, nullptr},
          {slot_last_result, none, nullptr},
          {slot_live_count, none, nullptr}}},
        {"after a test",
         [](view_model& m, model_parts*) { m.last_test_count = 30; },
         {{slot_last_result, text, "Last test: 30 actuations in 5 seconds (6.0 per second)", palette::red},
          {slot_button_caption, text, "Start Input Test"}}},
        {"a battery's charge on the device line",
         [](view_model& m, model_parts*) { m.battery_percent = 80; },
         {{slot_device_text, text, "Device: pad-path - Battery: 80%"}}},
        {"the controller gone: its rows stay, the line says so, no charge",
         [](view_model& m, model_parts*) {
             m.battery_percent = 80;
             m.controller_removed = 1;
         },
         {{slot_device_text, text, "Disconnected: pad-path"}, {tile_slot(2), framed, nullptr}}},
        {"an XInput pad with buttons beyond the table",
         [](view_model& m, model_parts*) {
             m.input_source = input_source::xinput;
             m.xinput_user = 1;
             m.not_shown.buttons = 4;
         },
         {{slot_device_text, text, "Device: XInput Controller (user 1)"},
          {slot_device_counts, text, "Inputs: 7 (7 buttons, 0 values; 4 buttons not shown)"}}},
        {"a selection's source chosen, its prompt over the view",
         [](view_model& m, model_parts* p) {
             select(m, p, 0, -1);
             p->mapping.pending_operation = mapping_type::duplicate;
             m.scroll_y = 40;
         },
         {{tile_slot(0), framed, nullptr, palette::source_tile},
          {slot_overlay_panel, fill, nullptr},
          {slot_overlay_prompt, text, "Source: BTN1\nSelect target to duplicate to"}}},
        {"a selection's two tiles, the source held: red wins",
         [](view_model& m, model_parts* p) {
             select(m, p, 0, 2);
             press(p, 0);
         },
         {{tile_slot(0), framed, nullptr, palette::active_tile},
          {tile_slot(2), framed, nullptr, palette::target_tile},
          {slot_overlay_prompt, text, "Mapping: BTN1 -> BTN3"}}},
        {"a selection while the mapping window is hidden: tiles only",
         [](view_model&, model_parts* p) {
             p->mapping.selecting = 1;
             p->mapping.selected_source = 1;
         },
         {{tile_slot(1), framed, nullptr, palette::source_tile},
          {slot_overlay_panel, none, nullptr},
          {slot_overlay_prompt, none, nullptr}}},
    };
    for (const frame_case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parts = std::make_unique<model_parts>();
        view_model m = three_buttons(parts.get());
        c.change(m, parts.get());
        auto frame = std::make_unique<display_list>();
        build_frame(m, frame.get());
        for (const item_want& w : c.items) {
            const view_item& item = frame->items[w.slot];
            EXPECT_EQ(static_cast<int>(item.kind), static_cast<int>(w.kind)) << "slot " << w.slot;
            if (w.text != nullptr) {
                EXPECT_EQ(text_of(*frame, w.slot), w.text) << "slot " << w.slot;
            }
            if (w.color != any_color) {
                EXPECT_EQ(static_cast<long>(item.color), w.color) << "slot " << w.slot;
            }
        }
    }
}

// The state line holds one character a row and goes on to a second line past its first 64;
// a line that ends early (a row count ahead of its text) ends there.
TEST(FrameFromModel, AStateLineOfMoreRowsThanALineHoldsGoesOnToASecondLine) {
    auto parts = std::make_unique<model_parts>();
    view_model m = three_buttons(parts.get());
    const struct {
        int rows;
        std::string states;
        std::string shown;
    } cases[] = {
        {64, std::string(63, '0') + "1", std::string(63, '0') + "1"},
        {70, "1" + std::string(68, '0') + "1", "1" + std::string(63, '0') + "\n" + std::string(5, '0') + "1"},
        {128, std::string(128, '1'), std::string(64, '1') + "\n" + std::string(64, '1')},
        {70, std::string(66, '0'), std::string(64, '0') + "\n00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        m.rows = c.rows;
        m.layout = compute_view_layout(c.rows, 96);
        std::memset(parts->states, 0, sizeof(parts->states));
        std::memcpy(parts->states, c.states.data(), c.states.size());
        auto frame = std::make_unique<display_list>();
        build_frame(m, frame.get());
        EXPECT_EQ(text_of(*frame, slot_state_text), c.shown);
    }
}

// The overlay panel stands at the top of what the window shows, however far it is scrolled.
TEST(FrameFromModel, TheSelectionPanelFollowsTheScroll) {
    for (int scroll : {0, 40, -5}) {
        auto parts = std::make_unique<model_parts>();
        view_model m = three_buttons(parts.get());
        select(m, parts.get(), 0, -1);
        m.scroll_y = scroll;
        auto frame = std::make_unique<display_list>();
        build_frame(m, frame.get());
        const RECT panel = frame->items[slot_overlay_panel].rect;
        const int top = scroll > 0 ? scroll : 0;
        EXPECT_EQ(panel.top, top) << scroll;
        EXPECT_EQ(panel.bottom, top + 80) << scroll;
        EXPECT_EQ(panel.right, 300) << scroll;
    }
}

}  // namespace
