// Choosing the controller and building its input table, on winsim's XInput libraries and raw
// input devices, from synthetic descriptors and from real controllers' descriptors.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/controller.h"
#include "input/hid_rules.h"
#include "app/controller.h"
#include "support/hid_fixture.h"
#include "support/input_support.h"
#include "winsim/control.h"

namespace {

using test_support::bytes;
using test_support::descriptor_builder;
using test_support::pad_path;
using test_support::row_names;
using test_support::synthetic_pad;

// The order is the table order: ten buttons, two triggers, four stick axes, then the four D-pad
// directions, 20 names in all.
const char* const xinput_row_names =
    "A B X Y LB RB Back Start L-Stick R-Stick Left Trigger Right Trigger L-Stick X L-Stick Y R-Stick X R-Stick Y "
    "DPad Up DPad Down DPad Left DPad Right";

// Both ends are included: numbered("BTN", 1, 3) gives "BTN1 BTN2 BTN3". A last number below the
// first gives an empty string.
std::string numbered(const char* prefix, int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) {
        if (!out.empty()) out += ' ';
        out += prefix + std::to_string(i);
    }
    return out;
}

// Each test sets up simulated devices and failures first, then calls discover(), then looks at st.
// The simulation is global, so it is reset on both sides of a test to keep devices, libraries and
// pending failures from reaching the next one.
class Discovery : public ::testing::Test {
protected:
    // Tests that loop over cases call this again to start each case afresh. The reset also has to
    // forget the preparsed block held from the previous case, because discover() counts the live
    // blocks, and the memset then drops the stale pointer to it.
    void SetUp() override {
        winsim::reset();
        std::memset(&st, 0, sizeof(st));
    }
    void TearDown() override { winsim::reset(); }

    // Wraps discover_controller() with the checks that hold whether it finds a pad, finds nothing
    // or fails halfway. New tests should go through it, so that table limits, cleared rows, button
    // position and heap use are checked along with their own expectations.
    void discover() {
        discover_controller(&st);
        // What holds on every way out of discovery.
        EXPECT_LE(st.input_count, max_inputs);
        // The state text has one "0" per row and ends there, so its length must follow
        // input_count, down to an empty string when there are no rows.
        EXPECT_EQ(std::string(st.input_state_text), std::string(static_cast<size_t>(st.input_count), '0'));
        // Up to 32 rows the button stands at {300, 550, 500, 590}; below a taller grid it moves
        // down under the device text, where the view draws it.
        const LONG top = st.input_count <= 32 ? 550 : 230 + 80 * ((st.input_count + 7) / 8);
        // Rows stand eight to a line, and both formulas meet at 32 rows: 230 + 80 * 4 = 550. With
        // 33 rows there are (33 + 7) / 8 = 5 lines and the top moves to 630; with 128 rows it is
        // 1510. The button keeps its height of 40.
        EXPECT_EQ(st.start_button_rect.left, 300);
        EXPECT_EQ(st.start_button_rect.top, top);
        EXPECT_EQ(st.start_button_rect.right, 500);
        EXPECT_EQ(st.start_button_rect.bottom, top + 40);
        for (int i = 0; i < st.input_count; ++i) EXPECT_EQ(st.inputs[i].state, 0) << i;
        input_entry zero;
        std::memset(&zero, 0, sizeof(zero));
        // Unused rows are compared as raw bytes, padding included, which is why the reference
        // entry is built with memset rather than by setting its fields. Anything left over from a
        // device that was passed over shows up here.
        for (int i = st.input_count; i < max_inputs; ++i) {
            EXPECT_EQ(std::memcmp(&st.inputs[i], &zero, sizeof(zero)), 0) << "row " << i << " not cleared";
        }
        // Lists and capability arrays are gone; only the chosen (or last) preparsed block stays.
        EXPECT_EQ(winsim::live_heap_blocks(), st.preparsed_data != nullptr ? 1u : 0u);
        // The count of live blocks alone would not reveal a block freed twice or a wrong pointer
        // freed, so misuse is checked separately.
        EXPECT_EQ(winsim::heap_misuses(), 0u);
    }

    // A synthetic pad has one top-level collection and so should give one handle. The check is an
    // EXPECT because ASSERT macros need a function returning void; the empty case is therefore
    // handled in the return.
    HANDLE add_pad(const synthetic_pad& pad, const char* name) {
        const std::vector<HANDLE> handles = winsim::add_hid_device(pad.descriptor(), name);
        EXPECT_EQ(handles.size(), 1u);
        return handles.empty() ? nullptr : handles[0];
    }

    monitor_state st;
};

// Axes and hat keep their defaults, which add no rows, so the table holds exactly n button rows.
synthetic_pad buttons_only(int n) {
    synthetic_pad p;
    p.buttons = n;
    return p;
}

// ---- XInput ---------------------------------------------------------------------------------

