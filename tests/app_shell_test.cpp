// The application shell on winsim: start-up, the main window's class and dispatch, teardown.
#include <gtest/gtest.h>

#include <string>

#include "app/main_window.h"
#include "winsim/control.h"

namespace {

constexpr WPARAM key_m = 0x4D;

const std::vector<unsigned char> eight_button_joystick = {
    0x05, 0x01, 0x09, 0x04, 0xA1, 0x01,              // Generic Desktop, Joystick, Application
    0x05, 0x09, 0x19, 0x01, 0x29, 0x08,              // Buttons 1..8
    0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08,  // 8 one-bit fields
    0x81, 0x02, 0xC0,                                // Input (Data, Var, Abs), End Collection
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        winsim::reset();
        winsim::on_loop_ran_dry([] { ADD_FAILURE() << "the message loop idled with nothing left to play"; });
    }

    static HWND main_window() { return winsim::find_window("VantorelClass", "Vantorel"); }
    static monitor_state* state_of(HWND hwnd) {
        return reinterpret_cast<monitor_state*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    // Closes the main window as the user would, as the script's last step.
    static void script_close() {
        winsim::script([] { winsim::close_window(main_window()); });
    }
};

TEST_F(ShellTest, RegistersTheClassAndOpensAnEightHundredBySevenHundredWindow) {
    winsim::window_info info;
    std::vector<winsim::menu_item> bar;
    winsim::script([&] {
        ASSERT_TRUE(winsim::get_window(main_window(), &info));
        bar = winsim::menu_items(GetMenu(main_window()));
    });
    script_close();
    EXPECT_EQ(winsim::run_winmain(SW_SHOWNORMAL), 0);

    winsim::class_info cls;
    ASSERT_TRUE(winsim::find_class("VantorelClass", &cls));
    EXPECT_TRUE(cls.unicode);
    EXPECT_EQ(cls.style, 0x23u);
    EXPECT_EQ(cls.proc, &main_window_proc);
    EXPECT_EQ(cls.cls_extra, 0);
    EXPECT_EQ(cls.wnd_extra, 0);
    EXPECT_EQ(cls.instance, winsim::module_instance());
    // No resources in this build: the system's default icon.
    EXPECT_EQ(cls.icon, nullptr);
    EXPECT_EQ(cls.icon_small, nullptr);
    EXPECT_FALSE(cls.has_menu_name);
    EXPECT_EQ(cls.cursor, winsim::arrow_cursor());
    EXPECT_EQ(cls.background, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(6)));

    EXPECT_EQ(info.class_name, "VantorelClass");
    EXPECT_EQ(info.title, "Vantorel");
    EXPECT_EQ(info.ex_style, 0u);
    EXPECT_EQ(info.style & ~static_cast<DWORD>(WS_VISIBLE), static_cast<DWORD>(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN));
    EXPECT_TRUE(info.visible);
    EXPECT_EQ(info.parent, nullptr);
    // The Controller menu's bar lies in the frame: the client area is 800 by 700 all the same,
    // and the window is as much taller as the bar.
    ASSERT_NE(info.menu, nullptr);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].text, "&Controller");
    EXPECT_EQ(info.client_rect.right - info.client_rect.left, 800);
    EXPECT_EQ(info.client_rect.bottom - info.client_rect.top, 700);
    RECT outer = {0, 0, 800, 700};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, TRUE, 0);
    EXPECT_EQ(info.window_rect.bottom - info.window_rect.top, outer.bottom - outer.top);
    EXPECT_EQ(info.window_rect.right - info.window_rect.left, outer.right - outer.left);
    EXPECT_NE(info.create_param, nullptr);
}

