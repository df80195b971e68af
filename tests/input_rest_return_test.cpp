// Where a value rests, scene by scene on real controllers' descriptors: a control is found at
// start-up (the device's answer, or its first report), moved, held for as long as a person
// holds it, and let go, with the clock on Windows' 15.625 ms tick. Each scene says what its
// tile shows after each step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/controller.h"
#include "input/hid_rules.h"
#include "mapping/mapping_table.h"
#include "support/hid_fixture.h"
#include "support/input_support.h"
#include "winsim/control.h"
#include "winsim/hid_control.h"

namespace {

using test_support::bytes;

constexpr float none = -1.0f;  // no report: only time passes

struct control_at {
    uint16_t page;
    uint16_t usage;
    float position;  // 0..1 of its logical range
};

struct step {
    uint32_t wait_ms;  // from the step before
    float position;    // of the control under test, or none
    bool lit;          // what its tile shows after it
};

struct scene {
    const char* what;
    const char* fixture;
    control_at control;              // the control under test, where it is at start-up
    std::vector<control_at> others;  // the rest of the report, as it stays
    bool answers;                    // the device answers at start-up with the first position
    std::vector<step> steps;
};

// A report of one top-level collection, written by finding each field's bits through the
// parser's own reading of the report (a bit belongs to a field when flipping it changes the
// value HidP_GetUsageValue reads).
class report_writer {
public:
    explicit report_writer(const bytes& descriptor) {
        const auto tlcs = winsim::hid::parse_descriptor(descriptor.data(), descriptor.size());
        preparsed_ = tlcs.at(0).preparsed;
        length_ = tlcs.at(0).input_report_byte_length;
    }

