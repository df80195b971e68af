// Turning raw-input events into row states: the XInput poll and its thresholds, the HID decode
// of every report in an event, the hat and value rules, the order in which an armed test sees
// rising rows, the mappings' place after each report, and malformed packets.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/actuation_run.h"
#include "app/controller.h"
#include "app/main_window.h"
#include "app/sampling.h"
#include "input/hid_rules.h"
#include "support/hid_fixture.h"
#include "support/input_support.h"
#include "support/frame_time.h"
#include "winsim/control.h"

namespace {

using test_support::active_rows;
using test_support::bytes;
using test_support::descriptor_builder;
using test_support::row_index;
using test_support::synthetic_pad;

// The state text must always spell out the rows' states.
std::string text_of_states(const monitor_state& st) {
    std::string out;
    for (int i = 0; i < st.input_count; ++i) out += st.inputs[i].state ? '1' : '0';
    return out;
}

std::string numbered_rows(const char* prefix, int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) out += (out.empty() ? "" : " ") + std::string(prefix) + std::to_string(i);
    return out;
}

// ---- XInput ---------------------------------------------------------------------------------

class XInputSampling : public ::testing::Test {
protected:
    void SetUp() override {
        winsim::reset();
        std::memset(&st, 0, sizeof(st));
        winsim::install_xinput("xinput1_4.dll");
        winsim::set_pad(1, true);
        discover_controller(&st);
        ASSERT_EQ(st.input_source, input_source::xinput);
        ASSERT_EQ(st.xinput_user, 1);
        init_mapping(&st.mapping);
    }
    void TearDown() override { winsim::reset(); }

    // The event's own data is not read on this path: any WM_INPUT is only the moment to poll,
    // at most once a frame; these come a frame apart.
    void poll(const XINPUT_GAMEPAD& pad) {
        winsim::set_pad(1, true, pad);
        winsim::advance(test_support::frame_ms);
        sample_input(&st, nullptr);
        EXPECT_EQ(std::string(st.input_state_text), text_of_states(st));
    }

    monitor_state st;
};

struct pad_case {
    const char* what;
    std::function<void(XINPUT_GAMEPAD&)> set;
    const char* active;
};

TEST_F(XInputSampling, ThresholdsButtonsAndDpad) {
    const pad_case cases[] = {
        {"nothing", [](XINPUT_GAMEPAD&) {}, ""},
        {"left trigger 30", [](XINPUT_GAMEPAD& p) { p.bLeftTrigger = 30; }, ""},
        {"left trigger 31", [](XINPUT_GAMEPAD& p) { p.bLeftTrigger = 31; }, "Left Trigger"},
        {"right trigger 30", [](XINPUT_GAMEPAD& p) { p.bRightTrigger = 30; }, ""},
        {"right trigger 31", [](XINPUT_GAMEPAD& p) { p.bRightTrigger = 31; }, "Right Trigger"},
        {"LX 7849", [](XINPUT_GAMEPAD& p) { p.sThumbLX = 7849; }, ""},
        {"LX 7850", [](XINPUT_GAMEPAD& p) { p.sThumbLX = 7850; }, "L-Stick X"},
        {"LX -7849", [](XINPUT_GAMEPAD& p) { p.sThumbLX = -7849; }, ""},
        {"LX -7850", [](XINPUT_GAMEPAD& p) { p.sThumbLX = -7850; }, "L-Stick X"},
        {"LX -32768", [](XINPUT_GAMEPAD& p) { p.sThumbLX = -32768; }, "L-Stick X"},
        {"LY 7849", [](XINPUT_GAMEPAD& p) { p.sThumbLY = 7849; }, ""},
        {"LY -7850", [](XINPUT_GAMEPAD& p) { p.sThumbLY = -7850; }, "L-Stick Y"},
        {"RX 7849", [](XINPUT_GAMEPAD& p) { p.sThumbRX = 7849; }, ""},
        {"RX 7850", [](XINPUT_GAMEPAD& p) { p.sThumbRX = 7850; }, "R-Stick X"},
        {"RX 8000, inside the right stick's own dead zone", [](XINPUT_GAMEPAD& p) { p.sThumbRX = 8000; }, "R-Stick X"},
        {"RX -7850", [](XINPUT_GAMEPAD& p) { p.sThumbRX = -7850; }, "R-Stick X"},
        {"RY -7849", [](XINPUT_GAMEPAD& p) { p.sThumbRY = -7849; }, ""},
        {"RY 8000", [](XINPUT_GAMEPAD& p) { p.sThumbRY = 8000; }, "R-Stick Y"},
        {"RY -32768", [](XINPUT_GAMEPAD& p) { p.sThumbRY = -32768; }, "R-Stick Y"},
        {"A", [](XINPUT_GAMEPAD& p) { p.wButtons = XINPUT_GAMEPAD_A; }, "A"},
        {"B", [](XINPUT_GAMEPAD& p) { p.wButtons = XINPUT_GAMEPAD_B; }, "B"},
        {"X", [](XINPUT_GAMEPAD& p) { p.wButtons = XINPUT_GAMEPAD_X; }, "X"},
        {"Y", [](XINPUT_GAMEPAD& p) { p.wButtons = XINPUT_GAMEPAD_Y; }, "Y"},
        {"LB", [](XINPUT_GAMEPAD& p) { p.wButtons = XINPUT_GAMEPAD_LEFT_SHOULDER; }, "LB"},
        {"RB", [](XINPUT_GAMEPAD& p) { p.wButtons = XINPUT_GAMEPAD_RIGHT_SHOULDER; }, "RB"},
        {"Back", [](XINPUT_GAMEPAD& p) { p.wButtons = XINPUT_GAMEPAD_BACK; }, "Back"},
        {"Start", [](XINPUT_GAMEPAD& p) { p.wButtons = XINPUT_GAMEPAD_START; }, "Start"},
        {"left thumb", [](XINPUT_GAMEPAD& p) { p.wButtons = XINPUT_GAMEPAD_LEFT_THUMB; }, "L-Stick"},
        {"right thumb", [](XINPUT_GAMEPAD& p) { p.wButtons = XINPUT_GAMEPAD_RIGHT_THUMB; }, "R-Stick"},
        {"dpad up", [](XINPUT_GAMEPAD& p) { p.wButtons = XINPUT_GAMEPAD_DPAD_UP; }, "DPad Up"},
        {"dpad down", [](XINPUT_GAMEPAD& p) { p.wButtons = XINPUT_GAMEPAD_DPAD_DOWN; }, "DPad Down"},
        {"dpad left", [](XINPUT_GAMEPAD& p) { p.wButtons = XINPUT_GAMEPAD_DPAD_LEFT; }, "DPad Left"},
        {"dpad right", [](XINPUT_GAMEPAD& p) { p.wButtons = XINPUT_GAMEPAD_DPAD_RIGHT; }, "DPad Right"},
        {"A and dpad up-right", [](XINPUT_GAMEPAD& p) {
             p.wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_RIGHT;
         }, "A DPad Up DPad Right"},
    };
    for (const pad_case& c : cases) {
        XINPUT_GAMEPAD pad;
        std::memset(&pad, 0, sizeof(pad));
        c.set(pad);
        poll(pad);
        EXPECT_EQ(active_rows(st), c.active) << c.what;
    }
}

