// winsim's Raw Input: devices and their size protocols, registrations, and reports reaching
// the registered windows as WM_INPUT packets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "winsim/control.h"
#include "winsim/hid_control.h"

namespace {

typedef std::vector<unsigned char> bytes;

constexpr UINT failed = static_cast<UINT>(-1);
constexpr size_t header_size = sizeof(RAWINPUTHEADER);
constexpr size_t hid_data_offset = header_size + 8;  // RAWHID's dwSizeHid and dwCount

// Generic Desktop <usage> application collection: 8 buttons (one byte) and an 8-bit X axis.
bytes pad_descriptor(unsigned char usage, int report_id = 0) {
    bytes d = {0x05, 0x01, 0x09, usage, 0xA1, 0x01};
    if (report_id) d.insert(d.end(), {0x85, static_cast<unsigned char>(report_id)});
    d.insert(d.end(), {0x05, 0x09, 0x19, 0x01, 0x29, 0x08, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08,
                       0x81, 0x02, 0x05, 0x01, 0x09, 0x30, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81,
                       0x02, 0xC0});
    return d;
}

// A joystick collection (report ID 1) followed by a Consumer Control collection (report ID 2).
bytes joystick_and_consumer_descriptor() {
    bytes d = pad_descriptor(0x04, 1);
    d.insert(d.end(), {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, 0x09, 0xE9, 0x15, 0x00, 0x25, 0x01,
                       0x75, 0x01, 0x95, 0x01, 0x81, 0x02, 0x75, 0x07, 0x81, 0x03, 0xC0});
    return d;
}

DWORD read_dword(const bytes& packet, size_t at) {
    DWORD v = 0;
    std::memcpy(&v, packet.data() + at, sizeof(v));
    return v;
}

RAWINPUTHEADER read_header(const bytes& packet) {
    RAWINPUTHEADER h{};
    std::memcpy(&h, packet.data(), sizeof(h));
    return h;
}

struct received_input {
    HWND hwnd;
    WPARAM wparam;
    HRAWINPUT handle;
    bytes packet;  // as GetRawInputData gave it while the message was handled
};

std::vector<received_input>* received = nullptr;
bool pass_input_on = true;  // hand WM_INPUT to the default procedure, which releases the data

LRESULT CALLBACK recording_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_INPUT && received) {
        received_input in{hwnd, wparam, reinterpret_cast<HRAWINPUT>(lparam), {}};
        UINT size = 0;
        if (GetRawInputData(in.handle, RID_INPUT, nullptr, &size, header_size) == 0) {
            in.packet.resize(size);
            if (GetRawInputData(in.handle, RID_INPUT, in.packet.data(), &size, header_size) != size)
                in.packet.clear();
        }
        received->push_back(in);
        if (!pass_input_on) return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

class RawInputTest : public ::testing::Test {
protected:
    std::vector<received_input> inputs;

    void SetUp() override {
        winsim::reset();
        received = &inputs;
        pass_input_on = true;
    }
    void TearDown() override {
        received = nullptr;
        winsim::reset();
    }

    HWND make_window() {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = recording_proc;
        wc.hInstance = winsim::module_instance();
        wc.lpszClassName = L"RawInputTarget";
        RegisterClassExW(&wc);  // a second registration after the first fails, which is fine
        HWND hwnd = CreateWindowExW(0, L"RawInputTarget", L"target", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                                    nullptr, nullptr, winsim::module_instance(), nullptr);
        EXPECT_NE(hwnd, nullptr);
        return hwnd;
    }

    static bool register_for(HWND hwnd, USHORT usage, DWORD flags = RIDEV_INPUTSINK | RIDEV_DEVNOTIFY) {
        RAWINPUTDEVICE rid = {0x01, usage, flags, hwnd};
        return RegisterRawInputDevices(&rid, 1, sizeof(rid)) != FALSE;
    }

    static UINT name_of(HANDLE device, std::string& out, UINT chars) {
        std::vector<char> buffer(chars, 0);
        UINT size = chars;
        UINT result = GetRawInputDeviceInfoA(device, RIDI_DEVICENAME, buffer.data(), &size);
        out.assign(buffer.data(), strnlen(buffer.data(), chars));
        return result;
    }

    static RID_DEVICE_INFO info_of(HANDLE device) {
        RID_DEVICE_INFO info{};
        info.cbSize = sizeof(info);
        UINT size = sizeof(info);
        EXPECT_EQ(GetRawInputDeviceInfoA(device, RIDI_DEVICEINFO, &info, &size), sizeof(info));
        return info;
    }

    static bytes preparsed_of(HANDLE device) {
        UINT size = 0;
        EXPECT_EQ(GetRawInputDeviceInfoA(device, RIDI_PREPARSEDDATA, nullptr, &size), 0u);
        bytes block(size);
        if (size) {
            EXPECT_EQ(GetRawInputDeviceInfoA(device, RIDI_PREPARSEDDATA, block.data(), &size), block.size());
        }
        return block;
    }
};

// ---- Devices ----------------------------------------------------------------------------------

TEST_F(RawInputTest, DeviceListSizeProtocol) {
    HANDLE keyboard = winsim::add_keyboard("kbd");
    HANDLE mouse = winsim::add_mouse("mouse");
    HANDLE pad = winsim::add_hid_device(pad_descriptor(0x05), winsim::hid_interface_path(0x1234, 0x5678).c_str()).at(0);

    UINT count = 99;
    EXPECT_EQ(GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)), 0u);
    EXPECT_EQ(count, 3u);

    RAWINPUTDEVICELIST list[4] = {};
    count = 2;
    EXPECT_EQ(GetRawInputDeviceList(list, &count, sizeof(RAWINPUTDEVICELIST)), failed);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
    EXPECT_EQ(count, 3u) << "the count needed";
    EXPECT_EQ(list[0].hDevice, nullptr) << "nothing written to a short list";

    for (UINT entry_size : {0u, 8u, 15u, 17u, 24u}) {
        SCOPED_TRACE(entry_size);
        count = 4;
        EXPECT_EQ(GetRawInputDeviceList(list, &count, entry_size), failed);
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    }

    count = 4;
    ASSERT_EQ(GetRawInputDeviceList(list, &count, sizeof(RAWINPUTDEVICELIST)), 3u);
    EXPECT_EQ(list[0].hDevice, keyboard);
    EXPECT_EQ(list[0].dwType, DWORD{RIM_TYPEKEYBOARD});
    EXPECT_EQ(list[1].hDevice, mouse);
    EXPECT_EQ(list[1].dwType, DWORD{RIM_TYPEMOUSE});
    EXPECT_EQ(list[2].hDevice, pad);
    EXPECT_EQ(list[2].dwType, DWORD{RIM_TYPEHID});

    winsim::fail_nth(winsim::api::GetRawInputDeviceList, 1);
    EXPECT_EQ(GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)), failed);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_ENOUGH_MEMORY});

    winsim::reset();
    EXPECT_EQ(GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)), 0u);
    EXPECT_EQ(count, 0u);
}

