// Every row read through its own capability: a usage declared twice is two tiles that each
// follow their own control, two hats in one collection, Consumer-page buttons, a table full of
// buttons, and where each value rests at first: as the device answers at discovery, or as its
// first report finds it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/controller.h"
#include "app/sampling.h"
#include "mapping/mapping_table.h"
#include "support/input_support.h"
#include "winsim/control.h"

namespace {

using test_support::active_rows;
using test_support::bytes;
using test_support::descriptor_builder;
using test_support::row_names;

class OwnCapability : public ::testing::Test {
protected:
    void SetUp() override {
        window.reset();
        winsim::reset();
        std::memset(&st, 0, sizeof(st));
        window = std::make_unique<test_support::input_window>(&st);
    }
    void TearDown() override {
        window.reset();
        winsim::reset();
    }

    // `at_rest`: what the device answers at discovery, or nothing when it does not answer.
    HANDLE choose(const bytes& descriptor, const std::vector<bytes>& at_rest = {}) {
        const HANDLE h = winsim::add_hid_device(descriptor, test_support::pad_path().c_str()).at(0);
        for (const bytes& r : at_rest) winsim::set_device_input(h, r);
        discover_controller(&st);
        init_mapping(&st.mapping);
        EXPECT_EQ(st.input_source, input_source::hid);
        return h;
    }

    std::string after(HANDLE h, const bytes& report) {
        winsim::send_report(h, report);
        EXPECT_EQ(window->deliver(), 1);
        for (int i = 0; i < st.input_count; ++i) EXPECT_EQ(st.input_state_text[i], st.inputs[i].state ? '1' : '0');
        return active_rows(st);
    }