    // The report (the ID byte first when the device numbers its reports) with each control at
    // its position; fields not named stay 0.
    bytes write(const std::vector<control_at>& controls) const {
        bytes report(length_, 0);
        uint8_t id = 0;
        for (const control_at& c : controls) {
            HIDP_VALUE_CAPS cap{};
            if (!find_cap(c, &cap)) continue;
            id = cap.ReportID;
            report[0] = id;
            const hid_field_range r = hid_range_of(cap.LogicalMin, cap.LogicalMax, cap.BitSize);
            const int64_t v = r.min + std::llround(static_cast<double>(c.position) * static_cast<double>(r.max - r.min));
            set_field(&report, c, static_cast<uint32_t>(v));
        }
        if (id == 0) report.erase(report.begin());
        return report;
    }

private:
    PHIDP_PREPARSED_DATA data() const {
        return reinterpret_cast<PHIDP_PREPARSED_DATA>(const_cast<unsigned char*>(preparsed_.data()));
    }
    bool find_cap(const control_at& c, HIDP_VALUE_CAPS* out) const {
        std::vector<HIDP_VALUE_CAPS> caps(64);
        USHORT n = static_cast<USHORT>(caps.size());
        HidP_GetValueCaps(HidP_Input, caps.data(), &n, data());
        for (USHORT i = 0; i < n; ++i) {
            if (caps[i].UsagePage == c.page && caps[i].Range.UsageMin == c.usage) {
                *out = caps[i];
                return true;
            }
        }
        return false;
    }
    bool read(const bytes& report, const control_at& c, ULONG* v) const {
        bytes copy = report;
        return HidP_GetUsageValue(HidP_Input, c.page, 0, c.usage, v, data(), reinterpret_cast<PCHAR>(copy.data()),
                                  static_cast<ULONG>(copy.size())) == HIDP_STATUS_SUCCESS;
    }
    // Each bit of the field, found on an empty report of the field's ID, set as `value` says.
    void set_field(bytes* report, const control_at& c, uint32_t value) const {
        bytes empty(report->size(), 0);
        empty[0] = (*report)[0];
        ULONG base = 0;
        if (!read(empty, c, &base)) return;
        for (size_t bit = 8; bit < empty.size() * 8; ++bit) {
            bytes flipped = empty;
            flipped[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
            ULONG v = 0;
            if (!read(flipped, c, &v)) continue;
            const ULONG changed = v ^ base;
            if (changed == 0 || (changed & (changed - 1)) != 0) continue;
            const unsigned char mask = static_cast<unsigned char>(1u << (bit % 8));
            if ((value & changed) != 0) {
                (*report)[bit / 8] |= mask;
            } else {
                (*report)[bit / 8] &= static_cast<unsigned char>(~mask);
            }
        }
    }

    bytes preparsed_;
    ULONG length_ = 0;
};

int row_of(const monitor_state& st, const control_at& c) {
    for (int i = 0; i < st.input_count; ++i) {
        const input_entry& r = st.inputs[i];
        if (r.kind == input_kind::value && r.usage_page == c.page && r.code == c.usage) return i;
    }
    return -1;
}

std::string play(const scene& s, DWORD start_tick) {
    winsim::reset();
    winsim::set_tick(start_tick);
    monitor_state st;
    std::memset(&st, 0, sizeof(st));
    test_support::input_window window(&st);
    const test_support::hid_fixture f = test_support::load_hid_fixture(s.fixture);
    EXPECT_TRUE(f.ok) << f.error;
    const report_writer writer(f.descriptor);
    std::vector<control_at> at = s.others;
    at.push_back(s.control);
    const HANDLE h = winsim::add_hid_device(f.descriptor, test_support::pad_path().c_str()).at(0);
    winsim::advance(1000);
    if (s.answers) {
        winsim::set_device_input(h, writer.write(at));
    } else {
        winsim::refuse_input_reports(h);
    }
    discover_controller(&st);
    init_mapping(&st.mapping);
    const int row = row_of(st, s.control);
    EXPECT_GE(row, 0) << s.what;
    if (row < 0) return "";
    std::string shown;
    for (const step& p : s.steps) {
        winsim::advance(p.wait_ms);
        if (p.position != none) {
            at.back().position = p.position;
            winsim::send_report(h, writer.write(at));
            window.deliver();
        }
        shown += st.inputs[row].state ? '1' : '0';
        EXPECT_EQ(st.input_state_text[row], st.inputs[row].state ? '1' : '0');
    }
    return shown;
}

std::string expected(const scene& s) {
    std::string want;
    for (const step& p : s.steps) want += p.lit ? '1' : '0';
    return want;
}

constexpr uint16_t gd = 0x01;
constexpr uint16_t sim = 0x02;
constexpr control_at ds4_sticks_centred[] = {{gd, 0x30, 0.5f}, {gd, 0x31, 0.5f}, {gd, 0x32, 0.5f}, {gd, 0x35, 0.5f}};

std::vector<control_at> ds4_others_but(uint16_t usage) {
    std::vector<control_at> out;
    for (const control_at& c : ds4_sticks_centred) {
        if (c.usage != usage) out.push_back(c);
    }
    return out;
}

const scene scenes[] = {
    // Sticks held anywhere, for any time, after any time at rest: lit until let go.
    {"DualShock 4 left stick, 2 s at rest, held left 3 s, let go", "sony_dualshock4_usb.txt", {gd, 0x30, 0.5f},
     ds4_others_but(0x30), true,
     {{2000, 0.0f, true}, {1200, none, true}, {1800, none, true}, {0, 0.0f, true}, {0, 0.5f, false}}},
    {"DualShock 4 left stick, 300 ms at rest, held left 10 s on repeated reports", "sony_dualshock4_usb.txt",
     {gd, 0x30, 0.5f}, ds4_others_but(0x30), true,
     {{300, 0.0f, true}, {4000, 0.0f, true}, {4000, 0.0f, true}, {2000, 0.0f, true}, {4, 0.5f, false}}},
    {"Xbox pad's right stick (Z), a minute at rest, held right a minute", "microsoft_xbox_one_s_bt.txt",
     {gd, 0x32, 0.5f}, {{gd, 0x30, 0.5f}, {gd, 0x31, 0.5f}, {gd, 0x35, 0.5f}}, true,
     {{60000, 1.0f, true}, {61000, none, true}, {0, 0.52f, false}, {5000, none, false}, {0, 0.0f, true}}},
    // Pushed as the very first report: lit at once, dark at its first return to the centre.
    {"DualShock 4 left stick pushed left as its first report, held 5 s", "sony_dualshock4_usb.txt",
     {gd, 0x30, 0.5f}, ds4_others_but(0x30), false,
     {{0, 0.0f, true}, {5000, none, true}, {0, 0.5f, false}, {2000, none, false}, {0, 1.0f, true}}},
    {"DualShock 4 right stick (Z) pushed left first, its Rz centred", "sony_dualshock4_usb.txt", {gd, 0x32, 0.5f},
     ds4_others_but(0x32), false,
     {{0, 0.0f, true}, {3000, none, true}, {0, 0.55f, false}, {400, 0.55f, false}, {0, 0.42f, true}}},
    // Triggers and pedals: held for any time lit; held at start-up, dark at release.
    {"DualShock 4 trigger (Rx) at rest first, pressed and held 10 s", "sony_dualshock4_usb.txt", {gd, 0x33, 0.0f},
     {{gd, 0x34, 0.0f}}, false,
     {{0, 0.0f, false}, {500, 1.0f, true}, {10000, none, true}, {0, 0.0f, false}}},
    {"DualShock 4 trigger (Rx) held all the way at start-up, the other released", "sony_dualshock4_usb.txt",
     {gd, 0x33, 1.0f}, {{gd, 0x34, 0.0f}}, false,
     {{0, 1.0f, false}, {3000, 1.0f, false}, {500, 0.0f, false}, {1000, none, false}, {0, 1.0f, true},
      {5000, none, true}, {0, 0.0f, false}}},
    {"Xbox pad's accelerator held all the way at start-up, its brake released", "microsoft_xbox_one_s_bt.txt",
     {sim, 0xC4, 1.0f}, {{sim, 0xC5, 0.0f}}, true,
     {{500, 0.0f, false}, {1000, none, false}, {0, 0.8f, true}, {0, 0.0f, false}}},
    {"Xbox pad's brake pressed half way for 10 s, released", "microsoft_xbox_one_s_bt.txt", {sim, 0xC5, 0.0f},
     {}, true, {{1000, 0.5f, true}, {10000, 0.5f, true}, {0, 0.0f, false}}},
    {"Xbox pad's accelerator held at start-up, released, pressed again", "microsoft_xbox_one_s_bt.txt",
     {sim, 0xC4, 0.6f}, {}, false,
     {{0, 0.6f, true}, {600, 0.0f, false}, {2000, none, false}, {0, 0.5f, true}, {3000, none, true}, {0, 0.0f, false}}},
    {"Xbox pad's brake resting pressed (inverted pedals), pushed to 0 for 5 s", "microsoft_xbox_one_s_bt.txt",
     {sim, 0xC5, 1.0f}, {{sim, 0xC4, 1.0f}}, true, {{1000, 0.0f, true}, {5000, none, true}, {0, 1.0f, false}}},
    {"DualShock 4 right stick (Z) held part way at start-up, let go, pushed", "sony_dualshock4_usb.txt",
     {gd, 0x32, 0.8f}, ds4_others_but(0x32), false,
     {{0, 0.8f, true}, {2000, 0.5f, false}, {300, none, false}, {0, 0.0f, true}, {3000, 0.5f, false}}},
    {"Saitek rudder held to one side 5 s", "saitek_06a3-ff0d_joystick.txt", {sim, 0xBA, 0.5f}, {}, true,
     {{1000, 1.0f, true}, {5000, none, true}, {0, 0.5f, false}}},
    // No spring: dark where found, lit wherever it is left, dark back where it was found.
    {"Saitek throttle found at 20%, left at 60% a minute, brought back", "saitek_06a3-ff0d_joystick.txt",
     {sim, 0xBB, 0.2f}, {}, true,
     {{1000, 0.6f, true}, {60000, none, true}, {0, 0.6f, true}, {0, 0.2f, false}, {60000, none, false}}},
    {"FrTec slider first reported at its top, left half way, brought back", "frtec_raptor_mach2.txt",
     {gd, 0x36, 1.0f}, {}, false, {{0, 1.0f, false}, {1000, 0.5f, true}, {30000, none, true}, {0, 1.0f, false}}},
};

TEST(RestWhereItComesBack, EachSceneLightsTheTileAsAPersonExpects) {
    for (const scene& s : scenes) {
        EXPECT_EQ(play(s, 0), expected(s)) << s.what;
        // Tick differences carry across the 32-bit wrap of GetTickCount.
        EXPECT_EQ(play(s, 0xFFFFFC00u), expected(s)) << s.what << " (across the wrap)";
    }
    winsim::reset();
}

}  // namespace