TEST_F(RawInputTest, EachTopLevelCollectionIsADevice) {
    std::vector<HANDLE> multi = winsim::add_hid_device(joystick_and_consumer_descriptor(),
                                                       winsim::hid_interface_path(0x045E, 0x028E).c_str(), 0x045E, 0x028E);
    std::vector<HANDLE> single = winsim::add_hid_device(pad_descriptor(0x05), winsim::hid_interface_path(0x1234, 0x5678).c_str());
    std::vector<HANDLE> plain = winsim::add_hid_device(joystick_and_consumer_descriptor(), "multi");
    ASSERT_EQ(multi.size(), 2u);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_NE(multi[0], multi[1]);

    struct expected_device {
        HANDLE handle;
        const char* name;
        USHORT page, usage;
        DWORD vendor, product;
    };
    const expected_device expected[] = {
        {multi[0], R"(\\?\HID#VID_045E&PID_028E&Col01#7&2f0c6a1b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})", 0x01,
         0x04, 0x045E, 0x028E},
        {multi[1], R"(\\?\HID#VID_045E&PID_028E&Col02#7&2f0c6a1b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})", 0x0C,
         0x01, 0x045E, 0x028E},
        {single[0], R"(\\?\HID#VID_1234&PID_5678#7&2f0c6a1b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})", 0x01, 0x05,
         0x1234, 0x5678},
        // A name that is not an interface path gets the collection's number at its end.
        {plain[1], "multi&Col02", 0x0C, 0x01, 0x1234, 0x5678},
    };
    for (const expected_device& e : expected) {
        SCOPED_TRACE(e.name);
        std::string name;
        name_of(e.handle, name, 256);
        EXPECT_EQ(name, e.name);
        RID_DEVICE_INFO info = info_of(e.handle);
        EXPECT_EQ(info.cbSize, sizeof(RID_DEVICE_INFO));
        EXPECT_EQ(info.dwType, DWORD{RIM_TYPEHID});
        EXPECT_EQ(info.hid.usUsagePage, e.page);
        EXPECT_EQ(info.hid.usUsage, e.usage);
        EXPECT_EQ(info.hid.dwVendorId, e.vendor);
        EXPECT_EQ(info.hid.dwProductId, e.product);
    }
}

