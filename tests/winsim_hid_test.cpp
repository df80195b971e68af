// winsim's HID parser and HidP_ routines against real controllers' report descriptors and
// recorded reports (tests/fixtures/hid/), and against small descriptors that isolate one rule.
// Expected capability tables were decoded by hand from the descriptors' items.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/hid_fixture.h"
#include "winsim/hid_control.h"
#include "winsim/hidpi.h"

namespace {

using bytes = std::vector<unsigned char>;
using winsim::hid::top_collection;

std::vector<top_collection> parse(const bytes& d) { return winsim::hid::parse_descriptor(d.data(), d.size()); }

PHIDP_PREPARSED_DATA data_of(const top_collection& t) {
    return reinterpret_cast<PHIDP_PREPARSED_DATA>(const_cast<unsigned char*>(t.preparsed.data()));
}

HIDP_CAPS caps_of(const top_collection& t) {
    HIDP_CAPS caps{};
    EXPECT_EQ(HidP_GetCaps(data_of(t), &caps), HIDP_STATUS_SUCCESS);
    return caps;
}

std::vector<HIDP_BUTTON_CAPS> button_caps(const top_collection& t, HIDP_REPORT_TYPE type = HidP_Input) {
    const HIDP_CAPS caps = caps_of(t);
    USHORT n = type == HidP_Input ? caps.NumberInputButtonCaps
               : type == HidP_Output ? caps.NumberOutputButtonCaps : caps.NumberFeatureButtonCaps;
    std::vector<HIDP_BUTTON_CAPS> out(n);
    if (n == 0) return out;
    EXPECT_EQ(HidP_GetButtonCaps(type, out.data(), &n, data_of(t)), HIDP_STATUS_SUCCESS);
    out.resize(n);
    return out;
}

std::vector<HIDP_VALUE_CAPS> value_caps(const top_collection& t, HIDP_REPORT_TYPE type = HidP_Input) {
    const HIDP_CAPS caps = caps_of(t);
    USHORT n = type == HidP_Input ? caps.NumberInputValueCaps
               : type == HidP_Output ? caps.NumberOutputValueCaps : caps.NumberFeatureValueCaps;
    std::vector<HIDP_VALUE_CAPS> out(n);
    if (n == 0) return out;
    EXPECT_EQ(HidP_GetValueCaps(type, out.data(), &n, data_of(t)), HIDP_STATUS_SUCCESS);
    out.resize(n);
    return out;
}

struct usages_result {
    NTSTATUS status;
    std::vector<USAGE> usages;
};

usages_result get_usages(const top_collection& t, USAGE page, bytes report, USHORT link = 0, ULONG room = 64) {
    std::vector<USAGE> list(room + 1, 0xEEEE);
    ULONG length = room;
    const NTSTATUS status = HidP_GetUsages(HidP_Input, page, link, list.data(), &length, data_of(t),
                                           reinterpret_cast<PCHAR>(report.data()), static_cast<ULONG>(report.size()));
    EXPECT_EQ(list[room], 0xEEEE) << "wrote past the list";
    if (status != HIDP_STATUS_SUCCESS) return {status, {}};
    return {status, std::vector<USAGE>(list.begin(), list.begin() + length)};
}

struct value_result {
    NTSTATUS status;
    ULONG value;
};

value_result get_value(const top_collection& t, USAGE page, USAGE usage, bytes report, USHORT link = 0) {
    ULONG value = 0xDEADBEEF;
    const NTSTATUS status = HidP_GetUsageValue(HidP_Input, page, link, usage, &value, data_of(t),
                                               reinterpret_cast<PCHAR>(report.data()), static_cast<ULONG>(report.size()));
    return {status, value};
}

// A report as Raw Input delivers it: padded to the collection's input report length.
bytes padded(bytes report, const top_collection& t) {
    report.resize(std::max<size_t>(report.size(), t.input_report_byte_length), 0);
    return report;
}

// ---- The real controllers' capabilities ------------------------------------------------------

struct button_row {
    USAGE page, min, max;
    UCHAR id;
    USHORT link, count;
};

struct value_row {
    USAGE page, usage;
    UCHAR id;
    USHORT link, count;
    LONG lmin, lmax;
    USHORT bits;
    bool has_null;
};

struct collection_case {
    USAGE usage_page, usage;
    USHORT input_length;
    std::vector<UCHAR> input_ids;
    USHORT link_nodes;
    std::vector<button_row> buttons;
    std::vector<value_row> values;
};

struct device_case {
    const char* file;
    std::vector<collection_case> collections;
};

// Shorthands for the tables: an 8-bit axis 0..255 and a 16-bit one 0..65535.
value_row axis8(USAGE page, USAGE usage, UCHAR id, USHORT link = 0) { return {page, usage, id, link, 1, 0, 255, 8, false}; }
value_row axis16(USAGE page, USAGE usage, UCHAR id, USHORT link = 0) { return {page, usage, id, link, 1, 0, 65535, 16, false}; }
value_row hat(UCHAR id, LONG lmin, LONG lmax, USHORT bits = 4, USHORT link = 0, bool null = true) {
    return {0x01, 0x39, id, link, 1, lmin, lmax, bits, null};
}
button_row single(USAGE page, USAGE usage, UCHAR id, USHORT link = 0) { return {page, usage, usage, id, link, 1}; }

std::vector<device_case> device_cases() {
    return {
        {"microsoft_xbox_one_s_bt.txt",
         {{0x01, 0x05, 17, {1, 2, 4}, 5,
           {{0x09, 1, 15, 1, 0, 15}, single(0x0C, 0x224, 1), single(0x0C, 0x223, 2, 3)},
           {axis16(1, 0x31, 1, 1), axis16(1, 0x30, 1, 1), axis16(1, 0x35, 1, 2), axis16(1, 0x32, 1, 2),
            {0x02, 0xC5, 1, 0, 1, 0, 1023, 10, false}, {0x02, 0xC4, 1, 0, 1, 0, 1023, 10, false}, hat(1, 1, 8),
            axis8(0x06, 0x20, 4)}}}},
        {"asus_gamepad.txt",
         {{0x01, 0x05, 9, {1}, 2,
           {single(0x0C, 0x223, 1), single(0x0C, 0x224, 1), single(9, 13, 1), single(9, 15, 1), single(9, 14, 1),
            single(9, 8, 1), single(9, 7, 1), single(9, 5, 1), single(9, 4, 1), single(9, 2, 1), single(9, 1, 1)},
           {hat(1, 0, 7), axis8(2, 0xC4, 1, 1), axis8(2, 0xC5, 1, 1), axis8(1, 0x35, 1, 1), axis8(1, 0x32, 1, 1),
            axis8(1, 0x31, 1, 1), axis8(1, 0x30, 1, 1)}},
          {0x0C, 0x01, 8, {3}, 2, {}, {axis8(0x06, 0x20, 3, 1), {0xFFBC, 0xBDAD, 3, 1, 6, 0, 255, 8, false}}}}},
        {"frtec_raptor_mach2.txt",
         {{0x01, 0x04, 64, {1}, 1,
           {{0x09, 1, 29, 1, 0, 128}},
           {{1, 0x30, 1, 0, 1, 0, 2047, 16, false}, {1, 0x31, 1, 0, 1, 0, 2047, 16, false},
            {1, 0x33, 1, 0, 1, 0, 1023, 16, false}, {0, 0x00, 1, 0, 1, 0, 1023, 16, false},
            {1, 0x32, 1, 0, 1, 0, 1023, 16, false}, {1, 0x35, 1, 0, 1, 0, 1023, 16, false},
            {1, 0x34, 1, 0, 1, 0, 2047, 16, false}, {1, 0x36, 1, 0, 1, 0, 1023, 16, false}, hat(1, 0, 239, 16)}}}},
        {"logitech_dual_action.txt",
         {{0x01, 0x04, 9, {0}, 4,
           {{0x09, 1, 12, 0, 1, 12}, {0xFF00, 1, 1, 0, 1, 16}},
           {axis8(1, 0x35, 0, 1), axis8(1, 0x32, 0, 1), axis8(1, 0x31, 0, 1), axis8(1, 0x30, 0, 1),
            hat(0, 0, 7, 4, 1)}}}},
        {"logitech_f310_dinput.txt",
         {{0x01, 0x04, 9, {0}, 3,
           {{0x09, 1, 12, 0, 1, 12}, {0xFF00, 1, 1, 0, 1, 16}},
           {axis8(1, 0x35, 0, 1), axis8(1, 0x32, 0, 1), axis8(1, 0x31, 0, 1), axis8(1, 0x30, 0, 1),
            hat(0, 0, 7, 4, 1)}}}},
        {"nintendo_switch_pro_bt.txt",
         {{0x01, 0x05, 362, {0x21, 0x30, 0x31, 0x32, 0x33, 0x3F}, 1,
           {{0x09, 1, 16, 0x3F, 0, 16}},
           {{0xFF01, 0x21, 0x21, 0, 48, 0, 0, 8, false}, {0xFF01, 0x30, 0x30, 0, 48, 0, 0, 8, false},
            {0xFF01, 0x31, 0x31, 0, 361, 0, 0, 8, false}, {0xFF01, 0x32, 0x32, 0, 361, 0, 0, 8, false},
            {0xFF01, 0x33, 0x33, 0, 361, 0, 0, 8, false}, hat(0x3F, 0, 7), axis16(1, 0x34, 0x3F),
            axis16(1, 0x33, 0x3F), axis16(1, 0x31, 0x3F), axis16(1, 0x30, 0x3F)}}}},
        {"nintendo_switch_pro_usb.txt",
         {{0x01, 0x04, 64, {0x30, 0x21, 0x81}, 2,
           {{0x09, 1, 10, 0x30, 0, 10}, {0x09, 11, 14, 0x30, 0, 4}, {0x09, 15, 18, 0x30, 0, 4}},
           {axis16(1, 0x35, 0x30, 1), axis16(1, 0x32, 0x30, 1), axis16(1, 0x31, 0x30, 1),
            axis16(1, 0x30, 0x30, 1), hat(0x30, 0, 7, 4, 0, false)}}}},
        {"razer_raiju_mobile_bt.txt",
         {{0x01, 0x05, 13, {1}, 1,
           {{0x09, 1, 15, 1, 0, 15}},
           {axis8(1, 0x35, 1), axis8(1, 0x32, 1), axis8(1, 0x31, 1), axis8(1, 0x30, 1), hat(1, 0, 7),
            axis8(2, 0xC4, 1), axis8(2, 0xC5, 1), {0xFF00, 0x21, 1, 0, 2, 0, 255, 8, false}}},
          {0x0C, 0x01, 13, {2}, 1,
           {single(0x0C, 0x1A2, 2), single(0x0C, 0x32, 2), single(0x0C, 0x30, 2), single(0x0C, 0xEA, 2),
            single(0x0C, 0xE9, 2), single(0x0C, 0x40, 2), single(0x0C, 0x224, 2), single(0x0C, 0x223, 2)},
           {}},
          {0x01, 0x00, 13, {7}, 1, {{0x01, 3, 3, 7, 0, 12}}, {}}}},
        {"saitek_06a3-ff0d_joystick.txt",
         {{0x01, 0x04, 7, {1, 2}, 20,
           {{0x09, 1, 12, 1, 1, 12}, single(0x0F, 0x9F, 2, 2), single(0x0F, 0xA0, 2, 2), single(0x0F, 0x94, 2, 2)},
           {axis8(1, 0x30, 1, 1), axis8(1, 0x31, 1, 1), axis8(2, 0xBA, 1, 1), axis8(2, 0xBB, 1, 1),
            hat(1, 0, 7, 4, 1), {0x0F, 0x22, 2, 2, 1, 0, 127, 7, false}}}}},
        {"sony_dualsense_bt.txt",
         {{0x01, 0x05, 78, {1, 0x31}, 1,
           {{0x09, 1, 14, 1, 0, 14}},
           {axis8(1, 0x35, 1), axis8(1, 0x32, 1), axis8(1, 0x31, 1), axis8(1, 0x30, 1), hat(1, 0, 7),
            axis8(1, 0x34, 1), axis8(1, 0x33, 1), {0xFF00, 0x3B, 0x31, 0, 77, 0, 255, 8, false}}}}},
        {"sony_dualsense_usb.txt",
         {{0x01, 0x05, 64, {1}, 1,
           {{0x09, 1, 15, 1, 0, 15}, {0xFF00, 0x21, 0x21, 1, 0, 13}},
           {axis8(1, 0x34, 1), axis8(1, 0x33, 1), axis8(1, 0x35, 1), axis8(1, 0x32, 1), axis8(1, 0x31, 1),
            axis8(1, 0x30, 1), axis8(0xFF00, 0x20, 1), hat(1, 0, 7), {0xFF00, 0x22, 1, 0, 52, 0, 255, 8, false}}}}},
        {"sony_dualshock4_usb.txt",
         {{0x01, 0x05, 64, {1}, 1,
           {{0x09, 1, 14, 1, 0, 14}},
           {axis8(1, 0x35, 1), axis8(1, 0x32, 1), axis8(1, 0x31, 1), axis8(1, 0x30, 1), hat(1, 0, 7),
            {0xFF00, 0x20, 1, 0, 1, 0, 127, 6, false}, axis8(1, 0x34, 1), axis8(1, 0x33, 1),
            {0xFF00, 0x21, 1, 0, 54, 0, 255, 8, false}}}}},
        {"sony_dualshock4_v2_bt.txt",
         {{0x01, 0x05, 547, {1, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19}, 1,
           {{0x09, 1, 14, 1, 0, 14}},
           {axis8(1, 0x35, 1), axis8(1, 0x32, 1), axis8(1, 0x31, 1), axis8(1, 0x30, 1), hat(1, 0, 7),
            axis8(1, 0x34, 1), axis8(1, 0x33, 1), {0xFF00, 0x20, 0x11, 0, 77, 0, 255, 8, false},
            {0xFF00, 0x22, 0x12, 0, 141, 0, 255, 8, false}, {0xFF00, 0x24, 0x13, 0, 205, 0, 255, 8, false},
            {0xFF00, 0x26, 0x14, 0, 269, 0, 255, 8, false}, {0xFF00, 0x28, 0x15, 0, 333, 0, 255, 8, false},
            {0xFF00, 0x2A, 0x16, 0, 397, 0, 255, 8, false}, {0xFF00, 0x2C, 0x17, 0, 461, 0, 255, 8, false},
            {0xFF00, 0x2E, 0x18, 0, 525, 0, 255, 8, false}, {0xFF00, 0x30, 0x19, 0, 546, 0, 255, 8, false}}}}},
        {"sony_ps3_sixaxis_usb.txt",
         {{0x01, 0x04, 49, {1}, 6,
           {{0x09, 1, 19, 1, 1, 19}},
           {axis8(1, 0x35, 1, 2), axis8(1, 0x32, 1, 2), axis8(1, 0x31, 1, 2), axis8(1, 0x30, 1, 2),
            {0x01, 0x01, 1, 1, 39, 0, 255, 8, false}}}}},
        {"8bitdo_sn30_pro_plus_windows_bt.txt",
         {{0x01, 0x05, 16, {1, 2, 4}, 5,
           {{0x09, 1, 10, 1, 0, 10}, single(0x01, 0x85, 2, 3)},
           {axis16(1, 0x31, 1, 1), axis16(1, 0x30, 1, 1), axis16(1, 0x34, 1, 2), axis16(1, 0x33, 1, 2),
            {1, 0x32, 1, 0, 1, 0, 1023, 10, false}, {1, 0x35, 1, 0, 1, 0, 1023, 10, false}, hat(1, 1, 8),
            axis8(0x06, 0x20, 4)}}}},
    };
}

TEST(WinsimHidFixtures, EveryFixtureFileHasACapabilityTable) {
    std::vector<std::string> covered;
    for (const device_case& d : device_cases()) covered.push_back(d.file);
    std::sort(covered.begin(), covered.end());
    EXPECT_EQ(covered, test_support::hid_fixture_names());
}

TEST(WinsimHidFixtures, CapabilitiesMatchTheHandDecodedTables) {
    for (const device_case& d : device_cases()) {
        SCOPED_TRACE(d.file);
        const test_support::hid_fixture f = test_support::load_hid_fixture(d.file);
        ASSERT_TRUE(f.ok) << f.error;
        const std::vector<top_collection> tlcs = parse(f.descriptor);
        ASSERT_EQ(tlcs.size(), d.collections.size());
        for (size_t c = 0; c < tlcs.size(); ++c) {
            SCOPED_TRACE("top-level collection " + std::to_string(c));
            const top_collection& t = tlcs[c];
            const collection_case& want = d.collections[c];
            ASSERT_TRUE(t.usable);
            EXPECT_EQ(t.usage_page, want.usage_page);
            EXPECT_EQ(t.usage, want.usage);
            EXPECT_EQ(t.input_report_ids, want.input_ids);
            EXPECT_EQ(t.input_report_byte_length, want.input_length);

            const HIDP_CAPS caps = caps_of(t);
            EXPECT_EQ(caps.UsagePage, want.usage_page);
            EXPECT_EQ(caps.Usage, want.usage);
            EXPECT_EQ(caps.InputReportByteLength, want.input_length);
            EXPECT_EQ(caps.NumberLinkCollectionNodes, want.link_nodes);
            ASSERT_EQ(caps.NumberInputButtonCaps, want.buttons.size());
            ASSERT_EQ(caps.NumberInputValueCaps, want.values.size());

            const std::vector<HIDP_BUTTON_CAPS> b = button_caps(t);
            ASSERT_EQ(b.size(), want.buttons.size());
            for (size_t i = 0; i < b.size(); ++i) {
                SCOPED_TRACE("button cap " + std::to_string(i));
                const button_row& w = want.buttons[i];
                EXPECT_EQ(b[i].UsagePage, w.page);
                EXPECT_EQ(b[i].Range.UsageMin, w.min);
                EXPECT_EQ(b[i].Range.UsageMax, w.max);
                EXPECT_EQ(b[i].IsRange, w.min != w.max);
                if (!b[i].IsRange) {
                    EXPECT_EQ(b[i].NotRange.Usage, w.min);
                }
                EXPECT_EQ(b[i].ReportID, w.id);
                EXPECT_EQ(b[i].LinkCollection, w.link);
                EXPECT_EQ(b[i].ReportCount, w.count);
            }
            const std::vector<HIDP_VALUE_CAPS> v = value_caps(t);
            ASSERT_EQ(v.size(), want.values.size());
            for (size_t i = 0; i < v.size(); ++i) {
                SCOPED_TRACE("value cap " + std::to_string(i));
                const value_row& w = want.values[i];
                EXPECT_EQ(v[i].UsagePage, w.page);
                EXPECT_FALSE(v[i].IsRange);
                EXPECT_EQ(v[i].NotRange.Usage, w.usage);
                EXPECT_EQ(v[i].Range.UsageMin, w.usage);
                EXPECT_EQ(v[i].ReportID, w.id);
                EXPECT_EQ(v[i].LinkCollection, w.link);
                EXPECT_EQ(v[i].ReportCount, w.count);
                EXPECT_EQ(v[i].LogicalMin, w.lmin);
                EXPECT_EQ(v[i].LogicalMax, w.lmax);
                EXPECT_EQ(v[i].BitSize, w.bits);
                EXPECT_EQ(v[i].HasNull, w.has_null);
                EXPECT_TRUE(v[i].IsAbsolute);
            }
        }
    }
}

// ---- The recorded reports --------------------------------------------------------------------

struct key_usage {
    const char* keycode;
    UCHAR report_id;
    USAGE page, usage;
};

// What each Android key code of a recording is on the device, per the fixture notes.
std::map<std::string, std::vector<key_usage>> key_tables() {
    return {
        {"microsoft_xbox_one_s_bt.txt",
         {{"KEYCODE_BUTTON_A", 1, 9, 1}, {"KEYCODE_BUTTON_B", 1, 9, 2}, {"KEYCODE_BUTTON_X", 1, 9, 4},
          {"KEYCODE_BUTTON_Y", 1, 9, 5}, {"KEYCODE_BUTTON_L1", 1, 9, 7}, {"KEYCODE_BUTTON_R1", 1, 9, 8},
          {"KEYCODE_BUTTON_START", 1, 9, 12}, {"KEYCODE_BUTTON_MODE", 1, 9, 13},
          {"KEYCODE_BUTTON_THUMBL", 1, 9, 14}, {"KEYCODE_BUTTON_THUMBR", 1, 9, 15},
          {"KEYCODE_BUTTON_SELECT", 1, 0x0C, 0x224}, {"KEYCODE_BUTTON_MODE", 2, 0x0C, 0x223}}},
        {"asus_gamepad.txt",
         {{"KEYCODE_BUTTON_A", 1, 9, 1}, {"KEYCODE_BUTTON_B", 1, 9, 2}, {"KEYCODE_BUTTON_X", 1, 9, 4},
          {"KEYCODE_BUTTON_Y", 1, 9, 5}, {"KEYCODE_BUTTON_L1", 1, 9, 7}, {"KEYCODE_BUTTON_R1", 1, 9, 8},
          {"KEYCODE_BUTTON_MODE", 1, 9, 13}, {"KEYCODE_BUTTON_THUMBL", 1, 9, 14},
          {"KEYCODE_BUTTON_THUMBR", 1, 9, 15}, {"KEYCODE_BACK", 1, 0x0C, 0x224}}},
        {"sony_dualshock4_v2_bt.txt", {{"KEYCODE_BUTTON_A", 1, 9, 2}, {"KEYCODE_BUTTON_X", 1, 9, 1}}},
    };
}

const top_collection* collection_for(const std::vector<top_collection>& tlcs, UCHAR id) {
    for (const top_collection& t : tlcs) {
        for (UCHAR i : t.input_report_ids) {
            if (i == id) return &t;
        }
    }
    return nullptr;
}

TEST(WinsimHidFixtures, KeyRecordingsDecodeToTheNamedButton) {
    const std::regex key_event("KeyEvent (DOWN|UP) (KEYCODE_[A-Z0-9_]+)");
    for (const auto& [file, keys] : key_tables()) {
        SCOPED_TRACE(file);
        const test_support::hid_fixture f = test_support::load_hid_fixture(file);
        ASSERT_TRUE(f.ok) << f.error;
        ASSERT_FALSE(f.reports.empty());
        const std::vector<top_collection> tlcs = parse(f.descriptor);
        for (const test_support::hid_report_sample& r : f.reports) {
            SCOPED_TRACE(r.meaning);
            std::smatch m;
            ASSERT_TRUE(std::regex_search(r.meaning, m, key_event));
            const key_usage* key = nullptr;
            for (const key_usage& k : keys) {
                if (m[2] == k.keycode && k.report_id == r.bytes[0]) key = &k;
            }
            ASSERT_NE(key, nullptr) << "no table entry";
            const top_collection* t = collection_for(tlcs, r.bytes[0]);
            ASSERT_NE(t, nullptr);
            const bytes report = padded(r.bytes, *t);
            const usages_result got = get_usages(*t, key->page, report);
            ASSERT_EQ(got.status, HIDP_STATUS_SUCCESS);
            if (m[1] == "DOWN") {
                EXPECT_EQ(got.usages, std::vector<USAGE>{key->usage});
            } else {
                EXPECT_TRUE(got.usages.empty());
            }
            // The pad's other buttons stay up: no stray bits are read as presses.
            if (key->page != 9 && r.bytes[0] == 1) {
                EXPECT_TRUE(get_usages(*t, 9, report).usages.empty());
            }
        }
    }
}

TEST(WinsimHidFixtures, RazerMotionRecordingsDecodeToTheNamedAxes) {
    const test_support::hid_fixture f = test_support::load_hid_fixture("razer_raiju_mobile_bt.txt");
    ASSERT_TRUE(f.ok) << f.error;
    const std::vector<top_collection> tlcs = parse(f.descriptor);
    ASSERT_FALSE(tlcs.empty());
    const top_collection& pad = tlcs[0];
    const std::map<std::string, std::pair<USAGE, USAGE>> sticks = {
        {"X", {1, 0x30}}, {"Y", {1, 0x31}}, {"Z", {1, 0x32}}, {"RZ", {1, 0x35}}};
    const std::map<std::string, std::pair<USAGE, USAGE>> triggers = {{"BRAKE", {2, 0xC5}}, {"GAS", {2, 0xC4}}};
    const std::regex axis_event("AXIS_([A-Z_]+)=(-?[0-9.]+)");
    size_t checked = 0;
    for (const test_support::hid_report_sample& r : f.reports) {
        SCOPED_TRACE(r.meaning);
        const bytes report = padded(r.bytes, pad);
        std::smatch m;
        if (!std::regex_search(r.meaning, m, axis_event)) {
            // "should not produce any events": everything at rest, the hat at its null value 8.
            ASSERT_NE(r.meaning.find("no input events"), std::string::npos);
            for (const auto& [name, u] : sticks) EXPECT_EQ(get_value(pad, u.first, u.second, report).value, 0x80u);
            EXPECT_EQ(get_value(pad, 1, 0x39, report).value, 8u);
            EXPECT_TRUE(get_usages(pad, 9, report).usages.empty());
            ++checked;
            continue;
        }
        const std::string axis = m[1];
        const double want = std::stod(m[2]);
        if (axis == "HAT_X" || axis == "HAT_Y") {
            // Hat values count clockwise from north in eighths; 8 is the null (centred) value.
            ULONG expected = 8;
            if (axis == "HAT_Y" && want < 0) expected = 0;
            if (axis == "HAT_X" && want > 0) expected = 2;
            if (axis == "HAT_Y" && want > 0) expected = 4;
            if (axis == "HAT_X" && want < 0) expected = 6;
            const value_result got = get_value(pad, 1, 0x39, report);
            ASSERT_EQ(got.status, HIDP_STATUS_SUCCESS);
            EXPECT_EQ(got.value, expected);
        } else if (sticks.count(axis)) {
            const value_result got = get_value(pad, sticks.at(axis).first, sticks.at(axis).second, report);
            ASSERT_EQ(got.status, HIDP_STATUS_SUCCESS);
            EXPECT_NEAR((2.0 * got.value - 255.0) / 255.0, want, 0.02);
        } else {
            ASSERT_TRUE(triggers.count(axis)) << axis;
            const value_result got = get_value(pad, triggers.at(axis).first, triggers.at(axis).second, report);
            ASSERT_EQ(got.status, HIDP_STATUS_SUCCESS);
            EXPECT_NEAR(got.value / 255.0, want, 0.01);
            // The triggers also close a digital switch: Button 9 with the brake, 10 with the gas.
            // Those bits sit at bit 52 and 53 of the report, past a nibble-aligned hat.
            std::vector<USAGE> down;
            if (get_value(pad, 2, 0xC5, report).value > 0) down.push_back(9);
            if (get_value(pad, 2, 0xC4, report).value > 0) down.push_back(10);
            EXPECT_EQ(get_usages(pad, 9, report).usages, down);
        }
        ++checked;
    }
    EXPECT_EQ(checked, f.reports.size());
}

TEST(WinsimHidFixtures, VendorReportBesideTheStandardOneIsNotReadAsButtons) {
    // The Switch Pro pad over Bluetooth streams vendor report 0x30; its buttons and sticks are
    // described only in report 0x3F, so a generic reader is told it holds another report.
    const test_support::hid_fixture f = test_support::load_hid_fixture("nintendo_switch_pro_bt.txt");
    ASSERT_TRUE(f.ok) << f.error;
    const std::vector<top_collection> tlcs = parse(f.descriptor);
    ASSERT_EQ(tlcs.size(), 1u);
    ASSERT_FALSE(f.reports.empty());
    for (const test_support::hid_report_sample& r : f.reports) {
        SCOPED_TRACE(r.meaning);
        ASSERT_EQ(r.bytes[0], 0x30);
        const bytes report = padded(r.bytes, tlcs[0]);
        EXPECT_EQ(get_usages(tlcs[0], 9, report).status, HIDP_STATUS_INCOMPATIBLE_REPORT_ID);
        EXPECT_EQ(get_value(tlcs[0], 1, 0x30, report).status, HIDP_STATUS_INCOMPATIBLE_REPORT_ID);
        EXPECT_EQ(get_value(tlcs[0], 1, 0x32, report).status, HIDP_STATUS_USAGE_NOT_FOUND);
        EXPECT_EQ(get_value(tlcs[0], 0xFF01, 0x30, report).status, HIDP_STATUS_IS_VALUE_ARRAY);
    }
    // Report 0x3F, built by hand: B (Button 2) down, hat at 4, X at 0x1234.
    bytes standard(tlcs[0].input_report_byte_length, 0);
    standard[0] = 0x3F;
    standard[1] = 0x02;
    standard[3] = 0x04;
    standard[4] = 0x34;
    standard[5] = 0x12;
    EXPECT_EQ(get_usages(tlcs[0], 9, standard).usages, std::vector<USAGE>{2});
    EXPECT_EQ(get_value(tlcs[0], 1, 0x39, standard).value, 4u);
    EXPECT_EQ(get_value(tlcs[0], 1, 0x30, standard).value, 0x1234u);
}

// ---- Rules, one small descriptor each ----------------------------------------------------------

// A joystick with two reports: ID 1 carries buttons 1-8 and X, ID 2 carries Y and four
// Consumer-page buttons.
const bytes two_reports = {
    0x05, 0x01, 0x09, 0x04, 0xA1, 0x01,                          // Joystick, Application
    0x85, 0x01,                                                  //   Report ID 1
    0x05, 0x09, 0x19, 0x01, 0x29, 0x08, 0x15, 0x00, 0x25, 0x01,  //   Buttons 1-8
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02,                          //   8 x 1 bit
    0x05, 0x01, 0x09, 0x30, 0x26, 0xFF, 0x00, 0x75, 0x08,        //   X, 0..255
    0x95, 0x01, 0x81, 0x02,                                      //   1 x 8 bits
    0x85, 0x02,                                                  //   Report ID 2
    0x09, 0x31, 0x81, 0x02,                                      //   Y
    0x05, 0x0C, 0x19, 0x01, 0x29, 0x04, 0x25, 0x01, 0x75, 0x01,  //   Consumer 1-4
    0x95, 0x04, 0x81, 0x02, 0x95, 0x04, 0x81, 0x03,              //   4 bits, 4 bits padding
    0xC0,
};

TEST(WinsimHidRules, ReportIdsDecideWhichReportCarriesAUsage) {
    const std::vector<top_collection> tlcs = parse(two_reports);
    ASSERT_EQ(tlcs.size(), 1u);
    const top_collection& t = tlcs[0];
    EXPECT_EQ(t.input_report_byte_length, 3u);  // ID byte + the longer report's two bytes
    EXPECT_EQ(t.input_report_ids, (std::vector<UCHAR>{1, 2}));

    const bytes one = {0x01, 0x05, 0xC8};
    const bytes two = {0x02, 0x7F, 0x0A};
    EXPECT_EQ(get_usages(t, 9, one).usages, (std::vector<USAGE>{1, 3}));
    EXPECT_EQ(get_value(t, 1, 0x30, one).value, 0xC8u);
    EXPECT_EQ(get_value(t, 1, 0x31, two).value, 0x7Fu);
    EXPECT_EQ(get_usages(t, 0x0C, two).usages, (std::vector<USAGE>{2, 4}));

    struct {
        const char* what;
        NTSTATUS status;
    } const cases[] = {
        {"buttons of report 1 asked of report 2", get_usages(t, 9, two).status},
        {"X asked of report 2", get_value(t, 1, 0x30, two).status},
        {"an ID the device never sends", get_usages(t, 9, {0x03, 0xFF, 0xFF}).status},
        {"a page with no buttons anywhere", get_usages(t, 0x08, one).status},
        {"a usage in no report", get_value(t, 1, 0x35, one).status},
        {"a button asked for as a value", get_value(t, 9, 1, one).status},
        {"a report one byte short", get_usages(t, 9, {0x01, 0x05}).status},
        {"an empty report", get_value(t, 1, 0x30, {}).status},
    };
    const NTSTATUS expected[] = {HIDP_STATUS_INCOMPATIBLE_REPORT_ID, HIDP_STATUS_INCOMPATIBLE_REPORT_ID,
                                 HIDP_STATUS_INCOMPATIBLE_REPORT_ID, HIDP_STATUS_USAGE_NOT_FOUND,
                                 HIDP_STATUS_USAGE_NOT_FOUND,        HIDP_STATUS_USAGE_NOT_FOUND,
                                 HIDP_STATUS_INVALID_REPORT_LENGTH,  HIDP_STATUS_INVALID_REPORT_LENGTH};
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].status, expected[i]) << cases[i].what;
    }
}