TEST_F(Discovery, PadOnUser2OnlyGivesThe20XInputRows) {
    winsim::install_xinput("xinput1_4.dll");
    winsim::set_pad(2, true);
    add_pad(buttons_only(4), pad_path().c_str());  // a HID pad, which XInput outranks
    discover();

    // The HID pad is readable and was added as well, so this result shows that XInput is asked
    // first and that a connected user ends the search. The null handle and block below confirm
    // that no HID device was recorded.
    EXPECT_EQ(st.input_source, input_source::xinput);
    // Users 0 and 1 are not connected, so the search has to go on past empty slots instead of
    // stopping at the first one.
    EXPECT_EQ(st.xinput_user, 2);
    EXPECT_EQ(st.input_count, 20);
    EXPECT_STREQ(st.device_name, "XInput Controller");
    EXPECT_EQ(st.device_handle, nullptr);
    EXPECT_EQ(st.preparsed_data, nullptr);
    EXPECT_EQ(row_names(st), xinput_row_names);
    EXPECT_STREQ(st.input_state_text, "00000000000000000000");
    // Sampling reads these rows by position and the D-pad rows by direction.
    const int32_t kinds[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    // Codes start again within each group: buttons 0 to 9, triggers 0 and 1, stick axes 0 to 3,
    // and the D-pad goes on from the buttons with 10 to 13. Code 0 alone therefore names three
    // different rows.
    const int32_t codes[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 0, 1, 2, 3, 10, 11, 12, 13};
    // For value rows the direction tells a trigger (0) from a stick axis (-1), as both groups use
    // codes 0 and 1. D-pad rows number up, down, left, right as 0 to 3, whereas HID hat rows
    // number up, right, down, left, so direction 1 means down here and right there.
    const int32_t dirs[20] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, -1, -1, -1, -1, 0, 1, 2, 3};
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(static_cast<int32_t>(st.inputs[i].kind), kinds[i]) << i;
        EXPECT_EQ(st.inputs[i].code, codes[i]) << i;
        EXPECT_EQ(st.inputs[i].direction, dirs[i]) << i;
        EXPECT_EQ(st.inputs[i].logical_min, 0) << i;
    }
    // XInput's ranges say where its values rest: triggers at 0, sticks centred.
    for (int i = 10; i < 16; ++i) {
        EXPECT_EQ(st.inputs[i].rest_known, 1) << i;
        // The rest position is a fraction of the range, not a raw reading: rows 10 and 11 are the
        // triggers at 0, rows 12 to 15 the stick axes at one half.
        EXPECT_EQ(st.inputs[i].rest, i < 12 ? 0.0f : 0.5f) << i;
    }
}

// One set of installed libraries and the one expected to stay loaded. The two flags say whether a
// library offers the get and the set entry point; a library with only one of them must be turned
// down.
struct library_case {
    const char* what;
    std::vector<std::pair<const char*, std::pair<bool, bool>>> installed;  // name, (get, set)
    const char* bound;  // the library that stays loaded, or nullptr
};

// Joins the fixture with a parameter, so each library set runs as a test of its own with a fresh
// simulation.
class XInputLibraries : public Discovery, public ::testing::WithParamInterface<library_case> {};

// A library counts only if it has both entry points. In the last case xinput1_4.dll lacks get and
// xinput1_3.dll lacks set, so both are loaded, turned down and unloaded before xinput9_1_0.dll is
// bound.
TEST_P(XInputLibraries, BindsTheFirstLibraryWithBothEntryPoints) {
    const library_case& c = GetParam();
    for (const auto& lib : c.installed) winsim::install_xinput(lib.first, lib.second.first, lib.second.second);
    add_pad(buttons_only(2), pad_path().c_str());
    discover();

    if (c.bound == nullptr) {
        // The module and both function pointers must be null together; a pointer left from a
        // library that was unloaded would lead to a call into unmapped code.
        EXPECT_EQ(st.xinput_module, nullptr);
        EXPECT_EQ(st.xinput_get_state, nullptr);
        EXPECT_EQ(st.xinput_set_state, nullptr);
        EXPECT_EQ(winsim::loaded_libraries(), 0);
    } else {
        EXPECT_NE(st.xinput_module, nullptr);
        EXPECT_NE(st.xinput_get_state, nullptr);
        EXPECT_NE(st.xinput_set_state, nullptr);
        // Exactly one library stays loaded, and it was loaded once and never freed, because the
        // stored function pointers are valid only while it remains in memory.
        EXPECT_EQ(winsim::loaded_libraries(), 1);
        EXPECT_EQ(winsim::library_loads(c.bound), 1);
        EXPECT_EQ(winsim::library_frees(c.bound), 0);
    }
    // Every rejected library was unloaded again.
    for (const auto& lib : c.installed) {
        if (c.bound != nullptr && std::strcmp(lib.first, c.bound) == 0) continue;
        // Equal counts also cover a library that was never tried: with both installed and
        // complete, xinput1_3.dll has 0 loads and 0 frees.
        EXPECT_EQ(winsim::library_loads(lib.first), winsim::library_frees(lib.first)) << lib.first;
    }
    // No pad answers in any case here, so the HID search runs; the library stays loaded.
    EXPECT_EQ(st.input_source, input_source::hid);
    // The two rows come from the HID pad added above, so a bound library without a connected pad
    // does not end the search.
    EXPECT_EQ(st.input_count, 2);
    EXPECT_EQ(st.xinput_user, 0);
}

// The case names become test names as they are, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, XInputLibraries,
    ::testing::Values(
        library_case{"none_installed", {}, nullptr},
        library_case{"xinput1_4_complete", {{"xinput1_4.dll", {true, true}}, {"xinput1_3.dll", {true, true}}},
                     "xinput1_4.dll"},
        library_case{"xinput1_4_missing_1_3_complete", {{"xinput1_3.dll", {true, true}}}, "xinput1_3.dll"},
        library_case{"no_set_state_rejected_and_nothing_later",
                     {{"xinput1_4.dll", {true, false}}}, nullptr},
        library_case{"no_get_state_rejected_9_1_0_taken",
                     {{"xinput1_4.dll", {false, true}}, {"xinput1_3.dll", {true, false}},
                      {"xinput9_1_0.dll", {true, true}}},
                     "xinput9_1_0.dll"}),
    [](const ::testing::TestParamInfo<library_case>& p) { return std::string(p.param.what); });

