// The rules that turn a HID value into a row's state, held against the encodings real
// controllers use: 8- and 16-bit sticks, signed axes, 10-bit triggers, throttles that rest at
// an end, ranges that say nothing, and hats of every size. Where a value rests over time is
// held against its scenes in input_rest_return_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/monitor_state.h"
#include "input/hid_rules.h"

namespace {

struct encoding_case {
    const char* what;
    int32_t bit_size;
    int32_t logical_min;
    int32_t logical_max;  // as Windows reports it: items are signed
    std::vector<uint32_t> values;  // raw, as HidP_GetUsageValue gives them, in order
    const char* states;  // one 0/1 per value
    int32_t usage_page = 0x01;
    int32_t usage = 0x30;
};

input_entry value_row(const encoding_case& c) {
    input_entry row;
    std::memset(&row, 0, sizeof(row));
    row.kind = input_kind::value;
    row.usage_page = c.usage_page;
    row.code = c.usage;
    row.direction = -1;
    row.logical_min = c.logical_min;
    row.logical_max = c.logical_max;
    row.bit_size = c.bit_size;
    return row;
}

TEST(HidValueRule, EachEncodingLightsOnTravelFromItsRest) {
    const encoding_case cases[] = {
        {"8-bit stick 0..255", 8, 0, 255, {128, 129, 0, 255, 127}, "00110"},
        {"8-bit stick resting at 0x81 (a DualShock 4 at rest)", 8, 0, 255, {0x81, 0x80, 0x7E, 0x90, 0x60}, "00001"},
        {"16-bit stick 0..65535, LogicalMax -1", 16, 0, -1, {32768, 0, 65535, 32767, 40000}, "01100"},
        {"signed 8-bit -127..127", 8, -127, 127, {0, 0x7F, 0x81, 0xFF, 0x10, 0x20}, "011001"},
        {"signed 16-bit: inside and outside the XInput-sized dead zone", 16, -32768, 32767,
         {0, 0x7FFF, 0x8000, 0xFFFF, 7863, 7865, static_cast<uint32_t>(-7865) & 0xFFFF}, "0110011"},
        {"signed 32-bit (Wine's axes)", 32, -32768, 32767, {0, 32767, 0xFFFF8000u, 0xFFFFFF00u}, "0110"},
        {"32-bit 0..0xFFFFFFFF, LogicalMax -1", 32, 0, -1, {0x80000000u, 0, 0xFFFFFFFFu}, "011"},
        {"10-bit trigger (Rz) resting at 0", 10, 0, 1023, {0, 100, 200, 1023, 0}, "00110", 0x01, 0x35},
        {"throttle whose first report is at its top", 8, 0, 255, {255, 240, 200, 0, 255}, "00110", 0x02, 0xBB},
        {"slider first reported near the bottom: rests where it is", 8, 0, 255, {30, 0, 62, 30}, "0010", 0x01, 0x36},
        {"a stick first reported at its end is pushed", 8, 0, 255, {0, 30, 128, 150}, "1100"},
        {"values past the range are its nearer end", 8, 0, 100, {50, 200, 0, 101}, "0111"},
        {"bits beyond BitSize are not the value's", 8, 0, 255, {0x180, 0x1FF, 0xF80}, "010"},
        {"empty range keeps the 8-bit rule", 8, 0, 0, {128, 129, 255, 0}, "0110"},
        {"inverted range keeps the 8-bit rule", 8, 100, 10, {128, 129}, "01"},
        {"Simulation-page brake, 10 bits", 10, 0, 1023, {0, 1023, 50}, "010", 0x02, 0xC5},
        {"usage 0x20 lights at 0", 8, 0, 255, {1, 0, 200, 255}, "0100", 0x01, 0x20},
        {"usage 0x21 lights at 0", 8, 0, 255, {0, 128}, "10", 0x01, 0x21},
    };
    for (const encoding_case& c : cases) {
        input_entry row = value_row(c);
        std::string states;
        for (uint32_t v : c.values) states += hid_value_state(&row, v, 0) ? '1' : '0';
        EXPECT_EQ(states, c.states) << c.what;
    }
}

TEST(HidValueRule, KeepsTheValueItsPlaceAndTheRestOnTheRow) {
    input_entry row = value_row({"signed 8-bit", 8, -127, 127, {}, "", 0x01, 0x33});
    EXPECT_EQ(row.rest_known, 0);
    hid_value_state(&row, 0x81, 0);
    EXPECT_EQ(row.raw_value, -127);
    EXPECT_EQ(row.position, 0.0f);
    EXPECT_EQ(row.rest_known, 1);
    EXPECT_EQ(row.rest, 0.0f);  // Rx first at an end: a trigger, resting there
    hid_value_state(&row, 0x7F, 10000);
    EXPECT_EQ(row.raw_value, 127);
    EXPECT_EQ(row.position, 1.0f);
    EXPECT_EQ(row.rest, 0.0f);  // held at the other end: still pressed, whatever the time

    input_entry stick = value_row({"16-bit", 16, 0, -1, {}, ""});
    hid_value_state(&stick, 0x8000, 0);
    EXPECT_EQ(stick.raw_value, 0x8000);
    EXPECT_NEAR(stick.position, 0.5f, 1e-4);
    EXPECT_NEAR(stick.rest, 0.5f, 1e-4);
}

TEST(HidValueRule, RangesCutToTheFieldWidthAndSignedWhenTheyMustBe) {
    struct range_case {
        int32_t bits, min, max;
        int64_t want_min, want_max;
        bool want_signed;
    };
    const range_case cases[] = {
        {8, 0, 255, 0, 255, false},      {8, 0, -1, 0, 255, false},   {16, 0, -1, 0, 65535, false},
        {8, -127, 127, -127, 127, true}, {8, 0x81, 0x7F, -127, 127, true},
        {32, 0, -1, 0, 4294967295LL, false}, {32, -32768, 32767, -32768, 32767, true},
        {4, 0, 7, 0, 7, false},          {0, 0, 1023, 0, 1023, false},  // no BitSize: 32 bits
        {40, -5, 5, -5, 5, true},        {8, 0, 0, 0, 0, true},
    };
    for (const range_case& c : cases) {
        const hid_field_range r = hid_range_of(c.min, c.max, c.bits);
        EXPECT_EQ(r.min, c.want_min) << c.bits << " " << c.min << " " << c.max;
        EXPECT_EQ(r.max, c.want_max) << c.bits << " " << c.min << " " << c.max;
        EXPECT_EQ(r.is_signed, c.want_signed) << c.bits << " " << c.min << " " << c.max;
    }
}

// ---- Hats -------------------------------------------------------------------------------------

std::string lit_direction(int64_t min, int64_t max, int64_t v) {
    static const char* const names[4] = {"UP", "RIGHT", "DOWN", "LEFT"};
    std::string out;
    for (int32_t d = 0; d < 4; ++d) {
        if (!hat_direction_active(v, min, max, d)) continue;
        if (!out.empty()) out += ' ';
        out += names[d];
    }
    return out;
}

TEST(HatRule, PositionsOfAnyCountReadClockwiseFromTheMinimum) {
    struct hat_case {
        int64_t min, max, v;
        const char* lit;
    };
    const hat_case cases[] = {
        // A diagonal lights both of its directions.
        {0, 7, 0, "UP"},      {0, 7, 1, "UP RIGHT"}, {0, 7, 2, "RIGHT"},  {0, 7, 3, "RIGHT DOWN"},
        {0, 7, 4, "DOWN"},    {0, 7, 5, "DOWN LEFT"}, {0, 7, 6, "LEFT"},  {0, 7, 7, "UP LEFT"},
        {0, 7, 8, ""},        {0, 7, 15, ""},       {0, 7, -1, ""},
        {1, 8, 0, ""},        {1, 8, 1, "UP"},      {1, 8, 3, "RIGHT"},   {1, 8, 5, "DOWN"},
        {1, 8, 8, "UP LEFT"}, {1, 8, 9, ""},
        {16, 23, 16, "UP"},   {16, 23, 18, "RIGHT"}, {16, 23, 20, "DOWN"}, {16, 23, 23, "UP LEFT"},
        {16, 23, 15, ""},     {16, 23, 24, ""},
        // Four positions: the null value 4 no longer reads DOWN.
        {0, 3, 0, "UP"},      {0, 3, 1, "RIGHT"},   {0, 3, 2, "DOWN"},    {0, 3, 3, "LEFT"},
        {0, 3, 4, ""},
        // Degrees, in steps of 45 and in whole degrees: the nearest eighth of the circle.
        {0, 315, 0, "UP"},    {0, 315, 45, "UP RIGHT"}, {0, 315, 90, "RIGHT"}, {0, 315, 135, "RIGHT DOWN"},
        {0, 315, 180, "DOWN"}, {0, 315, 225, "DOWN LEFT"}, {0, 315, 270, "LEFT"}, {0, 315, 315, "UP LEFT"},
        {0, 315, 316, ""},    {0, 315, 65535, ""},
        {0, 359, 0, "UP"},    {0, 359, 20, "UP"},   {0, 359, 44, "UP RIGHT"}, {0, 359, 70, "RIGHT"},
        {0, 359, 90, "RIGHT"}, {0, 359, 180, "DOWN"}, {0, 359, 270, "LEFT"}, {0, 359, 359, "UP"},
        {0, 359, 360, ""},
        // Fewer than four positions name no direction.
        {0, 2, 0, ""},        {0, 2, 1, ""},        {5, 5, 5, ""},        {7, 0, 3, ""},
    };
    for (const hat_case& c : cases) {
        EXPECT_EQ(lit_direction(c.min, c.max, c.v), c.lit) << c.min << ".." << c.max << " at " << c.v;
    }
}

TEST(HatRule, AHatRowReadsItsFieldLikeAnyValue) {
    // A 4-bit hat 0..7 with its null state at 8..15, and one in degrees in 16 bits.
    struct row_case {
        int32_t bits, min, max;
        int32_t direction;
        uint32_t raw;
        int32_t state;
    };
    const row_case cases[] = {
        {4, 0, 7, hat_up, 0, 1},       {4, 0, 7, hat_down, 4, 1},        {4, 0, 7, hat_up, 8, 0},
        {4, 0, 7, hat_up, 0x10, 1},    {16, 0, 315, hat_left, 270, 1},    {4, 0, 7, hat_up, 1, 1},
        {4, 0, 7, hat_right, 1, 1},     {4, 0, 7, hat_down, 1, 0},    {16, 0, 315, hat_up, 0xFFFF, 0},
        {4, 1, 8, hat_up, 0, 0},       {4, 1, 8, hat_up, 1, 1},
    };
    for (const row_case& c : cases) {
        input_entry row;
        std::memset(&row, 0, sizeof(row));
        row.kind = input_kind::value;
        row.usage_page = hid_page_generic_desktop;
        row.code = hid_usage_hat_switch;
        row.direction = c.direction;
        row.logical_min = c.min;
        row.logical_max = c.max;
        row.bit_size = c.bits;
        EXPECT_EQ(hid_value_state(&row, c.raw, 0), c.state) << c.min << ".." << c.max << " dir " << c.direction
                                                         << " raw " << c.raw;
    }
}

TEST(RowsInUse, IsTheRowCountKeptWithinTheTable) {
    monitor_state* st = new monitor_state();
    const int32_t counts[] = {-5, 0, 20, 64, 65, 128, 129, 1000};
    const int want[] = {0, 0, 20, 64, 65, 128, 128, 128};
    for (size_t i = 0; i < sizeof(counts) / sizeof(counts[0]); ++i) {
        st->input_count = counts[i];
        EXPECT_EQ(rows_in_use(st), want[i]) << counts[i];
    }
    delete st;
}

}  // namespace
