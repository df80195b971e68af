// A device slow to answer (a pad waking up, a hub resetting): each of its strings and current
// reports takes 5 s, and nothing else waits for them. The window keeps drawing, the pad in
// use keeps lighting its tiles, the slow one is shown as it is known so far and filled in once it
// answers, and the program ends at once even while it is still being asked.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "input/controller_list.h"
#include "support/frame_time.h"
#include "support/input_support.h"
#include "support/program_run.h"
#include "winsim/control.h"

namespace {

using test_support::main_window;
using test_support::synthetic_pad;

const char pad_path[] = "\\\\?\\HID#VID_2222&PID_3333#7&99&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const char slow_path[] = "\\\\?\\HID#VID_1234&PID_5678#7&1a2b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const char slow_name[] = "Sleepy Slow Pad (VID 1234, PID 5678)";
constexpr DWORD answer_ms = 5000;
constexpr COLORREF lit = 0x0000FF;
constexpr COLORREF dark = 0xFFFFFF;

// Eight buttons, and two axes, so that taking it asks for its current report as well.
synthetic_pad slow_pad() {
    synthetic_pad p;
    p.app_usage = 4;
    p.buttons = 8;
    p.axes = {0x30, 0x31};
    return p;
}

class SlowDeviceTest : public test_support::program_run_test {
protected:
    synthetic_pad pad = test_support::button_joystick(8);
    HANDLE pad_device = nullptr;
    HANDLE slow_device = nullptr;

    void add_pad() { pad_device = winsim::add_hid_device(pad.descriptor(), pad_path, 0x2222, 0x3333, L"Quick Pad").at(0); }
    void add_slow(bool ignores_cancel = false) {
        slow_device = winsim::add_hid_device(slow_pad().descriptor(), slow_path, 0x1234, 0x5678, L"Slow Pad", L"Sleepy")
                          .at(0);
        winsim::set_device_input(slow_device, slow_pad().report({}));
        winsim::set_device_answer_time(slow_device, answer_ms, ignores_cancel);
    }

    static COLORREF first_tile() { return winsim::frame_pixel(main_window(), 45, 125); }
    static std::string device_line() {
        for (const winsim::text_run& run : winsim::frame_texts(main_window())) {
            if (run.text.rfind("Device: ", 0) == 0) return run.text;
        }
        return "";
    }
    static std::string listed_name(const monitor_state& st, const char* path) {
        const int i = find_controller(st.controllers, hid_controller_id(path));
        return i >= 0 ? st.controllers.entries[i].name : "(not listed)";
    }

    // For `ms`, a press or a release of the pad's first button every 50 ms, each on the screen
    // within a frame of it (the clock moves only as the script moves it, and as a call that
    // holds the window's thread does).
    // `meanwhile` comes right after the first press.
    void keep_pressing(DWORD ms, std::function<void()> meanwhile = nullptr) {
        for (DWORD t = 0; t < ms; t += 50) {
            const bool down = (t / 50) % 2 == 0;
            winsim::script([this, down, t, meanwhile] {
                sent_at_us = winsim::clock_us();
                winsim::send_report(pad_device, pad.report(down ? std::vector<int>{1} : std::vector<int>{}));
                if (t == 0 && meanwhile) meanwhile();
            });
            winsim::script([] { winsim::advance(test_support::frame_ms); });
            winsim::script([this, down] {
                EXPECT_LE(winsim::clock_us() - sent_at_us, 3u * test_support::frame_ms * 1000u) << "held up";
                EXPECT_EQ(first_tile(), down ? lit : dark);
                winsim::advance(50 - test_support::frame_ms);
            });
        }
    }