TEST_F(XInputSampling, APadThatStopsAnsweringFreezesTheRows) {
    XINPUT_GAMEPAD pad;
    std::memset(&pad, 0, sizeof(pad));
    pad.wButtons = XINPUT_GAMEPAD_A;
    poll(pad);
    start_test(&st);

    winsim::set_pad(1, false);
    winsim::advance(test_support::frame_ms);
    sample_input(&st, nullptr);
    EXPECT_EQ(active_rows(st), "A");
    EXPECT_EQ(st.input_state_text[0], '1');
    EXPECT_EQ(st.test_running, 0);

    pad.wButtons = XINPUT_GAMEPAD_B;
    poll(pad);
    EXPECT_EQ(active_rows(st), "B");
    EXPECT_EQ(st.test_input, 1);  // the reconnected pad's first rising row starts the armed test
}

TEST_F(XInputSampling, MappingsNeverApplyOnThisPath) {
    append_duplicate_mapping(&st, 0, 1);
    st.mapping.mappings_enabled = 1;
    XINPUT_GAMEPAD pad;
    std::memset(&pad, 0, sizeof(pad));
    pad.wButtons = XINPUT_GAMEPAD_A;
    poll(pad);
    EXPECT_EQ(active_rows(st), "A");
}

TEST_F(XInputSampling, RowsReachTheArmedTestInTableOrder) {
    start_test(&st);
    XINPUT_GAMEPAD pad;
    std::memset(&pad, 0, sizeof(pad));
    pad.bLeftTrigger = 255;
    pad.wButtons = XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_Y;
    testing::internal::CaptureStdout();
    poll(pad);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(st.test_input, 3);  // Y, ahead of the trigger (10) and the D-pad (16)
    EXPECT_EQ(st.test_count, 1);
    EXPECT_NE(out.find("Test starting: input=3\n"), std::string::npos) << out;

    // Each later rising edge of that row counts; holding it does not.
    poll(pad);
    pad.wButtons = 0;
    poll(pad);
    pad.wButtons = XINPUT_GAMEPAD_Y;
    poll(pad);
    EXPECT_EQ(st.test_count, 2);
}

