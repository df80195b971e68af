// The controller analysis's figures as plain functions of positions and stamps: the outline
// and its roundness, rest, wander, dead zone and step, single values, the pairing of rows into
// sticks, and the report-timing histogram and its figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/report_timing.h"
#include "analysis/row_pairing.h"
#include "analysis/stick_figures.h"
#include "analysis/stick_outline.h"
#include "analysis/value_figures.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int64_t hz = 10000000;  // counts a second, as the performance counter on winsim
constexpr int64_t ms = hz / 1000;

// A path of positions, one report each `interval_ms` apart.
struct report_path {
    std::vector<float> x, y;
    void add(double px, double py) {
        x.push_back(static_cast<float>(px));
        y.push_back(static_cast<float>(py));
    }
};

// Plays a path into a fresh stick; raw values are the positions in 1/32767ths.
void play(stick_track* s, const report_path& p, int64_t start, int64_t interval) {
    for (size_t i = 0; i < p.x.size(); ++i) {
        observe_stick(s, p.x[i], p.y[i], static_cast<int32_t>(std::lround(p.x[i] * 32767.0)),
                      static_cast<int32_t>(std::lround(p.y[i] * 32767.0)), start + static_cast<int64_t>(i) * interval,
                      hz);
    }
}

report_path circle(int reports_per_turn, int turns, double radius = 1.0, double phase = 0.0) {
    report_path p;
    for (int i = 0; i <= reports_per_turn * turns; ++i) {
        const double a = phase + 2.0 * pi * i / reports_per_turn;
        p.add(radius * std::cos(a), radius * std::sin(a));
    }
    return p;
}

report_path half_circle(double radius) {
    report_path p;
    for (int i = 0; i <= 180; ++i) p.add(radius * std::cos(pi * i / 180.0), radius * std::sin(pi * i / 180.0));
    return p;
}

// Pushed round a square gate: the position's larger coordinate is at the edge.
report_path square_gate(int reports_per_turn) {
    report_path p;
    for (int i = 0; i <= reports_per_turn; ++i) {
        const double a = 2.0 * pi * i / reports_per_turn;
        const double m = std::max(std::fabs(std::cos(a)), std::fabs(std::sin(a)));
        p.add(std::cos(a) / m, std::sin(a) / m);
    }
    return p;
}

// Of a square gate, the farthest in each 5-degree sector is at the sector's edge nearer a corner.
double square_gate_circularity() {
    double squares = 0.0;
    for (int k = 0; k < outline_sectors; ++k) {
        double best = 0.0;
        for (int edge = 0; edge <= 1; ++edge) {
            const double a = (k + edge) * 2.0 * pi / outline_sectors;
            best = std::max(best, 1.0 / std::max(std::fabs(std::cos(a)), std::fabs(std::sin(a))));
        }
        squares += (best - 1.0) * (best - 1.0);
    }
    return std::sqrt(squares / outline_sectors) * 100.0;
}

TEST(StickOutline, SectorsCountAnticlockwiseFromPlusX) {
    const struct {
        double degrees;
        int sector;
    } cases[] = {{0.0, 0}, {4.9, 0}, {5.1, 1}, {90.0, 18}, {179.9, 35}, {180.1, 36}, {270.0, 54}, {359.9, 71}};
    for (const auto& c : cases) {
        const double a = c.degrees * pi / 180.0;
        EXPECT_EQ(outline_sector_of(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))), c.sector)
            << c.degrees << " degrees";
    }
}

// A position on an axis or a hair below the full turn lies in a sector that exists, and a
// sector the stick reached exactly half way counts as reached.
TEST(StickOutline, SectorsAtTheirBoundariesAndReachedAtHalfTravel) {
    const struct {
        float x, y;
        int sector;
    } on_axes[] = {{1.0f, 0.0f, 0}, {0.0f, 1.0f, 18}, {-1.0f, 0.0f, 36}, {0.0f, -1.0f, 54}, {1.0f, -0.0f, 0}};
    for (const auto& c : on_axes) EXPECT_EQ(outline_sector_of(c.x, c.y), c.sector) << c.x << ", " << c.y;
    // So near the full turn that the angle rounds up to it.
    const int wrapped = outline_sector_of(1.0f, -1e-30f);
    EXPECT_TRUE(wrapped == 0 || wrapped == outline_sectors - 1) << wrapped;

    const struct {
        float r;
        int reached;
    } reach[] = {{outline_reach, 1}, {std::nextafter(outline_reach, 0.0f), 0}};
    for (const auto& c : reach) {
        stick_outline o = {};
        outline_add_point(&o, 0.0f, c.r);
        EXPECT_EQ(figure_outline(o).sectors_reached, c.reached) << c.r;
    }
}