    uint64_t sent_at_us = 0;
};

TEST_F(SlowDeviceTest, OneArrivingWhileAPadIsInUseHoldsUpNeitherAndIsNamedOnceItAnswers) {
    add_pad();
    then([](monitor_state& st) { EXPECT_EQ(std::string(st.device_name), pad_path); });
    // Its product string, then its maker's: 5 s each.
    keep_pressing(2 * answer_ms + 500, [this] { add_slow(); });
    then([](monitor_state& st) {
        EXPECT_EQ(listed_name(st, slow_path), slow_name) << "filled in once it answered";
        // Known now: listing the devices again asks it nothing (a read would still be waiting).
        SendMessageW(st.hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(st.choice.menu), 0);
        EXPECT_EQ(winsim::live_threads(), 0u);
        EXPECT_EQ(listed_name(st, slow_path), slow_name);
    });
    run();
}

TEST_F(SlowDeviceTest, TakenWhileItIsSlowItIsShownByItsPathAndNamedOnceItAnswers) {
    add_pad();
    add_slow();
    uint64_t before_us = 0;
    winsim::script([&] {
        before_us = winsim::clock_us();
        winsim::post_key(main_window(), VK_TAB);
    });
    winsim::script(test_support::let_key_burst_end);
    then([&](monitor_state& st) {
        ASSERT_EQ(std::string(st.device_name), slow_path);
        // The burst's end, and at most the wait for an answer that did not come.
        EXPECT_LE(winsim::clock_us() - before_us, (2u * test_support::frame_ms + 100u + 16u) * 1000u);
        EXPECT_EQ(device_line(), std::string("Device: ") + slow_path);
        winsim::send_report(slow_device, slow_pad().report({1}));
    });
    winsim::script([] { winsim::advance(test_support::frame_ms); });
    then([](monitor_state&) { EXPECT_EQ(first_tile(), lit) << "its reports are read meanwhile"; });
    wait_ms(answer_ms * 2 + 500);
    then([](monitor_state& st) {
        EXPECT_EQ(device_line(), std::string("Device: ") + slow_name);
        EXPECT_EQ(st.controller.identity.known, 1);
        EXPECT_EQ(listed_name(st, slow_path), slow_name);
    });
    run();
    EXPECT_EQ(out, std::string("Controller: Quick Pad (VID 2222, PID 3333)\nController: ") + slow_path + "\n");
}

// The controller database knows a device by what it says of itself: once a slow one answers,
// its layout is named too.
TEST_F(SlowDeviceTest, OnceASlowDeviceAnswersTheControllerDatabaseNamesItsLayout) {
    winsim::script([this] {
        slow_device = winsim::add_hid_device(slow_pad().descriptor(), slow_path, 0x054C, 0x05C4, L"Wireless Controller",
                                             L"Sony")
                          .at(0);
        winsim::set_device_answer_time(slow_device, answer_ms);
    });
    wait_ms(2 * answer_ms + 4500);
    then([](monitor_state& st) {
        ASSERT_EQ(std::string(st.device_name), slow_path);
        std::string counts;
        for (const winsim::text_run& run : winsim::frame_texts(main_window())) {
            if (run.text.rfind("Inputs: ", 0) == 0) counts = run.text;
        }
        EXPECT_EQ(device_line(), "Device: Sony Wireless Controller (VID 054C, PID 05C4)");
        EXPECT_EQ(counts, "Inputs: 10 (8 buttons, 2 values) - Layout: PS4 Controller (Sony)");
    });
    run();
}

// What a device said is kept while it is listed, and asked again once it has gone and come back
// (what it said as it went may have been cut short).
TEST_F(SlowDeviceTest, ADeviceThatWentIsAskedAgainWhenItComesBack) {
    add_pad();
    winsim::script([this] {
        slow_device = winsim::add_hid_device(slow_pad().descriptor(), slow_path, 0x1234, 0x5678, L"First", L"Maker").at(0);
    });
    wait_ms(4500);
    then([](monitor_state& st) { EXPECT_EQ(listed_name(st, slow_path), "Maker First (VID 1234, PID 5678)"); });
    winsim::script([this] { winsim::remove_device(slow_device); });
    wait_ms(4500);
    winsim::script([] { winsim::add_hid_device(slow_pad().descriptor(), slow_path, 0x1234, 0x5678, L"Second", L"Maker"); });
    wait_ms(4500);
    then([](monitor_state& st) { EXPECT_EQ(listed_name(st, slow_path), "Maker Second (VID 1234, PID 5678)"); });
    run();
}

// Closed while the device is still being asked: the program ends at once, and leaves no
// thread, handle or block behind (run() checks each).
TEST_F(SlowDeviceTest, ClosedWhileADeviceIsStillAskedItEndsAtOnce) {
    add_slow();
    then([](monitor_state& st) { ASSERT_EQ(std::string(st.device_name), slow_path); });
    wait_ms(1000);
    uint64_t closed_at_us = 0;
    winsim::script([&] { closed_at_us = winsim::clock_us(); });
    run();
    EXPECT_LT(winsim::clock_us() - closed_at_us, 300u * 1000u);
}

// A driver that cannot cancel: the program still ends at once, and the read, let go, frees
// what it holds itself when the device at last answers.
TEST_F(SlowDeviceTest, ClosedWhileAReadCannotBeCancelledTheReadFreesItselfLater) {
    add_slow(true);
    wait_ms(1000);
    uint64_t closed_at_us = 0;
    winsim::script([&] {
        closed_at_us = winsim::clock_us();
        winsim::close_window(main_window());
    });
    testing::internal::CaptureStdout();
    EXPECT_EQ(winsim::run_winmain(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_LT(winsim::clock_us() - closed_at_us, 300u * 1000u);
    EXPECT_EQ(winsim::live_threads(), 1u) << "still in the device";
    // Its product string, its maker's, its report: 5 s each.
    winsim::advance(3 * answer_ms);
    EXPECT_EQ(winsim::live_threads(), 0u);
    EXPECT_EQ(winsim::open_file_handles(), 0u);
    EXPECT_EQ(winsim::live_heap_blocks(), 0u);
    EXPECT_EQ(winsim::heap_misuses(), 0u);
}

}  // namespace