TEST_F(XInputSampling, RowsChangeOnlyWithANewPacket) {
    XINPUT_GAMEPAD pad;
    std::memset(&pad, 0, sizeof(pad));
    start_test(&st);
    pad.wButtons = XINPUT_GAMEPAD_B;
    winsim::set_pad(1, true, pad);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(poll_xinput_pad(&st));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Test starting: input=1\n");
    EXPECT_EQ(active_rows(st), "B");
    EXPECT_EQ(st.test_count, 1);

    // The same packet again, by the timer or by an event: the rows already show it. A row
    // written meanwhile (as nothing but the pad does) stays as it is.
    st.inputs[1].state = 0;
    EXPECT_FALSE(poll_xinput_pad(&st));
    winsim::advance(test_support::frame_ms);
    sample_input(&st, nullptr);
    EXPECT_EQ(active_rows(st), "");
    st.inputs[1].state = 1;

    // A stick moved inside its dead zone changes no state, but the row's value moved on.
    pad.sThumbLX = 5000;
    winsim::set_pad(1, true, pad);
    EXPECT_TRUE(poll_xinput_pad(&st));
    EXPECT_EQ(active_rows(st), "B");
    EXPECT_EQ(st.inputs[12].raw_value, 5000);

    // After the pad stopped answering, its next answer is taken whatever its packet number.
    winsim::set_pad(1, false);
    EXPECT_FALSE(poll_xinput_pad(&st));
    winsim::set_pad(1, true, pad);
    st.inputs[1].state = 0;
    st.xinput_state.dwPacketNumber = st.xinput_state.dwPacketNumber + 2;
    EXPECT_TRUE(poll_xinput_pad(&st));
    EXPECT_EQ(active_rows(st), "B");
    EXPECT_EQ(st.test_count, 2);  // the row rose again
}

TEST_F(XInputSampling, ValueRowsKeepTheirRawValueAndPlace) {
    XINPUT_GAMEPAD pad;
    std::memset(&pad, 0, sizeof(pad));
    pad.bLeftTrigger = 255;
    pad.bRightTrigger = 51;
    pad.sThumbLX = -32768;
    pad.sThumbLY = 32767;
    pad.sThumbRX = 0;
    pad.sThumbRY = -1;
    poll(pad);
    const int32_t raw[6] = {255, 51, -32768, 32767, 0, -1};
    const float place[6] = {1.0f, 0.2f, 0.0f, 1.0f, 0.5f, 0.5f};
    for (int i = 0; i < 6; ++i) {
        const input_entry& row = st.inputs[10 + i];
        EXPECT_EQ(row.raw_value, raw[i]) << row.name;
        EXPECT_NEAR(row.position, place[i], 1e-4) << row.name;
        EXPECT_EQ(row.rest, i < 2 ? 0.0f : 0.5f) << row.name;
    }
}

TEST(XInputPoll, DoesNothingForAHidControllerOrNone) {
    winsim::reset();
    monitor_state* st = new monitor_state();
    winsim::install_xinput("xinput1_4.dll");
    winsim::set_pad(0, true);
    load_xinput(st);  // bound, but the controller is not the pad
    st->input_source = input_source::hid;
    EXPECT_FALSE(poll_xinput_pad(st));
    st->input_source = input_source::none;
    EXPECT_FALSE(poll_xinput_pad(st));
    EXPECT_EQ(winsim::xinput_get_state_calls(), 0);
    release_resources(st);
    delete st;
    winsim::reset();
}

// ---- HID ------------------------------------------------------------------------------------

class HidSampling : public ::testing::Test {
protected:
    void SetUp() override {
        window.reset();
        winsim::reset();
        std::memset(&st, 0, sizeof(st));
        init_mapping(&st.mapping);
        window = std::make_unique<test_support::input_window>(&st);
    }
    void TearDown() override {
        window.reset();
        winsim::reset();
    }

    // `at_rest`: reports the device answers with at discovery, as a pad whose controls sit at
    // rest does; none for a device that does not answer.
    HANDLE choose(const bytes& descriptor, const std::string& name = test_support::pad_path(),
                  const std::vector<bytes>& at_rest = {}) {
        const std::vector<HANDLE> handles = winsim::add_hid_device(descriptor, name.c_str());
        for (const bytes& r : at_rest) winsim::set_device_input(handles.at(0), r);
        discover_controller(&st);
        init_mapping(&st.mapping);
        EXPECT_EQ(st.input_source, input_source::hid);
        return handles.empty() ? nullptr : handles[0];
    }

    void send(HANDLE device, const bytes& report) {
        winsim::send_report(device, report);
        EXPECT_EQ(window->deliver(), 1);
        check_after_event();
    }

    void send_batch(HANDLE device, const std::vector<bytes>& reports) {
        winsim::send_reports(device, reports);
        EXPECT_EQ(window->deliver(), 1);
        check_after_event();
    }

    void send_packet(const bytes& packet) {
        winsim::send_raw_packet(packet);
        EXPECT_EQ(window->deliver(), 1);
        check_after_event();
    }

    void check_after_event() {
        // The state line is the rows as the mappings leave them, at once, not at the next frame.
        EXPECT_EQ(std::string(st.input_state_text), text_of_states(st));
        // The event's block is freed on every path; only the preparsed block stays.
        EXPECT_EQ(winsim::live_heap_blocks(), st.preparsed_data != nullptr ? 1u : 0u);
        EXPECT_EQ(winsim::heap_misuses(), 0u);
    }