TEST(WinsimHidRules, UnnumberedReportsStartWithAZeroByte) {
    // No Report ID item: Windows prepends ID 0, and the length counts that byte.
    const bytes d = {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x05, 0x09, 0x19, 0x01, 0x29, 0x08, 0x25, 0x01,
                     0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0xC0};
    const std::vector<top_collection> tlcs = parse(d);
    ASSERT_EQ(tlcs.size(), 1u);
    EXPECT_EQ(tlcs[0].input_report_byte_length, 2u);
    EXPECT_EQ(tlcs[0].input_report_ids, std::vector<UCHAR>{0});
    EXPECT_EQ(get_usages(tlcs[0], 9, {0x00, 0x81}).usages, (std::vector<USAGE>{1, 8}));
    EXPECT_EQ(get_usages(tlcs[0], 9, {0x81, 0x81}).status, HIDP_STATUS_INCOMPATIBLE_REPORT_ID);
}

TEST(WinsimHidRules, MoreButtonsDownThanTheListHolds) {
    const std::vector<top_collection> tlcs = parse(two_reports);
    ASSERT_EQ(tlcs.size(), 1u);
    bytes all_down = {0x01, 0xFF, 0x00};
    USAGE list[4] = {0, 0, 0, 0};
    ULONG length = 3;
    EXPECT_EQ(HidP_GetUsages(HidP_Input, 9, 0, list, &length, data_of(tlcs[0]),
                             reinterpret_cast<PCHAR>(all_down.data()), 3),
              HIDP_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(length, 8u);  // the count a list would need
    EXPECT_EQ(list[3], 0);  // and nothing written past the three entries offered

    const usages_result exact = get_usages(tlcs[0], 9, all_down, 0, 8);
    EXPECT_EQ(exact.status, HIDP_STATUS_SUCCESS);
    EXPECT_EQ(exact.usages.size(), 8u);
}

TEST(WinsimHidRules, CapabilityListsFillWhatFits) {
    const std::vector<top_collection> tlcs = parse(two_reports);
    ASSERT_EQ(tlcs.size(), 1u);
    HIDP_VALUE_CAPS one[2] = {};
    USHORT length = 1;
    EXPECT_EQ(HidP_GetValueCaps(HidP_Input, one, &length, data_of(tlcs[0])), HIDP_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(one[0].NotRange.Usage, 0x30);
    EXPECT_EQ(one[1].UsagePage, 0);  // untouched

    HIDP_BUTTON_CAPS none[1];
    length = 1;
    EXPECT_EQ(HidP_GetButtonCaps(HidP_Output, none, &length, data_of(tlcs[0])), HIDP_STATUS_USAGE_NOT_FOUND);
    EXPECT_EQ(length, 0u);
    length = 1;
    EXPECT_EQ(HidP_GetButtonCaps(static_cast<HIDP_REPORT_TYPE>(3), none, &length, data_of(tlcs[0])),
              HIDP_STATUS_INVALID_REPORT_TYPE);
}

TEST(WinsimHidRules, ArrayFieldsReportTheUsageTheirValueSelects) {
    // Two 4-bit array fields over Buttons 1-8 with logical 1..8 (0 means "none"), then one
    // 2-bit array over the usage list 5, 7, 9.
    const bytes d = {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x05, 0x09, 0x19, 0x01, 0x29, 0x08, 0x15, 0x01,
                     0x25, 0x08, 0x75, 0x04, 0x95, 0x02, 0x81, 0x00,              // array over a range
                     0x09, 0x05, 0x09, 0x07, 0x09, 0x09, 0x15, 0x00, 0x25, 0x02,  // array over a list
                     0x75, 0x02, 0x95, 0x01, 0x81, 0x00, 0x75, 0x06, 0x81, 0x03, 0xC0};
    const std::vector<top_collection> tlcs = parse(d);
    ASSERT_EQ(tlcs.size(), 1u);
    const top_collection& t = tlcs[0];
    const std::vector<HIDP_BUTTON_CAPS> caps = button_caps(t);
    ASSERT_EQ(caps.size(), 4u);  // the range, then the list's three usages, last first
    EXPECT_TRUE(caps[0].IsRange);
    EXPECT_EQ(caps[0].ReportCount, 2u);
    EXPECT_EQ(caps[1].NotRange.Usage, 9);
    EXPECT_EQ(caps[3].NotRange.Usage, 5);

    const struct {
        bytes report;
        std::vector<USAGE> down;
    } cases[] = {
        {{0x00, 0x30, 0x00}, {3, 5}},  // fields 0 and 3 (none), list index 0
        {{0x00, 0x72, 0x01}, {2, 7}},
        {{0x00, 0x09, 0x02}, {9}},     // 9 is outside 1..8: no usage; list index 2
        {{0x00, 0x44, 0x03}, {4}},     // the same usage twice counts once; index 3 is out of range
    };
    for (const auto& c : cases) {
        std::vector<USAGE> got = get_usages(t, 9, c.report).usages;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.down) << "report byte 1 = " << int(c.report[1]);
    }
}

TEST(WinsimHidRules, UsageListsAndRangesAgainstReportCount) {
    const bytes d = {
        0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
        0x09, 0x30, 0x09, 0x31, 0x95, 0x03, 0x81, 0x02,  // X, Y over three fields: Y repeats
        0x19, 0x33, 0x29, 0x35, 0x95, 0x03, 0x81, 0x02,  // Rx..Rz as one range over three fields
        0x05, 0x09, 0x09, 0x01, 0x09, 0x02, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02,  // 1, 2 x7
        0xC0};
    const std::vector<top_collection> tlcs = parse(d);
    ASSERT_EQ(tlcs.size(), 1u);
    const top_collection& t = tlcs[0];
    const std::vector<HIDP_VALUE_CAPS> v = value_caps(t);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].NotRange.Usage, 0x31);
    EXPECT_EQ(v[0].ReportCount, 2u);
    EXPECT_EQ(v[1].NotRange.Usage, 0x30);
    EXPECT_EQ(v[1].ReportCount, 1u);
    EXPECT_TRUE(v[2].IsRange);
    EXPECT_EQ(v[2].Range.UsageMin, 0x33);
    EXPECT_EQ(v[2].Range.UsageMax, 0x35);
    EXPECT_EQ(v[2].ReportCount, 3u);

    const bytes report = {0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x04};
    EXPECT_EQ(get_value(t, 1, 0x30, report).value, 0x10u);
    EXPECT_EQ(get_value(t, 1, 0x31, report).status, HIDP_STATUS_IS_VALUE_ARRAY);
    EXPECT_EQ(get_value(t, 1, 0x33, report).value, 0x40u);
    EXPECT_EQ(get_value(t, 1, 0x34, report).value, 0x50u);
    EXPECT_EQ(get_value(t, 1, 0x35, report).value, 0x60u);
    // Bit 2 belongs to the fields that Button 2 covers after the list ran out.
    EXPECT_EQ(get_usages(t, 9, report).usages, std::vector<USAGE>{2});
}