    monitor_state st;
    std::unique_ptr<test_support::input_window> window;
};

// A DragonRise-chip pad: two buttons, then X four times over, each in its own item, the last
// two carrying the D-pad as axes.
bytes dragonrise_pad() {
    descriptor_builder d;
    d.application(0x01, 0x04).usage_page(0x09).usage_min(1).usage_max(2).logical(0, 1).report_size(1)
        .report_count(2).input(test_support::input_variable).padding(6)
        .usage_page(0x01).logical(0, 255).report_size(8).report_count(1);
    for (int i = 0; i < 4; ++i) d.usage(0x30).input(test_support::input_variable);
    d.end_collection();
    return d.data();
}

TEST_F(OwnCapability, AUsageDeclaredFourTimesIsFourTilesEachOnItsOwn) {
    const HANDLE h = choose(dragonrise_pad(), {{0x00, 0x80, 0x80, 0x80, 0x80}});
    ASSERT_EQ(row_names(st), "BTN1 BTN2 AXIS48 AXIS48#2 AXIS48#3 AXIS48#4");
    EXPECT_EQ(after(h, {0x00, 0x80, 0x80, 0x00, 0x80}), "AXIS48#3");  // one D-pad press
    EXPECT_EQ(after(h, {0x01, 0x80, 0x80, 0x80, 0xFF}), "BTN1 AXIS48#4");
    EXPECT_EQ(after(h, {0x00, 0x00, 0x80, 0x80, 0x80}), "AXIS48");
    EXPECT_EQ(after(h, {0x00, 0x80, 0x80, 0x80, 0x80}), "");
}

// A pressure-button pad: ten Slider values in one item, one per face button. Windows lists the
// item's usages last first, so the tiles run from the tenth field to the first, each named by
// its place in the report.
TEST_F(OwnCapability, TenPressureSlidersEachLightForTheirOwnButton) {
    descriptor_builder d;
    d.application(0x01, 0x05).usage_page(0x01).logical(0, 255).report_size(8).report_count(10);
    for (int i = 0; i < 10; ++i) d.usage(0x36);
    d.input(test_support::input_variable).end_collection();
    const bytes released(10, 0);
    const HANDLE h = choose(d.data(), {released});
    std::string names;
    for (int i = 10; i >= 2; --i) names += "AXIS54#" + std::to_string(i) + " ";
    ASSERT_EQ(row_names(st), names + "AXIS54");
    for (int field = 0; field < 10; ++field) {
        SCOPED_TRACE(field);
        bytes pressed = released;
        pressed[static_cast<size_t>(field)] = 0xFF;
        EXPECT_EQ(after(h, pressed), field == 0 ? std::string("AXIS54") : "AXIS54#" + std::to_string(field + 1));
        EXPECT_EQ(st.inputs[9 - field].state, 1) << "the tenth field's tile comes first";
        EXPECT_EQ(after(h, released), "");
    }
}

// Two hats in one collection, each followed on its own four tiles, diagonals lighting both of
// their directions.
TEST_F(OwnCapability, ASecondHatHasItsOwnTiles) {
    descriptor_builder d;
    d.application(0x01, 0x05).usage_page(0x09).usage_min(1).usage_max(4).logical(0, 1).report_size(1)
        .report_count(4).input(test_support::input_variable).padding(4)
        .usage_page(0x01).logical(0, 7).report_size(4).report_count(1).usage(0x39).input(test_support::input_null_state)
        .usage(0x39).input(test_support::input_null_state).end_collection();
    const HANDLE h = choose(d.data());
    ASSERT_EQ(row_names(st), "BTN1 BTN2 BTN3 BTN4 UP RIGHT DOWN LEFT UP2 RIGHT2 DOWN2 LEFT2");
    // Both hats centred (the null value 8), then each moved alone.
    EXPECT_EQ(after(h, {0x00, 0x88}), "");
    EXPECT_EQ(after(h, {0x00, 0x80}), "UP");
    EXPECT_EQ(after(h, {0x00, 0x18}), "UP2 RIGHT2");
    EXPECT_EQ(after(h, {0x02, 0x53}), "BTN2 RIGHT DOWN DOWN2 LEFT2");
    EXPECT_EQ(after(h, {0x00, 0x88}), "");
}

// A four-hat joystick: one main item of four Hat Switch usages, which Windows lists last first.
// The tiles come in that order, but each hat is numbered by its place in the report.
const bytes four_hats = {
    0x05, 0x01, 0x09, 0x04, 0xA1, 0x01,                                // joystick
    0x05, 0x09, 0x19, 0x01, 0x29, 0x08, 0x15, 0x00, 0x25, 0x01,        // buttons 1..8
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02,                                //
    0x05, 0x01, 0x09, 0x39, 0x09, 0x39, 0x09, 0x39, 0x09, 0x39,        // four hats, 0..7 in degrees
    0x15, 0x00, 0x25, 0x07, 0x35, 0x00, 0x46, 0x3B, 0x01, 0x65, 0x14,  //
    0x75, 0x04, 0x95, 0x04, 0x81, 0x42,                                // null state
    0xC0,
};

TEST_F(OwnCapability, HatsSharingAMainItemAreNumberedInReportOrder) {
    const HANDLE h = choose(four_hats);
    ASSERT_EQ(row_names(st), "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8 UP4 RIGHT4 DOWN4 LEFT4 UP3 RIGHT3 DOWN3 LEFT3 "
                             "UP2 RIGHT2 DOWN2 LEFT2 UP RIGHT DOWN LEFT");
    // The first hat is the low nibble of the first byte after the buttons.
    EXPECT_EQ(after(h, {0x00, 0x80, 0x88}), "UP");
    EXPECT_EQ(after(h, {0x00, 0x28, 0x88}), "RIGHT2");
    EXPECT_EQ(after(h, {0x00, 0x88, 0x84}), "DOWN3");
    EXPECT_EQ(after(h, {0x01, 0x88, 0x68}), "BTN1 LEFT4");
    EXPECT_EQ(after(h, {0x00, 0x88, 0x88}), "");
}

// A value declared the way a hat is (steps, a null state, degrees) reads as a hat whatever its
// usage; its null state is centred, never clamped into the range.
TEST_F(OwnCapability, AValueDeclaredAsAHatIsReadAsOne) {
    struct hat_case {
        const char* what;
        uint8_t page, usage, min, max, unit, flags;
        const char* names;
        std::vector<std::pair<uint8_t, const char*>> reads;  // the field's value, the rows lit
    };
    const hat_case cases[] = {
        {"a Dial of four steps", 0x01, 0x37, 0, 3, 0x14, 0x42, "BTN1 UP RIGHT DOWN LEFT",
         {{0, "UP"}, {1, "RIGHT"}, {2, "DOWN"}, {3, "LEFT"}, {4, ""}, {15, ""}}},
        {"a Dial of eight steps from 1, null 0", 0x01, 0x37, 1, 8, 0x14, 0x42, "BTN1 UP RIGHT DOWN LEFT",
         {{0, ""}, {1, "UP"}, {2, "UP RIGHT"}, {5, "DOWN"}, {8, "UP LEFT"}, {9, ""}}},
        {"a hat switch from 1, null 0", 0x01, 0x39, 1, 8, 0x14, 0x42, "BTN1 UP RIGHT DOWN LEFT",
         {{0, ""}, {1, "UP"}, {7, "LEFT"}}},
        {"a point of view on Game Controls", 0x05, 0x20, 0, 7, 0x14, 0x42, "BTN1 UP RIGHT DOWN LEFT",
         {{0, "UP"}, {6, "LEFT"}, {8, ""}}},
        {"a Dial without a null state stays a value", 0x01, 0x37, 0, 7, 0x14, 0x02, "BTN1 AXIS55", {}},
        {"a Dial in no unit stays a value", 0x01, 0x37, 0, 7, 0x00, 0x42, "BTN1 AXIS55", {}},
        {"a Dial of 16 steps stays a value", 0x01, 0x37, 0, 15, 0x14, 0x42, "BTN1 AXIS55", {}},
    };
    for (const hat_case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const bytes descriptor = {
            0x05, 0x01, 0x09, 0x05, 0xA1, 0x01,                                            //
            0x05, 0x09, 0x09, 0x01, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x01, 0x81, 0x02,  //
            0x75, 0x07, 0x81, 0x03,                                                        //
            0x05, c.page, 0x09, c.usage, 0x15, c.min, 0x25, c.max, 0x65, c.unit,           //
            0x75, 0x08, 0x95, 0x01, 0x81, c.flags,                                         //
            0xC0,
        };
        const HANDLE h = choose(descriptor, {{0x00, 0xFF}});
        ASSERT_EQ(row_names(st), c.names);
        for (const auto& r : c.reads) EXPECT_EQ(after(h, {0x00, r.first}), r.second) << int(r.first);
    }
}

// Game Controls values, as a HOTAS throttle's mini-stick carries them, get tiles as Generic
// Desktop values do; a vendor page's values still get none.
TEST_F(OwnCapability, GameControlsValuesGetTilesAndVendorValuesNone) {
    const bytes descriptor = {
        0x05, 0x01, 0x09, 0x04, 0xA1, 0x01,                                      //
        0x05, 0x05, 0x09, 0x24, 0x09, 0x25, 0x15, 0x00, 0x26, 0xFF, 0x00,        // move right/left, forward/back
        0x75, 0x08, 0x95, 0x02, 0x81, 0x02,                                      //
        0x06, 0x00, 0xFF, 0x09, 0x01, 0x81, 0x02,                                // a vendor value (count 2)
        0xC0,
    };
    const HANDLE h = choose(descriptor, {{0x80, 0x80, 0x00, 0x00}});
    ASSERT_EQ(row_names(st), "AXIS37 AXIS36");
    EXPECT_EQ(after(h, {0x00, 0x80, 0x00, 0x00}), "AXIS36");
    EXPECT_EQ(after(h, {0x80, 0xFF, 0x55, 0x55}), "AXIS37");
    EXPECT_EQ(after(h, {0x80, 0x80, 0xFF, 0xFF}), "");
}

// Wine's virtual joysticks describe their hats as one Hat Switch usage over several fields (a
// usage value array, which HidP_GetData leaves out): each field is a hat of its own.
TEST_F(OwnCapability, HatsThatShareOneUsageOverTwoFieldsAreTwoHats) {
    descriptor_builder d;
    d.application(0x01, 0x04).usage_page(0x01).usage(0x30).logical(-32768, 32767).report_size(32).report_count(1)
        .input(test_support::input_variable)
        .usage(0x39).logical(1, 8).report_size(8).report_count(2).input(test_support::input_null_state)
        .usage_page(0x09).usage_min(1).usage_max(4).logical(0, 1).report_size(1).report_count(4)
        .input(test_support::input_variable).padding(4).end_collection();
    const bytes centred = {0, 0, 0, 0, 0, 0, 0x00};
    const HANDLE h = choose(d.data(), {centred});
    ASSERT_EQ(row_names(st), "BTN1 BTN2 BTN3 BTN4 AXIS48 UP RIGHT DOWN LEFT UP2 RIGHT2 DOWN2 LEFT2");
    EXPECT_EQ(after(h, {0, 0, 0, 0, 3, 0, 0x00}), "RIGHT");
    EXPECT_EQ(after(h, {0, 0, 0, 0, 0, 8, 0x00}), "UP2 LEFT2");
    EXPECT_EQ(after(h, {0, 0, 0, 0, 5, 1, 0x01}), "BTN1 DOWN UP2");
    EXPECT_EQ(after(h, {0, 0, 0, 0x80, 0, 0, 0x00}), "AXIS48");
    EXPECT_EQ(after(h, centred), "");
}

// Consumer-page buttons after the Button-page ones: single bits named from the table, and a
// media-key array of the whole page, which gives rows only for the keys controllers use.
TEST_F(OwnCapability, ConsumerButtonsGetNamedRows) {
    descriptor_builder d;
    d.application(0x01, 0x05)
        .usage_page(0x0C).usage(0xB2).usage(0x223).usage(0x30).logical(0, 1).report_size(1).report_count(3)
        .input(test_support::input_variable).padding(5)
        .usage_page(0x09).usage_min(1).usage_max(2).report_count(2).input(test_support::input_variable).padding(6)
        .usage_page(0x0C).usage_min(0).usage_max(0x29C).logical(0, 0x29C).report_size(16).report_count(1)
        .input(0x00)
        .end_collection();
    const HANDLE h = choose(d.data());
    // The three bits are one item: Windows lists them last first.
    ASSERT_EQ(row_names(st), "BTN1 BTN2 CC48 Home Record Menu Snapshot Record#2 Play Mute Vol+ Vol- Home#2 Back");
    EXPECT_EQ(after(h, {0x02, 0x00, 0x00, 0x00}), "Home");
    EXPECT_EQ(after(h, {0x00, 0x01, 0x24, 0x02}), "BTN1 Back");
    EXPECT_EQ(after(h, {0x01, 0x00, 0xE9, 0x00}), "Record Vol+");
    EXPECT_EQ(after(h, {0x00, 0x00, 0x00, 0x00}), "");
}

// 132 buttons and eight values: every value keeps its tile and buttons 121..132 have none.
TEST_F(OwnCapability, AFullTableKeepsItsValuesAndDropsTheHighestButtons) {
    test_support::synthetic_pad pad;
    pad.buttons = 132;
    pad.axes = {0x30, 0x31, 0x32, 0x35};
    pad.hat = true;
    const HANDLE h = choose(pad.descriptor(), {pad.report({})});
    ASSERT_EQ(st.input_count, max_inputs);
    EXPECT_EQ(st.controller.buttons_not_shown, 12);
    EXPECT_EQ(std::string(st.inputs[119].name), "BTN120");
    EXPECT_EQ(std::string(st.inputs[120].name), "AXIS48");
    EXPECT_EQ(after(h, pad.report({120, 121, 132}, {0x80, 0x80, 0x80, 0xFF}, 2)), "BTN120 AXIS53 RIGHT");
    EXPECT_EQ(st.input_state_text[119], '1');
    EXPECT_EQ(after(h, pad.report({1}, {0x80, 0x80, 0x80, 0x80}, 1)), "BTN1 UP RIGHT");
}

// Where a value rests at first: a device that answers at discovery says where its stick sits;
// one that does not answer leaves that to its first report. A stick pushed left as its first
// report lights at once either way: a stick is sprung to its centre.
TEST_F(OwnCapability, TheFirstGuessOfARestIsTheDeviceAnswerOrTheFirstReport) {
    test_support::synthetic_pad pad;
    pad.buttons = 2;
    pad.axes = {0x30, 0xC4};  // a stick and an accelerator-like axis on Generic Desktop
    for (bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        SetUp();
        const HANDLE h = answers ? choose(pad.descriptor(), {pad.report({}, {0x80, 0x00})}) : choose(pad.descriptor());
        EXPECT_EQ(st.inputs[2].rest_known, answers ? 1 : 0);
        EXPECT_EQ(after(h, pad.report({}, {0x00, 0x00})), "AXIS48");
        EXPECT_EQ(after(h, pad.report({}, {0x80, 0x00})), "");
    }
    // A device that is held by another program still answers through an access-less handle.
    SetUp();
    const HANDLE held = winsim::add_hid_device(pad.descriptor(), test_support::pad_path().c_str()).at(0);
    winsim::set_device_input(held, pad.report({}, {0x80, 0x00}));
    winsim::hold_device_exclusively(held);
    discover_controller(&st);
    EXPECT_EQ(st.inputs[2].rest_known, 1);
    EXPECT_EQ(winsim::open_file_handles(), 0u);
}

}  // namespace