    monitor_state st;
    std::unique_ptr<test_support::input_window> window;
};

synthetic_pad hat_pad(int32_t min) {
    synthetic_pad p;
    p.buttons = 2;
    p.hat = true;
    p.hat_min = min;
    p.hat_max = min + 7;
    return p;
}

// Every 4-bit value for a hat counting from 0 (null 8..15) and one counting from 1 (null 0
// and 9..15). Clockwise from north; a diagonal lights both of its directions.
TEST_F(HidSampling, TheHatCountsFromItsLogicalMinimum) {
    const char* const from_0[16] = {"UP", "UP RIGHT", "RIGHT", "RIGHT DOWN", "DOWN", "DOWN LEFT", "LEFT", "UP LEFT",
                                    "",   "",         "",      "",           "",     "",          "",     ""};
    const char* const from_1[16] = {"",        "UP", "UP RIGHT", "RIGHT", "RIGHT DOWN", "DOWN", "DOWN LEFT", "LEFT",
                                    "UP LEFT", "",   "",         "",      "",           "",     "",          ""};
    for (int32_t min : {0, 1}) {
        SetUp();
        const synthetic_pad pad = hat_pad(min);
        const HANDLE h = choose(pad.descriptor());
        for (int v = 0; v < 16; ++v) {
            send(h, pad.report({}, {}, v));
            EXPECT_EQ(active_rows(st), (min == 0 ? from_0 : from_1)[v]) << "logical min " << min << ", value " << v;
        }
    }
}

// Through a whole report: X (0..255) rests where its first report finds it, centred, and
// lights on either side; the reserved usages 0x20 and 0x21 keep lighting at 0.
TEST_F(HidSampling, AnAxisLightsBothWaysFromItsRestAnd0x200x21AtZero) {
    synthetic_pad pad;
    pad.axes = {0x30, 0x20, 0x21};
    const HANDLE h = choose(pad.descriptor());
    struct axis_case {
        int x, u20, u21;
        const char* active;
    };
    const axis_case cases[] = {
        {128, 1, 1, ""},
        {129, 1, 1, ""},
        {255, 0, 1, "AXIS48 AXIS32"},
        {0, 1, 0, "AXIS48 AXIS33"},
        {96, 255, 255, "AXIS48"},
        {100, 255, 255, ""},
        {150, 0, 0, "AXIS32 AXIS33"},
    };
    for (const axis_case& c : cases) {
        send(h, pad.report({}, {c.x, c.u20, c.u21}));
        EXPECT_EQ(active_rows(st), c.active) << c.x << " " << c.u20 << " " << c.u21;
    }
}

// Buttons 254..258 as one range: usages below 256 and above it are both found among the ones
// the report says are down, and a row whose usage is not down stays off.
TEST_F(HidSampling, ButtonsLightByUsageOnBothSidesOf256) {
    descriptor_builder d;
    d.application(0x01, 0x05)
        .usage_page(0x09).usage_min(254).usage_max(258).logical(0, 1).report_size(1).report_count(5)
        .input(test_support::input_variable).padding(3)
        .end_collection();
    const HANDLE h = choose(d.data());
    ASSERT_EQ(test_support::row_names(st), "BTN254 BTN255 BTN256 BTN257 BTN258");
    const struct {
        unsigned char bits;
        const char* active;
    } cases[] = {
        {0x00, ""},
        {0x02, "BTN255"},
        {0x04, "BTN256"},
        {0x0A, "BTN255 BTN257"},
        {0x1F, "BTN254 BTN255 BTN256 BTN257 BTN258"},
        {0x10, "BTN258"},
    };
    for (const auto& c : cases) {
        send(h, bytes{c.bits});
        EXPECT_EQ(active_rows(st), c.active) << "bits " << static_cast<int>(c.bits);
    }
}

// A descriptor may declare thousands of controls; the program shows 64 rows of them. A report
// costs one walk of its fields by the platform, never more, however long its control list, and
// a controller that repeats its last report (most report on a clock) costs none.
TEST_F(HidSampling, ReportsCostOneWalkOfTheirFieldsAndRepeatsNone) {
    constexpr int buttons = 4000;
    descriptor_builder d;
    d.application(0x01, 0x05)
        .usage_page(0x09).usage_min(1).usage_max(buttons).logical(0, 1).report_size(1).report_count(buttons)
        .input(test_support::input_variable)
        .end_collection();
    const HANDLE h = choose(d.data());
    ASSERT_EQ(st.input_count, max_inputs);
    // Every button held: the list of controls that are on is as long as it can be.
    const bytes held(buttons / 8, 0xFF);
    bytes first_up = held;
    first_up[0] = 0xFE;
    const struct {
        const char* what;
        std::vector<bytes> reports;  // one event
        int distinct;                // reports unlike the one before them
        int first_row;
    } events[] = {
        {"all held", {held}, 1, 1},
        {"BTN1 up and down again in one event", {first_up, held, first_up, held}, 4, 1},
        {"the same report again and again", std::vector<bytes>(20, held), 0, 1},
        {"BTN1 up, then repeated", std::vector<bytes>(10, first_up), 1, 0},
    };
    for (const auto& e : events) {
        const uint64_t before = winsim::hidp_data_fields_read();
        send_batch(h, e.reports);
        EXPECT_EQ(winsim::hidp_data_fields_read() - before, uint64_t{static_cast<uint64_t>(e.distinct) * buttons})
            << e.what;
        EXPECT_EQ(st.inputs[0].state, e.first_row) << e.what;
        EXPECT_EQ(st.inputs[1].state, 1) << e.what;
    }
    // A repeat is read again once the rows read other controls: a swap shows at the next report.
    swap_input_codes(&st, 0, 1);
    send(h, first_up);
    EXPECT_EQ(st.inputs[0].state, 1);
    EXPECT_EQ(st.inputs[1].state, 0);
}