TEST_F(RawInputTest, DeviceInfoSizeProtocol) {
    HANDLE keyboard = winsim::add_keyboard("kbd");
    HANDLE mouse = winsim::add_mouse("mouse");
    EXPECT_EQ(info_of(keyboard).dwType, DWORD{RIM_TYPEKEYBOARD});
    EXPECT_EQ(info_of(mouse).dwType, DWORD{RIM_TYPEMOUSE});

    UINT size = 0;
    EXPECT_EQ(GetRawInputDeviceInfoA(keyboard, RIDI_DEVICEINFO, nullptr, &size), 0u);
    EXPECT_EQ(size, sizeof(RID_DEVICE_INFO));

    RID_DEVICE_INFO info{};
    info.cbSize = sizeof(info);
    size = sizeof(info) - 1;
    EXPECT_EQ(GetRawInputDeviceInfoA(keyboard, RIDI_DEVICEINFO, &info, &size), failed);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
    EXPECT_EQ(size, sizeof(RID_DEVICE_INFO));

    info.cbSize = 0;  // the caller must say which structure it passes
    EXPECT_EQ(GetRawInputDeviceInfoA(keyboard, RIDI_DEVICEINFO, &info, &size), failed);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});

    info.cbSize = sizeof(info);
    EXPECT_EQ(GetRawInputDeviceInfoA(reinterpret_cast<HANDLE>(0x1), RIDI_DEVICEINFO, &info, &size), failed);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    EXPECT_EQ(GetRawInputDeviceInfoA(keyboard, 0x12345, &info, &size), failed);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST_F(RawInputTest, DeviceNameCountsCharactersAndFailsWhenItDoesNotFit) {
    struct name_case {
        size_t length;
        UINT expected_result;
        bool copied;
    };
    const name_case cases[] = {
        {0, 1, true},
        {10, 11, true},
        {255, 256, true},  // with its terminator exactly the 256 characters offered
        {256, failed, false},
        {300, failed, false},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string name(c.length, 'n');
        HANDLE device = winsim::add_hid_device(pad_descriptor(0x04), name.c_str()).at(0);

        UINT size = 0;
        EXPECT_EQ(GetRawInputDeviceInfoA(device, RIDI_DEVICENAME, nullptr, &size), 0u);
        EXPECT_EQ(size, c.length + 1);

        char buffer[256] = {};
        size = sizeof(buffer);
        EXPECT_EQ(GetRawInputDeviceInfoA(device, RIDI_DEVICENAME, buffer, &size), c.expected_result);
        if (c.copied) {
            EXPECT_EQ(std::string(buffer), name);
            EXPECT_EQ(size, 256u);
        } else {
            EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
            EXPECT_EQ(size, c.length + 1) << "the characters needed";
            EXPECT_EQ(buffer[0], 0) << "a name that does not fit is not written at all";
        }
    }
}

TEST_F(RawInputTest, PreparsedDataSizeProtocol) {
    bytes descriptor = pad_descriptor(0x05);
    HANDLE pad = winsim::add_hid_device(descriptor, winsim::hid_interface_path(0x1234, 0x5678).c_str()).at(0);
    bytes expected = winsim::hid::parse_descriptor(descriptor.data(), descriptor.size()).at(0).preparsed;
    ASSERT_FALSE(expected.empty());

    UINT size = 0;
    EXPECT_EQ(GetRawInputDeviceInfoA(pad, RIDI_PREPARSEDDATA, nullptr, &size), 0u);
    EXPECT_EQ(size, expected.size());

    bytes block(expected.size() + 8, 0xEE);
    size = static_cast<UINT>(expected.size() - 1);
    EXPECT_EQ(GetRawInputDeviceInfoA(pad, RIDI_PREPARSEDDATA, block.data(), &size), failed);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
    EXPECT_EQ(size, expected.size());
    EXPECT_EQ(block[0], 0xEE);

    size = static_cast<UINT>(block.size());
    EXPECT_EQ(GetRawInputDeviceInfoA(pad, RIDI_PREPARSEDDATA, block.data(), &size), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.begin()));
    EXPECT_EQ(block[expected.size()], 0xEE) << "nothing past the block is written";

    // The copy is the program's to keep: the HID routines read it wherever it lives.
    HIDP_CAPS caps{};
    EXPECT_EQ(HidP_GetCaps(reinterpret_cast<PHIDP_PREPARSED_DATA>(block.data()), &caps), HIDP_STATUS_SUCCESS);
    EXPECT_EQ(caps.UsagePage, 0x01);
    EXPECT_EQ(caps.Usage, 0x05);
    EXPECT_EQ(caps.InputReportByteLength, winsim::input_report_length(pad));

    EXPECT_TRUE(preparsed_of(winsim::add_keyboard("kbd")).empty()) << "keyboards have no HID data";
    winsim::set_preparsed_data(pad, {1, 2, 3});
    EXPECT_EQ(preparsed_of(pad), (bytes{1, 2, 3}));
    winsim::set_preparsed_data(pad, {});
    EXPECT_TRUE(preparsed_of(pad).empty());
}

