// Controllers plugged in and pulled out while the whole program runs on winsim: the splash
// taking a controller, removal with tiles lit and a test under way, the same or another device
// coming back, a second device, Wine's late device list and XInput, and many plug cycles.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/sampling.h"
#include "input/controller_scan.h"
#include "input/hotplug.h"
#include "support/frame_time.h"
#include "support/input_support.h"
#include "support/program_run.h"
#include "support/work_dir.h"
#include "view/paint_pacing.h"
#include "winsim/control.h"

namespace {

using test_support::bytes;
using test_support::synthetic_pad;

const char stick_path[] = "\\\\?\\HID#VID_1234&PID_5678#7&1a2b3c4d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const char other_path[] = "\\\\?\\HID#VID_2222&PID_3333#7&99&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
// The HID side of an XInput pad, named as Windows (and Wine) name it.
const char pad_path[] = "\\\\?\\HID#VID_045E&PID_028E&IG_00#8&2e7d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// The device text's second line for the two controllers of these tests.
const char eight_buttons[] = "Inputs: 8 (8 buttons, 0 values)";
const char xinput_counts[] = "Inputs: 20 (14 buttons, 6 values)";

synthetic_pad stick(int buttons) { return test_support::button_joystick(buttons); }

synthetic_pad gamepad() {
    synthetic_pad p;
    p.buttons = 10;
    p.axes = {0x30, 0x31};
    return p;
}

XINPUT_GAMEPAD pad_pressing(WORD buttons) {
    XINPUT_GAMEPAD g = {};
    g.wButtons = buttons;
    return g;
}

using test_support::state_of_main;

class HotPlugTest : public test_support::program_run_test {
protected:
    // Past the time the program keeps looking after a device change.
    static void wait_settled() { wait_ms(4500); }

