// Mappings and swaps as the user meets them: through discovery and sampling of real events.
#include <gtest/gtest.h>

#include <string>

#include "app/controller.h"
#include "app/sampling.h"
#include "support/input_support.h"
#include "winsim/control.h"

namespace {

using test_support::active_rows;

class MappingSamplingTest : public ::testing::Test {
protected:
    monitor_state state = {};

    void SetUp() override { winsim::reset(); }
    void TearDown() override {
        if (state.preparsed_data != nullptr) {
            HeapFree(GetProcessHeap(), 0, state.preparsed_data);
        }
        if (state.xinput_module != nullptr) {
            FreeLibrary(state.xinput_module);
        }
    }
};

TEST_F(MappingSamplingTest, ADuplicateRowMakesItsTargetFollowTheSourceButton) {
    test_support::synthetic_pad pad;
    pad.buttons = 8;
    HANDLE device = winsim::add_hid_device(pad.descriptor(), test_support::pad_path().c_str()).at(0);
    discover_controller(&state);
    init_mapping(&state.mapping);
    ASSERT_EQ(state.input_count, 8);
    test_support::input_window window(&state);

    append_duplicate_mapping(&state, 0, 1);
    winsim::send_report(device, pad.report({1}));
    window.deliver();
    EXPECT_EQ(active_rows(state), "BTN1 BTN2");

    // The target's own button no longer shows.
    winsim::send_report(device, pad.report({2}));
    window.deliver();
    EXPECT_EQ(active_rows(state), "");

    state.mapping.mappings_enabled = 0;
    winsim::send_report(device, pad.report({2}));
    window.deliver();
    EXPECT_EQ(active_rows(state), "BTN2");
}

TEST_F(MappingSamplingTest, ASwapOfTwoButtonRowsExchangesWhatTheyReadAndASecondSwapUndoesIt) {
    test_support::synthetic_pad pad;
    pad.buttons = 4;
    HANDLE device = winsim::add_hid_device(pad.descriptor(), test_support::pad_path().c_str()).at(0);
    discover_controller(&state);
    init_mapping(&state.mapping);
    test_support::input_window window(&state);

    swap_input_codes(&state, 0, 1);
    winsim::send_report(device, pad.report({1}));
    window.deliver();
    EXPECT_EQ(active_rows(state), "BTN2");
    winsim::send_report(device, pad.report({2}));
    window.deliver();
    EXPECT_EQ(active_rows(state), "BTN1");

    swap_input_codes(&state, 0, 1);
    winsim::send_report(device, pad.report({1}));
    window.deliver();
    EXPECT_EQ(active_rows(state), "BTN1");
}

TEST_F(MappingSamplingTest, OnAnXInputPadNeitherMappingsNorSwapsChangeAState) {
    winsim::install_xinput("xinput1_4.dll");
    XINPUT_GAMEPAD buttons = {};
    buttons.wButtons = XINPUT_GAMEPAD_A;
    winsim::set_pad(0, true, buttons);
    discover_controller(&state);
    init_mapping(&state.mapping);
    ASSERT_EQ(state.input_source, input_source::xinput);
    test_support::input_window window(&state);

    append_duplicate_mapping(&state, 0, 1);
    swap_input_codes(&state, 0, 2);
    EXPECT_EQ(state.mapping.mappings_enabled, 1);
    winsim::send_raw_packet(test_support::raw_hid_packet(nullptr, 1, 1, {0}));
    window.deliver();
    EXPECT_EQ(active_rows(state), "A");
}

}  // namespace