// ---- HID search: which device, and what is recorded of it ----------------------------------

TEST_F(Discovery, NoDevicesMeansNoController) {
    discover();
    EXPECT_EQ(st.input_source, input_source::none);
    EXPECT_EQ(st.input_count, 0);
    // The name stays empty and the handle null, so a caller can tell this from a device that was
    // found but gave no rows, which keeps both.
    EXPECT_STREQ(st.device_name, "");
    EXPECT_EQ(st.device_handle, nullptr);
    EXPECT_STREQ(st.input_state_text, "");
}

// The search goes by the type of the raw input device and then by its top-level usage. The HID
// mouse has three ordinary buttons like a pad and differs only in its application usage, so
// choosing by buttons would take it.
TEST_F(Discovery, KeyboardsMiceAndOtherCollectionsArePassedOver) {
    winsim::add_keyboard("keyboard");
    winsim::add_mouse("mouse");
    descriptor_builder consumer;
    consumer.application(0x0C, 0x01).usage_page(0x0C).usage(0xE9).logical(0, 1).report_size(1).report_count(1)
        .input(test_support::input_variable).padding(7).end_collection();
    winsim::add_hid_device(consumer.data(), "consumer control");
    synthetic_pad hid_mouse = buttons_only(3);
    hid_mouse.app_usage = 0x02;
    add_pad(hid_mouse, "HID mouse");
    discover();
    EXPECT_EQ(st.input_source, input_source::none);
    EXPECT_EQ(st.input_count, 0);
    EXPECT_STREQ(st.device_name, "");
    EXPECT_EQ(st.device_handle, nullptr);
}

TEST_F(Discovery, JoystickAndGamepadCollectionsAreBothTaken) {
    // Generic Desktop usage 4 is a joystick and 5 a gamepad. SetUp() at the top of the loop clears
    // the device of the first pass, which would otherwise be found first again.
    for (uint32_t usage : {4u, 5u}) {
        SetUp();
        synthetic_pad p = buttons_only(3);
        p.app_usage = usage;
        const HANDLE h = add_pad(p, pad_path().c_str());
        discover();
        EXPECT_EQ(st.input_source, input_source::hid) << usage;
        EXPECT_EQ(st.device_handle, h);
        EXPECT_EQ(row_names(st), "BTN1 BTN2 BTN3");
        EXPECT_NE(st.preparsed_data, nullptr);
        // The three buttons are described as one usage range, so they make one capability, not
        // three. Rows come from expanding that range.
        EXPECT_EQ(st.hid_caps.NumberInputButtonCaps, 1);
    }
}

TEST_F(Discovery, FirstDeviceFailingAtItsPreparsedDataGivesWayToTheSecond) {
    winsim::add_keyboard("keyboard");
    const HANDLE first = add_pad(buttons_only(2), pad_path(0x0001).c_str());
    const HANDLE second = add_pad(buttons_only(5), pad_path(0x0002).c_str());
    // The device answers about its type and its name and fails only at the preparsed data, so its
    // name may already have been recorded. The checks below make sure that handle, name and rows
    // all come from the second device.
    winsim::fail_device_info(first, RIDI_PREPARSEDDATA);
    discover();
    EXPECT_EQ(st.input_source, input_source::hid);
    EXPECT_EQ(st.device_handle, second);
    EXPECT_STREQ(st.device_name, pad_path(0x0002).c_str());
    EXPECT_EQ(row_names(st), numbered("BTN", 1, 5));
}

// The first device gets as far as having its block allocated and read, and is refused only
// afterwards. Going on to the second must free that block, or two would be live at the end.
TEST_F(Discovery, APassedOverBlockIsReleasedBeforeTheNextIsAllocated) {
    const HANDLE first = add_pad(buttons_only(2), "unreadable");
    const HANDLE second = add_pad(buttons_only(3), "readable");
    // A block that is not preparsed data at all: HidP_GetCaps refuses it after it was read.
    winsim::set_preparsed_data(first, bytes(40, 0x5A));
    discover();
    EXPECT_EQ(st.device_handle, second);
    EXPECT_EQ(st.input_count, 3);
    // discover() checks that exactly this one block is live and nothing was freed twice.
    HIDP_CAPS caps;
    // Reading the capabilities from the held block shows that it is the second device's valid one,
    // as the 40 bytes of the first would be refused.
    EXPECT_EQ(HidP_GetCaps(st.preparsed_data, &caps), HIDP_STATUS_SUCCESS);
}

TEST_F(Discovery, WhenNoDeviceCanBeReadTheLastNamedOneStaysRecorded) {
    const HANDLE first = add_pad(buttons_only(2), pad_path(0x0001).c_str());
    const HANDLE second = add_pad(buttons_only(2), pad_path(0x0002).c_str());
    winsim::set_preparsed_data(first, bytes(40, 0x5A));
    winsim::set_preparsed_data(second, bytes(48, 0x33));
    discover();
    // A HID source does not promise any rows: here the source is hid with an input_count of 0.
    // Code that uses the table has to go by the count.
    EXPECT_EQ(st.input_source, input_source::hid);
    EXPECT_EQ(st.input_count, 0);
    EXPECT_EQ(st.device_handle, second);
    EXPECT_STREQ(st.device_name, pad_path(0x0002).c_str());
    // The last passed-over device's block is what the state holds, and it is the only one.
    EXPECT_NE(st.preparsed_data, nullptr);
}