TEST_F(RawInputTest, InjectedDeviceInfoFailures) {
    const std::string first_path = winsim::hid_interface_path(0x1234, 0x0001);
    HANDLE first = winsim::add_hid_device(pad_descriptor(0x04), first_path.c_str()).at(0);
    HANDLE second = winsim::add_hid_device(pad_descriptor(0x04), winsim::hid_interface_path(0x1234, 0x0002).c_str()).at(0);
    winsim::fail_device_info(first, RIDI_PREPARSEDDATA);

    UINT size = 0;
    EXPECT_EQ(GetRawInputDeviceInfoA(first, RIDI_PREPARSEDDATA, nullptr, &size), 0u) << "the size query answers";
    ASSERT_GT(size, 0u);
    bytes block(size);
    EXPECT_EQ(GetRawInputDeviceInfoA(first, RIDI_PREPARSEDDATA, block.data(), &size), failed);
    EXPECT_NE(GetLastError(), DWORD{ERROR_SUCCESS});
    EXPECT_FALSE(preparsed_of(second).empty()) << "other devices are unaffected";
    std::string name;
    EXPECT_EQ(name_of(first, name, 256), first_path.size() + 1) << "other commands are unaffected";
    EXPECT_EQ(name, first_path);

    winsim::fail_device_info(second, RIDI_DEVICENAME);
    EXPECT_EQ(name_of(second, name, 256), failed);
    EXPECT_EQ(name, "");

    winsim::fail_nth(winsim::api::GetRawInputDeviceInfoA, 2, ERROR_INVALID_HANDLE);
    int before = winsim::calls(winsim::api::GetRawInputDeviceInfoA);
    RID_DEVICE_INFO info{};
    info.cbSize = sizeof(info);
    size = sizeof(info);
    EXPECT_EQ(GetRawInputDeviceInfoA(first, RIDI_DEVICEINFO, &info, &size), sizeof(info));
    EXPECT_EQ(GetRawInputDeviceInfoA(first, RIDI_DEVICEINFO, &info, &size), failed);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    EXPECT_EQ(GetRawInputDeviceInfoA(first, RIDI_DEVICEINFO, &info, &size), sizeof(info));
    EXPECT_EQ(winsim::calls(winsim::api::GetRawInputDeviceInfoA), before + 3);
}

// ---- Registration -----------------------------------------------------------------------------