// Buttons 1..4 in report 1; the Generic Desktop values 0x30..0x38 in report 2, so reports 1
// leave every value row alone (their reads fail) and a chain of mappings over those rows
// counts how often the mappings ran.
bytes two_report_descriptor() {
    descriptor_builder d;
    d.application(0x01, 0x05).report_id(1)
        .usage_page(0x09).usage_min(1).usage_max(4).logical(0, 1).report_size(1).report_count(4)
        .input(test_support::input_variable).padding(4)
        .report_id(2).usage_page(0x01).logical(0, 255).report_size(8).report_count(1);
    for (uint32_t u = 0x30; u <= 0x38; ++u) d.usage(u).input(test_support::input_variable);
    d.end_collection();
    return d.data();
}

bytes buttons_report(std::initializer_list<int> pressed) {
    unsigned char bits = 0;
    for (int b : pressed) bits = static_cast<unsigned char>(bits | (1u << (b - 1)));
    return {0x01, bits};
}

TEST_F(HidSampling, MappingsRunAfterEveryReportAndOnceForAnEventDecodedNoFurther) {
    const HANDLE chosen = choose(two_report_descriptor());
    ASSERT_EQ(test_support::row_names(st), "BTN1 BTN2 BTN3 BTN4 AXIS48 AXIS49 AXIS50 AXIS51 AXIS52 AXIS53 AXIS54 AXIS55 AXIS56");
    synthetic_pad other_pad;
    other_pad.buttons = 4;
    const HANDLE other = winsim::add_hid_device(other_pad.descriptor(), test_support::pad_path(0x0002).c_str())[0];
    const int first = 4;
    const int steps = 8;
    test_support::make_mapping_chain(&st, first, steps);

    struct event_case {
        const char* what;
        std::function<void()> event;
        int applications;
    };
    const event_case cases[] = {
        {"one report", [&] { send(chosen, buttons_report({})); }, 1},
        {"two reports", [&] { send_batch(chosen, {buttons_report({}), buttons_report({2})}); }, 2},
        {"eight reports", [&] { send_batch(chosen, std::vector<bytes>(8, buttons_report({1}))); }, 8},
        {"another device's report", [&] { send(other, other_pad.report({1, 2, 3, 4})); }, 1},
        {"sizes that do not add up",
         [&] { send_packet(test_support::raw_hid_packet(chosen, 2, 2, buttons_report({3}))); }, 1},
        {"no reports", [&] { send_packet(test_support::raw_hid_packet(chosen, 2, 0, {})); }, 1},
        {"an event block too long for the stack, not allocated",
         [&] {
             winsim::fail_nth(winsim::api::HeapAlloc, 1);
             send_batch(chosen, std::vector<bytes>(400, buttons_report({})));
         },
         0},
    };
    for (const event_case& c : cases) {
        for (int i = first; i <= first + steps; ++i) st.inputs[i].state = i == first ? 1 : 0;
        show_row_states(&st);
        c.event();
        EXPECT_EQ(test_support::chain_reach(st, first, steps), c.applications) << c.what;
    }
}

TEST_F(HidSampling, APressAndItsReleaseInOneEventAreBothSeen) {
    const HANDLE h = choose(two_report_descriptor());
    start_test(&st);
    send_batch(h, {buttons_report({2}), buttons_report({})});
    EXPECT_EQ(st.test_running, 1);
    EXPECT_EQ(st.test_input, 1);
    EXPECT_EQ(st.test_count, 1);
    EXPECT_EQ(active_rows(st), "");  // the release came last

    send_batch(h, {buttons_report({2}), buttons_report({})});
    EXPECT_EQ(st.test_count, 2);

    std::vector<bytes> eight;
    for (int k = 0; k < 4; ++k) {
        eight.push_back(buttons_report({2, 3}));
        eight.push_back(buttons_report({3}));
    }
    send_batch(h, eight);
    EXPECT_EQ(st.test_count, 6);  // four more presses of BTN2; BTN3 is not under test
    EXPECT_EQ(active_rows(st), "BTN3");
}