TEST_F(Discovery, DeviceInfoFailurePassesTheDeviceOverWithoutRecordingIt) {
    const HANDLE first = add_pad(buttons_only(2), "no info");
    const HANDLE second = add_pad(buttons_only(1), "fine");
    // The device information is what tells a controller from other devices, so without it the
    // device cannot be taken at all, and the search goes on to the next.
    winsim::fail_device_info(first, RIDI_DEVICEINFO);
    discover();
    EXPECT_EQ(st.device_handle, second);
    EXPECT_STREQ(st.device_name, "fine");
}

// A gamepad collection with eight one-bit outputs and no inputs. Its top-level usage is accepted,
// but there are no input capabilities to make rows from.
bytes leds_only_descriptor() {
    descriptor_builder output_only;
    output_only.application(0x01, 0x05).usage_page(0x08).usage(0x01).logical(0, 1).report_size(1).report_count(8)
        .output(test_support::input_variable).end_collection();
    return output_only.data();
}

// Input capabilities of pages that give no rows: vendor buttons and a vendor value.
bytes vendor_only_descriptor() {
    descriptor_builder vendor;
    vendor.application(0x01, 0x04).usage_page(0xFF00).usage_min(1).usage_max(8).logical(0, 1).report_size(1)
        .report_count(8).input(test_support::input_variable).usage(0x20).logical(0, 255).report_size(8)
        .report_count(1).input(test_support::input_variable).end_collection();
    return vendor.data();
}

TEST_F(Discovery, ADeviceThatYieldsNoRowsGivesWayToALaterController) {
    // The two descriptors take different ways to an empty table: the first has no input
    // capabilities, the second has some on a page that gives no rows. Both must let the search go
    // on.
    for (const bytes& rowless : {leds_only_descriptor(), vendor_only_descriptor()}) {
        winsim::reset();
        std::memset(&st, 0, sizeof(st));
        winsim::add_hid_device(rowless, "nothing to show");
        const HANDLE usable = add_pad(buttons_only(4), "usable");
        discover();
        EXPECT_EQ(st.input_source, input_source::hid);
        EXPECT_EQ(st.device_handle, usable);
        EXPECT_STREQ(st.device_name, "usable");
        EXPECT_EQ(row_names(st), numbered("BTN", 1, 4));
        HIDP_CAPS caps;
        // The block must belong to the device that was recorded, because HidP calls interpret
        // reports by the layout it holds. An ASSERT is used since caps is not filled in after a
        // failure.
        ASSERT_EQ(HidP_GetCaps(st.preparsed_data, &caps), HIDP_STATUS_SUCCESS) << "the usable device's block";
        EXPECT_EQ(caps.NumberInputButtonCaps, 1);
    }
}

// The order matters: the vendor device comes first and the LED device last, and the last is the
// one that stays. Its block is kept too, unlike that of the first, which discover() would
// otherwise count as a second live block.
TEST_F(Discovery, WhenNoDeviceYieldsRowsTheLastOneStaysRecorded) {
    winsim::add_hid_device(vendor_only_descriptor(), "vendor");
    const HANDLE silent = winsim::add_hid_device(leds_only_descriptor(), "leds only")[0];
    discover();
    EXPECT_EQ(st.input_source, input_source::hid);
    EXPECT_EQ(st.device_handle, silent);
    EXPECT_STREQ(st.device_name, "leds only");
    EXPECT_EQ(st.input_count, 0);
    EXPECT_NE(st.preparsed_data, nullptr);
}

TEST_F(Discovery, DeviceNamesAreBoundedByTheirBuffer) {
    struct name_case {
        size_t length;
        bool fail_name;
        size_t kept;
    };
    // A name of 255 characters and its terminator just fits. With 256 it is dropped whole rather
    // than cut, and a failing name query also leaves it empty.
    for (const name_case& c : {name_case{255, false, 255}, name_case{256, false, 0}, name_case{20, true, 0}}) {
        SetUp();
        const std::string name(c.length, 'n');
        const HANDLE h = add_pad(buttons_only(1), name.c_str());
        if (c.fail_name) winsim::fail_device_info(h, RIDI_DEVICENAME);
        discover();
        // A name that does not fit still names the device: it is taken, with an empty name.
        EXPECT_EQ(std::string(st.device_name), std::string(c.kept, 'n')) << c.length;
        EXPECT_EQ(st.device_handle, h) << c.length;
        EXPECT_EQ(st.input_source, input_source::hid);
        // The one button row is still built, so neither a long name nor a failed name query costs
        // the user the controller.
        EXPECT_EQ(st.input_count, 1) << c.length;
    }
}

TEST_F(Discovery, RawInputListFailuresMeanNoController) {
    // The list is read in two calls, the first for the number of devices and the second for the
    // entries. Either failing must give the same result as having no devices, even though a usable
    // pad is present.
    for (int nth : {1, 2}) {
        SetUp();
        add_pad(buttons_only(2), pad_path().c_str());
        winsim::fail_nth(winsim::api::GetRawInputDeviceList, nth);
        discover();
        EXPECT_EQ(st.input_source, input_source::none) << nth;
        EXPECT_EQ(st.input_count, 0) << nth;
    }
}