TEST(WinsimHidRules, PagesExtendedUsagesPushPopAndDelimiters) {
    const bytes d = {
        0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x15, 0x00, 0x25, 0x01,
        0x05, 0x09, 0x0B, 0x30, 0x00, 0x01, 0x00,              // Usage GD X written as 32 bits
        0xA4, 0x75, 0x04, 0x95, 0x01, 0x25, 0x0F, 0x81, 0x02,  // Push; a 4-bit field
        0xB4,                                                  // Pop: back to no size, max 1
        0x05, 0x01, 0x09, 0x01, 0x09, 0x02, 0x05, 0x09,        // usages declared, then the page
        0x75, 0x01, 0x95, 0x02, 0x81, 0x02,                    //   applies to them: Buttons 1, 2
        0xA9, 0x01, 0x09, 0x03, 0x09, 0x04, 0xA9, 0x00,        // aliased 3/4: the first one counts
        0x95, 0x01, 0x81, 0x02, 0x95, 0x01, 0x81, 0x03, 0xC0};
    const std::vector<top_collection> tlcs = parse(d);
    ASSERT_EQ(tlcs.size(), 1u);
    const top_collection& t = tlcs[0];
    ASSERT_TRUE(t.usable);
    const std::vector<HIDP_VALUE_CAPS> v = value_caps(t);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].UsagePage, 1);
    EXPECT_EQ(v[0].NotRange.Usage, 0x30);
    EXPECT_EQ(v[0].BitSize, 4u);
    EXPECT_EQ(v[0].LogicalMax, 15);
    const std::vector<HIDP_BUTTON_CAPS> b = button_caps(t);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].UsagePage, 9);
    EXPECT_EQ(b[0].NotRange.Usage, 2);
    EXPECT_EQ(b[1].NotRange.Usage, 1);
    EXPECT_EQ(b[2].NotRange.Usage, 3);
    EXPECT_EQ(t.input_report_byte_length, 2u);
    EXPECT_EQ(get_value(t, 1, 0x30, {0x00, 0x9C}).value, 0x0Cu);
    EXPECT_EQ(get_usages(t, 9, {0x00, 0x9C}).usages, (std::vector<USAGE>{1}));
    EXPECT_EQ(get_usages(t, 9, {0x00, 0x40}).usages, (std::vector<USAGE>{3}));
}