TEST_F(RawInputTest, RegistrationIsOnePerUsageAndAllOrNothing) {
    HWND a = make_window();
    HWND b = make_window();
    RAWINPUTDEVICE both[2] = {{0x01, 0x04, RIDEV_INPUTSINK | RIDEV_DEVNOTIFY, a},
                              {0x01, 0x05, RIDEV_INPUTSINK | RIDEV_DEVNOTIFY, a}};
    EXPECT_FALSE(RegisterRawInputDevices(both, 2, 12));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    ASSERT_TRUE(RegisterRawInputDevices(both, 2, sizeof(RAWINPUTDEVICE)));
    std::vector<RAWINPUTDEVICE> regs = winsim::registered_raw_input();
    ASSERT_EQ(regs.size(), 2u);
    EXPECT_EQ(regs[0].usUsage, 0x04);
    EXPECT_EQ(regs[1].usUsage, 0x05);
    EXPECT_EQ(regs[1].dwFlags, DWORD{0x2100});
    EXPECT_EQ(regs[1].hwndTarget, a);

    ASSERT_TRUE(register_for(b, 0x05, 0));
    regs = winsim::registered_raw_input();
    ASSERT_EQ(regs.size(), 2u) << "a later registration of the same usage replaces the earlier";
    EXPECT_EQ(regs[1].hwndTarget, b);
    EXPECT_EQ(regs[1].dwFlags, DWORD{0});

    // One bad entry and the good one before it is not taken either.
    RAWINPUTDEVICE mixed[2] = {{0x01, 0x08, 0, a}, {0x01, 0x09, RIDEV_INPUTSINK, nullptr}};
    EXPECT_FALSE(RegisterRawInputDevices(mixed, 2, sizeof(RAWINPUTDEVICE)));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(winsim::registered_raw_input().size(), 2u);

    RAWINPUTDEVICE remove = {0x01, 0x04, RIDEV_REMOVE, nullptr};
    ASSERT_TRUE(RegisterRawInputDevices(&remove, 1, sizeof(remove)));
    regs = winsim::registered_raw_input();
    ASSERT_EQ(regs.size(), 1u);
    EXPECT_EQ(regs[0].usUsage, 0x05);

    winsim::fail_nth(winsim::api::RegisterRawInputDevices, 1, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(register_for(a, 0x04));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    EXPECT_EQ(winsim::registered_raw_input().size(), 1u);

    DestroyWindow(b);
    EXPECT_FALSE(register_for(b, 0x04)) << "a destroyed window";
}

// ---- Arrivals and removals --------------------------------------------------------------------

std::vector<winsim::delivered_message> device_changes() {
    std::vector<winsim::delivered_message> out;
    for (const winsim::delivered_message& m : winsim::message_log())
        if (m.msg == WM_INPUT_DEVICE_CHANGE) out.push_back(m);
    return out;
}

TEST_F(RawInputTest, DeviceChangesReachTheWindowThatAskedForThem) {
    HWND notified = make_window();
    HWND silent = make_window();
    HANDLE present = winsim::add_hid_device(pad_descriptor(0x05), "present pad").at(0);
    HANDLE other_usage = winsim::add_hid_device(pad_descriptor(0x04), "present stick").at(0);
    winsim::add_keyboard("keyboard");
    EXPECT_TRUE(device_changes().empty()) << "added before anyone registered: nothing posted";

    // Registering with the flag brings an arrival for each device of that usage already there.
    ASSERT_TRUE(register_for(notified, 0x05));
    ASSERT_TRUE(register_for(silent, 0x04, RIDEV_INPUTSINK));
    winsim::pump();
    std::vector<winsim::delivered_message> seen = device_changes();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hwnd, notified);
    EXPECT_EQ(seen[0].wparam, WPARAM{GIDC_ARRIVAL});
    EXPECT_EQ(reinterpret_cast<HANDLE>(seen[0].lparam), present);

    winsim::clear_message_log();
    HANDLE plugged = winsim::add_hid_device(pad_descriptor(0x05), "plugged pad").at(0);
    winsim::add_hid_device(pad_descriptor(0x04), "plugged stick");  // the silent window's usage
    winsim::remove_device(present);
    winsim::remove_device(other_usage);
    EXPECT_EQ(info_of(plugged).hid.usUsage, 0x05) << "an arrival's device is listed when it is announced";
    // The removed device is gone before its notice is read: its handle names nothing.
    RID_DEVICE_INFO info{};
    info.cbSize = sizeof(info);
    UINT size = sizeof(info);
    EXPECT_EQ(GetRawInputDeviceInfoA(present, RIDI_DEVICEINFO, &info, &size), failed);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    UINT count = 0;
    ASSERT_EQ(GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)), 0u);
    EXPECT_EQ(count, 3u) << "the keyboard and the two plugged devices";
    winsim::pump();
    seen = device_changes();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].wparam, WPARAM{GIDC_ARRIVAL});
    EXPECT_EQ(reinterpret_cast<HANDLE>(seen[0].lparam), plugged);
    EXPECT_EQ(seen[1].wparam, WPARAM{GIDC_REMOVAL});
    EXPECT_EQ(reinterpret_cast<HANDLE>(seen[1].lparam), present);
    for (const winsim::delivered_message& m : seen) EXPECT_EQ(m.hwnd, notified);
}

TEST_F(RawInputTest, AListingDelayAnnouncesFirstAndListsLater) {
    HWND hwnd = make_window();
    ASSERT_TRUE(register_for(hwnd, 0x04));
    winsim::set_listing_delay(2000);
    HANDLE stick = winsim::add_hid_device(pad_descriptor(0x04), "late stick").at(0);
    winsim::pump();
    ASSERT_EQ(device_changes().size(), 1u) << "announced at once";
    UINT count = 7;
    ASSERT_EQ(GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)), 0u);
    EXPECT_EQ(count, 0u);
    winsim::send_report(stick, {0x01, 0x00});
    EXPECT_EQ(winsim::pending_raw_packets(), 0u) << "an unlisted device sends nothing yet";

    winsim::advance(1999);
    ASSERT_EQ(GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)), 0u);
    EXPECT_EQ(count, 0u);
    winsim::advance(1);
    ASSERT_EQ(GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(info_of(stick).hid.usUsage, 0x04);
}