// The blocks discovery allocates, in order: the device list, the preparsed data, the value
// capabilities (counted first, so that every value keeps its row), the button capabilities.
TEST_F(Discovery, EveryAllocationFailure) {
    // For the failing allocation: the source that is still reported, the rows that survive, and
    // whether a preparsed block is held at the end.
    struct alloc_case {
        int nth;
        input_source source;
        const char* rows;
        bool block_held;
    };
    const alloc_case cases[] = {
        {1, input_source::none, "", false},
        {2, input_source::hid, "", false},
        {3, input_source::hid, "BTN1 BTN2 BTN3", true},
        {4, input_source::hid, "AXIS48 AXIS49", true},
    };
    for (const alloc_case& c : cases) {
        SetUp();
        synthetic_pad p = buttons_only(3);
        p.axes = {0x30, 0x31};
        add_pad(p, pad_path().c_str());
        // Failure 1 leaves no device list, so nothing is found. Failure 2 leaves a named device
        // without a block. Failures 3 and 4 each lose one kind of row: without value capabilities
        // the three buttons remain, and without button capabilities the two axes do.
        winsim::fail_nth(winsim::api::HeapAlloc, c.nth);
        discover();
        EXPECT_EQ(st.input_source, c.source) << c.nth;
        EXPECT_EQ(row_names(st), c.rows) << c.nth;
        EXPECT_EQ(st.preparsed_data != nullptr, c.block_held) << c.nth;
        // The name is recorded before the preparsed data is allocated, so it is there in cases 2
        // to 4 and empty only when the list itself could not be read.
        EXPECT_STREQ(st.device_name, c.source == input_source::none ? "" : pad_path().c_str()) << c.nth;
    }
}

// ---- HID rows --------------------------------------------------------------------------------

TEST_F(Discovery, ButtonsThenAxesThenTheFourHatRows) {
    synthetic_pad p;
    p.buttons = 12;
    p.axes = {0x30, 0x31};
    p.hat = true;
    add_pad(p, pad_path().c_str());
    discover();
    // 12 buttons, 2 axes and 4 hat directions make 18. This is an ASSERT because the checks below
    // index the table by these positions.
    ASSERT_EQ(st.input_count, 18);
    EXPECT_EQ(row_names(st), numbered("BTN", 1, 12) + " AXIS48 AXIS49 UP RIGHT DOWN LEFT");
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(st.inputs[i].kind, input_kind::button);
        EXPECT_EQ(st.inputs[i].code, i + 1);
        EXPECT_EQ(st.inputs[i].direction, -1);
    }
    EXPECT_EQ(st.inputs[12].kind, input_kind::value);
    EXPECT_EQ(st.inputs[12].code, 0x30);
    EXPECT_EQ(st.inputs[13].code, 0x31);
    EXPECT_EQ(st.inputs[13].direction, -1);
    // One hat becomes four rows with the same code, 0x39, told apart only by direction, which runs
    // clockwise from up: 0 up, 1 right, 2 down, 3 left.
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(st.inputs[14 + d].kind, input_kind::value);
        EXPECT_EQ(st.inputs[14 + d].code, 0x39);
        EXPECT_EQ(st.inputs[14 + d].direction, d);
    }
}

TEST_F(Discovery, HatRowsKeepTheCapabilityLogicalMinimum) {
    for (int32_t min : {0, 1}) {
        SetUp();
        synthetic_pad p;
        p.buttons = 2;
        p.axes = {0x30};
        p.hat = true;
        p.hat_min = min;
        // Eight positions either way, 0 to 7 or 1 to 8. The minimum has to be kept because the
        // same reading means different things: 1 is up on a hat that starts at 1, but up and right
        // on one that starts at 0.
        p.hat_max = min + 7;
        add_pad(p, pad_path().c_str());
        discover();
        ASSERT_EQ(st.input_count, 7);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(st.inputs[i].logical_min, 0) << i;
        // Two buttons and one axis take rows 0 to 2, so the hat's four rows are 3 to 6, and each
        // of them carries the hat's minimum.
        for (int i = 3; i < 7; ++i) EXPECT_EQ(st.inputs[i].logical_min, min) << i;
    }
}

// Up to 128 rows everything has one; beyond, every value and hat keeps its row and the
// highest buttons go, counted for the device line.
TEST_F(Discovery, ButtonsFillWhatTheValuesLeaveOf128Rows) {
    // The axis and the hat take 5 of the 128 rows, which leaves 123 for buttons. With 124 buttons
    // one is left out, and with 132 nine are.
    struct fill_case {
        int buttons;
        int shown;
        int not_shown;
    };
    const fill_case cases[] = {{63, 63, 0}, {100, 100, 0}, {123, 123, 0}, {124, 123, 1}, {132, 123, 9}};
    for (const fill_case& c : cases) {
        SetUp();
        synthetic_pad p;
        p.buttons = c.buttons;
        p.axes = {0x30};
        p.hat = true;
        add_pad(p, pad_path().c_str());
        discover();
        EXPECT_EQ(st.input_count, c.shown + 5) << c.buttons;
        // The rows shown are the lowest button numbers, and the axis and hat still follow them, so
        // space for values is set aside before the buttons are filled in.
        EXPECT_EQ(row_names(st), numbered("BTN", 1, c.shown) + " AXIS48 UP RIGHT DOWN LEFT") << c.buttons;
        EXPECT_EQ(st.controller.not_shown.buttons, c.not_shown) << c.buttons;
    }
}

TEST_F(Discovery, AValueRangeGivesOneRow) {
    descriptor_builder d;
    d.application(0x01, 0x04).usage_page(0x01).usage_min(0x30).usage_max(0x32).logical(0, 255).report_size(8)
        .report_count(3).input(test_support::input_variable).end_collection();
    winsim::add_hid_device(d.data(), pad_path().c_str());
    discover();
    // The usages 0x30 to 0x32 share one capability, and a value capability gives a row for its
    // first usage only: 0x30, which is 48 in the name.
    EXPECT_EQ(row_names(st), "AXIS48");
    EXPECT_EQ(st.inputs[0].code, 0x30);
}

