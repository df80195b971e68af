// The device line as a person reads it on the presented frame: the controller's own product
// name and IDs where it tells them, its path shown whole where it does not, long names cut
// with an ellipsis inside the view, and the inputs counted by kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controller.h"
#include "app/frames.h"
#include "app/main_window.h"
#include "support/hid_fixture.h"
#include "support/input_support.h"
#include "support/main_window.h"
#include "view/layout.h"
#include "winsim/control.h"

namespace {

// How Windows names a HID joystick's interface, "&"s and all.
const char interface_path[] = "\\\\?\\HID#VID_0F30&PID_010B#7&1a2b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

class DeviceTextTest : public ::testing::Test {
protected:
    monitor_state state = {};

    void SetUp() override {
        winsim::reset();
        ASSERT_NE(test_support::open_main_window(&state), nullptr);
        ShowWindow(state.hwnd, SW_SHOW);
    }
    void TearDown() override {
        release_resources(&state);
        winsim::reset();
    }

    // A pad of `buttons` buttons, two axes and a hat under that path and with those strings.
    void add_pad(int buttons, const char* path, const wchar_t* product, const wchar_t* manufacturer,
                 DWORD vid = 0x045E, DWORD pid = 0x0B99) {
        test_support::synthetic_pad p;
        p.buttons = buttons;
        p.axes = {0x30, 0x31};
        p.hat = true;
        pad = winsim::add_hid_device(p.descriptor(), path, vid, pid, product, manufacturer).front();
    }

    // The device text's two lines on the presented frame, each a run of its own.
    struct device_runs {
        const winsim::text_run* name = nullptr;
        const winsim::text_run* counts = nullptr;
        std::string text() const { return name && counts ? name->text + "\n" + counts->text : "(missing)"; }
    };

    // Discovery as WinMain runs it, then one presented frame.
    device_runs discover_and_paint() {
        discover_controller(&state);
        fit_main_window(&state);
        InvalidateRect(state.hwnd, nullptr, FALSE);
        UpdateWindow(state.hwnd);
        device_runs runs;
        for (const winsim::text_run& run : winsim::frame_texts(state.hwnd)) {
            if (run.text.rfind("Device: ", 0) == 0) runs.name = &run;
            if (run.text.rfind("Inputs: ", 0) == 0) runs.counts = &run;
        }
        return runs;
    }

    HANDLE pad = nullptr;
};

TEST_F(DeviceTextTest, TheProductItsMakerAndItsIdsAsTheDeviceReportsThem) {
    struct name_case {
        const wchar_t* product;
        const wchar_t* manufacturer;
        const char* line;
    };
    const name_case cases[] = {
        {L"Xbox Wireless Controller", L"Microsoft", "Device: Microsoft Xbox Wireless Controller (VID 045E, PID 0B99)"},
        // The maker is not said twice, whatever the case of its letters.
        {L"Logitech Dual Action", L"LOGITECH", "Device: Logitech Dual Action (VID 045E, PID 0B99)"},
        {L"Arcade Stick", nullptr, "Device: Arcade Stick (VID 045E, PID 0B99)"},
        {L"Arcade Stick", L"", "Device: Arcade Stick (VID 045E, PID 0B99)"},
        // Blank padding some devices leave at a string's end goes.
        {L"Pad  ", L"Maker ", "Device: Maker Pad (VID 045E, PID 0B99)"},
        {L"Manette \u00e9t\u00e9 \u2122", nullptr, "Device: Manette \xe9t\xe9 ? (VID 045E, PID 0B99)"},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.line);
        TearDown();
        SetUp();
        add_pad(12, interface_path, c.product, c.manufacturer);
        const device_runs runs = discover_and_paint();
        // 12 buttons, two axes and the hat's four directions.
        EXPECT_EQ(runs.text(), std::string(c.line) + "\nInputs: 18 (12 buttons, 6 values)");
        ASSERT_NE(runs.name, nullptr);
        ASSERT_NE(runs.counts, nullptr);
        EXPECT_EQ(runs.name->format, static_cast<UINT>(DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS));
        EXPECT_EQ(runs.counts->format, runs.name->format);
        EXPECT_EQ(runs.name->rect.top, 410);
        EXPECT_EQ(runs.counts->rect.top, 430);
        // The handle that asked is closed at once.
        EXPECT_EQ(winsim::open_file_handles(), 0u);
    }
}

TEST_F(DeviceTextTest, IdsComeFromTheDeviceNotFromItsPath) {
    // A path that says one thing and a device that says another: the device wins.
    add_pad(4, interface_path, L"Stick", nullptr, 0x11C0, 0x5606);
    EXPECT_EQ(discover_and_paint().text(), "Device: Stick (VID 11C0, PID 5606)\nInputs: 10 (4 buttons, 6 values)");
}

