// Where a value rests, learned from where it spends its time: scenes as a user makes them, with
// time passing between reports and with none, against the travel rule the tiles light by.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "input/hid_rules.h"
#include "input/rest_dwell.h"

namespace {

constexpr float none = -1.0f;  // no report: only time passes, and the program looks

struct step {
    uint32_t at;     // ms after discovery
    float position;  // the report's position in 0..1, or none
    bool lit;        // what the tile shows after it
};

struct scene {
    const char* what;
    float answered;  // the device's answer at discovery, or none when it does not answer
    std::vector<step> steps;
};

bool lit(const rest_dwell& d, float position) {
    return std::fabs(position - rest_position(&d)) > hid_value_travel;
}

std::string run(const scene& s, uint32_t start) {
    rest_dwell d;
    std::memset(&d, 0, sizeof(d));
    if (s.answered != none) rest_begin(&d, s.answered, start);
    float position = s.answered;
    std::string shown;
    for (const step& st : s.steps) {
        if (st.position == none) {
            rest_accrue(&d, start + st.at);
        } else {
            rest_move(&d, st.position, start + st.at);
            position = st.position;
        }
        shown += position != none && lit(d, position) ? '1' : '0';
    }
    return shown;
}

std::string expected(const scene& s) {
    std::string want;
    for (const step& st : s.steps) want += st.lit ? '1' : '0';
    return want;
}

const scene scenes[] = {
    {"a stick pushed left as its first report, then centred, then pushed either way",
     none,
     {{1000, 0.0f, false}, {1300, 0.5f, true}, {3300, none, false}, {4000, 0.0f, true}, {4300, 0.5f, false},
      {4500, 1.0f, true}, {4700, 0.5f, false}}},
    {"the same stick where the device answered at discovery, centred",
     0.5f,
     {{1000, 0.0f, true}, {1300, 0.5f, false}, {1500, 1.0f, true}, {1700, 0.5f, false}}},
    {"a pedal resting at its maximum, held at start, released, pressed again",
     none,
     {{0, 0.2f, false}, {600, 1.0f, true}, {2600, none, false}, {3000, 0.3f, true}, {3200, 1.0f, false}}},
    {"a throttle parked at 20% from the start, then moved to half",
     none,
     {{0, 0.2f, false}, {60000, none, false}, {60000, 0.5f, true}}},
    {"a throttle answered at 20% at discovery that reports nothing for a minute",
     0.2f,
     {{60000, none, false}, {60000, 0.5f, true}, {60100, 0.2f, false}}},
    {"a stick held left for five seconds after a minute at centre still rests at centre",
     0.5f,
     {{60000, 0.0f, true}, {65000, none, true}, {65000, 0.5f, false}}},
    {"a second of hysteresis: three seconds left, then centred, goes dark after four",
     none,
     {{0, 0.0f, false}, {3000, 0.5f, true}, {6999, none, true}, {7002, none, false}}},
    {"a released trigger rests at 0 and lights when pulled",
     none,
     {{0, 0.0f, false}, {5000, 0.6f, true}, {5500, 0.0f, false}, {9000, 1.0f, true}}},
};

TEST(RestByDwell, ScenesLightTheTilesAUserExpects) {
    for (const scene& s : scenes) {
        EXPECT_EQ(run(s, 0), expected(s)) << s.what;
        // Tick differences carry across the 32-bit wrap.
        EXPECT_EQ(run(s, 0xFFFFF000u), expected(s)) << s.what << " (across the wrap)";
    }
}

TEST(RestByDwell, AStickJitteringAcrossPlacesAtCentreKeepsItsTimeThere) {
    rest_dwell d;
    std::memset(&d, 0, sizeof(d));
    uint32_t t = 0;
    for (int i = 0; i < 100; ++i, t += 100) rest_move(&d, i % 3 == 0 ? 0.49f : i % 3 == 1 ? 0.5f : 0.515f, t);
    // Ten seconds spread over three places at centre outweigh six held in one place at the left.
    rest_move(&d, 0.0f, t);
    rest_accrue(&d, t + 6000);
    EXPECT_NEAR(rest_position(&d), 0.5f, 0.02f);
    EXPECT_TRUE(lit(d, 0.0f));
}

TEST(RestByDwell, TheRestMovesExactlyWhenDueSaysAndNotBefore) {
    rest_dwell d;
    std::memset(&d, 0, sizeof(d));
    rest_move(&d, 0.0f, 0);     // first report: left
    rest_move(&d, 0.5f, 2500);  // centred after 2.5 s
    EXPECT_EQ(rest_due_in(&d, 2500), 2500u + rest_hysteresis_ms + 1);
    EXPECT_EQ(rest_due_in(&d, 3000), 2000u + rest_hysteresis_ms + 1) << "time with no report counts";
    rest_dwell early = d;
    EXPECT_FALSE(rest_accrue(&early, 2500 + 2500 + rest_hysteresis_ms));
    EXPECT_TRUE(rest_accrue(&d, 2500 + 2500 + rest_hysteresis_ms + 1));
    EXPECT_NEAR(rest_position(&d), 0.5f, 1e-4f);
    // At rest, nothing is due: no timer needs to run.
    EXPECT_EQ(rest_due_in(&d, 10000), rest_never);
    rest_dwell unseen;
    std::memset(&unseen, 0, sizeof(unseen));
    EXPECT_EQ(rest_due_in(&unseen, 0), rest_never);
}

// What rest_due_in says is what the rest does: no move before the moment, a move at it, and
// never means never. A timer set from a wrong answer fires for nothing and is set again.
struct dwell_case {
    const char* what;
    std::vector<std::pair<int, uint32_t>> time;  // ms already spent at places
    int rest;
    int now_at;
};

const dwell_case dwell_cases[] = {
    {"held two places from the rest: inside its window, never moves it", {{16, 5000}}, 16, 18},
    {"held three places away with nothing else", {{16, 5000}}, 16, 19},
    {"a neighbour with no time whose window reaches further time", {{16, 5000}, {24, 3000}}, 16, 21},
    {"a neighbour with time of its own", {{16, 5000}, {22, 800}, {20, 2000}}, 16, 20},
    {"held at the travel's end", {{16, 5000}, {30, 900}}, 16, 31},
};

TEST(RestByDwell, TheRestMovesAtTheMomentDueGivesForEveryArrangement) {
    for (const dwell_case& c : dwell_cases) {
        SCOPED_TRACE(c.what);
        rest_dwell d;
        std::memset(&d, 0, sizeof(d));
        rest_begin(&d, (static_cast<float>(c.rest) + 0.5f) / rest_places, 0);
        for (const auto& pt : c.time) d.ms[pt.first] = pt.second;
        d.place = static_cast<uint8_t>(c.now_at);
        const uint32_t now = 1000;
        d.since = now;
        const uint32_t due = rest_due_in(&d, now);
        if (due == rest_never) {
            EXPECT_FALSE(rest_accrue(&d, now + 3600000u));
            continue;
        }
        rest_dwell early = d;
        EXPECT_FALSE(rest_accrue(&early, now + due - 1));
        EXPECT_TRUE(rest_accrue(&d, now + due));
    }
}

TEST(RestByDwell, PlacesCoverTheTravelAndTimeSaturates) {
    EXPECT_EQ(rest_place_of(-1.0f), 0);
    EXPECT_EQ(rest_place_of(std::nanf("")), 0);
    EXPECT_EQ(rest_place_of(0.0f), 0);
    EXPECT_EQ(rest_place_of(0.5f), rest_places / 2);
    EXPECT_EQ(rest_place_of(1.0f), rest_places - 1);
    EXPECT_EQ(rest_place_of(2.0f), rest_places - 1);
    rest_dwell d;
    std::memset(&d, 0, sizeof(d));
    rest_begin(&d, 0.5f, 0);
    d.ms[d.place] = 0xFFFFFF00u;
    rest_accrue(&d, 0x1000);
    EXPECT_EQ(d.ms[d.place], 0xFFFFFFFFu);
}

// The row's own rule: the first value is the first guess, and time alone can darken a row whose
// rest comes to where it sits.
TEST(RestByDwell, ARowDarkensWithNoReportOnceItsRestFollowsIt) {
    input_entry row;
    std::memset(&row, 0, sizeof(row));
    row.kind = input_kind::value;
    row.usage_page = hid_page_generic_desktop;
    row.code = 0x30;
    row.direction = -1;
    row.logical_max = 255;
    row.bit_size = 8;
    EXPECT_TRUE(hid_row_learns_rest(row));
    row.state = hid_value_state(&row, 0, 0);  // pushed left first
    EXPECT_EQ(row.state, 0);
    row.state = hid_value_state(&row, 128, 300);
    EXPECT_EQ(row.state, 1);
    EXPECT_EQ(hid_value_settle(&row, 1000), 1);
    row.state = hid_value_settle(&row, 1301 + rest_hysteresis_ms);
    EXPECT_EQ(row.state, 0);
    EXPECT_NEAR(row.rest, 128.0f / 255.0f, 1e-4f);
    EXPECT_EQ(hid_value_state(&row, 0, 2000), 1);

    input_entry hat = row;
    hat.code = hid_usage_hat_switch;
    EXPECT_FALSE(hid_row_learns_rest(hat));
    input_entry empty_range = row;
    empty_range.logical_max = 0;
    EXPECT_FALSE(hid_row_learns_rest(empty_range));
}

}  // namespace