TEST_F(ShellTest, BothWindowClassesShowTheProgramsIconFromTheExe) {
    // The Windows build links the icon resource; here the module is given one.
    winsim::add_icon_resource(1);
    winsim::script([] { winsim::post_key(main_window(), key_m); });
    script_close();
    ASSERT_EQ(winsim::run_winmain(), 0);

    HINSTANCE module = winsim::module_instance();
    HANDLE large = LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, LR_SHARED);
    HANDLE small_icon = LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, LR_SHARED);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small_icon, large);
    for (const char* name : {"VantorelClass", "MappingWindow"}) {
        SCOPED_TRACE(name);
        winsim::class_info cls;
        ASSERT_TRUE(winsim::find_class(name, &cls));
        EXPECT_EQ(cls.icon, large);
        EXPECT_EQ(cls.icon_small, small_icon);
    }
}

TEST_F(ShellTest, RegistersJoysticksAndGamepadsTogetherForTheMainWindow) {
    HWND hwnd = nullptr;
    winsim::script([&] { hwnd = main_window(); });
    script_close();
    ASSERT_EQ(winsim::run_winmain(), 0);

    const std::vector<RAWINPUTDEVICE> entries = winsim::registered_raw_input();
    ASSERT_EQ(entries.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].usUsagePage, 1);
        EXPECT_EQ(entries[i].usUsage, 4 + i);
        EXPECT_EQ(entries[i].dwFlags, 0x2100u);
        EXPECT_EQ(entries[i].hwndTarget, hwnd);
    }
    EXPECT_EQ(winsim::calls(winsim::api::RegisterRawInputDevices), 1);
    EXPECT_TRUE(winsim::message_boxes().empty());
}

TEST_F(ShellTest, FailedRawInputRegistrationShowsAMessageBoxAndStartUpGoesOn) {
    winsim::add_hid_device(eight_button_joystick, "\\\\?\\HID#VID_1234&PID_5678#1");
    winsim::fail_nth(winsim::api::RegisterRawInputDevices, 1);
    bool shown = false;
    int rows = 0;
    winsim::script([&] {
        shown = IsWindowVisible(main_window()) != FALSE;
        rows = state_of(main_window())->input_count;
    });
    script_close();
    EXPECT_EQ(winsim::run_winmain(), 0);

    ASSERT_EQ(winsim::message_boxes().size(), 1u);
    const winsim::message_box& box = winsim::message_boxes()[0];
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.text, "Failed to register raw input devices");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
    EXPECT_TRUE(shown);
    EXPECT_EQ(rows, 8);
}

struct start_up_failure {
    winsim::api which;
    DWORD error;
    const char* line;
};

TEST_F(ShellTest, StartUpFailuresWriteTheirLineAndExitWithOne) {
    const start_up_failure cases[] = {
        {winsim::api::RegisterClassExW, 1410, "Failed to register window class: error=1410\n"},
        {winsim::api::CreateWindowExW, 8, "Failed to create window: error=8\n"},
    };
    for (const start_up_failure& c : cases) {
        SCOPED_TRACE(c.line);
        winsim::reset();
        winsim::fail_nth(c.which, 1, c.error);
        testing::internal::CaptureStdout();
        const int code = winsim::run_winmain();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(winsim::find_window("VantorelClass"), nullptr);
        EXPECT_EQ(winsim::live_gdi_objects(), 0u);
        EXPECT_EQ(winsim::live_heap_blocks(), 0u);
    }
}

TEST_F(ShellTest, AFailingMessageLoopEndsWithItsLineAndExitCodeOne) {
    winsim::add_hid_device(eight_button_joystick, "\\\\?\\HID#VID_1234&PID_5678#1");
    int moves_dispatched = 0;
    winsim::script([] {
        // The message is taken; the call after it fails and leaves it in the loop's record.
        winsim::post_mouse_move(main_window(), 5, 5);
        winsim::fail_nth(winsim::api::GetMessageW, 1, ERROR_INVALID_HANDLE);
    });
    testing::internal::CaptureStdout();
    const int code = winsim::run_winmain();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Controller: \\\\?\\HID#VID_1234&PID_5678#1\nMessage loop failed\n");
    EXPECT_EQ(code, 1);
    for (const winsim::delivered_message& m : winsim::message_log()) moves_dispatched += m.msg == WM_MOUSEMOVE;
    EXPECT_EQ(moves_dispatched, 1) << "the stale message is not dispatched again";
    EXPECT_FALSE(winsim::ran_dry());
    EXPECT_EQ(winsim::live_heap_blocks(), 0u);
    EXPECT_EQ(winsim::live_gdi_objects(), 0u);
}