TEST_F(HidSampling, PacketsThatDoNotHoldTheirReportsAreRefused) {
    synthetic_pad pad;
    pad.buttons = 8;
    pad.axes = {0x30};
    const HANDLE h = choose(pad.descriptor(), test_support::pad_path(), {pad.report({})});
    const DWORD length = winsim::input_report_length(h);
    ASSERT_EQ(length, 3u);  // ID byte 0, the buttons, X
    const bytes released = {0x00, 0x00, 0x80};  // no button, X centred
    bytes header_only = test_support::raw_hid_packet(h, length, 1, {});
    header_only.resize(sizeof(RAWINPUTHEADER));

    struct packet_case {
        const char* what;
        bytes packet;
        bool decoded;
    };
    const packet_case cases[] = {
        {"well formed", test_support::raw_hid_packet(h, length, 1, released), true},
        {"longer reports than the device's", test_support::raw_hid_packet(h, 4, 1, {0, 0, 0x80, 0}), true},
        {"count 2, one report's bytes", test_support::raw_hid_packet(h, length, 2, released), false},
        {"size one byte too long", test_support::raw_hid_packet(h, length + 1, 1, released), false},
        {"product wraps to 0 in 32 bits", test_support::raw_hid_packet(h, 0x80000000u, 2, released), false},
        {"product wraps to 0 again", test_support::raw_hid_packet(h, 0x10000, 0x10000, released), false},
        {"size 0", test_support::raw_hid_packet(h, 0, 5, released), false},
        {"count 0", test_support::raw_hid_packet(h, length, 0, released), false},
        {"a report shorter than the device's", test_support::raw_hid_packet(h, 2, 1, {0, 0}), false},
        {"not HID", test_support::raw_hid_packet(h, length, 1, released, RIM_TYPEKEYBOARD), false},
        {"another device", test_support::raw_hid_packet(reinterpret_cast<HANDLE>(0x4242), length, 1, released), false},
        {"header only", header_only, false},
        {"shorter than the header", bytes(10, 0), false},
    };
    for (const packet_case& c : cases) {
        send(h, pad.report({1}, {200}));
        ASSERT_EQ(active_rows(st), "BTN1 AXIS48");
        send_packet(c.packet);
        EXPECT_EQ(active_rows(st), c.decoded ? "" : "BTN1 AXIS48") << c.what;
    }
}

// Every control of a report comes back by its data index in one list, however many buttons
// are down: seventy held at once all light, beside the axis.
TEST_F(HidSampling, SeventyButtonsDownAtOnceAllLightBesideTheValues) {
    synthetic_pad pad;
    pad.buttons = 100;
    pad.axes = {0x30};
    const HANDLE h = choose(pad.descriptor(), test_support::pad_path(), {pad.report({})});
    ASSERT_EQ(st.input_count, 101);
    std::vector<int> seventy;
    for (int b = 1; b <= 70; ++b) seventy.push_back(b);
    send(h, pad.report(seventy, {200}));
    EXPECT_EQ(active_rows(st), numbered_rows("BTN", 1, 70) + " AXIS48");
    send(h, pad.report({1}, {128}));
    EXPECT_EQ(active_rows(st), "BTN1");
    send(h, pad.report({100}, {0}));
    EXPECT_EQ(active_rows(st), "BTN100 AXIS48");
}

TEST_F(HidSampling, AFailedReadKeepsTheRow) {
    const HANDLE h = choose(two_report_descriptor(), test_support::pad_path(),
                            {buttons_report({}), {0x02, 128, 128, 128, 128, 128, 128, 128, 128, 128}});
    send(h, buttons_report({1}));
    // Report 2 carries no buttons (the button pass fails) and all the values.
    send(h, {0x02, 200, 128, 128, 128, 128, 128, 128, 128, 128});
    EXPECT_EQ(active_rows(st), "BTN1 AXIS48");
    // Report 1 carries no values: their reads fail and they keep their states.
    send(h, buttons_report({4}));
    EXPECT_EQ(active_rows(st), "BTN4 AXIS48");
}

TEST_F(HidSampling, AButtonBeatsAnAxisRisingInTheSameReport) {
    synthetic_pad pad;
    pad.buttons = 4;
    pad.axes = {0x30};
    pad.hat = true;
    const HANDLE h = choose(pad.descriptor());
    send(h, pad.report({}));  // the axis at rest
    start_test(&st);
    testing::internal::CaptureStdout();
    send(h, pad.report({3}, {255}, 2));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(active_rows(st), "BTN3 AXIS48 RIGHT");
    EXPECT_EQ(st.test_input, row_index(st, "BTN3"));
    // A test started from the HID path starts silently.
    EXPECT_EQ(out.find("Test starting"), std::string::npos) << out;
}

TEST_F(HidSampling, WithNoControllerEventsChangeNothing) {
    discover_controller(&st);
    ASSERT_EQ(st.input_source, input_source::none);
    send_packet(test_support::raw_hid_packet(nullptr, 3, 1, {0, 1, 2}));
    send_packet(bytes(40, 0xFF));
    EXPECT_EQ(st.input_count, 0);
    EXPECT_STREQ(st.input_state_text, "");
}