// Windows reads both ends as signed numbers of their item's size, whatever the minimum: a
// maximum written FF in one byte, or FF FF in two, is -1.
TEST(WinsimHidRules, SignedRangesAndRawValues) {
    const bytes d = {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x01,
                     0x15, 0x81, 0x25, 0x7F, 0x09, 0x30, 0x81, 0x02,              // -127..127
                     0x15, 0x00, 0x25, 0xFF, 0x09, 0x31, 0x81, 0x02,              // "0..255" in one byte
                     0x16, 0x00, 0x80, 0x26, 0xFF, 0x7F, 0x75, 0x10, 0x09, 0x32,  // -32768..32767
                     0x81, 0x02,
                     0x15, 0x00, 0x26, 0xFF, 0xFF, 0x09, 0x33, 0x81, 0x02,        // "0..65535", 16 bits
                     0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x09, 0x34, 0x81, 0x02,  // 0..255
                     0xC0};
    const std::vector<top_collection> tlcs = parse(d);
    ASSERT_EQ(tlcs.size(), 1u);
    const std::vector<HIDP_VALUE_CAPS> v = value_caps(tlcs[0]);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0].LogicalMin, -127);
    EXPECT_EQ(v[0].LogicalMax, 127);
    EXPECT_EQ(v[1].LogicalMin, 0);
    EXPECT_EQ(v[1].LogicalMax, -1);
    EXPECT_EQ(v[2].LogicalMin, -32768);
    EXPECT_EQ(v[2].LogicalMax, 32767);
    EXPECT_EQ(v[3].BitSize, 16);
    EXPECT_EQ(v[3].LogicalMin, 0);
    EXPECT_EQ(v[3].LogicalMax, -1);
    EXPECT_EQ(v[4].LogicalMax, 255);
    // HidP_GetUsageValue neither signs nor scales.
    const bytes report = {0x00, 0x81, 0xFE, 0x00, 0x80, 0xFF, 0xFF, 0x10};
    EXPECT_EQ(get_value(tlcs[0], 1, 0x30, report).value, 0x81u);
    EXPECT_EQ(get_value(tlcs[0], 1, 0x32, report).value, 0x8000u);
    EXPECT_EQ(get_value(tlcs[0], 1, 0x33, report).value, 0xFFFFu);
}