    // The texts of the main view's last frame.
    static std::vector<std::string> shown() {
        std::vector<std::string> texts;
        for (const winsim::text_run& run : winsim::frame_texts(winsim::find_window("VantorelClass", "Vantorel")))
            texts.push_back(run.text);
        return texts;
    }
    static bool showing(const std::string& text) {
        for (const std::string& t : shown())
            if (t == text) return true;
        return false;
    }
    // The device text's two lines, each drawn as a text of its own; a name too long for the
    // view shows as its start and an ellipsis.
    static bool showing(const std::string& name_line, const std::string& counts_line) {
        bool name_shown = false;
        for (const std::string& t : shown()) {
            const bool cut = t.size() > 3 && t.compare(t.size() - 3, 3, "...") == 0 &&
                             name_line.compare(0, t.size() - 3, t, 0, t.size() - 3) == 0;
            if (t == name_line || cut) name_shown = true;
        }
        return name_shown && showing(counts_line);
    }
    static void expect_all_rows_off(const monitor_state& st) {
        for (int i = 0; i < st.input_count; ++i) EXPECT_EQ(st.inputs[i].state, 0) << "row " << i;
        EXPECT_EQ(std::string(st.input_state_text), std::string(static_cast<size_t>(st.input_count), '0'));
    }
};

// ---- Arrival on the splash ---------------------------------------------------------------------

TEST_F(HotPlugTest, AJoystickPluggedInOnTheSplashTakesOver) {
    const synthetic_pad pad = stick(8);
    HANDLE device = nullptr;
    then([](monitor_state& st) {
        EXPECT_EQ(st.input_count, 0);
        EXPECT_TRUE(showing("No controller found - connect one"));
        const std::vector<RAWINPUTDEVICE> regs = winsim::registered_raw_input();
        ASSERT_EQ(regs.size(), 2u);
        for (const RAWINPUTDEVICE& r : regs) EXPECT_EQ(r.dwFlags & RIDEV_DEVNOTIFY, DWORD{RIDEV_DEVNOTIFY});
    });
    winsim::script([&] { device = winsim::add_hid_device(pad.descriptor(), stick_path).at(0); });
    then([&](monitor_state& st) {
        EXPECT_EQ(st.input_source, input_source::hid);
        EXPECT_EQ(st.device_handle, device);
        EXPECT_EQ(test_support::row_names(st), "BTN1 BTN2 BTN3 BTN4 BTN5 BTN6 BTN7 BTN8");
        EXPECT_TRUE(showing(std::string("Device: ") + stick_path, eight_buttons));
        winsim::send_report(device, pad.report({3}));
    });
    then([](monitor_state& st) {
        EXPECT_EQ(test_support::active_rows(st), "BTN3");
        EXPECT_EQ(std::string(st.input_state_text), "00100000");
    });
    run();
    // The one line: a controller taken on the splash is a choice too.
    EXPECT_EQ(out, std::string("Controller: ") + stick_path + "\n");
}

TEST_F(HotPlugTest, ALargeJoystickPluggedInOnTheSplashGrowsTheWindowToShowItAll) {
    then([](monitor_state& st) {
        RECT client;
        GetClientRect(st.hwnd, &client);
        EXPECT_EQ(client.bottom, 700);
    });
    winsim::script([] { winsim::add_hid_device(stick(64).descriptor(), stick_path, 0x11C0, 0x5606, L"Big Stick"); });
    then([](monitor_state& st) {
        ASSERT_EQ(st.input_count, 64);
        RECT client;
        GetClientRect(st.hwnd, &client);
        EXPECT_EQ(client.right, 800);
        EXPECT_EQ(client.bottom, 1010);
        EXPECT_EQ(st.start_button_rect.top, 870);
        EXPECT_TRUE(showing("Device: Big Stick (VID 11C0, PID 5606)", "Inputs: 64 (64 buttons, 0 values)"));
    });
    run();
}

TEST_F(HotPlugTest, AnXInputPadPluggedInOnTheSplashTakesOverBeforeItsHidSide) {
    winsim::install_xinput("xinput1_4.dll");
    then([](monitor_state& st) { EXPECT_EQ(st.input_count, 0); });
    winsim::script([] {
        winsim::set_pad(1, true);
        winsim::add_hid_device(gamepad().descriptor(), pad_path);
    });
    then([](monitor_state& st) {
        EXPECT_EQ(st.input_source, input_source::xinput);
        EXPECT_EQ(st.xinput_user, 1);
        EXPECT_EQ(st.input_count, 20);
        EXPECT_TRUE(showing("Device: XInput Controller (user 1)", xinput_counts));
        EXPECT_EQ(winsim::loaded_libraries(), 1) << "the library of the last discovery only";
    });
    run();
}

// ---- Removal -------------------------------------------------------------------------------------

struct removal_case {
    const char* name;
    bool xinput;
    int test_phase;  // 0 no test, 1 armed, 2 running
};

class RemovalTest : public HotPlugTest, public ::testing::WithParamInterface<removal_case> {};

TEST_P(RemovalTest, EveryTileGoesOutTheLineSaysDisconnectedAndATestIsCancelled) {
    const removal_case c = GetParam();
    const synthetic_pad pad = stick(8);
    HANDLE device = nullptr;
    if (c.xinput) {
        winsim::install_xinput("xinput1_4.dll");
        winsim::set_pad(0, true);
        device = winsim::add_hid_device(gamepad().descriptor(), pad_path).at(0);
    } else {
        device = winsim::add_hid_device(pad.descriptor(), stick_path).at(0);
    }
    // Registered for the same usages, so its reports reach the main window too.
    const HANDLE other = winsim::add_hid_device(stick(8).descriptor(), other_path).at(0);
    const std::string name = c.xinput ? "XInput Controller (user 0)" : stick_path;
    const int rows = c.xinput ? 20 : 8;
    auto press = [&] {
        if (c.xinput) winsim::set_pad(0, true, pad_pressing(XINPUT_GAMEPAD_A));
        winsim::send_report(device, pad.report({1}));
    };
    auto click_start = [] { winsim::post_click(winsim::find_window("VantorelClass"), 400, 570); };
    if (c.test_phase == 2) winsim::script(click_start);
    winsim::script(press);
    if (c.test_phase == 1) winsim::script(click_start);
    // The frame that shows the press.
    winsim::script([] { winsim::advance(test_support::frame_ms); });
    then([&](monitor_state& st) {
        ASSERT_EQ(st.input_count, rows);
        EXPECT_EQ(st.inputs[0].state, 1) << "a lit tile before the controller goes";
        EXPECT_EQ(st.test_ready, c.test_phase > 0 ? 1 : 0);
        EXPECT_EQ(st.test_running, c.test_phase == 2 ? 1 : 0);
        if (!c.xinput) {
            EXPECT_TRUE(showing("Reports: 1/s, 1/s distinct"));
        }
    });
    winsim::script([&] {
        if (c.xinput) winsim::set_pad(0, false);
        winsim::remove_device(device);
    });
    int xinput_calls = 0;
    then([&](monitor_state& st) {
        EXPECT_EQ(st.controller.removed, 1);
        EXPECT_EQ(st.input_count, rows) << "the rows stay to be seen";
        expect_all_rows_off(st);
        EXPECT_EQ(st.test_ready, 0);
        EXPECT_EQ(st.test_running, 0);
        EXPECT_EQ(st.device_handle, nullptr);
        EXPECT_TRUE(showing("Disconnected: " + name, c.xinput ? xinput_counts : eight_buttons));
        EXPECT_EQ(winsim::frame_pixel(st.hwnd, 45, 125), COLORREF{0xFFFFFF}) << "tile 0 white";
        // The readout does not wait out a second for a controller that is gone.
        EXPECT_TRUE(showing(c.xinput ? "XInput: 0 changes/s (at least)" : "Reports: 0/s, 0/s distinct"));
    });
    // Past the test's five seconds: nothing finishes, nothing is stored, and another device's
    // report neither lights a tile nor asks XInput for the absent pad.
    wait_ms(6000);
    winsim::script([&] {
        xinput_calls = winsim::xinput_get_state_calls();
        winsim::send_report(other, stick(8).report({1}));
    });
    then([&](monitor_state& st) {
        expect_all_rows_off(st);
        EXPECT_EQ(winsim::xinput_get_state_calls(), xinput_calls);
    });
    run();
    const size_t cancelled = out.find("Test cancelled: controller removed\n");
    EXPECT_EQ(cancelled != std::string::npos, c.test_phase > 0) << out;
    EXPECT_EQ(out.find("Test complete"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists("top_scores.bin"));
}

INSTANTIATE_TEST_SUITE_P(Each, RemovalTest,
                         ::testing::Values(removal_case{"HidLitTile", false, 0}, removal_case{"HidArmed", false, 1},
                                           removal_case{"HidRunning", false, 2},
                                           removal_case{"XInputLitTile", true, 0},
                                           removal_case{"XInputRunning", true, 2}),
                         [](const ::testing::TestParamInfo<removal_case>& i) { return std::string(i.param.name); });

TEST_F(HotPlugTest, AnotherDevicesRemovalChangesNothing) {
    const synthetic_pad pad = stick(8);
    HANDLE chosen = winsim::add_hid_device(pad.descriptor(), stick_path).at(0);
    HANDLE other = winsim::add_hid_device(stick(4).descriptor(), other_path).at(0);
    winsim::script([&] { winsim::send_report(chosen, pad.report({2})); });
    winsim::script([&] { winsim::remove_device(other); });
    then([&](monitor_state& st) {
        EXPECT_EQ(st.controller.removed, 0);
        EXPECT_EQ(st.device_handle, chosen);
        EXPECT_EQ(test_support::active_rows(st), "BTN2");
    });
    run();
}

// ---- One look per change ---------------------------------------------------------------------------

enum class device_event { stick_pulled, pad_pulled, another_plugged, look_while_settling, stick_back };

struct look_case {
    const char* name;
    device_event event;
};

class OneLookTest : public HotPlugTest, public ::testing::WithParamInterface<look_case> {
protected:
    // What one listing of the controllers costs in device-list calls, on the devices there now.
    static int one_scan_cost(const monitor_state& st) {
        auto scratch = std::make_unique<controller_list>();
        const int before = winsim::calls(winsim::api::GetRawInputDeviceList);
        scan_controllers(scratch.get(), st.xinput_get_state);
        return winsim::calls(winsim::api::GetRawInputDeviceList) - before;
    }
};

// Whatever a device change does to the controller in use, the devices are listed once for it:
// the list, the menu, the mappings and the window all follow that one look.
TEST_P(OneLookTest, EachDeviceChangeListsTheDevicesOnce) {
    const look_case c = GetParam();
    const bool xinput = c.event == device_event::pad_pulled;
    HANDLE device = nullptr;
    if (xinput) {
        winsim::install_xinput("xinput1_4.dll");
        winsim::set_pad(0, true);
        device = winsim::add_hid_device(gamepad().descriptor(), pad_path).at(0);
    } else {
        device = winsim::add_hid_device(stick(8).descriptor(), stick_path).at(0);
    }
    // The notices of the devices there at start are looked at for a while first.
    wait_settled();
    if (c.event == device_event::stick_back) winsim::script([&] { winsim::remove_device(device); });
    int base = 0;
    then([&](monitor_state& st) {
        ASSERT_EQ(st.input_source, xinput ? input_source::xinput : input_source::hid);
        base = winsim::calls(winsim::api::GetRawInputDeviceList);
    });
    winsim::script([&] {
        switch (c.event) {
        case device_event::stick_pulled:
            winsim::remove_device(device);
            break;
        case device_event::pad_pulled:
            winsim::set_pad(0, false);
            winsim::remove_device(device);
            break;
        case device_event::another_plugged:
        case device_event::look_while_settling:
            winsim::add_hid_device(stick(4).descriptor(), other_path);
            break;
        case device_event::stick_back:
            winsim::add_hid_device(stick(8).descriptor(), stick_path);
            break;
        }
    });
    then([&](monitor_state& st) {
        EXPECT_EQ(st.controller.removed, c.event == device_event::stick_pulled || xinput ? 1 : 0);
        const int used = winsim::calls(winsim::api::GetRawInputDeviceList) - base;
        if (c.event == device_event::stick_back) {
            // The look that sees a controller has come and the discovery that takes it list the
            // devices too; the controllers are listed once.
            EXPECT_EQ(used, 3 * one_scan_cost(st));
        } else if (c.event != device_event::look_while_settling) {
            EXPECT_EQ(used, one_scan_cost(st));
        }
        base = winsim::calls(winsim::api::GetRawInputDeviceList);
    });
    if (c.event == device_event::look_while_settling) {
        // The next look is 250 ms on, the one after it 250 ms later.
        wait_ms(300);
        then([&](monitor_state& st) {
            const int used = winsim::calls(winsim::api::GetRawInputDeviceList) - base;
            EXPECT_EQ(used, one_scan_cost(st));
        });
    }
    run();
}

INSTANTIATE_TEST_SUITE_P(Each, OneLookTest,
                         ::testing::Values(look_case{"StickPulled", device_event::stick_pulled},
                                           look_case{"PadPulled", device_event::pad_pulled},
                                           look_case{"AnotherPlugged", device_event::another_plugged},
                                           look_case{"LookWhileSettling", device_event::look_while_settling},
                                           look_case{"StickBack", device_event::stick_back}),
                         [](const ::testing::TestParamInfo<look_case>& i) { return std::string(i.param.name); });

// ---- Coming back ----------------------------------------------------------------------------------

struct return_case {
    const char* name;
    const char* path_back;
    bool same;
};

class ReturnTest : public HotPlugTest, public ::testing::WithParamInterface<return_case> {};

// The same interface path is the same device: its duplicate and its swap still hold. The same
// model in another port has another path, so its rows are not the ones the mappings name.
TEST_P(ReturnTest, MappingsStayOnlyWithTheSameDevice) {
    const return_case c = GetParam();
    const synthetic_pad pad = stick(8);
    HANDLE device = winsim::add_hid_device(pad.descriptor(), stick_path).at(0);
    then([](monitor_state& st) {
        append_duplicate_mapping(&st, 0, 1);
        swap_input_codes(&st, 2, 3);
    });
    winsim::script([&] { winsim::remove_device(device); });
    winsim::script([&] { device = winsim::add_hid_device(pad.descriptor(), c.path_back).at(0); });
    then([&](monitor_state& st) {
        EXPECT_EQ(st.controller.removed, 0);
        EXPECT_EQ(st.device_handle, device);
        EXPECT_EQ(st.mapping.mapping_count, c.same ? 1 : 0);
        EXPECT_EQ(st.mapping.mappings_enabled, c.same ? 1 : 0);
        EXPECT_EQ(st.mapping.selected_source, -1);
        EXPECT_TRUE(showing(std::string("Device: ") + c.path_back, eight_buttons));
        winsim::send_report(device, pad.report({1, 3}));
    });
    then([&](monitor_state& st) {
        // Kept: BTN1 is duplicated onto tile 1, and button 3 reads on tile 3 through the swap.
        EXPECT_EQ(test_support::active_rows(st), c.same ? "BTN1 BTN2 BTN4" : "BTN1 BTN3");
    });
    run();
}

INSTANTIATE_TEST_SUITE_P(Each, ReturnTest,
                         ::testing::Values(return_case{"SamePath", stick_path, true},
                                           return_case{"OtherPath", other_path, false}),
                         [](const ::testing::TestParamInfo<return_case>& i) { return std::string(i.param.name); });

TEST_F(HotPlugTest, AnotherDeviceEndsASelectionAndTheMappingWindowSaysSo) {
    const synthetic_pad pad = stick(8);
    HANDLE device = winsim::add_hid_device(pad.descriptor(), stick_path).at(0);
    winsim::script([] { winsim::post_key(winsim::find_window("VantorelClass"), 'M'); });
    then([](monitor_state& st) {
        ASSERT_NE(st.mapping_hwnd, nullptr);
        append_duplicate_mapping(&st, 0, 1);
        SendMessageA(st.mapping_hwnd, WM_COMMAND, 1001, 0);  // Toggle Mappings: off
        SendMessageA(st.mapping_hwnd, WM_COMMAND, 1001, 0);  // and on again, as the label shows
        SendMessageA(st.mapping_hwnd, WM_COMMAND, 1002, 0);  // Duplicate Input: a selection begins
        winsim::post_click(st.hwnd, 45, 125);                 // its source, tile 0
    });
    then([](monitor_state& st) {
        char label[8] = "";
        GetDlgItemTextA(st.mapping_hwnd, 1006, label, sizeof(label));
        EXPECT_STREQ(label, "ON");
        EXPECT_EQ(st.mapping.selecting, 1);
        EXPECT_EQ(st.mapping.selected_source, 0);
    });
    winsim::script([&] { winsim::remove_device(device); });
    winsim::script([&] { device = winsim::add_hid_device(pad.descriptor(), other_path).at(0); });
    then([](monitor_state& st) {
        EXPECT_EQ(st.mapping.selecting, 0);
        EXPECT_EQ(st.mapping.mapping_count, 0);
        char title[64] = "";
        GetWindowTextA(st.mapping_hwnd, title, sizeof(title));
        EXPECT_STREQ(title, "Button Mappings");
        char label[8] = "";
        GetDlgItemTextA(st.mapping_hwnd, 1006, label, sizeof(label));
        EXPECT_STREQ(label, "OFF");
    });
    run(1);
}

TEST_F(HotPlugTest, AnXInputPadBackOnItsUserKeepsMappingsOnAnotherUserLosesThem) {
    winsim::install_xinput("xinput1_4.dll");
    winsim::set_pad(0, true);
    HANDLE side = winsim::add_hid_device(gamepad().descriptor(), pad_path).at(0);
    auto pull = [&] {
        winsim::set_pad(0, false);
        winsim::remove_device(side);
    };
    auto plug_on = [&](DWORD user) {
        return [&, user] {
            winsim::set_pad(user, true);
            side = winsim::add_hid_device(gamepad().descriptor(), pad_path).at(0);
        };
    };
    then([](monitor_state& st) { append_duplicate_mapping(&st, 0, 1); });
    winsim::script(pull);
    then([](monitor_state& st) { EXPECT_EQ(st.controller.removed, 1); });
    winsim::script(plug_on(0));
    then([](monitor_state& st) {
        EXPECT_EQ(st.controller.removed, 0);
        EXPECT_EQ(st.xinput_user, 0);
        EXPECT_EQ(st.mapping.mapping_count, 1) << "the same user: the same pad";
    });
    winsim::script(pull);
    winsim::script(plug_on(2));
    then([](monitor_state& st) {
        EXPECT_EQ(st.controller.removed, 0);
        EXPECT_EQ(st.xinput_user, 2);
        EXPECT_EQ(st.mapping.mapping_count, 0) << "another user: another pad";
    });
    run();
}

TEST_F(HotPlugTest, ASecondControllerWhileOneIsInUseChangesNothing) {
    winsim::install_xinput("xinput1_4.dll");
    const synthetic_pad pad = stick(8);
    HANDLE device = winsim::add_hid_device(pad.descriptor(), stick_path).at(0);
    then([](monitor_state& st) { append_duplicate_mapping(&st, 0, 1); });
    winsim::script([] {
        winsim::set_pad(0, true);
        winsim::add_hid_device(gamepad().descriptor(), pad_path);
        winsim::add_hid_device(stick(3).descriptor(), other_path);
    });
    wait_settled();
    then([&](monitor_state& st) {
        EXPECT_EQ(st.input_source, input_source::hid);
        EXPECT_EQ(st.device_handle, device);
        EXPECT_EQ(st.input_count, 8);
        EXPECT_EQ(st.mapping.mapping_count, 1);
        EXPECT_EQ(winsim::library_loads("xinput1_4.dll"), 1) << "no discovery ran again";
    });
    run();
}

// A controller taken on the splash ends the search its arrival began: when it goes again soon
// after, one plugged in while it was in use is not taken in its place.
TEST_F(HotPlugTest, OneTakenOnTheSplashEndsTheSearchForOne) {
    const synthetic_pad pad = stick(8);
    HANDLE first = nullptr;
    HANDLE second = nullptr;
    winsim::script([&] { first = winsim::add_hid_device(pad.descriptor(), stick_path).at(0); });
    wait_ms(500);
    winsim::script([&] { second = winsim::add_hid_device(stick(3).descriptor(), other_path).at(0); });
    wait_ms(500);
    then([&](monitor_state& st) {
        EXPECT_EQ(st.device_handle, first);
        winsim::remove_device(first);
    });
    wait_settled();
    then([&](monitor_state& st) {
        EXPECT_EQ(st.controller.removed, 1);
        EXPECT_NE(st.device_handle, second);
        EXPECT_TRUE(showing(std::string("Disconnected: ") + stick_path, eight_buttons));
    });
    run();
}

// ---- Wine's lag --------------------------------------------------------------------------------

// Wine lists a device it announced up to 2 s late, unless asked about it: the looks after the
// arrival ask, and the joystick is back at once.
TEST_F(HotPlugTest, AJoystickListedLateIsAskedAboutAndTakenAtTheFirstLook) {
    const synthetic_pad pad = stick(8);
    HANDLE device = winsim::add_hid_device(pad.descriptor(), stick_path).at(0);
    winsim::script([&] {
        winsim::remove_device(device);
        winsim::set_listing_delay(2000);
    });
    wait_ms(300);
    then([](monitor_state& st) {
        EXPECT_EQ(st.controller.removed, 1);
        EXPECT_TRUE(showing(std::string("Disconnected: ") + stick_path, eight_buttons));
    });
    winsim::script([&] { device = winsim::add_hid_device(pad.descriptor(), stick_path).at(0); });
    wait_ms(300);
    then([&](monitor_state& st) {
        EXPECT_EQ(st.controller.removed, 0) << "not left waiting for the list's next reread";
        EXPECT_EQ(st.device_handle, device);
        EXPECT_TRUE(showing(std::string("Device: ") + stick_path, eight_buttons));
    });
    run();
}

TEST_F(HotPlugTest, TheHidSideOfAnXInputPadWaitsForXInput) {
    winsim::install_xinput("xinput1_4.dll");
    winsim::script([] { winsim::add_hid_device(gamepad().descriptor(), pad_path); });
    then([](monitor_state& st) { EXPECT_EQ(st.input_count, 0) << "XInput has no pad yet"; });
    wait_ms(200);
    winsim::script([] { winsim::set_pad(3, true); });
    wait_ms(300);
    then([](monitor_state& st) {
        EXPECT_EQ(st.input_source, input_source::xinput);
        EXPECT_EQ(st.xinput_user, 3);
    });
    run();
}

TEST_F(HotPlugTest, AnXInputPadThatNeverAnswersIsTakenAsHidAtTheLastLook) {
    winsim::install_xinput("xinput1_4.dll");
    winsim::script([] { winsim::add_hid_device(gamepad().descriptor(), pad_path); });
    wait_ms(3800);
    then([](monitor_state& st) { EXPECT_EQ(st.input_count, 0); });
    wait_ms(400);
    then([](monitor_state& st) {
        EXPECT_EQ(st.input_source, input_source::hid);
        EXPECT_EQ(st.input_count, 12);
    });
    run();
}

// ---- XInput is asked only around a change ---------------------------------------------------------

TEST_F(HotPlugTest, AbsentPadsAreNotPolledOnTheTimer) {
    winsim::install_xinput("xinput1_4.dll");
    winsim::set_pad(0, true);
    HANDLE side = winsim::add_hid_device(gamepad().descriptor(), pad_path).at(0);
    int calls_after_settling = 0;
    wait_settled();  // the arrivals posted at registration settle too
    winsim::script([&] {
        winsim::set_pad(0, false);
        winsim::remove_device(side);
    });
    wait_settled();
    winsim::script([&] { calls_after_settling = winsim::xinput_get_state_calls(); });
    wait_ms(10000);
    then([&](monitor_state& st) {
        EXPECT_EQ(st.controller.removed, 1);
        EXPECT_EQ(winsim::xinput_get_state_calls(), calls_after_settling);
    });
    run();
}

// ---- Many cycles -------------------------------------------------------------------------------

TEST_F(HotPlugTest, AHundredPlugCyclesLeakNothing) {
    winsim::install_xinput("xinput1_4.dll");
    const synthetic_pad pad = stick(8);
    HANDLE device = winsim::add_hid_device(pad.descriptor(), stick_path).at(0);
    HANDLE side = nullptr;
    size_t heap_at_start = 0, gdi_at_start = 0;
    then([&](monitor_state& st) {
        heap_at_start = winsim::live_heap_blocks();
        gdi_at_start = winsim::live_gdi_objects();
        EXPECT_NE(st.preparsed_data, nullptr);
    });
    for (int cycle = 0; cycle < 100; ++cycle) {
        const bool pad_turn = cycle % 2 == 1;
        winsim::script([&] { winsim::remove_device(device); });
        winsim::script([&, pad_turn] {
            if (pad_turn) {
                winsim::set_pad(0, true);
                side = winsim::add_hid_device(gamepad().descriptor(), pad_path).at(0);
            } else {
                winsim::set_pad(0, false);
                if (side) winsim::remove_device(side);
                side = nullptr;
            }
            device = winsim::add_hid_device(pad.descriptor(), stick_path).at(0);
        });
        then([&, cycle](monitor_state& st) {
            ASSERT_EQ(st.controller.removed, 0) << "cycle " << cycle;
            // One block more from the first removal on: the mappings kept for the controller's
            // return, made once.
            EXPECT_LE(winsim::live_heap_blocks(), heap_at_start + 1) << "cycle " << cycle;
            EXPECT_EQ(winsim::live_gdi_objects(), gdi_at_start) << "cycle " << cycle;
            EXPECT_EQ(winsim::loaded_libraries(), 1) << "cycle " << cycle;
            EXPECT_EQ(winsim::library_loads("xinput1_4.dll"), 1) << "cycle " << cycle;
            EXPECT_EQ(winsim::library_frees("xinput1_4.dll"), 0) << "cycle " << cycle;
            EXPECT_EQ(winsim::heap_misuses(), 0u);
            EXPECT_TRUE(winsim::gdi_misuses().empty());
        });
    }
    run();
}

// The looks after a device change, from the frame timer's ticks: one at once, then one every
// 250 ms until the change is 4 s old, the last of them said to be the last, then none.
TEST(HotPlugLooks, EveryQuarterSecondForFourSecondsFromTheChange) {
    for (uint32_t start : {100000u, 0xFFFFFF00u}) {
        SCOPED_TRACE(start);
        hotplug_state h = {};
        note_device_change(&h, GIDC_REMOVAL, nullptr, false, start);
        const controller_facts facts = {false, false, nullptr, 0};
        std::vector<uint32_t> looks;
        bool ended = false;
        for (uint32_t t = 0; t <= 6000; t += 16) {
            bool last = false;
            if (!hotplug_look_due(&h, start + t, &last)) continue;
            EXPECT_FALSE(ended) << "a look at " << t << " after the last";
            EXPECT_EQ(look_at_devices(&h, facts, last, start + t), hotplug_finding::nothing);
            looks.push_back(t);
            EXPECT_EQ(last, t >= 4000) << t;
            if (last) {
                end_hotplug_looks(&h);
                ended = true;
            }
        }
        ASSERT_FALSE(looks.empty());
        EXPECT_EQ(looks.front(), 0u);
        EXPECT_TRUE(ended);
        for (size_t k = 1; k < looks.size(); ++k) {
            const uint32_t gap = looks[k] - looks[k - 1];
            if (looks[k] >= 4000 && looks[k] - 16 < 4000) continue;  // the last comes when the 4 s are up
            EXPECT_GE(gap, 250u) << looks[k];
            EXPECT_LT(gap, 250u + 16) << looks[k];
        }
        EXPECT_LT(looks.back(), 4000u + 16);
    }
}

}  // namespace
