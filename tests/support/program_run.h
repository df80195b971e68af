// A whole run of the program on winsim, for tests that play a user's script against WinMain: a
// fresh machine and working directory, steps that look at the record as the last message left
// it, the clock moving in frame-timer steps, and the run's end with what it must leave behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/monitor_state.h"
#include "support/work_dir.h"
#include "winsim/control.h"

namespace test_support {

inline HWND main_window() { return winsim::find_window("VantorelClass", "Vantorel"); }

inline monitor_state* state_of_main() {
    HWND hwnd = main_window();
    return hwnd ? reinterpret_cast<monitor_state*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

class program_run_test : public ::testing::Test {
protected:
    scoped_work_dir work_dir;
    std::string out;  // what the run wrote on stdout

    void SetUp() override {
        winsim::reset();
        winsim::on_loop_ran_dry([] { ADD_FAILURE() << "the message loop idled with nothing left to play"; });
    }
    void TearDown() override { winsim::reset(); }

    // A step of the run: `what` sees the record as the last message left it.
    static void then(std::function<void(monitor_state&)> what) {
        winsim::script([what] { what(*state_of_main()); });
    }
    // The clock moves on in frame-timer steps, as a user waits.
    static void wait_ms(DWORD ms) {
        for (DWORD waited = 0; waited < ms; waited += 50) winsim::script([] { winsim::advance(50); });
    }

    // Closes the main window as the script's last step and runs WinMain. gdi_kept: objects that
    // outlive the run by design (the mapping window, which the program never destroys, keeps
    // its indicator's brush).
    void run(size_t gdi_kept = 0) {
        winsim::script([] { winsim::close_window(main_window()); });
        testing::internal::CaptureStdout();
        EXPECT_EQ(winsim::run_winmain(), 0);
        out = testing::internal::GetCapturedStdout();
        // Failures inside the run were written to the captured stream.
        if (HasFailure()) std::fputs(out.c_str(), stderr);
        EXPECT_FALSE(winsim::ran_dry());
        EXPECT_EQ(winsim::live_heap_blocks(), 0u);
        EXPECT_EQ(winsim::heap_misuses(), 0u);
        EXPECT_EQ(winsim::live_gdi_objects(), gdi_kept);
        EXPECT_TRUE(winsim::gdi_misuses().empty());
        // An XInput library is bound once and kept to the process's end (its threads may run
        // in it); whatever else was loaded went again.
        EXPECT_LE(winsim::loaded_libraries(), 1);
        EXPECT_EQ(winsim::live_menus(), 0u) << "the menu goes with the window";
    }
};

}  // namespace test_support