TEST(WinsimHidRules, LinkCollectionSelectsWhereToLook) {
    // The Xbox pad keeps X/Y in link collection 1 and Z/Rz in 2; its buttons are at the root.
    const test_support::hid_fixture f = test_support::load_hid_fixture("microsoft_xbox_one_s_bt.txt");
    ASSERT_TRUE(f.ok) << f.error;
    const std::vector<top_collection> tlcs = parse(f.descriptor);
    ASSERT_EQ(tlcs.size(), 1u);
    const bytes report = padded(f.reports.at(0).bytes, tlcs[0]);  // Button 1 down
    EXPECT_EQ(get_value(tlcs[0], 1, 0x30, report, 1).status, HIDP_STATUS_SUCCESS);
    EXPECT_EQ(get_value(tlcs[0], 1, 0x30, report, 2).status, HIDP_STATUS_USAGE_NOT_FOUND);
    EXPECT_EQ(get_value(tlcs[0], 1, 0x30, report, HIDP_LINK_COLLECTION_ROOT).status, HIDP_STATUS_USAGE_NOT_FOUND);
    EXPECT_EQ(get_value(tlcs[0], 1, 0x39, report, HIDP_LINK_COLLECTION_ROOT).status, HIDP_STATUS_SUCCESS);
    EXPECT_EQ(get_usages(tlcs[0], 9, report, HIDP_LINK_COLLECTION_ROOT).usages, std::vector<USAGE>{1});
    EXPECT_EQ(get_usages(tlcs[0], 9, report, 1).status, HIDP_STATUS_USAGE_NOT_FOUND);
}