TEST_F(RawInputTest, UnderAListingDelayAskingAboutAnAnnouncedDeviceListsItAtOnce) {
    HWND hwnd = make_window();
    ASSERT_TRUE(register_for(hwnd, 0x04));
    winsim::set_listing_delay(2000);
    HANDLE first = winsim::add_hid_device(pad_descriptor(0x04), "first stick").at(0);
    HANDLE second = winsim::add_hid_device(pad_descriptor(0x04), "second stick").at(0);
    winsim::advance(10);
    EXPECT_EQ(info_of(second).hid.usUsage, 0x04) << "the question rereads the list";
    UINT count = 0;
    ASSERT_EQ(GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)), 0u);
    EXPECT_EQ(count, 2u) << "and the list holds every device announced";
    EXPECT_EQ(info_of(first).hid.usUsage, 0x04);
}

// ---- Delivery ---------------------------------------------------------------------------------

TEST_F(RawInputTest, ReportsReachOnlyTheWindowRegisteredForTheirUsage) {
    HWND pad_window = make_window();
    HWND stick_window = make_window();
    std::vector<HANDLE> stick_and_consumer = winsim::add_hid_device(joystick_and_consumer_descriptor(), "multi");
    HANDLE pad = winsim::add_hid_device(pad_descriptor(0x05), winsim::hid_interface_path(0x1234, 0x5678).c_str()).at(0);

    winsim::send_report(pad, {0x01, 0x80});
    winsim::pump();
    EXPECT_TRUE(inputs.empty()) << "nothing registered, nothing posted";
    EXPECT_EQ(winsim::pending_raw_packets(), 0u);

    ASSERT_TRUE(register_for(pad_window, 0x05));
    ASSERT_TRUE(register_for(stick_window, 0x04));
    winsim::send_report(pad, {0x01, 0x80});
    winsim::send_report(stick_and_consumer[0], {0x01, 0x02, 0x7F});
    winsim::send_report(stick_and_consumer[1], {0x02, 0x01});  // a Consumer page collection nobody asked for
    winsim::pump();

    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].hwnd, pad_window);
    EXPECT_EQ(inputs[0].wparam, WPARAM{RIM_INPUT});
    EXPECT_EQ(read_header(inputs[0].packet).hDevice, pad);
    EXPECT_EQ(inputs[1].hwnd, stick_window);
    EXPECT_EQ(read_header(inputs[1].packet).hDevice, stick_and_consumer[0]);
    EXPECT_NE(inputs[0].handle, inputs[1].handle);
    EXPECT_EQ(winsim::pending_raw_packets(), 0u) << "the default procedure released both";
}

TEST_F(RawInputTest, PacketsCarryEveryReportWithItsIdBytePadded) {
    HWND hwnd = make_window();
    ASSERT_TRUE(register_for(hwnd, 0x05));
    ASSERT_TRUE(register_for(hwnd, 0x04));
    HANDLE no_ids = winsim::add_hid_device(pad_descriptor(0x05), "no ids").at(0);
    HANDLE with_ids = winsim::add_hid_device(pad_descriptor(0x04, 3), "ids").at(0);
    ASSERT_EQ(winsim::input_report_length(no_ids), 3u);  // the ID byte, the buttons, X
    ASSERT_EQ(winsim::input_report_length(with_ids), 3u);

    struct packet_case {
        const char* what;
        HANDLE device;
        std::vector<bytes> reports;
        bytes expected_data;  // the reports as bRawData holds them
    };
    const packet_case cases[] = {
        {"one report, ID 0 added", no_ids, {{0x05, 0x80}}, {0x00, 0x05, 0x80}},
        {"a short report is zero padded", no_ids, {{0x05}}, {0x00, 0x05, 0x00}},
        {"the device's own ID kept", with_ids, {{0x03, 0x01, 0x7F}}, {0x03, 0x01, 0x7F}},
        {"three reports back to back", no_ids, {{0x01, 0x10}, {0x00}, {0x02, 0x20}},
         {0x00, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x02, 0x20}},
    };
    for (const packet_case& c : cases) {
        SCOPED_TRACE(c.what);
        inputs.clear();
        if (c.reports.size() == 1)
            winsim::send_report(c.device, c.reports[0]);
        else
            winsim::send_reports(c.device, c.reports);
        winsim::pump();
        ASSERT_EQ(inputs.size(), 1u);
        const bytes& packet = inputs[0].packet;
        ASSERT_EQ(packet.size(), hid_data_offset + c.expected_data.size());
        RAWINPUTHEADER h = read_header(packet);
        EXPECT_EQ(h.dwType, DWORD{RIM_TYPEHID});
        EXPECT_EQ(h.dwSize, packet.size());
        EXPECT_EQ(h.hDevice, c.device);
        EXPECT_EQ(h.wParam, WPARAM{RIM_INPUT});
        EXPECT_EQ(read_dword(packet, header_size), 3u) << "dwSizeHid";
        EXPECT_EQ(read_dword(packet, header_size + 4), c.reports.size()) << "dwCount";
        EXPECT_EQ(bytes(packet.begin() + hid_data_offset, packet.end()), c.expected_data);
    }
}