TEST_F(ShellTest, MessagesBeforeCreateGoToTheDefaultProcedure) {
    script_close();
    ASSERT_EQ(winsim::run_winmain(), 0);

    // Everything the main window saw before WM_CREATE reached DefWindowProcW unchanged.
    std::vector<UINT> before_create;
    HWND hwnd = nullptr;
    for (const winsim::delivered_message& m : winsim::message_log()) {
        if (m.msg == WM_CREATE) {
            hwnd = m.hwnd;
            break;
        }
        before_create.push_back(m.msg);
    }
    ASSERT_NE(hwnd, nullptr);
    ASSERT_FALSE(before_create.empty());
    EXPECT_EQ(before_create.front() == WM_NCCREATE || before_create.front() == WM_GETMINMAXINFO, true);
    std::vector<UINT> defaulted;
    for (const winsim::delivered_message& m : winsim::default_proc_log()) {
        if (m.hwnd == hwnd && defaulted.size() < before_create.size()) {
            defaulted.push_back(m.msg);
        }
    }
    EXPECT_EQ(defaulted, before_create);
}

TEST_F(ShellTest, DispatchAnswersEraseWithOneAndConsumesMouseMessages) {
    LRESULT erase = 0, move = -1, up = -1;
    size_t defaults_before = 0, defaults_after = 0;
    winsim::script([&] {
        HWND hwnd = main_window();
        defaults_before = winsim::default_proc_log().size();
        erase = SendMessageW(hwnd, WM_ERASEBKGND, 0, 0);
        move = SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
        up = SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        defaults_after = winsim::default_proc_log().size();
    });
    script_close();
    ASSERT_EQ(winsim::run_winmain(), 0);
    EXPECT_EQ(erase, 1);
    EXPECT_EQ(move, 0);
    EXPECT_EQ(up, 0);
    EXPECT_EQ(defaults_after, defaults_before);
}

TEST_F(ShellTest, TheMKeyFlipsTheMappingWindowFlagOnEveryKeyDown) {
    std::vector<int> shown;
    auto record = [&] { shown.push_back(state_of(main_window())->mapping_window_shown); };
    winsim::script([] { winsim::post_key(main_window(), key_m); });
    winsim::script(record);
    // Held down: the auto-repeated key-down flips it back again.
    winsim::script([] { winsim::post_key(main_window(), key_m, 2); });
    winsim::script(record);
    winsim::script([] { winsim::post_key(main_window(), 'N'); });
    winsim::script(record);
    script_close();
    ASSERT_EQ(winsim::run_winmain(), 0);
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 1}));
}