// Values that fill the table: a hat's four rows go in whole or not at all, and the value
// after it still takes a row that is left; the value rows left out are counted. Repeated
// usages are told apart by their place.
TEST_F(Discovery, AHatThatDoesNotFitIsLeftOutWhole) {
    // Here axes is the number of values before the hat, tail the rows expected after them, and
    // values_not_shown counts rows rather than capabilities, so a hat left out adds 4.
    struct hat_case {
        int axes;
        const char* tail;
        int count;
        int values_not_shown;
    };
    // With 123 axes, the hat and the last axis fill 128 exactly. With 124, the hat fills the table
    // and the last axis is lost. With 125, three rows are left, too few for the hat, so it counts
    // 4 and the last axis makes 126. With 128, all 4 + 1 = 5 are lost.
    const hat_case cases[] = {
        {123, "UP RIGHT DOWN LEFT AXIS49", 128, 0},
        {124, "UP RIGHT DOWN LEFT", 128, 1},
        {125, "AXIS49", 126, 4},
        {127, "AXIS49", 128, 4},
        {128, "", 128, 5},
    };
    for (const hat_case& c : cases) {
        SetUp();
        descriptor_builder d;
        d.application(0x01, 0x04).usage_page(0x01).logical(0, 255).report_size(8).report_count(1);
        // Each pass writes an input item of its own with the same usage, so every axis becomes a
        // separate capability and a separate row.
        for (int a = 0; a < c.axes; ++a) d.usage(0x30).input(test_support::input_variable);
        d.usage(0x39).logical(0, 7).report_size(4).input(test_support::input_null_state).padding(4)
            .usage(0x31).logical(0, 255).report_size(8).report_count(1).input(test_support::input_variable)
            .end_collection();
        winsim::add_hid_device(d.data(), pad_path().c_str());
        discover();
        EXPECT_EQ(st.input_count, c.count) << c.axes;
        std::string expected = "AXIS48";
        // The first of the repeated usages keeps its plain name and the numbering starts at "#2",
        // so a usage that occurs once has no number.
        for (int a = 2; a <= c.axes; ++a) expected += " AXIS48#" + std::to_string(a);
        if (*c.tail) expected += std::string(" ") + c.tail;
        EXPECT_EQ(row_names(st), expected) << c.axes;
        EXPECT_EQ(st.controller.not_shown.buttons, 0);
        EXPECT_EQ(st.controller.not_shown.values, c.values_not_shown) << c.axes;
    }
}

TEST_F(Discovery, SingleUsageButtonCapabilitiesGiveOneRowEach) {
    // Separate usages instead of a range, as many pads describe their buttons.
    descriptor_builder d;
    d.application(0x01, 0x05).usage_page(0x09).logical(0, 1).report_size(1).report_count(1);
    // The three usages have gaps between them, so the rows must show 3, 7 and 12 and not a run
    // counted from the first. Three bits and five of padding fill one byte.
    for (uint32_t usage : {3u, 7u, 12u}) d.usage(usage).input(test_support::input_variable);
    d.padding(5).end_collection();
    winsim::add_hid_device(d.data(), pad_path().c_str());
    discover();
    EXPECT_EQ(row_names(st), "BTN3 BTN7 BTN12");
}