TEST_F(RawInputTest, RawPacketsArriveVerbatimAtEveryRegisteredWindow) {
    HWND a = make_window();
    HWND b = make_window();
    ASSERT_TRUE(register_for(a, 0x04));
    ASSERT_TRUE(register_for(a, 0x05));
    ASSERT_TRUE(register_for(b, 0x08, 0));
    const bytes junk = {0x02, 0x00, 0x00, 0x00, 0xFF};
    winsim::send_raw_packet(junk);
    winsim::pump();
    ASSERT_EQ(inputs.size(), 2u) << "once per window, not per registration";
    EXPECT_EQ(inputs[0].hwnd, a);
    EXPECT_EQ(inputs[1].hwnd, b);
    EXPECT_EQ(inputs[0].packet, junk);
    EXPECT_EQ(inputs[1].packet, junk);
}

TEST_F(RawInputTest, GetRawInputDataSizeProtocol) {
    HWND hwnd = make_window();
    ASSERT_TRUE(register_for(hwnd, 0x05));
    HANDLE pad = winsim::add_hid_device(pad_descriptor(0x05), winsim::hid_interface_path(0x1234, 0x5678).c_str()).at(0);
    pass_input_on = false;
    winsim::send_report(pad, {0x01, 0x02});
    winsim::pump();
    ASSERT_EQ(inputs.size(), 1u);
    HRAWINPUT raw = inputs[0].handle;
    const UINT packet_size = static_cast<UINT>(hid_data_offset + 3);

    UINT size = 0;
    EXPECT_EQ(GetRawInputData(raw, RID_INPUT, nullptr, &size, 16), failed) << "header size must be 24";
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(GetRawInputData(raw, RID_INPUT, nullptr, &size, header_size), 0u);
    EXPECT_EQ(size, packet_size);

    bytes buffer(64, 0xEE);
    size = packet_size - 1;
    EXPECT_EQ(GetRawInputData(raw, RID_INPUT, buffer.data(), &size, header_size), failed);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
    EXPECT_EQ(buffer[0], 0xEE);

    size = static_cast<UINT>(buffer.size());
    EXPECT_EQ(GetRawInputData(raw, RID_INPUT, buffer.data(), &size, header_size), packet_size);
    EXPECT_EQ(bytes(buffer.begin(), buffer.begin() + packet_size), inputs[0].packet);
    EXPECT_EQ(buffer[packet_size], 0xEE);

    size = 0;
    EXPECT_EQ(GetRawInputData(raw, RID_HEADER, nullptr, &size, header_size), 0u);
    EXPECT_EQ(size, header_size);
    RAWINPUTHEADER h{};
    size = sizeof(h);
    EXPECT_EQ(GetRawInputData(raw, RID_HEADER, &h, &size, header_size), header_size);
    EXPECT_EQ(h.hDevice, pad);
    EXPECT_EQ(h.dwSize, packet_size);

    winsim::fail_nth(winsim::api::GetRawInputData, 1, ERROR_INVALID_HANDLE);
    size = static_cast<UINT>(buffer.size());
    EXPECT_EQ(GetRawInputData(raw, RID_INPUT, buffer.data(), &size, header_size), failed);
    EXPECT_EQ(GetRawInputData(raw, RID_INPUT, buffer.data(), &size, header_size), packet_size)
        << "an injected failure releases nothing";
    EXPECT_EQ(GetRawInputData(nullptr, RID_INPUT, buffer.data(), &size, header_size), failed);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
}