// ---- Recorded reports of real controllers ----------------------------------------------------

struct recorded_case {
    const char* file;
    // Each CTS test in the file -> the button row its press lights ("" when its report carries
    // no buttons); Consumer-page keys light their named rows.
    std::map<std::string, const char*> presses;
};

const recorded_case recordings[] = {
    {"microsoft_xbox_one_s_bt.txt",
     {{"Press BUTTON_A", "BTN1"}, {"Press BUTTON_B", "BTN2"}, {"Press BUTTON_X", "BTN4"},
      {"Press BUTTON_Y", "BTN5"}, {"Press BUTTON_LB", "BTN7"}, {"Press BUTTON_RB", "BTN8"},
      {"Press BUTTON_START", "BTN12"}, {"Press BUTTON_NEXUS", "BTN13"}, {"Press BUTTON_THUMBL", "BTN14"},
      {"Press BUTTON_THUMBR", "BTN15"}, {"Press BUTTON_BACK", "Back"}, {"Press BUTTON_NEXUS (Old behavior)", "Home"}}},
    {"asus_gamepad.txt",
     {{"Press BUTTON_A", "BTN1"}, {"Press BUTTON_B", "BTN2"}, {"Press BUTTON_X", "BTN4"},
      {"Press BUTTON_Y", "BTN5"}, {"Press BUTTON_L1", "BTN7"}, {"Press BUTTON_R1", "BTN8"},
      {"Press BUTTON_THUMBL", "BTN14"}, {"Press BUTTON_THUMBR", "BTN15"},
      {"Press POWER button (the button in the center)", "BTN13"}, {"Press BACK button (left arrow)", "Back"}}},
    {"sony_dualshock4_v2_bt.txt", {{"Press BUTTON_A", "BTN2"}, {"Press BUTTON_X", "BTN1"}}},
    // Its reports are the vendor report 0x30, which carries no HID usages at all.
    {"nintendo_switch_pro_bt.txt", {{"Press BUTTON_A", ""}, {"Press BUTTON_B", ""}}},
    // Each trigger also closes a digital switch, Button 9 on the left and 10 on the right.
    {"razer_raiju_mobile_bt.txt", {{"Left trigger - quick press", "BTN9"}, {"Right trigger - quick press", "BTN10"}}},
};

class RecordedReports : public HidSampling, public ::testing::WithParamInterface<recorded_case> {};