TEST(WinsimHidRules, OnlyWinsimsOwnBlocksAreAccepted) {
    const std::vector<top_collection> tlcs = parse(two_reports);
    ASSERT_EQ(tlcs.size(), 1u);
    // The program copies the block into its own heap; a copy at an odd address still works.
    std::vector<unsigned char> moved(tlcs[0].preparsed.size() + 1);
    std::memcpy(moved.data() + 1, tlcs[0].preparsed.data(), tlcs[0].preparsed.size());
    auto copy = reinterpret_cast<PHIDP_PREPARSED_DATA>(moved.data() + 1);
    HIDP_CAPS caps{};
    EXPECT_EQ(HidP_GetCaps(copy, &caps), HIDP_STATUS_SUCCESS);
    EXPECT_EQ(caps.NumberInputButtonCaps, 2u);

    unsigned char foreign[64];
    std::memset(foreign, 0x5A, sizeof(foreign));
    for (PHIDP_PREPARSED_DATA block : {reinterpret_cast<PHIDP_PREPARSED_DATA>(foreign), PHIDP_PREPARSED_DATA{}}) {
        bytes report = {0x01, 0x00, 0x00};
        USAGE list[8];
        ULONG n = 8, value = 0;
        USHORT length = 1;
        HIDP_BUTTON_CAPS b[1];
        HIDP_VALUE_CAPS v[1];
        EXPECT_EQ(HidP_GetCaps(block, &caps), HIDP_STATUS_INVALID_PREPARSED_DATA);
        EXPECT_EQ(HidP_GetButtonCaps(HidP_Input, b, &length, block), HIDP_STATUS_INVALID_PREPARSED_DATA);
        EXPECT_EQ(HidP_GetValueCaps(HidP_Input, v, &length, block), HIDP_STATUS_INVALID_PREPARSED_DATA);
        EXPECT_EQ(HidP_GetUsages(HidP_Input, 9, 0, list, &n, block, reinterpret_cast<PCHAR>(report.data()), 3),
                  HIDP_STATUS_INVALID_PREPARSED_DATA);
        EXPECT_EQ(HidP_GetUsageValue(HidP_Input, 1, 0, 0x30, &value, block, reinterpret_cast<PCHAR>(report.data()), 3),
                  HIDP_STATUS_INVALID_PREPARSED_DATA);
    }
}

