// winsim's reading of controls by data index (HidP_GetData) and its answer to a request for a
// collection's current input report (HidD_GetInputReport).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "winsim/control.h"
#include "winsim/hid_control.h"

namespace {

using bytes = std::vector<unsigned char>;

// A gamepad without report IDs: buttons 1..4, then X and Y in one item, X twice more in a
// second item (the repeated axis of DragonRise-chip pads), then a hat with a null state.
// Wire layout after the ID byte: buttons, X, Y, X, X, hat.
const bytes repeated_axes_pad = {
    0x05, 0x01, 0x09, 0x05, 0xA1, 0x01,                                                  //
    0x05, 0x09, 0x19, 0x01, 0x29, 0x04, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x04, 0x81, 0x02,  //
    0x95, 0x04, 0x81, 0x03,                                                              //
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02,  //
    0x09, 0x30, 0x09, 0x30, 0x95, 0x02, 0x81, 0x02,                                      //
    0x09, 0x39, 0x15, 0x00, 0x25, 0x07, 0x75, 0x04, 0x95, 0x01, 0x81, 0x42,              //
    0x75, 0x04, 0x95, 0x01, 0x81, 0x03,                                                  //
    0xC0,
};

// Report 1: buttons 1..8; report 2: X; report 3: a usage value array of two Slider fields.
const bytes numbered_pad = {
    0x05, 0x01, 0x09, 0x04, 0xA1, 0x01,                                                        //
    0x85, 0x01, 0x05, 0x09, 0x19, 0x01, 0x29, 0x08, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02,  //
    0x85, 0x02, 0x05, 0x01, 0x09, 0x30, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02,  //
    0x85, 0x03, 0x09, 0x36, 0x95, 0x02, 0x81, 0x02,                                            //
    0xC0,
};

struct collection {
    winsim::hid::top_collection tlc;
    PHIDP_PREPARSED_DATA data() const {
        return reinterpret_cast<PHIDP_PREPARSED_DATA>(const_cast<unsigned char*>(tlc.preparsed.data()));
    }
};

collection parse(const bytes& d) { return {winsim::hid::parse_descriptor(d.data(), d.size()).at(0)}; }

struct data_result {
    NTSTATUS status;
    ULONG length;
    std::map<USHORT, ULONG> values;  // data index -> raw value (1 for a button that is on)
};

data_result get_data(const collection& c, bytes report, ULONG room = 64) {
    report.resize(std::max<size_t>(report.size(), c.tlc.input_report_byte_length), 0);
    std::vector<HIDP_DATA> list(room + 1);
    std::memset(list.data(), 0xEE, list.size() * sizeof(HIDP_DATA));
    ULONG length = room;
    const NTSTATUS status = HidP_GetData(HidP_Input, list.data(), &length, c.data(), reinterpret_cast<PCHAR>(report.data()),
                                         static_cast<ULONG>(report.size()));
    EXPECT_EQ(list[room].DataIndex, 0xEEEE) << "wrote past the list";
    data_result r{status, length, {}};
    for (ULONG i = 0; i < std::min(length, room); ++i) r.values[list[i].DataIndex] = list[i].RawValue;
    return r;
}

std::vector<HIDP_VALUE_CAPS> value_caps(const collection& c) {
    HIDP_CAPS caps{};
    EXPECT_EQ(HidP_GetCaps(c.data(), &caps), HIDP_STATUS_SUCCESS);
    USHORT n = caps.NumberInputValueCaps;
    std::vector<HIDP_VALUE_CAPS> out(n);
    EXPECT_EQ(HidP_GetValueCaps(HidP_Input, out.data(), &n, c.data()), HIDP_STATUS_SUCCESS);
    return out;
}

TEST(WinsimHidData, EveryValueAndEachButtonThatIsOnByItsOwnDataIndex) {
    const collection c = parse(repeated_axes_pad);
    // Buttons 1 and 3 on; X 10, Y 20, the second X 30, the third 40; the hat at 2.
    const data_result r = get_data(c, {0x00, 0x05, 10, 20, 30, 40, 0x02});
    ASSERT_EQ(r.status, HIDP_STATUS_SUCCESS);
    EXPECT_EQ(r.length, 7u);
    const std::map<USHORT, ULONG> want = {{0, 1}, {2, 1}, {4, 10}, {5, 20}, {6, 30}, {7, 40}, {8, 2}};
    EXPECT_EQ(r.values, want);

    // Each value capability names the index its own field comes back under, although three of
    // them are X: the one HidP_GetUsageValue answers for is the first, and only one.
    const std::vector<HIDP_VALUE_CAPS> caps = value_caps(c);
    ASSERT_EQ(caps.size(), 5u);
    const USAGE usages[5] = {0x31, 0x30, 0x30, 0x30, 0x39};  // last usage of an item first
    const ULONG fields[5] = {20, 10, 40, 30, 2};
    for (size_t i = 0; i < caps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(caps[i].NotRange.Usage, usages[i]);
        EXPECT_EQ(r.values.at(caps[i].NotRange.DataIndex), fields[i]);
    }
    bytes report = {0x00, 0x05, 10, 20, 30, 40, 0x02};
    ULONG x = 0;
    ASSERT_EQ(HidP_GetUsageValue(HidP_Input, 1, 0, 0x30, &x, c.data(), reinterpret_cast<PCHAR>(report.data()),
                                 static_cast<ULONG>(report.size())),
              HIDP_STATUS_SUCCESS);
    EXPECT_EQ(x, 10u);

    // A hat in its null state is still a value; buttons that are off are not listed.
    const data_result idle = get_data(c, {0x00, 0x00, 128, 128, 128, 128, 0x0F});
    EXPECT_EQ(idle.values, (std::map<USHORT, ULONG>{{4, 128}, {5, 128}, {6, 128}, {7, 128}, {8, 15}}));
}

TEST(WinsimHidData, OnlyTheControlsOfTheReportInHandAndNoValueArrays) {
    const collection c = parse(numbered_pad);
    EXPECT_EQ(get_data(c, {0x01, 0x81}).values, (std::map<USHORT, ULONG>{{0, 1}, {7, 1}}));
    EXPECT_EQ(get_data(c, {0x02, 0x40}).values, (std::map<USHORT, ULONG>{{8, 0x40}}));
    // Report 3 holds only the Slider value array, which HidP_GetData does not return.
    const data_result sliders = get_data(c, {0x03, 0x11, 0x22});
    EXPECT_EQ(sliders.status, HIDP_STATUS_SUCCESS);
    EXPECT_TRUE(sliders.values.empty());
    EXPECT_EQ(get_data(c, {0x04, 0x00}).status, HIDP_STATUS_REPORT_DOES_NOT_EXIST);
}

// Wine describes a joystick's hats as one Hat Switch usage over several fields: a usage value
// array, whose fields come back packed, BitSize bits each.
TEST(WinsimHidData, AUsageValueArrayComesBackPackedFieldByField) {
    const collection c = parse(numbered_pad);
    bytes report = {0x03, 0x11, 0x22};
    report.resize(c.tlc.input_report_byte_length, 0);
    const auto read = [&](USAGE usage, unsigned char* out, USHORT room) {
        return HidP_GetUsageValueArray(HidP_Input, 0x01, 0, usage, reinterpret_cast<PCHAR>(out), room, c.data(),
                                       reinterpret_cast<PCHAR>(report.data()), static_cast<ULONG>(report.size()));
    };
    unsigned char out[3] = {0xEE, 0xEE, 0xEE};
    ASSERT_EQ(read(0x36, out, 2), HIDP_STATUS_SUCCESS);
    EXPECT_EQ(out[0], 0x11);
    EXPECT_EQ(out[1], 0x22);
    EXPECT_EQ(out[2], 0xEE) << "nothing past the room given";
    EXPECT_EQ(read(0x36, out, 1), HIDP_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(read(0x30, out, 2), HIDP_STATUS_INCOMPATIBLE_REPORT_ID);  // X is in report 2
    report[0] = 0x02;
    EXPECT_EQ(read(0x30, out, 2), HIDP_STATUS_NOT_VALUE_ARRAY);
    EXPECT_EQ(read(0x37, out, 2), HIDP_STATUS_USAGE_NOT_FOUND);
}

TEST(WinsimHidData, AListTooShortGetsWhatFitsAndTheCountOfAll) {
    const collection c = parse(repeated_axes_pad);
    const bytes report = {0x00, 0x0F, 1, 2, 3, 4, 0x00};
    const data_result r = get_data(c, report, 3);
    EXPECT_EQ(r.status, HIDP_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(r.length, 9u);
    // Which three is not documented; each is one of the whole list, as it stands there.
    const data_result all = get_data(c, report);
    ASSERT_EQ(r.values.size(), 3u);
    for (const auto& v : r.values) EXPECT_EQ(all.values.at(v.first), v.second) << v.first;
}

// ---- HidD_GetInputReport ------------------------------------------------------------------

HANDLE open_path(const char* path) {
    std::wstring wide(path, path + std::strlen(path));
    return CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

bool ask(HANDLE file, bytes& buffer) {
    return HidD_GetInputReport(file, buffer.data(), static_cast<ULONG>(buffer.size())) != FALSE;
}

TEST(WinsimInputReport, TheDeviceAnswersWithItsCurrentReportOrNotAtAll) {
    winsim::reset();
    const HANDLE dev = winsim::add_hid_device(repeated_axes_pad, "pad").at(0);
    const HANDLE file = open_path("pad");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const ULONG length = winsim::input_report_length(dev);
    bytes buffer(length, 0);

    // Nothing known of the device's state yet: it does not answer.
    SetLastError(0);
    EXPECT_FALSE(ask(file, buffer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));

    winsim::set_device_input(dev, {0x00, 0, 128, 128, 128, 0x0F});
    EXPECT_EQ(winsim::pending_raw_packets(), 0u) << "a state is not a report";
    ASSERT_TRUE(ask(file, buffer));
    EXPECT_EQ(buffer, (bytes{0x00, 0x00, 0, 128, 128, 128, 0x0F}));

    // Every report sent is the device's state from then on, also with no window to receive it.
    winsim::send_report(dev, {0x02, 7, 8, 9, 10, 0x04});
    ASSERT_TRUE(ask(file, buffer));
    EXPECT_EQ(buffer, (bytes{0x00, 0x02, 7, 8, 9, 10, 0x04}));

    bytes too_short(length - 1, 0);
    EXPECT_FALSE(ask(file, too_short));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    winsim::refuse_input_reports(dev);
    EXPECT_FALSE(ask(file, buffer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    CloseHandle(file);
}

TEST(WinsimInputReport, EachReportIdAnswersForItselfAndAHeldDeviceStillAnswers) {
    winsim::reset();
    const HANDLE dev = winsim::add_hid_device(numbered_pad, "numbered").at(0);
    winsim::hold_device_exclusively(dev);
    const HANDLE file = open_path("numbered");
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "an access-less handle is granted while another program holds it";
    winsim::set_device_input(dev, {0x02, 0x99});
    bytes buffer(winsim::input_report_length(dev), 0);
    buffer[0] = 0x01;
    EXPECT_FALSE(ask(file, buffer));
    buffer.assign(buffer.size(), 0);
    buffer[0] = 0x02;
    ASSERT_TRUE(ask(file, buffer));
    EXPECT_EQ(buffer[1], 0x99);
    CloseHandle(file);
    EXPECT_FALSE(ask(file, buffer)) << "a closed handle names no device";
}

}  // namespace

// ---- A device slow to answer, asked from threads --------------------------------------------

namespace slow {

HANDLE file = nullptr;
DWORD error_seen = 0;
uint64_t answered_at_us = 0;

DWORD WINAPI ask_product(LPVOID) {
    WCHAR text[64] = {};
    const bool answered = HidD_GetProductString(file, text, sizeof(text)) != FALSE;
    error_seen = answered ? 0 : GetLastError();
    answered_at_us = winsim::clock_us();
    return 0;
}

}  // namespace slow

// One thread at a time: a thread runs from CreateThread until its call blocks; the clock, not
// the host's scheduler, ends the call; a wait lets the clock run to it; a cancel cuts it short;
// on the program's own thread the call simply takes the time.
TEST(WinsimSlowDevice, ACallTakesItsTimeOnTheClockOnWhicheverThreadAsksIt) {
    winsim::reset();
    HANDLE dev = winsim::add_hid_device(repeated_axes_pad, "\\\\?\\HID#VID_1234&PID_5678#slow", 0x1234, 0x5678,
                                        L"Slow", L"Maker")
                     .at(0);
    winsim::set_device_answer_time(dev, 5000);
    slow::file = CreateFileW(L"\\\\?\\HID#VID_1234&PID_5678#slow", 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(slow::file, INVALID_HANDLE_VALUE);

    slow::answered_at_us = 0;
    HANDLE thread = CreateThread(nullptr, 0, slow::ask_product, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(slow::answered_at_us, 0u) << "blocked in the device";
    EXPECT_EQ(WaitForSingleObject(thread, 1000), WAIT_TIMEOUT);
    EXPECT_EQ(winsim::clock_us(), 1000u * 1000u) << "the wait let the clock run for its timeout";
    winsim::advance(3999);
    EXPECT_EQ(slow::answered_at_us, 0u);
    winsim::advance(1);
    EXPECT_EQ(slow::answered_at_us, 5000u * 1000u);
    EXPECT_EQ(slow::error_seen, 0u);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    EXPECT_EQ(winsim::live_threads(), 1u) << "until its handle is closed";
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_EQ(winsim::live_threads(), 0u);

    thread = CreateThread(nullptr, 0, slow::ask_product, nullptr, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(slow::answered_at_us, 10000u * 1000u) << "the wait ran the clock to the answer";
    CloseHandle(thread);

    thread = CreateThread(nullptr, 0, slow::ask_product, nullptr, 0, nullptr);
    EXPECT_TRUE(CancelSynchronousIo(thread));
    EXPECT_EQ(slow::error_seen, DWORD{ERROR_OPERATION_ABORTED});
    EXPECT_EQ(slow::answered_at_us, 10000u * 1000u) << "at once";
    EXPECT_FALSE(CancelSynchronousIo(thread)) << "no call left to cancel";
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_FOUND});
    CloseHandle(thread);

    slow::ask_product(nullptr);
    EXPECT_EQ(winsim::clock_us(), 15000u * 1000u) << "the program's own thread is held for it";

    // A thread still blocked when winsim is reset ends there, its call failing.
    CreateThread(nullptr, 0, slow::ask_product, nullptr, 0, nullptr);
    winsim::reset();
    EXPECT_EQ(slow::error_seen, DWORD{ERROR_DEVICE_NOT_CONNECTED});
    EXPECT_EQ(winsim::live_threads(), 0u);
}