// A chord between two points of the unit circle gives each sector it only passes through the
// farthest it goes there, which is at one of the sector's two boundaries; the sectors of its
// ends reached the edge. Either way round, and across +x.
TEST(StickOutline, AChordGivesEachSectorItsDistanceAtTheBoundaries) {
    const double sector = 2.0 * pi / outline_sectors;
    const struct {
        double from_deg, to_deg;
    } chords[] = {{2.5, 27.5}, {27.5, 2.5}, {-12.5, 12.5}, {12.5, -12.5}, {100.0, 131.0}};
    for (const auto& c : chords) {
        SCOPED_TRACE(::testing::Message() << c.from_deg << " to " << c.to_deg);
        const double a0 = c.from_deg * pi / 180.0;
        const double a1 = c.to_deg * pi / 180.0;
        stick_outline o = {};
        outline_add_move(&o, static_cast<float>(std::cos(a0)), static_cast<float>(std::sin(a0)),
                         static_cast<float>(std::cos(a1)), static_cast<float>(std::sin(a1)));
        const double lo = std::min(a0, a1);
        const double hi = std::max(a0, a1);
        const double mid = (lo + hi) / 2.0;
        const double half = (hi - lo) / 2.0;
        for (int k = 0; k < outline_sectors; ++k) {
            // Sector k's boundaries, taken in the turn the chord lies in.
            double start = k * sector;
            while (start > mid) start -= 2.0 * pi;
            while (start + sector < lo) start += 2.0 * pi;
            const double end = start + sector;
            double want = 0.0;
            if ((lo >= start && lo < end) || (hi >= start && hi < end)) {
                want = 1.0;
            } else if (start > lo && end < hi) {
                want = std::max(std::cos(half) / std::cos(start - mid), std::cos(half) / std::cos(end - mid));
            }
            EXPECT_NEAR(o.radius[k], want, 2e-6) << "sector " << k;
        }
    }
}

TEST(StickOutline, GatesAndSweeps) {
    const struct {
        const char* what;
        report_path path;
        int sectors;
        double circularity_low, circularity_high;
    } cases[] = {
        {"a perfect circle, slowly", circle(720, 1), 72, 0.0, 0.01},
        {"a square gate", square_gate(2000), 72, square_gate_circularity() - 0.2, square_gate_circularity() + 0.2},
        // 30 degrees a report: the lines between reports fill the sectors between them with
        // their own distance (at least cos 15 degrees), never more than the stick reached.
        {"a sweep faster than the reports", circle(12, 1), 72, 0.5, (1.0 - std::cos(pi / 12.0)) * 100.0},
        {"a circle that stops short of the edge", circle(360, 1, 0.8), 72, 19.9, 20.1},
        {"moves around the centre only", circle(360, 1, 0.3), 0, 0.0, 0.0},
        // Half a turn at 80%: the roundness of what was reached, not of sectors never visited.
        {"half a circle that stops short of the edge", half_circle(0.8), 37, 19.9, 20.1},
    };
    for (const auto& c : cases) {
        stick_track s = {};
        play(&s, c.path, 0, 8 * ms);
        const outline_figures f = figure_outline(s.outline);
        EXPECT_EQ(f.sectors_reached, c.sectors) << c.what;
        EXPECT_GE(f.circularity_percent, c.circularity_low) << c.what;
        EXPECT_LE(f.circularity_percent, c.circularity_high) << c.what;
        for (float r : s.outline.radius) EXPECT_LE(r, 1.4143f) << c.what << ": wider than the stick went";
    }
}

TEST(StickOutline, OnlyTheLandingSectorsWithoutTheMoves) {
    // The same fast sweep as single points would leave 60 of the 72 sectors empty.
    stick_outline points = {};
    const report_path p = circle(12, 1);
    for (size_t i = 0; i < p.x.size(); ++i) outline_add_point(&points, p.x[i], p.y[i]);
    EXPECT_EQ(figure_outline(points).sectors_reached, 12);
}