// ---- Malformed and hostile descriptors ---------------------------------------------------------

TEST(WinsimHidMalformed, BrokenDescriptorsGiveOneUnreadableDevice) {
    const struct {
        const char* what;
        bytes descriptor;
    } cases[] = {
        {"empty", {}},
        {"item data cut off", {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x26, 0xFF}},
        {"long item cut off", {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0xFE, 0x10, 0x00, 0x01, 0x02}},
        {"Pop without Push", {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0xB4, 0xC0}},
        {"End Collection with none open", {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0xC0, 0xC0}},
        {"collection never closed", {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x09, 0x30, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}},
        {"field outside any collection", {0x05, 0x01, 0x09, 0x30, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}},
        {"Report ID 0", {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x85, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0}},
        {"reports with and without IDs",
         {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0x85, 0x01, 0x81, 0x02, 0xC0}},
        {"a report longer than HIDP_CAPS can say",
         {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x75, 0x08, 0x96, 0xFF, 0xFF, 0x81, 0x02, 0xC0}},
        {"a field of 2^32 x 32 bits",
         {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x75, 0x20, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0xC0}},
        {"a field count past a USHORT",
         {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x75, 0x01, 0x97, 0x00, 0x00, 0x01, 0x00, 0x81, 0x02, 0xC0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<top_collection> tlcs = parse(c.descriptor);
        ASSERT_EQ(tlcs.size(), 1u);
        EXPECT_FALSE(tlcs[0].usable);
        ASSERT_FALSE(tlcs[0].preparsed.empty());  // RIDI_PREPARSEDDATA still has a block to hand out
        HIDP_CAPS caps{};
        EXPECT_EQ(HidP_GetCaps(data_of(tlcs[0]), &caps), HIDP_STATUS_INVALID_PREPARSED_DATA);
    }
    // The joystick whose report overflows is still reported as a joystick.
    const std::vector<top_collection> huge = parse(cases[9].descriptor);
    EXPECT_EQ(huge[0].usage_page, 1);
    EXPECT_EQ(huge[0].usage, 4);
}

TEST(WinsimHidMalformed, OddButLegalDescriptorsStillParse) {
    const struct {
        const char* what;
        bytes descriptor;
        USHORT input_length;
    } cases[] = {
        {"a collection with no fields", {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0xC0}, 0},
        {"a complete long item is skipped",
         {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x75, 0x08, 0x95, 0x01, 0x09, 0x30, 0x81,
          0x02, 0xC0},
         2},
        {"Report Size 0 before a field", {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x75, 0x00, 0x95, 0x01, 0x81, 0x03, 0x75,
                                          0x08, 0x09, 0x30, 0x81, 0x02, 0xC0},
         2},
        {"a stray 00 main item after the end", {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x01, 0x09, 0x30,
                                                0x81, 0x02, 0xC0, 0x00},
         2},
        {"an unclosed delimiter", {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0xA9, 0x01, 0x09, 0x30, 0x09, 0x31, 0x75, 0x08,
                                   0x95, 0x01, 0x81, 0x02, 0xC0},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<top_collection> tlcs = parse(c.descriptor);
        ASSERT_EQ(tlcs.size(), 1u);
        EXPECT_TRUE(tlcs[0].usable);
        EXPECT_EQ(caps_of(tlcs[0]).InputReportByteLength, c.input_length);
    }
}

// Every routine on a parsed block and a report of the right length; under the sanitizers any
// read past a buffer fails the test.
void exercise(const std::vector<top_collection>& tlcs) {
    if (tlcs.size() != 1 || tlcs[0].usable) {
        for (const top_collection& t : tlcs) ASSERT_TRUE(t.usable);
    }
    for (const top_collection& t : tlcs) {
        HIDP_CAPS caps{};
        const NTSTATUS status = HidP_GetCaps(data_of(t), &caps);
        ASSERT_EQ(status == HIDP_STATUS_SUCCESS, t.usable);
        if (!t.usable) continue;
        ASSERT_EQ(caps.InputReportByteLength, t.input_report_byte_length);
        std::vector<HIDP_BUTTON_CAPS> b = button_caps(t);
        std::vector<HIDP_VALUE_CAPS> v = value_caps(t);
        for (UCHAR id : t.input_report_ids) {
            bytes report(t.input_report_byte_length, 0xFF);
            report[0] = id;
            for (const HIDP_BUTTON_CAPS& c : b) get_usages(t, c.UsagePage, report, 0, 4);
            for (const HIDP_VALUE_CAPS& c : v) get_value(t, c.UsagePage, c.Range.UsageMax, report);
        }
    }
}

TEST(WinsimHidMalformed, TruncatedAndMutatedFixturesNeverCrash) {
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const std::string& name : test_support::hid_fixture_names()) {
        SCOPED_TRACE(name);
        const test_support::hid_fixture f = test_support::load_hid_fixture(name);
        ASSERT_TRUE(f.ok) << f.error;
        for (size_t n = 0; n < f.descriptor.size(); ++n) {
            // A heap copy of exactly n bytes, so a read past the end is caught.
            std::vector<unsigned char> prefix(f.descriptor.begin(), f.descriptor.begin() + static_cast<long>(n));
            exercise(winsim::hid::parse_descriptor(prefix.empty() ? nullptr : prefix.data(), prefix.size()));
        }
        for (int round = 0; round < 200; ++round) {
            bytes mutated = f.descriptor;
            for (int k = 0; k < 3; ++k) mutated[next() % mutated.size()] = static_cast<unsigned char>(next());
            exercise(parse(mutated));
        }
    }
}

}  // namespace