// Every row after every report, not only buttons and hats: the first report gives each value
// its rest, so a report at rest lights nothing, and a stick or trigger moved either way from
// it lights its own row alone.
TEST_P(RecordedReports, LightExactlyTheRowsTheirMeaningsName) {
    const recorded_case& c = GetParam();
    const test_support::hid_fixture f = test_support::load_hid_fixture(c.file);
    ASSERT_TRUE(f.ok) << f.error;
    ASSERT_FALSE(f.reports.empty());
    const HANDLE h = choose(f.descriptor, f.name.c_str());
    ASSERT_GT(st.input_count, 0);

    const std::regex test_name("'([^']+)'");
    const std::regex key("KeyEvent (DOWN|UP) ");
    const std::regex hat("AXIS_HAT_([XY])=(-?[0-9.]+)");
    const std::regex axis("AXIS_(X|Y|Z|RZ|BRAKE|GAS)=(-?[0-9.]+)");
    // Android's axes and the usages behind them: X, Y, Z, Rz; Brake (0xC5), Accelerator (0xC4).
    const std::map<std::string, const char*> axis_rows = {{"X", "AXIS48"},    {"Y", "AXIS49"},
                                                          {"Z", "AXIS50"},    {"RZ", "AXIS53"},
                                                          {"BRAKE", "AXIS197"}, {"GAS", "AXIS196"}};
    for (const test_support::hid_report_sample& r : f.reports) {
        send(h, r.bytes);
        std::smatch m;
        const std::string& meaning = r.meaning;
        ASSERT_TRUE(std::regex_search(meaning, m, test_name)) << meaning;
        const std::string test = m[1];
        const auto pressed = [&]() -> std::string { return c.presses.count(test) ? c.presses.at(test) : ""; };
        std::vector<std::string> lit;
        if (std::regex_search(meaning, m, key)) {
            ASSERT_EQ(c.presses.count(test), 1u) << "no case for " << test;
            if (m[1] == "DOWN") lit.push_back(pressed());
        } else if (std::regex_search(meaning, m, hat)) {
            const double v = std::stod(m[2]);
            if (v != 0) lit.push_back(m[1] == "X" ? (v < 0 ? "LEFT" : "RIGHT") : (v < 0 ? "UP" : "DOWN"));
        } else if (std::regex_search(meaning, m, axis)) {
            ASSERT_GE(row_index(st, axis_rows.at(m[1])), 0) << meaning;
            if (std::stod(m[2]) != 0) {
                lit.push_back(axis_rows.at(m[1]));
                lit.push_back(pressed());
            }
        } else {
            ASSERT_NE(meaning.find("no input events"), std::string::npos) << meaning;
        }
        std::string want;
        for (int i = 0; i < st.input_count; ++i) {
            if (std::find(lit.begin(), lit.end(), st.inputs[i].name) == lit.end()) continue;
            if (!want.empty()) want += ' ';
            want += st.inputs[i].name;
        }
        EXPECT_EQ(active_rows(st), want) << meaning;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecordedReports, ::testing::ValuesIn(recordings),
                         [](const ::testing::TestParamInfo<recorded_case>& p) {
                             std::string n = p.param.file;
                             n = n.substr(0, n.find('.'));
                             return n;
                         });

// ---- Through the main window ---------------------------------------------------------------

TEST(SamplingInTheProgram, EachWmInputIsSampledThenHandedToTheDefaultProcedure) {
    winsim::reset();
    synthetic_pad pad;
    pad.buttons = 4;
    const HANDLE h = winsim::add_hid_device(pad.descriptor(), test_support::pad_path().c_str())[0];
    std::string seen;
    winsim::script([&] { winsim::send_report(h, pad.report({2})); });
    winsim::script([&] {
        const HWND main = winsim::find_window("VantorelClass");
        const auto* state = reinterpret_cast<const monitor_state*>(GetWindowLongPtrW(main, GWLP_USERDATA));
        if (state != nullptr) seen = active_rows(*state);
        winsim::close_window(main);
    });
    // WinMain itself rather than winsim::run_winmain, which is the same call, so that the
    // linker takes the program's entry from its library.
    char command_line[] = "";
    EXPECT_EQ(WinMain(winsim::module_instance(), nullptr, command_line, SW_SHOWDEFAULT), 0);
    EXPECT_FALSE(winsim::ran_dry());
    EXPECT_EQ(seen, "BTN2");
    int defaulted = 0;
    for (const winsim::delivered_message& m : winsim::default_proc_log()) defaulted += m.msg == WM_INPUT;
    EXPECT_EQ(defaulted, 1);
    // The default procedure released the event's data.
    EXPECT_EQ(winsim::pending_raw_packets(), 0u);
    winsim::reset();
}

// Under Wine a pad's WM_INPUT often comes before XInput has the report that caused it. The
// frame timer polls the pad as well, so its tiles follow the pad within a tick, press and
// release, with no further report; a change with no report at all shows too.
TEST(SamplingInTheProgram, AnXInputPadBehindItsRawInputIsCaughtUpByTheFrameTimer) {
    winsim::reset();
    winsim::install_xinput("xinput1_4.dll");
    winsim::set_pad(0, true);
    synthetic_pad face;  // the gamepad collection through which raw input sees the pad
    face.buttons = 10;
    const HANDLE h = winsim::add_hid_device(
        face.descriptor(), winsim::hid_interface_path(0x045E, 0x0B13, "&IG_00").c_str(), 0x045E, 0x0B13)[0];
    XINPUT_GAMEPAD a;
    std::memset(&a, 0, sizeof(a));
    a.wButtons = XINPUT_GAMEPAD_A;
    const XINPUT_GAMEPAD released = {};
    XINPUT_GAMEPAD b = released;
    b.wButtons = XINPUT_GAMEPAD_B;

    HWND main = nullptr;
    std::vector<std::string> seen;
    // The rows that are active, and whether tiles 0 (A) and 1 (B) are drawn red.
    const auto look = [&] {
        const auto* state = reinterpret_cast<const monitor_state*>(GetWindowLongPtrW(main, GWLP_USERDATA));
        std::string tiles;
        for (int i = 0; i < 2; ++i) tiles += winsim::frame_pixel(main, 45 + 80 * i, 125) == 0x0000FF ? 'R' : 'W';
        seen.push_back(active_rows(*state) + "/" + tiles);
    };
    const auto event_ahead_of_state = [&](const XINPUT_GAMEPAD& next, std::initializer_list<int> buttons) {
        winsim::set_pad_later(0, next, 5);
        winsim::send_report(h, face.report(buttons));
    };
    winsim::script([&] {
        main = winsim::find_window("VantorelClass");
        look();
        event_ahead_of_state(a, {1});
    });
    winsim::script([&] {
        look();  // the event found XInput's state as it was
        winsim::advance(16);
    });
    winsim::script([&] {
        look();
        event_ahead_of_state(released, {});
    });
    winsim::script([&] {
        look();
        winsim::advance(16);
    });
    winsim::script([&] {
        look();
        winsim::set_pad(0, true, b);  // no report at all
        winsim::advance(16);
    });
    winsim::script([&] {
        look();
        winsim::close_window(main);
    });
    EXPECT_EQ(winsim::run_winmain(), 0);
    EXPECT_FALSE(winsim::ran_dry());
    const std::vector<std::string> want = {"/WW", "/WW", "A/RW", "A/RW", "/WW", "B/WR"};
    EXPECT_EQ(seen, want);
    winsim::reset();
}

}  // namespace