namespace {

// Usage value arrays read through their own capability: the same usage over two fields in each
// of two collections is four tiles, each following its own field, and an array as wide as
// the program reads keeps its last field.
TEST_F(OwnCapability, UsageValueArraysAreReadFieldByFieldInTheirOwnCollection) {
    descriptor_builder d;
    d.application(0x01, 0x04).usage_page(0x01).logical(0, 255).report_size(8)
        .usage(0x01).collection(0).usage(0x30).report_count(2).input(test_support::input_variable).end_collection()
        .usage(0x01).collection(0).usage(0x30).report_count(2).input(test_support::input_variable).end_collection()
        .end_collection();
    const HANDLE h = choose(d.data(), {{0x80, 0x80, 0x80, 0x80}});
    ASSERT_EQ(row_names(st), "AXIS48 AXIS48#2 AXIS48#3 AXIS48#4");
    EXPECT_EQ(after(h, {0x80, 0x80, 0x00, 0x80}), "AXIS48#3");
    EXPECT_EQ(after(h, {0x80, 0xFF, 0x80, 0x80}), "AXIS48#2");
    EXPECT_EQ(after(h, {0x80, 0x80, 0x80, 0x00}), "AXIS48#4");

    SetUp();
    descriptor_builder wide;  // 32 fields of 32 bits: 1024 bits
    wide.application(0x01, 0x04).usage_page(0x01).logical(0, 255).report_size(32).report_count(32).usage(0x30)
        .input(test_support::input_variable).end_collection();
    // Every X centred: a stick at 0 would be one pushed.
    bytes centred(128, 0);
    for (size_t f = 0; f < 32; ++f) centred[4 * f] = 0x80;
    const HANDLE w = choose(wide.data(), {centred});
    ASSERT_EQ(st.input_count, 32);
    bytes last = centred;
    last[124] = 0xFF;
    EXPECT_EQ(after(w, last), "AXIS48#32");
    bytes first = centred;
    first[0] = 0xFF;
    EXPECT_EQ(after(w, first), "AXIS48");
}

}  // namespace