TEST_F(DeviceTextTest, APathIsShownWholeAmpersandsIncludedWhenTheDeviceCannotSayItsName) {
    const std::string path_line = std::string("Device: ") + interface_path + "\nInputs: 18 (12 buttons, 6 values)";
    enum class trouble { no_strings, only_a_maker, cannot_open, device_gone };
    for (trouble t : {trouble::no_strings, trouble::only_a_maker, trouble::cannot_open, trouble::device_gone}) {
        SCOPED_TRACE(static_cast<int>(t));
        TearDown();
        SetUp();
        add_pad(12, interface_path, t == trouble::no_strings || t == trouble::only_a_maker ? nullptr : L"Named Pad",
                t == trouble::only_a_maker ? L"Maker" : nullptr);
        if (t == trouble::cannot_open) winsim::fail_device_open(pad, ERROR_ACCESS_DENIED);
        if (t == trouble::device_gone) winsim::fail_device_open(pad, ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(discover_and_paint().text(), path_line);
        EXPECT_EQ(state.controller.identity.known, 0);
        EXPECT_EQ(winsim::open_file_handles(), 0u);
    }
}

TEST_F(DeviceTextTest, TheLayoutFoundIsNamedAndADeviceWithoutAProductStringIsNamedByIt) {
    add_pad(12, interface_path, L"Wireless Controller", L"Sony", 0x054C, 0x05C4);
    EXPECT_EQ(discover_and_paint().text(),
              "Device: Sony Wireless Controller (VID 054C, PID 05C4)\n"
              "Inputs: 18 (12 buttons, 6 values) - Layout: PS4 Controller (Sony)");
    TearDown();
    SetUp();
    add_pad(12, interface_path, nullptr, nullptr, 0x057E, 0x2009);
    EXPECT_EQ(discover_and_paint().text(),
              "Device: Nintendo Switch Pro Controller (VID 057E, PID 2009)\n"
              "Inputs: 18 (12 buttons, 6 values) - Layout: Nintendo Switch Pro Controller (Nintendo)");
}

TEST_F(DeviceTextTest, ADeviceAnotherProgramHoldsStillTellsItsName) {
    add_pad(12, interface_path, L"Held Pad", L"Maker");
    winsim::hold_device_exclusively(pad);
    EXPECT_EQ(discover_and_paint().text(), "Device: Maker Held Pad (VID 045E, PID 0B99)\nInputs: 18 (12 buttons, 6 values)");
}

TEST_F(DeviceTextTest, ALongProductNameEndsInAnEllipsisInsideTheView) {
    // The longest string a USB device can hold: 126 characters.
    std::wstring product;
    for (int i = 0; i < 126; ++i) product.push_back(static_cast<wchar_t>(L'A' + i % 26));
    for (int buttons : {12, 40}) {
        SCOPED_TRACE(buttons);
        TearDown();
        SetUp();
        add_pad(buttons, interface_path, product.c_str(), L"Maker");
        const device_runs runs = discover_and_paint();
        ASSERT_NE(runs.name, nullptr);
        ASSERT_NE(runs.counts, nullptr);
        const RECT box = compute_view_layout(state.input_count, 96).device_text;
        const std::string& first = runs.name->text;
        // winsim's glyphs are 8 px wide at the main font's 16 px.
        const size_t fits = static_cast<size_t>((box.right - box.left) / 8);
        EXPECT_EQ(first.size(), fits);
        EXPECT_EQ(first, "Device: Maker ABCDEFGHIJKLMNOPQRSTUVWXYZ" + std::string(first.substr(40, fits - 43)) + "...");
        EXPECT_EQ(runs.counts->text,
                  "Inputs: " + std::to_string(buttons + 6) + " (" + std::to_string(buttons) + " buttons, 6 values)");
        EXPECT_LE(runs.name->extent.right, box.right);
        EXPECT_LE(runs.name->extent.right, winsim::frame_width(state.hwnd));
    }
}

// A 63-button controller with three axes has a tile for every one of them; a 132-button one
// with eight values keeps every value and hat and says how many buttons have no tile. The 0/1
// line goes on in a second line above the grid once there are more than 64 rows.
TEST_F(DeviceTextTest, EveryInputUpTo128AndTheButtonsBeyondAreCounted) {
    struct count_case {
        int buttons;
        std::vector<uint32_t> axes;
        bool hat;
        const char* line;
        int rows;
    };
    const count_case cases[] = {
        {63, {0x30, 0x31, 0x32}, false, "Inputs: 66 (63 buttons, 3 values)", 66},
        {132, {0x30, 0x31, 0x32, 0x35}, true, "Inputs: 140 (132 buttons, 8 values; 12 buttons not shown)", 128},
        {60, {0x30}, false, "Inputs: 61 (60 buttons, 1 values)", 61},
    };
    for (const count_case& c : cases) {
        SCOPED_TRACE(c.line);
        TearDown();
        SetUp();
        test_support::synthetic_pad p;
        p.buttons = c.buttons;
        p.axes = c.axes;
        p.hat = c.hat;
        winsim::add_hid_device(p.descriptor(), interface_path, 0x045E, 0x0B99, L"Box", nullptr);
        discover_and_paint();
        EXPECT_EQ(state.input_count, c.rows);
        const winsim::text_run* states = nullptr;
        for (const winsim::text_run& run : winsim::frame_texts(state.hwnd)) {
            if (run.text.find_first_not_of("01\n") == std::string::npos && run.text.size() >= 60) states = &run;
        }
        ASSERT_NE(states, nullptr);
        const std::string state_text = states->text;
        const RECT state_rect = states->rect;
        const RECT state_extent = states->extent;
        // A grid taller than the screen scrolls; the counts are under it.
        winsim::post_vscroll(state.hwnd, SB_BOTTOM);
        winsim::pump();
        std::string counts;
        for (const winsim::text_run& run : winsim::frame_texts(state.hwnd)) {
            if (run.text.rfind("Inputs: ", 0) == 0) counts = run.text;
        }
        EXPECT_EQ(counts, c.line);
        const std::string zeros(static_cast<size_t>(c.rows), '0');
        if (c.rows > 64) {
            EXPECT_EQ(state_text, zeros.substr(0, 64) + "\n" + zeros.substr(64));
            EXPECT_EQ(state_rect.bottom, 60);
            EXPECT_LE(state_extent.bottom, 100) << "above the grid";
        } else {
            EXPECT_EQ(state_text, zeros);
            EXPECT_EQ(state_rect.bottom, 50);
        }
    }
}

// Battery Strength is nothing a player moves: no tile, its charge on the device line, from the
// device's answer at discovery and then from its reports.
TEST_F(DeviceTextTest, ABatteryIsShownOnTheDeviceLineInsteadOfATile) {
    test_support::descriptor_builder d;
    d.application(0x01, 0x05)
        .usage_page(0x09).usage_min(1).usage_max(8).logical(0, 1).report_size(1).report_count(8)
        .input(test_support::input_variable)
        .usage_page(0x06).usage(0x20).logical(0, 255).report_size(8).report_count(1).input(test_support::input_variable)
        .end_collection();
    pad = winsim::add_hid_device(d.data(), interface_path, 0x045E, 0x0B99, L"Pad", nullptr).front();
    device_runs runs = discover_and_paint();
    ASSERT_NE(runs.name, nullptr);
    EXPECT_EQ(runs.text(), "Device: Pad (VID 045E, PID 0B99)\nInputs: 8 (8 buttons, 0 values)");

    TearDown();
    SetUp();
    pad = winsim::add_hid_device(d.data(), interface_path, 0x045E, 0x0B99, L"Pad", nullptr).front();
    winsim::set_device_input(pad, {0x00, 204});
    runs = discover_and_paint();
    ASSERT_NE(runs.name, nullptr);
    EXPECT_EQ(runs.name->text, "Device: Pad (VID 045E, PID 0B99) - Battery: 80%");
}

TEST_F(DeviceTextTest, AnXInputPadSaysWhichUserItIs) {
    winsim::install_xinput("xinput1_4.dll");
    winsim::set_pad(2, true);
    // Ten buttons and the four D-pad directions; two triggers and four stick axes.
    EXPECT_EQ(discover_and_paint().text(), "Device: XInput Controller (user 2)\nInputs: 20 (14 buttons, 6 values)");
    EXPECT_EQ(winsim::open_file_handles(), 0u);
}

TEST_F(DeviceTextTest, ARealFortyRowJoystickGetsATallerWindowWithTheButtonUnderItsName) {
    const test_support::hid_fixture f = test_support::load_hid_fixture("frtec_raptor_mach2.txt");
    ASSERT_TRUE(f.ok) << f.error;
    winsim::add_hid_device(f.descriptor, interface_path, 0x11C0, 0x5606, L"FR-TEC Raptor MACH 2", L"Sanmos Group");
    const device_runs runs = discover_and_paint();
    ASSERT_EQ(state.input_count, 40);
    ASSERT_NE(runs.name, nullptr);
    EXPECT_EQ(runs.name->text, "Device: Sanmos Group FR-TEC Raptor MACH 2 (VID 11C0, PID 5606)");
    EXPECT_EQ(winsim::frame_height(state.hwnd), 770);
    EXPECT_EQ(state.start_button_rect.top, 630);
    // What is clicked is where the button is drawn.
    const COLORREF face = winsim::frame_pixel(state.hwnd, 400, 650);
    EXPECT_EQ(face, 0xDCDCDCu);
    winsim::post_click(state.hwnd, 400, 650);
    winsim::pump();
    EXPECT_EQ(state.test_ready, 1);
}

}  // namespace