// The platform leaves Range.UsageMax of a single-usage capability unwritten (Wine), so it may
// hold anything; only NotRange.Usage counts.
TEST(HidButtonUsages, ASingleUsageCapabilityIgnoresTheRangeView) {
    // Range and NotRange share storage in HIDP_BUTTON_CAPS, so min_or_usage is the single usage
    // when is_range is false, and max_or_reserved is then a field without meaning.
    struct usage_case {
        bool is_range;
        USAGE min_or_usage;
        USAGE max_or_reserved;
        int32_t first;
        int32_t last;
    };
    const usage_case cases[] = {
        {false, 5, 0, 5, 5},  // read as a range: no row at all
        {false, 5, 0xFFFF, 5, 5},  // read as a range: 64 wrong rows
        {false, 5, 5, 5, 5},
        {true, 1, 12, 1, 12},
        {true, 9, 4, 9, 4},  // an empty range stays empty
    };
    for (const usage_case& c : cases) {
        HIDP_BUTTON_CAPS cap;
        std::memset(&cap, 0, sizeof(cap));
        cap.IsRange = c.is_range;
        cap.Range.UsageMin = c.min_or_usage;
        cap.Range.UsageMax = c.max_or_reserved;
        // Starting at -1, which no case expects, shows that both results are written each time.
        int32_t first = -1;
        int32_t last = -1;
        hid_button_usages(cap, &first, &last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

TEST_F(Discovery, ButtonAndConsumerButtonsAndStickAndTriggerValuesBecomeRowsWithTheirRanges) {
    // Button-page buttons, then the Consumer-page ones (a pad's back, home or share button);
    // a vendor bit has no meaning a user would know. Values come from Generic Desktop and from
    // Simulation Controls, where many pads put their triggers; a Consumer or vendor value is
    // nothing a player moves.
    descriptor_builder d;
    // Global items such as the logical range and report size stay in force until they are changed,
    // so the Consumer value inherits 0 to 1023 and 10 bits from the trigger before it. The bits of
    // 4 + 1 + 3 buttons fill the first byte.
    d.application(0x01, 0x05)
        .usage_page(0x09).usage_min(1).usage_max(4).logical(0, 1).report_size(1).report_count(4)
        .input(test_support::input_variable)
        .usage_page(0x0C).usage(0x224).report_count(1).input(test_support::input_variable)
        .usage_page(0xFF00).usage(0x01).report_count(3).input(test_support::input_variable)
        .usage_page(0x01).usage(0x30).logical(0, 255).report_size(8).report_count(1).input(test_support::input_variable)
        .usage_page(0x02).usage(0xC5).logical(0, 1023).report_size(10).input(test_support::input_variable)
        .usage_page(0x0C).usage(0xE0).input(test_support::input_variable)
        .usage_page(0x01).usage(0x31).logical(-32768, 32767).report_size(16).input(test_support::input_variable)
        .usage_page(0xFF00).usage(0x30).input(test_support::input_variable)
        .usage_page(0x02).usage(0xBA).logical(-127, 127).report_size(8).input(test_support::input_variable)
        .end_collection();
    winsim::add_hid_device(d.data(), pad_path().c_str());
    discover();
    // The vendor value uses usage 0x30, the same number as the X axis, and still gets no row, so
    // the page has to be checked along with the usage. The usages 0xC5 and 0xBA appear as 197 and
    // 186.
    ASSERT_EQ(row_names(st), "BTN1 BTN2 BTN3 BTN4 Back AXIS48 AXIS197 AXIS49 AXIS186");
    EXPECT_EQ(st.inputs[4].usage_page, 0x0C);
    EXPECT_EQ(st.inputs[4].code, 0x224);
    struct kept {
        // The page, logical range and bit width a value row must keep from its capability. Without
        // the page, equal usage numbers from two pages could not be told apart.
        int32_t page, min, max, bits;
    };
    const kept values[4] = {{1, 0, 255, 8}, {2, 0, 1023, 10}, {1, -32768, 32767, 16}, {2, -127, 127, 8}};
    for (int i = 0; i < 4; ++i) {
        // The four Button-page rows and "Back" take places 0 to 4, so the values start at 5.
        const input_entry& row = st.inputs[5 + i];
        EXPECT_EQ(row.usage_page, values[i].page) << row.name;
        EXPECT_EQ(row.logical_min, values[i].min) << row.name;
        EXPECT_EQ(row.logical_max, values[i].max) << row.name;
        EXPECT_EQ(row.bit_size, values[i].bits) << row.name;
        // A HID range does not say where a control rests: 0 to 255 may be a stick centred in the
        // middle or a trigger at 0. The rest stays unknown here, unlike in the XInput table.
        EXPECT_EQ(row.rest_known, 0) << row.name;
    }
}

// ---- Real controllers ----------------------------------------------------------------------

struct fixture_rows {
    // The file name of a recorded descriptor, the rows it must give in table order, and the
    // logical minimum its hat reports, which is 1 on some pads and 0 on others.
    const char* file;
    const char* rows;
    int32_t hat_min;
};

// Decoded from each descriptor's items apart from winsim's parser: the first joystick or gamepad collection's Button-page
// input usages in capability order, then its Consumer-page ones, then its Generic Desktop and Simulation Controls input
// values. Windows lists the
// usages of one main item last first, so "X, Y, Z, Rz" in one item reads Rz, Z, Y, X.
const fixture_rows real_controllers[] = {
    {"8bitdo_sn30_pro_plus_windows_bt.txt",
     "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8 BTN9 BTN10 AXIS49 AXIS48 AXIS52 AXIS51 AXIS50 AXIS53 UP RIGHT DOWN "
     "LEFT",
     1},
    {"asus_gamepad.txt", "BTN13 BTN15 BTN14 BTN8 BTN7 BTN5 BTN4 BTN2 BTN1 Home Back UP RIGHT DOWN LEFT AXIS196 AXIS197 AXIS53 AXIS50 AXIS49 "
     "AXIS48",
     0},
    {"frtec_raptor_mach2.txt",
     "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8 BTN9 BTN10 BTN11 BTN12 BTN13 BTN14 BTN15 BTN16 BTN17 BTN18 BTN19 "
     "BTN20 BTN21 BTN22 BTN23 BTN24 BTN25 BTN26 BTN27 BTN28 BTN29 AXIS48 AXIS49 AXIS51 AXIS50 AXIS53 AXIS52 "
     "AXIS54 UP RIGHT DOWN LEFT",
     0},
    {"logitech_dual_action.txt",
     "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8 BTN9 BTN10 BTN11 BTN12 AXIS53 AXIS50 AXIS49 AXIS48 UP RIGHT DOWN LEFT", 0},
    {"logitech_f310_dinput.txt",
     "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8 BTN9 BTN10 BTN11 BTN12 AXIS53 AXIS50 AXIS49 AXIS48 UP RIGHT DOWN LEFT", 0},
    {"microsoft_xbox_one_s_bt.txt",
     "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8 BTN9 BTN10 BTN11 BTN12 BTN13 BTN14 BTN15 Back Home AXIS49 AXIS48 AXIS53 "
     "AXIS50 AXIS197 AXIS196 UP RIGHT DOWN LEFT",
     1},
    {"nintendo_switch_pro_bt.txt",
     "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8 BTN9 BTN10 BTN11 BTN12 BTN13 BTN14 BTN15 BTN16 UP RIGHT DOWN LEFT "
     "AXIS52 AXIS51 AXIS49 AXIS48",
     0},
    {"nintendo_switch_pro_usb.txt",
     "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8 BTN9 BTN10 BTN11 BTN12 BTN13 BTN14 BTN15 BTN16 BTN17 BTN18 AXIS53 "
     "AXIS50 AXIS49 AXIS48 UP RIGHT DOWN LEFT",
     0},
    {"razer_raiju_mobile_bt.txt",
     "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8 BTN9 BTN10 BTN11 BTN12 BTN13 BTN14 BTN15 AXIS53 AXIS50 AXIS49 AXIS48 "
     "UP RIGHT DOWN LEFT AXIS196 AXIS197",
     0},
    {"saitek_06a3-ff0d_joystick.txt",
     "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8 BTN9 BTN10 BTN11 BTN12 AXIS48 AXIS49 AXIS186 AXIS187 UP RIGHT DOWN LEFT",
     0},
    {"sony_dualsense_bt.txt",
     "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8 BTN9 BTN10 BTN11 BTN12 BTN13 BTN14 AXIS53 AXIS50 AXIS49 AXIS48 UP RIGHT "
     "DOWN LEFT AXIS52 AXIS51",
     0},
    {"sony_dualsense_usb.txt",
     "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8 BTN9 BTN10 BTN11 BTN12 BTN13 BTN14 BTN15 AXIS52 AXIS51 AXIS53 AXIS50 "
     "AXIS49 AXIS48 UP RIGHT DOWN LEFT",
     0},
    {"sony_dualshock4_usb.txt",
     "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8 BTN9 BTN10 BTN11 BTN12 BTN13 BTN14 AXIS53 AXIS50 AXIS49 AXIS48 UP RIGHT "
     "DOWN LEFT AXIS52 AXIS51",
     0},
    {"sony_dualshock4_v2_bt.txt",
     "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8 BTN9 BTN10 BTN11 BTN12 BTN13 BTN14 AXIS53 AXIS50 AXIS49 AXIS48 UP RIGHT "
     "DOWN LEFT AXIS52 AXIS51",
     0},
    // Its Pointer usage over 39 fields (the pressure of each button, the motion sensors) is a
    // usage value array: one tile per field.
    {"sony_ps3_sixaxis_usb.txt",
     "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8 BTN9 BTN10 BTN11 BTN12 BTN13 BTN14 BTN15 BTN16 BTN17 BTN18 BTN19 AXIS53 "
     "AXIS50 AXIS49 AXIS48 AXIS1 AXIS1#2 AXIS1#3 AXIS1#4 AXIS1#5 AXIS1#6 AXIS1#7 AXIS1#8 AXIS1#9 AXIS1#10 AXIS1#11 "
     "AXIS1#12 AXIS1#13 AXIS1#14 AXIS1#15 AXIS1#16 AXIS1#17 AXIS1#18 AXIS1#19 AXIS1#20 AXIS1#21 AXIS1#22 AXIS1#23 "
     "AXIS1#24 AXIS1#25 AXIS1#26 AXIS1#27 AXIS1#28 AXIS1#29 AXIS1#30 AXIS1#31 AXIS1#32 AXIS1#33 AXIS1#34 AXIS1#35 "
     "AXIS1#36 AXIS1#37 AXIS1#38 AXIS1#39",
     0},
};

// Adds the fixture file as a parameter, so each controller is reported as a test of its own.
class RealController : public Discovery, public ::testing::WithParamInterface<fixture_rows> {};

TEST_P(RealController, RowsFollowTheDescriptor) {
    const fixture_rows& c = GetParam();
    const test_support::hid_fixture f = test_support::load_hid_fixture(c.file);
    // A descriptor that could not be loaded ends the test here with the loader's message, instead
    // of a confusing difference in the rows.
    ASSERT_TRUE(f.ok) << f.error;
    winsim::add_hid_device(f.descriptor, f.name.c_str());
    discover();
    EXPECT_EQ(st.input_source, input_source::hid);
    // Windows names each top-level collection of a composite device with a "&colNN" suffix.
    EXPECT_EQ(std::string(st.device_name).substr(0, f.name.size()), f.name.substr(0, device_name_size - 1));
    // The order is compared as well as the names, so a change in how capabilities are walked shows
    // up even when the same rows come out.
    EXPECT_EQ(row_names(st), c.rows);
    for (int i = 0; i < st.input_count; ++i) {
        // Both conditions are needed, because a button row can have the same number in its code:
        // usage 57 on the Button page equals 0x39.
        if (st.inputs[i].code == hid_usage_hat_switch && st.inputs[i].kind == input_kind::value) {
            EXPECT_EQ(st.inputs[i].logical_min, c.hat_min) << i;
        } else {
            // That the other minimums are 0 is a property of these controllers' descriptors, not a
            // rule of the table: a signed axis keeps its own, as the -32768 in an earlier test
            // shows.
            EXPECT_EQ(st.inputs[i].logical_min, 0) << i;
        }
    }
}

TEST(RealControllers, EveryFixtureHasACase) {
    std::vector<std::string> covered;
    for (const fixture_rows& c : real_controllers) covered.push_back(c.file);
    // The lists are compared in order, so a new fixture needs a case at the place where
    // hid_fixture_names() returns it. A fixture without a case, or a case without a fixture, fails
    // here.
    EXPECT_EQ(covered, test_support::hid_fixture_names());
}

// Turns each file name into a valid test name, since GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Fixtures, RealController, ::testing::ValuesIn(real_controllers),
                         [](const ::testing::TestParamInfo<fixture_rows>& p) {
                             std::string n = p.param.file;
                             // The name is cut at the first dot, which drops the ".txt" ending.
                             n = n.substr(0, n.find('.'));
                             for (char& ch : n) {
                                 // The hyphen in "saitek_06a3-ff0d_joystick" becomes an
                                 // underscore, for example. The cast is needed because isalnum()
                                 // is undefined for negative values, which a plain char may hold.
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return n;
                         });

}  // namespace
