// The whole program over time with no reports: a HID value held by a change-only device stays
// as its last report left it, with no timer running for it; and the frame timer ends a test
// before its XInput poll can count a press that comes after it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "actuation/actuation_rules.h"
#include "app/actuation_run.h"
#include "app/monitor_state.h"
#include "support/input_support.h"
#include "support/work_dir.h"
#include "winsim/control.h"

namespace {

using test_support::active_rows;
using test_support::synthetic_pad;

const monitor_state* state_of(HWND main) {
    return reinterpret_cast<const monitor_state*>(GetWindowLongPtrW(main, GWLP_USERDATA));
}

// A stick whose first report is the user's first move, under a device that does not answer at
// discovery: lit at once and for as long as it is held, dark at its first report back at the
// centre, and lit on either side after that.
TEST(ProgramOverTime, AChangeOnlyStickHeldStaysLitUntilLetGo) {
    winsim::reset();
    synthetic_pad pad;
    pad.buttons = 2;
    pad.axes = {0x30};
    const HANDLE h = winsim::add_hid_device(pad.descriptor(), test_support::pad_path().c_str())[0];
    winsim::refuse_input_reports(h);
    HWND main = nullptr;
    std::vector<std::string> seen;
    // The active rows, the 0/1 line, and whether the AXIS48 tile (row 2) is drawn red.
    const auto look = [&] {
        const monitor_state* st = state_of(main);
        const bool red = winsim::frame_pixel(main, 185, 105) == 0x0000FF;
        seen.push_back(active_rows(*st) + "/" + st->input_state_text + "/" + (red ? "R" : "W"));
    };
    const auto step = [](std::function<void()> what) { winsim::script(std::move(what)); };
    step([&] {
        main = winsim::find_window("VantorelClass");
        winsim::send_report(h, pad.report({}, {0x00}));  // pushed left, the very first report
    });
    step([] { winsim::advance_to_next_tick(); });  // its frame, at the frame timer's tick
    step([&] {
        look();
        winsim::advance(3000);
    });
    step([&] {
        look();  // held three seconds
        winsim::advance(7000);
    });
    step([&] {
        look();  // and ten
        winsim::send_report(h, pad.report({}, {0x80}));  // let go
    });
    step([&] {
        look();
        winsim::advance(200);
        winsim::send_report(h, pad.report({}, {0xFF}));
    });
    step([&] {
        look();
        winsim::advance(200);
        winsim::send_report(h, pad.report({}, {0x80}));
    });
    step([&] {
        look();
        winsim::advance(10000);
    });
    step([&] {
        look();
        winsim::close_window(main);
    });
    EXPECT_EQ(winsim::run_winmain(), 0);
    EXPECT_FALSE(winsim::ran_dry());
    const std::vector<std::string> want = {"AXIS48/001/R", "AXIS48/001/R", "AXIS48/001/R", "/000/W",
                                           "AXIS48/001/R", "/000/W",       "/000/W"};
    EXPECT_EQ(seen, want);
    winsim::reset();
}

// The frame timer's poll can be the first to see a press: one seen 5000 ms or more after the
// start comes after the test, as for a report.
TEST(ProgramOverTime, APressFirstPolledAtTheEndOfTheTestDoesNotCount) {
    test_support::scoped_work_dir dir;
    winsim::reset();
    winsim::install_xinput("xinput1_4.dll");
    winsim::set_pad(0, true);
    XINPUT_GAMEPAD a;
    std::memset(&a, 0, sizeof(a));
    a.wButtons = XINPUT_GAMEPAD_A;
    HWND main = nullptr;
    winsim::script([&] {
        main = winsim::find_window("VantorelClass");
        start_test(const_cast<monitor_state*>(state_of(main)));
        winsim::set_pad(0, true, a);  // the first press starts the test
        winsim::advance(16);
    });
    winsim::script([&] {
        EXPECT_EQ(state_of(main)->test_running, 1);
        winsim::set_pad(0, true);
        winsim::advance(16);
    });
    winsim::script([&] {
        EXPECT_EQ(state_of(main)->test_count, 1);
        // The next tick is the first to see this press, and it comes at the test's 5000 ms.
        const DWORD started = state_of(main)->test_start_tick;
        winsim::set_pad(0, true, a);
        winsim::advance(started + test_length_ms - winsim::tick());
    });
    winsim::script([&] {
        EXPECT_EQ(state_of(main)->test_running, 0);
        EXPECT_EQ(state_of(main)->last_test_count, 1);
        winsim::close_window(main);
    });
    testing::internal::CaptureStdout();
    EXPECT_EQ(winsim::run_winmain(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(winsim::ran_dry());
    winsim::reset();
}

}  // namespace