TEST(StickOutline, AFlickThroughTheCentreFillsOnlyItsEnds) {
    stick_outline o = {};
    outline_add_move(&o, 1.0f, 0.0f, -1.0f, 0.0f);
    EXPECT_EQ(figure_outline(o).sectors_reached, 2);
    EXPECT_FLOAT_EQ(o.radius[0], 1.0f);
    EXPECT_FLOAT_EQ(o.radius[36], 1.0f);
}

TEST(StickOutline, AMoveAcrossPlusXWrapsAroundTheSectors) {
    stick_outline o = {};
    const double a = 18.0 * pi / 180.0;
    outline_add_move(&o, static_cast<float>(std::cos(-a)), static_cast<float>(std::sin(-a)),
                     static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
    // -18 to +18 degrees: sectors 68..71 and 0..3.
    for (int k = 0; k < outline_sectors; ++k) {
        const bool crossed = k >= 68 || k <= 3;
        EXPECT_EQ(o.radius[k] >= outline_reach, crossed) << "sector " << k;
    }
}

TEST(StickRest, RestWanderAndDeadZone) {
    struct rest_case {
        const char* what;
        report_path path;
        int64_t interval;
        double rest_x, rest_y, wander, deadzone;
    };
    // Let go from a push, then resting off centre at (8%, -5%), steady.
    report_path steady;
    steady.add(0.5, 0.0);
    for (int i = 0; i < 250; ++i) steady.add(0.08, -0.05);
    // Drifting at rest, slowly and evenly from x = 2% to 10% over 3 s. Rest starts with the
    // report at 504 ms (x = 3.344%): from there the mean is halfway to 10% and the spread that
    // of an even spread, (10% - 3.344%) / sqrt 12.
    report_path drift;
    for (int i = 0; i <= 375; ++i) drift.add(0.02 + 0.08 * i / 375.0, 0.0);
    // Jitter of one step either side of (0, 3%).
    report_path jitter;
    for (int i = 0; i < 1000; ++i) jitter.add(i % 2 ? 0.01 : -0.01, 0.03);
    report_path jitter_y;
    for (int i = 0; i < 1000; ++i) jitter_y.add(0.03, i % 2 ? 0.01 : -0.01);
    // A pad that repeats its report: 600 ms at the centre (the last 96 ms of it rest, 13
    // reports), then a second at 10%, 125 reports. Each report is a sample.
    report_path repeated;
    for (int i = 0; i < 75; ++i) repeated.add(0.0, 0.0);
    for (int i = 0; i < 125; ++i) repeated.add(0.1, 0.0);
    const double repeated_mean = 10.0 * 125.0 / (125.0 + 13.0);
    const double repeated_wander = std::sqrt(100.0 * 125.0 / 138.0 - repeated_mean * repeated_mean);
    const rest_case cases[] = {
        // The first 500 ms in the zone are not rest yet; what follows is all at one place.
        {"resting off centre", steady, 8 * ms, 8.0, -5.0, 0.0, std::hypot(8.0, 5.0) + 2.0},
        {"drifting at rest", drift, 8 * ms, (3.344 + 10.0) / 2.0, 0.0, (10.0 - 3.344) / std::sqrt(12.0), 12.0},
        {"jittering at rest", jitter, 1 * ms, 0.0, 3.0, 1.0, std::hypot(1.0, 3.0) + 2.0},
        {"jittering up and down at rest", jitter_y, 1 * ms, 3.0, 0.0, 1.0, std::hypot(1.0, 3.0) + 2.0},
        {"a pad that repeats its reports", repeated, 8 * ms, repeated_mean, 0.0, repeated_wander, 12.0},
    };
    for (const auto& c : cases) {
        stick_track s = {};
        play(&s, c.path, 0, c.interval);
        const stick_figures f = figure_stick(s);
        ASSERT_TRUE(f.rest_known) << c.what;
        EXPECT_NEAR(f.rest_x_percent, c.rest_x, 0.15) << c.what;
        EXPECT_NEAR(f.rest_y_percent, c.rest_y, 0.15) << c.what;
        EXPECT_NEAR(f.wander_percent, c.wander, 0.1) << c.what;
        EXPECT_NEAR(f.deadzone_percent, c.deadzone, 0.05) << c.what;
    }
    // Values that never changed are no rest seen: an untouched XInput stick reads 0 throughout.
    report_path untouched;
    for (int i = 0; i < 250; ++i) untouched.add(0.0, 0.0);
    stick_track s = {};
    play(&s, untouched, 0, 8 * ms);
    EXPECT_FALSE(figure_stick(s).rest_known);
}

TEST(StickRest, PassingTheCentreOrLettingGoIsNotRest) {
    stick_track s = {};
    // Swung across the centre and out again within 200 ms, then held at the edge.
    report_path p;
    for (int i = 0; i <= 25; ++i) p.add(-1.0 + 2.0 * i / 25.0, 0.0);
    for (int i = 0; i < 100; ++i) p.add(1.0, 0.0);
    play(&s, p, 0, 8 * ms);
    EXPECT_FALSE(figure_stick(s).rest_known);
    // Let go: it swings back through its rest for 400 ms, then goes out again.
    report_path swing;
    for (int i = 0; i < 50; ++i) swing.add(0.2 * std::cos(i * 0.5), 0.0);
    swing.add(0.9, 0.0);
    play(&s, swing, 2000 * ms, 8 * ms);
    EXPECT_FALSE(figure_stick(s).rest_known);
}

TEST(StickRest, AStickHeldAlongOneAxisIsNotAtRest) {
    const struct {
        const char* what;
        float x, y;
    } held[] = {{"straight up", 0.0f, -1.0f}, {"straight down", 0.0f, 1.0f}, {"right", 1.0f, 0.0f},
                {"just out on Y", 0.0f, rest_zone + 0.01f}};
    for (const auto& c : held) {
        stick_track s = {};
        report_path p;
        for (int i = 0; i < 250; ++i) p.add(c.x, c.y);
        play(&s, p, 0, 8 * ms);
        EXPECT_FALSE(settle_stick(&s, 5000 * ms, hz)) << c.what;
        EXPECT_FALSE(figure_stick(s).rest_known) << c.what;
    }
}

TEST(StickRest, APadThatOnlyReportsChangesSettlesOnTheFrames) {
    stick_track s = {};
    observe_stick(&s, 0.9f, 0.0f, 29490, 0, 0, hz);
    observe_stick(&s, 0.04f, -0.02f, 1311, -655, 10 * ms, hz);
    // No further report: the frames look on.
    EXPECT_FALSE(settle_stick(&s, 400 * ms, hz));
    EXPECT_TRUE(settle_stick(&s, 510 * ms, hz));
    EXPECT_FALSE(settle_stick(&s, 600 * ms, hz)) << "one position counts once";
    const stick_figures f = figure_stick(s);
    ASSERT_TRUE(f.rest_known);
    EXPECT_NEAR(f.rest_x_percent, 4.0, 1e-4);
    EXPECT_NEAR(f.rest_y_percent, -2.0, 1e-4);
    EXPECT_NEAR(f.wander_percent, 0.0, 1e-3);
}

TEST(StickStep, TheSmallestChangeOfEitherRow) {
    const struct {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> raws;
        int32_t step;
    } cases[] = {
        {"no move yet", {{0, 0}}, 0},
        {"a 16-bit stick moving one count", {{100, 0}, {101, 0}, {5000, 3000}}, 1},
        {"an 8-bit stick in a 16-bit field", {{0, 0}, {256, 0}, {1024, 512}, {1024, 768}}, 256},
        {"the larger step of the two rows at once does not hide the smaller", {{0, 0}, {4096, 2}}, 2},
    };
    for (const auto& c : cases) {
        stick_track s = {};
        int64_t t = 0;
        for (const auto& r : c.raws) {
            observe_stick(&s, static_cast<float>(r.first) / 32767.0f, static_cast<float>(r.second) / 32767.0f, r.first,
                          r.second, t, hz);
            t += 8 * ms;
        }
        EXPECT_EQ(figure_stick(s).step, c.step) << c.what;
    }
}

TEST(StickReset, StartsTheFiguresAgainAndKeepsTheRows) {
    stick_track s = {};
    s.x_row = 12;
    s.y_row = 13;
    s.y_up = 1;
    play(&s, circle(72, 1), 0, 8 * ms);
    reset_stick(&s);
    EXPECT_EQ(s.x_row, 12);
    EXPECT_EQ(s.y_row, 13);
    EXPECT_EQ(s.y_up, 1);
    const stick_figures f = figure_stick(s);
    EXPECT_EQ(f.outline.sectors_reached, 0);
    EXPECT_FALSE(f.rest_known);
    EXPECT_EQ(f.step, 0);
    EXPECT_EQ(s.trail_written, 0u);
}

TEST(ValueFigures, TravelEndsAndRest) {
    const struct {
        const char* what;
        int32_t range_min, range_max;
        float rest;
        std::vector<int32_t> raws;
        value_figures expected;
    } cases[] = {
        {"a trigger pulled all the way", 0, 255, 0.0f, {0, 100, 255, 0}, {1, 0, 255, 0, 1, 1}},
        {"a trigger that stops short of its end", 0, 255, 0.0f, {2, 200, 251}, {1, 2, 251, 0, 1, 0}},
        {"1% is not reached at 1.2%", 0, 255, 0.0f, {3, 255}, {1, 3, 255, 0, 0, 1}},
        {"a slider resting at its centre", -512, 511, 0.5f, {0, -512, 300}, {1, -512, 300, 0, 1, 0}},
        {"never reported", 0, 1023, 1.0f, {}, {0, 0, 0, 1023, 0, 0}},
    };
    for (const auto& c : cases) {
        value_track v = {};
        v.range_min = c.range_min;
        v.range_max = c.range_max;
        v.rest = c.rest;
        for (int32_t raw : c.raws) {
            observe_value(&v, raw, static_cast<float>(raw - c.range_min) / static_cast<float>(c.range_max - c.range_min));
        }
        const value_figures f = figure_value(v);
        EXPECT_EQ(f.seen, c.expected.seen) << c.what;
        EXPECT_EQ(f.min, c.expected.min) << c.what;
        EXPECT_EQ(f.max, c.expected.max) << c.what;
        EXPECT_EQ(f.rest, c.expected.rest) << c.what;
        EXPECT_EQ(f.low_end, c.expected.low_end) << c.what;
        EXPECT_EQ(f.high_end, c.expected.high_end) << c.what;
    }
}

analysis_row axis(int32_t usage, float rest, bool known = true) {
    return analysis_row{"", 1, 0, 0x01, usage, rest, static_cast<uint8_t>(known ? 1 : 0), role_none};
}

analysis_row with_role(analysis_row r, uint8_t role) {
    r.role = role;
    return r;
}

TEST(RowPairing, SticksAndSingleValues) {
    const analysis_row button = {"", 0, 0, 0x09, 1, 0.0f, 0, role_none};
    const analysis_row hat = {"", 1, 1, 0x01, 0x39, 0.0f, 1, role_none};
    const struct {
        const char* what;
        std::vector<analysis_row> rows;
        bool xinput;
        std::vector<std::pair<int, int>> sticks;
        std::vector<int> values;
        bool waiting;
    } cases[] = {
        {"a joystick: X/Y centred, a throttle",
         {button, axis(0x30, 0.5f), axis(0x31, 0.5f), axis(0x36, 0.0f), hat, hat, hat, hat},
         false, {{1, 2}}, {3}, false},
        {"two sticks on X/Y and Z/Rz, Rx/Ry triggers at their ends (DualShock)",
         {axis(0x30, 0.5f), axis(0x31, 0.5f), axis(0x32, 0.5f), axis(0x35, 0.5f), axis(0x33, 0.0f), axis(0x34, 0.0f)},
         false, {{0, 1}, {2, 3}}, {4, 5}, false},
        {"Z/Rz triggers, Rx/Ry the right stick", {axis(0x30, 0.5f), axis(0x31, 0.5f), axis(0x33, 0.5f),
                                                  axis(0x34, 0.5f), axis(0x32, 0.0f), axis(0x35, 0.0f)},
         false, {{0, 1}, {2, 3}}, {4, 5}, false},
        {"an X without a Y", {axis(0x30, 0.5f), axis(0x32, 0.5f)}, false, {}, {0, 1}, false},
        {"a pair that has not reported yet", {axis(0x30, 0.5f), axis(0x31, 0.0f, false)}, false, {}, {0, 1}, true},
        // The controller's row says which are sticks: no wait for rests, and the rule's own
        // X/Y pair (here a trigger resting at its end) gives way.
        {"the row's sticks on Z/Rx and X/Rz, its triggers apart",
         {with_role(axis(0x30, 0.5f, false), role_right_x), with_role(axis(0x31, 0.0f), role_left_trigger),
          with_role(axis(0x32, 0.0f, false), role_left_x), with_role(axis(0x33, 0.5f), role_left_y),
          with_role(axis(0x35, 0.5f), role_right_y), hat},
         false, {{2, 3}, {0, 4}}, {1}, false},
    };
    for (const auto& c : cases) {
        const analysis_pairing p = pair_rows(c.rows.data(), static_cast<int>(c.rows.size()), c.xinput);
        ASSERT_EQ(p.stick_count, static_cast<int>(c.sticks.size())) << c.what;
        for (size_t k = 0; k < c.sticks.size(); ++k) {
            EXPECT_EQ(p.stick_x[k], c.sticks[k].first) << c.what;
            EXPECT_EQ(p.stick_y[k], c.sticks[k].second) << c.what;
            EXPECT_EQ(p.stick_y_up[k], 0) << c.what;
        }
        EXPECT_EQ(std::vector<int>(p.value_rows, p.value_rows + p.value_count), c.values) << c.what;
        EXPECT_EQ(p.waiting_for_rest != 0, c.waiting) << c.what;
    }
}

TEST(RowPairing, TheXInputTable) {
    std::vector<analysis_row> rows(20, analysis_row{"", 0, 0, 0, 0, 0.0f, 0, role_none});
    for (int i = 10; i <= 15; ++i) rows[i] = analysis_row{"", 1, 0, 0, i, i < 12 ? 0.0f : 0.5f, 1, role_none};
    const analysis_pairing p = pair_rows(rows.data(), 20, true);
    ASSERT_EQ(p.stick_count, 2);
    EXPECT_EQ(p.stick_x[0], 12);
    EXPECT_EQ(p.stick_y[0], 13);
    EXPECT_EQ(p.stick_x[1], 14);
    EXPECT_EQ(p.stick_y[1], 15);
    EXPECT_EQ(p.stick_y_up[0], 1) << "XInput's Y grows upwards";
    EXPECT_EQ(std::vector<int>(p.value_rows, p.value_rows + p.value_count), (std::vector<int>{10, 11}));
}

// Stamps a given number of ms apart, from 0.
std::vector<int64_t> stamps_from_gaps(const std::vector<double>& gaps_ms) {
    std::vector<int64_t> s{0};
    for (double g : gaps_ms) s.push_back(s.back() + static_cast<int64_t>(std::llround(g * ms)));
    return s;
}

std::vector<double> repeat(std::vector<double> pattern, size_t n) {
    std::vector<double> out;
    while (out.size() < n) out.push_back(pattern[out.size() % pattern.size()]);
    return out;
}

// 1..n ms, each once, in the order k * stride mod n (stride coprime to n).
std::vector<double> one_to(int n, int stride) {
    std::vector<double> out;
    for (int k = 0; k < n; ++k) out.push_back(static_cast<double>((k * stride) % n + 1));
    return out;
}

TEST(ReportTiming, FiguresOfTheIntervals) {
    std::vector<double> hiccup = repeat({8.0}, 999);
    hiccup[500] = 40.0;
    std::vector<double> steady_1k = repeat({1.0}, 1999);
    const struct {
        const char* what;
        std::vector<double> gaps;
        double median, p1, p99, max;
        int hiccups;
    } cases[] = {
        // A 125 Hz pad as Windows sees it: 1 ms frames give 7, 8 and 9 ms gaps around the 8 ms.
        {"quantised gaps of a 125 Hz pad", repeat({8, 7, 9, 8, 8, 9, 7, 8}, 999), 8.0, 7.0, 9.0, 9.0, 0},
        {"one hiccup of 40 ms", hiccup, 8.0, 8.0, 8.0, 40.0, 1},
        {"an interval of exactly twice the median is none", repeat({8, 8, 16}, 300), 8.0, 8.0, 16.0, 16.0, 0},
        {"1000 Hz, steady", steady_1k, 1.0, 1.0, 1.0, 1.0, 0},
        {"two reports", {10.0}, 10.0, 10.0, 10.0, 10.0, 0},
        // 120 intervals: the 1st percentile is the 2nd (rank 1.2 up), the 99th the 119th (118.8
        // up), and the median halfway between the 60th and the 61st.
        {"120 intervals of 1 to 120 ms, out of order", one_to(120, 7), 60.5, 2.0, 119.0, 120.0, 0},
        {"100 intervals of 1 to 100 ms", one_to(100, 1), 50.5, 1.0, 99.0, 100.0, 0},
        {"four reports", {4.0, 1.0, 3.0}, 3.0, 1.0, 4.0, 4.0, 0},
        {"five reports", {4.0, 1.0, 3.0, 2.0}, 2.5, 1.0, 4.0, 4.0, 0},
    };
    for (const auto& c : cases) {
        const std::vector<int64_t> s = stamps_from_gaps(c.gaps);
        const interval_figures f = figure_intervals(s.data(), static_cast<uint32_t>(s.size()), hz);
        EXPECT_EQ(f.intervals, std::min<size_t>(c.gaps.size(), timing_max_stamps)) << c.what;
        EXPECT_NEAR(f.median_ms, c.median, 1e-9) << c.what;
        EXPECT_NEAR(f.p1_ms, c.p1, 1e-9) << c.what;
        EXPECT_NEAR(f.p99_ms, c.p99, 1e-9) << c.what;
        EXPECT_NEAR(f.max_ms, c.max, 1e-9) << c.what;
        EXPECT_EQ(f.hiccups, c.hiccups) << c.what;
        uint32_t in_bins = 0;
        for (uint32_t b : f.bins) in_bins += b;
        EXPECT_EQ(in_bins, f.intervals) << c.what << ": every interval is in a bin";
    }
}

TEST(ReportTiming, BinsAreTenADecadeFromATenthOfAMillisecond) {
    const struct {
        double ms;
        int bin;
    } cases[] = {{0.0, 0},  {0.05, 0}, {0.1, 0},   {0.13, 1},  {1.0, 10},  {1.25, 10},
                 {1.26, 11}, {8.0, 19}, {10.0, 20}, {99.0, 29}, {100.0, 29}, {5000.0, 29}};
    for (const auto& c : cases) EXPECT_EQ(timing_bin_of(c.ms), c.bin) << c.ms << " ms";
    EXPECT_NEAR(timing_bin_floor_ms(10), 1.0, 1e-12);
    EXPECT_NEAR(timing_bin_floor_ms(20), 10.0, 1e-12);
}

TEST(ReportTiming, TheLast2000ReportsOfTheLast10Seconds) {
    stamp_ring* ring = new stamp_ring();
    std::vector<int64_t> out(timing_max_stamps);
    EXPECT_EQ(timing_stamps(*ring, 0, hz, out.data()), 0u) << "nothing yet";
    // 5000 reports at 1 kHz: the last 2000.
    for (int64_t k = 0; k < 5000; ++k) push_stamp(ring, k * ms);
    ASSERT_EQ(timing_stamps(*ring, 5000 * ms, hz, out.data()), 2000u);
    EXPECT_EQ(out.front(), 3000 * ms);
    EXPECT_EQ(out.back(), 4999 * ms);
    // 12 s later only those of the last 10 s count: none.
    EXPECT_EQ(timing_stamps(*ring, 17000 * ms, hz, out.data()), 0u);
    // At 50 Hz 2000 reports take 40 s: the last 10 s hold 500.
    stamp_ring* slow = new stamp_ring();
    for (int64_t k = 0; k < 3000; ++k) push_stamp(slow, k * 20 * ms);
    EXPECT_EQ(timing_stamps(*slow, 2999 * 20 * ms, hz, out.data()), 500u);
    delete ring;
    delete slow;
}

TEST(ReportTiming, XInputStepsSeenByOnePollCountOnce) {
    std::vector<int64_t> s = {0, 0, 0, 16 * ms, 32 * ms, 32 * ms, 48 * ms};
    const uint32_t n = distinct_stamps(s.data(), static_cast<uint32_t>(s.size()));
    EXPECT_EQ(std::vector<int64_t>(s.begin(), s.begin() + n), (std::vector<int64_t>{0, 16 * ms, 32 * ms, 48 * ms}));
    EXPECT_EQ(distinct_stamps(s.data(), 0), 0u);
}

TEST(ReportTiming, BatchesStampedTogetherGiveZeroIntervalsAndNoHiccups) {
    // Reports read in batches of four share a stamp: most intervals are 0, the median is 0,
    // and nothing can be twice nothing.
    std::vector<int64_t> s;
    for (int b = 0; b < 100; ++b)
        for (int k = 0; k < 4; ++k) s.push_back(b * 4 * ms);
    const interval_figures f = figure_intervals(s.data(), static_cast<uint32_t>(s.size()), hz);
    EXPECT_EQ(f.median_ms, 0.0);
    EXPECT_EQ(f.max_ms, 4.0);
    EXPECT_EQ(f.hiccups, 0);
    EXPECT_EQ(f.bins[0], 300u);
}

}  // namespace
