// Choosing among connected controllers while the whole program runs on winsim: the Controller
// menu and its marks, Tab, Shift+Tab and the menu switching, one stdout line per choice, the
// mappings each controller keeps, a test cancelled by a switch, the choice kept by identity
// across a replug that reorders the devices, and the menu bar in the frame at any DPI.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/controller_choice.h"
#include "app/sampling.h"
#include "support/input_support.h"
#include "support/program_run.h"
#include "support/work_dir.h"
#include "view/paint_pacing.h"
#include "winsim/control.h"

namespace {

using test_support::synthetic_pad;

const char wheel_path[] = "\\\\?\\HID#VID_046D&PID_C24F#7&1a2b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const char stick_path[] = "\\\\?\\HID#VID_2222&PID_3333#7&99&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const char box_path[] = "\\\\?\\HID#VID_0F0D&PID_0092#7&77&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
// The HID side of an XInput pad, as Windows names it.
const char pad_side_path[] = "\\\\?\\HID#VID_045E&PID_028E&IG_00#8&2e7d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

const char wheel_name[] = "Logitech G29 Racing Wheel (VID 046D, PID C24F)";

using test_support::button_joystick;

using test_support::main_window;

// The Controller menu as the user sees it: one line per item, "*" before the checked one.
std::string menu_shown() {
    std::string out;
    const std::vector<winsim::menu_item> bar = winsim::menu_items(GetMenu(main_window()));
    if (bar.empty()) return "(no menu bar)";
    for (const winsim::menu_item& item : winsim::menu_items(bar[0].submenu)) {
        out += item.checked ? "*" : " ";
        out += item.text;
        if (item.grayed) out += " (grayed)";
        out += "\n";
    }
    return out;
}

class ChoiceTest : public test_support::program_run_test {
protected:
    static void key(WPARAM vk) {
        winsim::script([vk] { winsim::post_key(main_window(), vk); });
    }
    static void shift_tab() {
        winsim::script([] { winsim::post_shifted_key(main_window(), VK_TAB); });
    }
    static void choose(UINT id) {
        winsim::script([id] { EXPECT_TRUE(winsim::choose_menu_item(main_window(), id)) << id; });
    }
};

TEST_F(ChoiceTest, TabShiftTabAndTheMenuSwitchAndEachChoiceHasItsLine) {
    winsim::install_xinput("xinput1_4.dll");
    winsim::set_pad(0, true);
    winsim::add_hid_device(button_joystick(10).descriptor(), pad_side_path, 0x045E, 0x028E, L"Controller (XBOX 360 For Windows)",
                           L"Microsoft");
    winsim::add_hid_device(button_joystick(8).descriptor(), wheel_path, 0x046D, 0xC24F, L"G29 Racing Wheel", L"Logitech");
    const std::string listed_with = std::string(" XInput Controller (user 0) [also listed as HID]\n") +
                                    // The controller database knows it: its kind follows.
                                    " Microsoft Controller (XBOX 360 For Windows) (VID 045E, PID 028E) - Xbox 360 "
                                    "Controller [also listed as XInput]\n" +
                                    " " + wheel_name + "\n";
    auto checked = [listed_with](int which) {
        std::string shown = listed_with;
        size_t at = 0;
        for (int i = 0; i < which; ++i) at = shown.find('\n', at) + 1;
        shown[at] = '*';
        return shown;
    };
    then([&](monitor_state& st) {
        EXPECT_EQ(st.input_source, input_source::xinput) << "XInput first, as ever";
        EXPECT_EQ(menu_shown(), checked(0));
    });
    key(VK_TAB);
    then([&](monitor_state& st) {
        EXPECT_EQ(st.input_source, input_source::hid);
        EXPECT_EQ(std::string(st.device_name), pad_side_path);
        EXPECT_EQ(st.input_count, 10);
        EXPECT_EQ(menu_shown(), checked(1));
    });
    key(VK_TAB);
    then([&](monitor_state& st) {
        EXPECT_EQ(std::string(st.device_name), wheel_path);
        EXPECT_EQ(st.input_count, 8);
        EXPECT_EQ(menu_shown(), checked(2));
    });
    key(VK_TAB);  // round to the first
    then([&](monitor_state& st) { EXPECT_EQ(st.input_source, input_source::xinput); });
    shift_tab();  // and back round to the last
    then([&](monitor_state& st) { EXPECT_EQ(std::string(st.device_name), wheel_path); });
    choose(controller_command_first);
    then([&](monitor_state& st) {
        EXPECT_EQ(st.input_source, input_source::xinput);
        EXPECT_EQ(st.input_count, 20);
        EXPECT_EQ(menu_shown(), checked(0));
    });
    choose(controller_command_first);  // the one in use: nothing changes, nothing is said
    then([](monitor_state&) {
        EXPECT_EQ(winsim::library_loads("xinput1_4.dll"), 1) << "bound once, whatever the switches";
        EXPECT_EQ(winsim::library_frees("xinput1_4.dll"), 0);
    });
    run();
    EXPECT_EQ(winsim::library_frees("xinput1_4.dll"), 0) << "nor freed at the end";
    EXPECT_EQ(out, std::string("Controller: XInput Controller (user 0)\n") +
                       "Controller: Microsoft Controller (XBOX 360 For Windows) (VID 045E, PID 028E)\n" +
                       "Controller: " + wheel_name + "\n" + "Controller: XInput Controller (user 0)\n" +
                       "Controller: " + wheel_name + "\n" + "Controller: XInput Controller (user 0)\n");
}

TEST_F(ChoiceTest, WithNoControllerTheMenuSaysSoAndKeysDoNothing) {
    key(VK_TAB);
    then([](monitor_state& st) {
        EXPECT_EQ(st.input_count, 0);
        EXPECT_EQ(menu_shown(), " No controller connected (grayed)\n");
        EXPECT_FALSE(winsim::choose_menu_item(main_window(), controller_command_first));
    });
    run();
    EXPECT_EQ(out, "");
}

TEST_F(ChoiceTest, EachControllerKeepsItsMappingsAndASwitchEndsASelection) {
    const synthetic_pad wheel = button_joystick(8);
    const synthetic_pad stick = button_joystick(4);
    const HANDLE wheel_device = winsim::add_hid_device(wheel.descriptor(), wheel_path).at(0);
    winsim::add_hid_device(stick.descriptor(), stick_path);
    key('M');
    then([](monitor_state& st) {
        append_duplicate_mapping(&st, 0, 1);
        swap_input_codes(&st, 2, 3);
        // A selection under way names rows of this controller.
        SendMessageA(st.mapping_hwnd, WM_COMMAND, 1002, 0);
        EXPECT_EQ(st.mapping.selecting, 1);
        SetFocus(st.hwnd);
    });
    key(VK_TAB);
    then([](monitor_state& st) {
        EXPECT_EQ(std::string(st.device_name), stick_path);
        EXPECT_EQ(st.mapping.mapping_count, 0);
        EXPECT_EQ(st.mapping.mappings_enabled, 0);
        EXPECT_EQ(st.mapping.selecting, 0);
        char title[64] = "";
        GetWindowTextA(st.mapping_hwnd, title, sizeof(title));
        EXPECT_STREQ(title, "Button Mappings");
        char label[8] = "";
        GetDlgItemTextA(st.mapping_hwnd, 1006, label, sizeof(label));
        EXPECT_STREQ(label, "OFF");
        append_duplicate_mapping(&st, 3, 0);
    });
    key(VK_TAB);
    then([&](monitor_state& st) {
        EXPECT_EQ(std::string(st.device_name), wheel_path);
        ASSERT_EQ(st.mapping.mapping_count, 1);
        EXPECT_EQ(st.mapping.mappings[0].target, 1);
        EXPECT_EQ(st.mapping.mappings_enabled, 1);
        char label[8] = "";
        GetDlgItemTextA(st.mapping_hwnd, 1006, label, sizeof(label));
        EXPECT_STREQ(label, "ON");
        // Button 4 reads on row 2 through the swap, and BTN1 is duplicated onto row 1.
        winsim::send_report(wheel_device, wheel.report({1, 4}));
    });
    then([](monitor_state& st) { EXPECT_EQ(test_support::active_rows(st), "BTN1 BTN2 BTN3"); });
    key(VK_TAB);
    then([](monitor_state& st) {
        ASSERT_EQ(st.mapping.mapping_count, 1);
        EXPECT_EQ(st.mapping.mappings[0].source, 3);
    });
    run(1);  // the mapping window, which the program never destroys, keeps its indicator's brush
}

TEST_F(ChoiceTest, ASwitchCancelsATestUnderWay) {
    const synthetic_pad wheel = button_joystick(8);
    const HANDLE wheel_device = winsim::add_hid_device(wheel.descriptor(), wheel_path).at(0);
    const HANDLE stick_device = winsim::add_hid_device(button_joystick(4).descriptor(), stick_path).at(0);
    winsim::script([] { winsim::post_click(main_window(), 400, 570); });
    winsim::script([&] { winsim::send_report(wheel_device, wheel.report({1})); });
    then([](monitor_state& st) { EXPECT_EQ(st.test_running, 1); });
    key(VK_TAB);
    then([](monitor_state& st) {
        EXPECT_EQ(st.test_ready, 0);
        EXPECT_EQ(st.test_running, 0);
        EXPECT_EQ(std::string(st.device_name), stick_path);
    });
    // Past the five seconds, with presses on the new controller: nothing finishes or is stored.
    wait_ms(6000);
    winsim::script([&] { winsim::send_report(stick_device, button_joystick(4).report({1})); });
    run();
    // After the test's own lines: the cancellation, then the new choice, and no result.
    const std::string tail = "start_test finished: test_ready=1, test_running=0\nTest cancelled: controller changed\n"
                             "Controller: " + std::string(stick_path) + "\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_EQ(out.find("Test complete"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("top_scores.bin"));
}

TEST_F(ChoiceTest, AReplugThatReordersTheDevicesKeepsWatchingTheChosenOne) {
    const synthetic_pad wheel = button_joystick(8);
    winsim::add_hid_device(wheel.descriptor(), wheel_path, 0x046D, 0xC24F, L"G29 Racing Wheel", L"Logitech");
    HANDLE stick = winsim::add_hid_device(button_joystick(4).descriptor(), stick_path, 0x2222, 0x3333, L"Stick").at(0);
    winsim::add_hid_device(button_joystick(6).descriptor(), box_path, 0x0F0D, 0x0092, L"Fight Box", L"HORI");
    key(VK_TAB);
    then([](monitor_state& st) {
        EXPECT_EQ(std::string(st.device_name), stick_path);
        append_duplicate_mapping(&st, 0, 1);
    });
    const std::string others =
        std::string(" ") + wheel_name + "\n HORI Fight Box (VID 0F0D, PID 0092) - Hori Pokken Tournament DX Pro\n";
    winsim::script([&] { winsim::remove_device(stick); });
    then([&](monitor_state& st) {
        EXPECT_EQ(st.controller.removed, 1);
        EXPECT_EQ(menu_shown(), others) << "it left the list";
    });
    // Back, now listed last; the others were there all along and wait for it.
    winsim::script([&] {
        stick = winsim::add_hid_device(button_joystick(4).descriptor(), stick_path, 0x2222, 0x3333, L"Stick").at(0);
    });
    then([&](monitor_state& st) {
        EXPECT_EQ(st.controller.removed, 0);
        EXPECT_EQ(st.device_handle, stick);
        EXPECT_EQ(st.mapping.mapping_count, 1) << "the same controller keeps its mappings";
        EXPECT_EQ(menu_shown(), others + "*Stick (VID 2222, PID 3333)\n");
    });
    // One that comes while another is in use joins the list and takes nothing over.
    const char late_path[] = "\\\\?\\HID#VID_3333&PID_4444#7&55&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    winsim::script([&] { winsim::add_hid_device(button_joystick(2).descriptor(), late_path); });
    wait_ms(4500);
    then([&](monitor_state& st) {
        EXPECT_EQ(st.device_handle, stick);
        EXPECT_EQ(winsim::menu_items(GetSubMenu(GetMenu(st.hwnd), 0)).size(), 4u);
    });
    run();
    EXPECT_EQ(out, "Controller: " + std::string(wheel_name) + "\nController: Stick (VID 2222, PID 3333)\n");
}

TEST_F(ChoiceTest, UnderWineTheChosenOneComesBackUnderANewInstanceAndIsStillTheChoice) {
    // Wine's paths count the devices SDL attached: a replug gives a new instance.
    const char first[] = "\\\\?\\HID#VID_1209&PID_7600#0&FF00.0&0&0#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    const char again[] = "\\\\?\\HID#VID_1209&PID_7600#0&FF00.2&0&0#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    winsim::install_xinput("xinput1_4.dll");
    winsim::set_pad(0, true);
    HANDLE joystick = winsim::add_hid_device(button_joystick(8).descriptor(), first).at(0);
    key(VK_TAB);
    then([](monitor_state& st) { append_duplicate_mapping(&st, 0, 1); });
    winsim::script([&] { winsim::remove_device(joystick); });
    winsim::script([&] { joystick = winsim::add_hid_device(button_joystick(8).descriptor(), again).at(0); });
    then([&](monitor_state& st) {
        EXPECT_EQ(st.device_handle, joystick) << "not the pad that stayed";
        EXPECT_EQ(st.mapping.mapping_count, 1);
    });
    run();
    EXPECT_EQ(out, std::string("Controller: XInput Controller (user 0)\nController: ") + first + "\n");
}

TEST_F(ChoiceTest, ADeviceListedAfterTheLooksEndedIsInTheMenuWhenItOpens) {
    winsim::add_hid_device(button_joystick(8).descriptor(), wheel_path, 0x046D, 0xC24F, L"G29 Racing Wheel", L"Logitech");
    winsim::script([] {
        winsim::set_listing_delay(6000);
        winsim::add_hid_device(button_joystick(4).descriptor(), stick_path, 0x2222, 0x3333, L"Stick");
    });
    wait_ms(7000);
    then([](monitor_state& st) {
        EXPECT_EQ(st.controllers.count, 1) << "listed after the looks ended";
        EXPECT_EQ(st.hotplug.change_pending, 0);
    });
    choose(controller_command_first + 1);
    then([](monitor_state& st) { EXPECT_EQ(std::string(st.device_name), stick_path); });
    run();
}

TEST_F(ChoiceTest, TheMenuBarTakesItsHeightFromTheFrameAtOneHundredAndFiftyPercent) {
    winsim::set_system_dpi(144);
    winsim::add_hid_device(button_joystick(8).descriptor(), wheel_path);
    then([](monitor_state& st) {
        RECT client = {};
        RECT frame = {};
        GetClientRect(st.hwnd, &client);
        GetWindowRect(st.hwnd, &frame);
        EXPECT_EQ(client.right, 1200);
        EXPECT_EQ(client.bottom, 1050);
        RECT outer = {0, 0, 1200, 1050};
        AdjustWindowRectExForDpi(&outer, WS_OVERLAPPEDWINDOW, TRUE, 0, 144);
        EXPECT_EQ(frame.bottom - frame.top, outer.bottom - outer.top);
        EXPECT_EQ(frame.right - frame.left, outer.right - outer.left);
    });
    run();
}

}  // namespace