TEST_F(RawInputTest, PacketsLiveUntilTheDefaultProcedureReleasesThem) {
    HWND hwnd = make_window();
    ASSERT_TRUE(register_for(hwnd, 0x05));
    HANDLE pad = winsim::add_hid_device(pad_descriptor(0x05), winsim::hid_interface_path(0x1234, 0x5678).c_str()).at(0);
    pass_input_on = false;
    winsim::send_report(pad, {0x01, 0x02});
    winsim::send_reports(pad, {{0x03, 0x04}, {0x05, 0x06}});
    winsim::pump();
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(winsim::pending_raw_packets(), 2u) << "kept while nobody passed them on";

    DefWindowProcW(hwnd, WM_INPUT, RIM_INPUT, reinterpret_cast<LPARAM>(inputs[0].handle));
    EXPECT_EQ(winsim::pending_raw_packets(), 1u);
    UINT size = 0;
    EXPECT_EQ(GetRawInputData(inputs[0].handle, RID_INPUT, nullptr, &size, header_size), failed);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE}) << "a released packet is gone";
    EXPECT_EQ(GetRawInputData(inputs[1].handle, RID_INPUT, nullptr, &size, header_size), 0u);

    DefWindowProcW(hwnd, WM_INPUT, RIM_INPUT, reinterpret_cast<LPARAM>(inputs[1].handle));
    EXPECT_EQ(winsim::pending_raw_packets(), 0u);
}

}  // namespace

// ---- A HID device opened by its path, and hid.dll's HidD_ routines on it --------------------

TEST(RawInputDeviceFile, OpensByPathAndAnswersWithTheDevicesOwnStringsAndIds) {
    winsim::reset();
    winsim::add_hid_device(pad_descriptor(0x05), "\\\\?\\HID#VID_045E&PID_0B13#1", 0x045E, 0x0B13, L"Pad", L"Maker");
    // Paths compare without regard to case; anything that is not a device's path stays shut.
    HANDLE file = CreateFileW(L"\\\\?\\hid#vid_045e&pid_0b13#1", 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileW(L"\\\\?\\HID#other", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(winsim::open_file_handles(), 1u);

    HIDD_ATTRIBUTES attributes = {};
    attributes.Size = sizeof(attributes);
    ASSERT_TRUE(HidD_GetAttributes(file, &attributes));
    EXPECT_EQ(attributes.VendorID, 0x045E);
    EXPECT_EQ(attributes.ProductID, 0x0B13);

    WCHAR text[8];
    ASSERT_TRUE(HidD_GetProductString(file, text, sizeof(text)));
    EXPECT_EQ(std::wstring(text), L"Pad");
    ASSERT_TRUE(HidD_GetManufacturerString(file, text, sizeof(text)));
    EXPECT_EQ(std::wstring(text), L"Maker");
    // A buffer one byte short of the string and its terminator gets nothing at all.
    WCHAR small[6] = {L'x', 0};
    EXPECT_FALSE(HidD_GetManufacturerString(file, small, sizeof(WCHAR) * 6 - 1));
    EXPECT_EQ(std::wstring(small), L"x");

    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(HidD_GetAttributes(file, &attributes));
    EXPECT_EQ(winsim::open_file_handles(), 0u);
}

TEST(RawInputDeviceFile, MissingStringsHeldDevicesAndRefusedOpens) {
    winsim::reset();
    winsim::add_hid_device(pad_descriptor(0x05), "quiet");
    const HANDLE held = winsim::add_hid_device(pad_descriptor(0x05), "held", 1, 2, L"Held").front();
    const HANDLE refused = winsim::add_hid_device(pad_descriptor(0x05), "refused", 1, 2, L"Refused").front();
    winsim::hold_device_exclusively(held);
    winsim::fail_device_open(refused, ERROR_ACCESS_DENIED);

    HANDLE file = CreateFileW(L"quiet", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WCHAR text[8];
    EXPECT_FALSE(HidD_GetProductString(file, text, sizeof(text)));
    EXPECT_FALSE(HidD_GetManufacturerString(file, text, sizeof(text)));
    CloseHandle(file);

    // Held by another program: no reading or writing, but a handle without rights still opens.
    EXPECT_EQ(CreateFileW(L"held", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    file = CreateFileW(L"held", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(HidD_GetProductString(file, text, sizeof(text)));
    CloseHandle(file);

    EXPECT_EQ(CreateFileW(L"refused", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(WideCharToMultiByte, SizesThenConvertsLatinOneAndMarksTheRest) {
    const wchar_t wide[] = L"Caf\u00e9 \u2122";
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr), 7);
    char out[7];
    BOOL used = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, out, sizeof(out), nullptr, &used), 7);
    EXPECT_STREQ(out, "Caf\xe9 ?");
    EXPECT_TRUE(used);
    char short_out[4];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, short_out, sizeof(short_out), nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}