// M presses that waited in the queue (the program was held up, as by a slow hide) count each,
// and the window is shown or hidden once for them: never once per press.
TEST_F(ShellTest, AQueuedRunOfMPressesShowsOrHidesTheWindowOnce) {
    struct seen {
        int shown_flag;
        bool visible;
        int show_calls;  // WM_SHOWWINDOW to the mapping window since the last look
    };
    std::vector<seen> looks;
    auto look = [&] {
        HWND mapping = winsim::find_window("MappingWindow");
        int calls = 0;
        for (const winsim::delivered_message& m : winsim::message_log()) {
            calls += m.hwnd == mapping && m.msg == WM_SHOWWINDOW ? 1 : 0;
        }
        winsim::clear_message_log();
        looks.push_back({state_of(main_window())->mapping_window_shown, mapping != nullptr && IsWindowVisible(mapping),
                         calls});
    };
    auto burst = [](int presses) {
        for (int k = 0; k < presses; ++k) PostMessageW(main_window(), WM_KEYDOWN, key_m, 1);
        PostMessageW(main_window(), WM_KEYUP, key_m, static_cast<LPARAM>(0xC0000001u));
    };
    winsim::script([&] {
        winsim::clear_message_log();
        burst(2);  // before the window exists: it is not made
    });
    winsim::script(look);
    winsim::script([&] { burst(1); });
    winsim::script(look);
    winsim::script([&] { burst(300); });
    winsim::script(look);
    winsim::script([&] { burst(301); });
    winsim::script(look);
    // Something else between two presses: each is taken in its turn.
    winsim::script([&] {
        PostMessageW(main_window(), WM_KEYDOWN, key_m, 1);
        PostMessageW(main_window(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        PostMessageW(main_window(), WM_KEYDOWN, key_m, 1);
    });
    winsim::script(look);
    script_close();
    ASSERT_EQ(winsim::run_winmain(), 0);
    ASSERT_EQ(looks.size(), 5u);
    EXPECT_EQ(looks[0].shown_flag, 0);
    EXPECT_FALSE(looks[0].visible);
    EXPECT_EQ(looks[0].show_calls, 0);
    EXPECT_EQ(looks[1].shown_flag, 1);
    EXPECT_TRUE(looks[1].visible);
    EXPECT_EQ(looks[2].shown_flag, 1);
    EXPECT_TRUE(looks[2].visible);
    EXPECT_EQ(looks[2].show_calls, 0);
    EXPECT_EQ(looks[3].shown_flag, 0);
    EXPECT_FALSE(looks[3].visible);
    EXPECT_EQ(looks[3].show_calls, 1);
    EXPECT_EQ(looks[4].shown_flag, 0);
    EXPECT_FALSE(looks[4].visible);
    EXPECT_EQ(looks[4].show_calls, 2) << "shown, then hidden again";
}

// M typed as Windows delivers it, each key-down followed by the character it types: a press
// shows or hides the mapping window once, and a held key's key-downs queued up together count
// as presses, their characters with them.
TEST_F(ShellTest, TypedMKeysShowOrHideTheMappingWindowOncePerPressOrRun) {
    const struct {
        const char* what;
        std::vector<int> downs;  // key-downs of one press each, queued at once
        int shown;
        int show_calls;
    } cases[] = {
        {"one press", {1}, 1, 1},
        {"two presses, one after the other", {1, 1}, 0, 2},
        {"held for two key-downs", {2}, 0, 0},
        {"held for three key-downs", {3}, 1, 1},
        {"held for three, then pressed again", {3, 1}, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (int downs : c.downs) winsim::script([downs] { winsim::post_key(main_window(), key_m, downs); });
        int shown = -1;
        int calls = 0;
        winsim::script([&] {
            shown = state_of(main_window())->mapping_window_shown;
            const HWND mapping = winsim::find_window("MappingWindow");
            for (const winsim::delivered_message& m : winsim::message_log()) {
                calls += m.hwnd == mapping && m.msg == WM_SHOWWINDOW ? 1 : 0;
            }
        });
        script_close();
        ASSERT_EQ(winsim::run_winmain(), 0);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(calls, c.show_calls);
    }
}

TEST_F(ShellTest, StartUpMakesTheMainFontKeepsTheRecordAndStartsTheFrameTimer) {
    monitor_state* state = nullptr;
    winsim::window_info info;
    winsim::font_info font;
    bool font_read = false;
    int timers_after_15 = -1, timers_after_16 = -1;
    auto timers = [] {
        int n = 0;
        for (const winsim::delivered_message& m : winsim::message_log()) {
            n += m.msg == WM_TIMER && m.wparam == 1 ? 1 : 0;
        }
        return n;
    };
    winsim::script([&] {
        state = state_of(main_window());
        winsim::get_window(main_window(), &info);
        font_read = winsim::get_font(state->font, &font);
        winsim::clear_message_log();
        winsim::advance(15);
    });
    winsim::script([&] {
        timers_after_15 = timers();
        winsim::advance(1);
    });
    winsim::script([&] { timers_after_16 = timers(); });
    script_close();
    ASSERT_EQ(winsim::run_winmain(SW_HIDE), 0);

    EXPECT_EQ(info.create_param, state);
    EXPECT_FALSE(info.visible);  // the show state is passed on as given
    ASSERT_TRUE(font_read);
    EXPECT_EQ(font.face, "Arial");
    EXPECT_EQ(font.height, -16);
    EXPECT_EQ(font.width, 0);
    EXPECT_EQ(font.weight, FW_NORMAL);
    EXPECT_FALSE(font.italic);
    EXPECT_FALSE(font.underline);
    EXPECT_FALSE(font.strike_out);
    EXPECT_EQ(font.charset, static_cast<DWORD>(DEFAULT_CHARSET));
    EXPECT_EQ(timers_after_15, 0);
    EXPECT_EQ(timers_after_16, 1);
}

TEST_F(ShellTest, WmInputReleasesThePacketAndAnEventThatChangesNothingPaintsNothing) {
    HWND hwnd = nullptr;
    int frames_before = 0;
    winsim::script([&] {
        hwnd = main_window();
        frames_before = winsim::frames_presented(hwnd);
        winsim::send_raw_packet(std::vector<unsigned char>(40, 0));
    });
    winsim::script([&] {
        EXPECT_EQ(winsim::pending_raw_packets(), 0u);
        winsim::advance(100);
    });
    winsim::script([&] { EXPECT_EQ(winsim::frames_presented(hwnd), frames_before); });
    script_close();
    ASSERT_EQ(winsim::run_winmain(), 0);
}

TEST_F(ShellTest, ReleaseResourcesFreesEachOwnedResourceOnce) {
    winsim::install_xinput("xinput1_4.dll");
    monitor_state state = {};
    state.font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, L"Arial");
    state.preparsed_data = static_cast<PHIDP_PREPARSED_DATA>(HeapAlloc(GetProcessHeap(), 0, 64));
    state.xinput_module = LoadLibraryA("xinput1_4.dll");
    ASSERT_NE(state.font, nullptr);
    ASSERT_NE(state.preparsed_data, nullptr);
    ASSERT_NE(state.xinput_module, nullptr);

    release_resources(&state);
    release_resources(&state);

    EXPECT_EQ(state.font, nullptr);
    EXPECT_EQ(state.preparsed_data, nullptr);
    EXPECT_EQ(winsim::live_gdi_objects(), 0u);
    EXPECT_EQ(winsim::live_heap_blocks(), 0u);
    EXPECT_EQ(winsim::heap_misuses(), 0u);
    EXPECT_EQ(winsim::library_frees("xinput1_4.dll"), 0) << "its threads may still run in it";
    EXPECT_TRUE(winsim::gdi_misuses().empty());
}

TEST_F(ShellTest, ClosingTheWindowEndsTheRunWithEverythingReleased) {
    // An accepted XInput library with no pad, then a HID joystick: the run holds the library,
    // the preparsed block and the font until the window closes.
    winsim::install_xinput("xinput1_4.dll");
    winsim::add_hid_device(eight_button_joystick, "\\\\?\\HID#VID_1234&PID_5678#1");
    HWND hwnd = nullptr;
    winsim::script([&] {
        hwnd = main_window();
        winsim::advance(16);  // the frame timer runs from start-up on
    });
    script_close();
    const int code = winsim::run_winmain();

    EXPECT_EQ(code, 0);
    EXPECT_FALSE(winsim::ran_dry());
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(winsim::library_loads("xinput1_4.dll"), 1);
    EXPECT_EQ(winsim::library_frees("xinput1_4.dll"), 0) << "kept to the process's end";
    EXPECT_EQ(winsim::live_heap_blocks(), 0u);
    EXPECT_EQ(winsim::heap_misuses(), 0u);
    EXPECT_EQ(winsim::live_gdi_objects(), 0u);
    EXPECT_TRUE(winsim::gdi_misuses().empty());

    bool timer_seen = false, destroy_seen = false;
    for (const winsim::delivered_message& m : winsim::message_log()) {
        if (m.hwnd != hwnd) {
            continue;
        }
        timer_seen = timer_seen || (m.msg == WM_TIMER && m.wparam == 1);
        destroy_seen = destroy_seen || m.msg == WM_DESTROY;
    }
    EXPECT_TRUE(timer_seen);
    EXPECT_TRUE(destroy_seen);
}

}  // namespace
