// The report-rate readout: the stamp ring and its window, the standard rates and their
// steadiness, distinct reports, XInput's packet number, and the line on the main view as a
// stream of reports starts, holds and stops.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/controller.h"
#include "app/main_window.h"
#include "app/sampling.h"
#include "input/report_rate.h"
#include "platform/counter_clock.h"
#include "support/input_support.h"
#include "support/main_window.h"
#include "support/work_dir.h"
#include "winsim/control.h"

namespace {

using test_support::bytes;

constexpr int64_t mhz10 = winsim::performance_frequency;

class ReportRateTest : public ::testing::Test {
protected:
    void SetUp() override {
        winsim::reset();
        rate = new report_rate_state();
    }
    void TearDown() override {
        delete rate;
        winsim::reset();
    }
    report_rate_state* rate = nullptr;
};

TEST_F(ReportRateTest, WindowCountsTheStampsAfterTheCutoffAcrossTheRingsWrap) {
    stamp_ring& ring = rate->reports;
    EXPECT_EQ(stamps_after(ring, -1), 0u) << "an empty ring";
    // 20000 stamps, one every 100 counts: the ring keeps the last 8192 of them.
    for (int64_t k = 0; k < 20000; ++k) push_stamp(&ring, k * 100);
    const struct {
        int64_t cutoff;
        uint32_t count;
    } cases[] = {
        {1999900, 0},                  // the newest stamp is not after itself
        {1999899, 1},
        {1999800, 1},
        {1999799, 2},
        {(20000 - 5000) * 100, 4999},  // inside what the ring holds
        {(20000 - 8192) * 100 - 1, 8192},  // the oldest stamp held
        {0, 8192},                     // older than the ring: saturates at its size
    };
    for (const auto& c : cases) EXPECT_EQ(stamps_after(ring, c.cutoff), c.count) << "cutoff " << c.cutoff;
}

TEST_F(ReportRateTest, NearestStandardRateOnlyWithinTenPercent) {
    const struct {
        uint32_t per_second;
        int32_t hz;
    } cases[] = {
        {0, 0},       {60, 0},      {112, 0},     {113, 125},   {125, 125},   {137, 125},  {138, 0},
        {225, 250},   {250, 250},   {275, 250},   {400, 0},     {500, 500},   {950, 1000}, {1000, 1000},
        {1100, 1000}, {1101, 0},    {2000, 2000}, {4000, 4000}, {7200, 8000}, {8192, 8000}, {8801, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(nearest_standard_rate(c.per_second), c.hz) << c.per_second << "/s";
}

TEST_F(ReportRateTest, AStandardRateIsNamedOnceItHeldForASecond) {
    rate_steadiness s = {};
    s = next_steadiness(s, 250, 5 * mhz10);
    EXPECT_EQ(steady_rate(s, 5 * mhz10, mhz10), 0);
    s = next_steadiness(s, 250, 6 * mhz10 - 1);
    EXPECT_EQ(steady_rate(s, 6 * mhz10 - 1, mhz10), 0);
    s = next_steadiness(s, 250, 6 * mhz10);
    EXPECT_EQ(steady_rate(s, 6 * mhz10, mhz10), 250);
    // A change starts the second again; no rate is never named.
    s = next_steadiness(s, 500, 7 * mhz10);
    EXPECT_EQ(steady_rate(s, 7 * mhz10 + mhz10 / 2, mhz10), 0);
    EXPECT_EQ(steady_rate(s, 8 * mhz10, mhz10), 500);
    s = next_steadiness(s, 0, 9 * mhz10);
    EXPECT_EQ(steady_rate(s, 20 * mhz10, mhz10), 0);
}

TEST_F(ReportRateTest, LinesAndTheRateAPressIsHeldAgainst) {
    const struct {
        report_rate_summary summary;
        const char* line;
        int32_t limiting_hz;
    } cases[] = {
        {{1000, 250, 250, 0}, "Reports: 1000/s, 250/s distinct (250 Hz)", 250},
        {{1000, 250, 0, 0}, "Reports: 1000/s, 250/s distinct", 1000},  // repeats: the pad reports on a clock
        {{40, 40, 0, 0}, "Reports: 40/s, 40/s distinct", 0},           // only changes: its rate is unknown
        {{0, 0, 0, 0}, "Reports: 0/s, 0/s distinct", 0},
        {{250, 250, 0, 1}, "XInput: 250 changes/s (at least)", 0},
        {{0, 0, 0, 1}, "XInput: 0 changes/s (at least)", 0},
    };
    for (const auto& c : cases) {
        char line[96];
        format_report_rate(line, sizeof(line), c.summary);
        EXPECT_STREQ(line, c.line);
        EXPECT_EQ(limiting_report_hz(c.summary), c.limiting_hz) << c.line;
    }
    char small[12];
    format_report_rate(small, sizeof(small), cases[0].summary);
    EXPECT_STREQ(small, "Reports: 10") << "cut at the buffer, never past it";
}

TEST_F(ReportRateTest, DistinctReportsDifferFromTheOneBeforeAnywhereInTheirBytes) {
    bytes a(200, 0x11);
    bytes b = a;
    b[150] = 0x12;  // past the bytes compared in full
    bytes c = a;
    c[3] = 0x10;
    const bytes shorter(a.begin(), a.begin() + 100);
    const std::vector<std::pair<const bytes*, bool>> sequence = {
        {&a, true}, {&a, false}, {&b, true}, {&b, false}, {&a, true}, {&c, true},
        {&shorter, true}, {&shorter, false}, {&a, true},
    };
    uint32_t distinct = 0;
    for (const auto& step : sequence) {
        count_hid_reports(rate, step.first->data(), static_cast<DWORD>(step.first->size()), 1, counter_ticks());
        if (step.second) ++distinct;
        EXPECT_EQ(rate->distinct.written, distinct) << "after " << rate->reports.written << " reports";
    }
    // A batch: each report against the one before it inside the batch too.
    bytes batch = a;
    batch.insert(batch.end(), a.begin(), a.end());
    batch.insert(batch.end(), b.begin(), b.end());
    count_hid_reports(rate, batch.data(), 200, 3, counter_ticks());
    EXPECT_EQ(rate->reports.written, sequence.size() + 3);
    EXPECT_EQ(rate->distinct.written, distinct + 1);
    count_hid_reports(rate, batch.data(), 0, 3, counter_ticks());
    count_hid_reports(rate, batch.data(), 200, 0, counter_ticks());
    EXPECT_EQ(rate->reports.written, sequence.size() + 3);
}

TEST_F(ReportRateTest, XInputCountsPacketNumberStepsFromTheFirstPoll) {
    count_xinput_packet(rate, 1000);
    EXPECT_EQ(rate->reports.written, 0u) << "the first number is only a starting point";
    count_xinput_packet(rate, 1000);
    count_xinput_packet(rate, 1003);
    EXPECT_EQ(rate->reports.written, 3u);
    count_xinput_packet(rate, 0xFFFFFFFFu);  // a new count after a reconnect, not four billion changes
    EXPECT_EQ(rate->reports.written, 3u);
    count_xinput_packet(rate, 1);  // the number wraps: two steps
    EXPECT_EQ(rate->reports.written, 5u);
    const report_rate_summary summary = read_report_rate(rate);
    EXPECT_EQ(summary.xinput, 1);
    EXPECT_EQ(summary.reports, 5u);
    EXPECT_EQ(summary.standard_hz, 0);

    const bool shown_zero = readout_is_zero(summary);
    reset_report_rate(rate);
    EXPECT_EQ(read_report_rate(rate).xinput, 0);
    EXPECT_EQ(rate->reports.written, 0u);
    EXPECT_TRUE(report_rate_moving(rate, shown_zero, counter_ticks())) << "the 5 on the view is still to be replaced by 0";
    count_xinput_packet(rate, 7);
    EXPECT_EQ(rate->reports.written, 0u) << "after a reset the next number is a starting point again";
}

TEST_F(ReportRateTest, XInputPollsOfThePadCountItsChanges) {
    monitor_state* st = new monitor_state();
    winsim::install_xinput("xinput1_4.dll");
    winsim::set_pad(0, true);
    discover_controller(st);
    ASSERT_EQ(st->input_source, input_source::xinput);
    sample_input(st, nullptr);
    XINPUT_GAMEPAD pad = {};
    for (int k = 1; k <= 30; ++k) {
        pad.sThumbLX = static_cast<SHORT>(k * 100);
        winsim::set_pad(0, true, pad);
        winsim::advance(16);
        sample_input(st, nullptr);
        winsim::advance(16);
        sample_input(st, nullptr);  // a poll without a change counts nothing
    }
    const report_rate_summary summary = read_report_rate(&st->report_rate);
    EXPECT_EQ(summary.reports, 30u);
    ASSERT_LT(32 * 30, 1000) << "all of them inside the readout's second";
    winsim::advance(1000 - 32 * 30 + 16);
    EXPECT_EQ(read_report_rate(&st->report_rate).reports, 29u) << "the first change is more than a second old";
    char line[96];
    format_report_rate(line, sizeof(line), summary);
    EXPECT_STREQ(line, "XInput: 30 changes/s (at least)");
    release_resources(st);
    delete st;
}

TEST_F(ReportRateTest, AnXInputPadIsLabelledAsOneBeforeItsFirstChange) {
    monitor_state* st = new monitor_state();
    winsim::install_xinput("xinput1_4.dll");
    winsim::set_pad(0, true);
    ASSERT_NE(test_support::open_main_window(st), nullptr);
    discover_controller(st);
    ShowWindow(st->hwnd, SW_SHOW);
    winsim::pump();
    bool found = false;
    for (const winsim::text_run& run : winsim::frame_texts(st->hwnd)) {
        found = found || run.text == "XInput: 0 changes/s (at least)";
    }
    EXPECT_TRUE(found);
    DestroyWindow(st->hwnd);
    winsim::pump();
    delete st;
}

// ---- On the main view ------------------------------------------------------------------------

class ReportRateViewTest : public ::testing::Test {
protected:
    monitor_state* state = nullptr;
    test_support::scoped_work_dir work_dir;
    HANDLE device = nullptr;
    test_support::synthetic_pad pad;

    void SetUp() override {
        winsim::reset();
        state = new monitor_state();
        pad.buttons = 4;
        pad.axes = {0x30, 0x31};
        device = winsim::add_hid_device(pad.descriptor(), "Rate Pad")[0];
        ASSERT_NE(test_support::open_main_window(state), nullptr);
        register_raw_input(state);
        discover_controller(state);
        init_mapping(&state->mapping);
        state->start_button_rect = {300, 550, 500, 590};
        state->best_rate = 10.0f;
        ASSERT_EQ(state->input_count, 6);
        ShowWindow(state->hwnd, SW_SHOW);
        ASSERT_NE(SetTimer(state->hwnd, 1, 16, nullptr), 0u);
        winsim::pump();
    }
    void TearDown() override {
        DestroyWindow(state->hwnd);
        winsim::pump();
        delete state;
        winsim::reset();
    }

    std::string rate_line() const {
        for (const winsim::text_run& run : winsim::frame_texts(state->hwnd)) {
            if (run.text.rfind("Reports: ", 0) == 0) return run.text;
        }
        return "(none)";
    }

    // Every 4 ms one WM_INPUT with four reports; the axis moves once per event.
    void stream(int ms, int* step) {
        for (int t = 0; t < ms; t += 4) {
            const bytes r = pad.report({}, {(*step)++ % 200, 0});
            winsim::send_reports(device, {r, r, r, r});
            winsim::advance(4);
            winsim::pump();
        }
    }
};

TEST_F(ReportRateViewTest, TheLineFollowsAStreamAndStopsRedrawingASecondAfterIt) {
    EXPECT_EQ(rate_line(), "Reports: 0/s, 0/s distinct");
    int step = 0;
    stream(1500, &step);
    // The counts are full, but they have not held a standard rate for a second yet.
    EXPECT_EQ(rate_line(), "Reports: 1000/s, 250/s distinct");
    stream(1000, &step);
    EXPECT_EQ(rate_line(), "Reports: 1000/s, 250/s distinct (250 Hz)");
    const winsim::text_run* run = nullptr;
    for (const winsim::text_run& r : winsim::frame_texts(state->hwnd)) {
        if (r.text == rate_line()) run = &r;
    }
    ASSERT_NE(run, nullptr);
    // Under the device text's two lines, in the main font, black.
    EXPECT_EQ(run->rect.top, 170 + 80 * 1 + 40);
    EXPECT_EQ(run->color, 0x000000u);
    EXPECT_EQ(run->height, -16);

    // Without reports the timer keeps the count falling, a new figure at most every quarter of
    // a second (the 0/s of the rest at once), reaches 0/s, then draws nothing more.
    const int frames_at_stop = winsim::frames_presented(state->hwnd);
    std::string line = rate_line();
    int changed_at = -1000;  // the figure shown at the stop was taken some time before it
    int figures = 0;
    for (int t = 16; t <= 1008; t += 16) {
        winsim::advance(16);
        winsim::pump();
        if (rate_line() == line) continue;
        line = rate_line();
        ++figures;
        if (line != "Reports: 0/s, 0/s distinct") {
            EXPECT_GE(t - changed_at, 240) << line;
        }
        changed_at = t;
    }
    EXPECT_EQ(rate_line(), "Reports: 0/s, 0/s distinct");
    EXPECT_GE(figures, 3) << "the count is seen falling";
    const int frames_to_zero = winsim::frames_presented(state->hwnd) - frames_at_stop;
    EXPECT_LE(frames_to_zero, 8);
    for (int t = 0; t < 2000; t += 16) {
        winsim::advance(16);
        winsim::pump();
    }
    EXPECT_EQ(winsim::frames_presented(state->hwnd) - frames_at_stop, frames_to_zero);
}

TEST_F(ReportRateViewTest, ReportsOfAnotherDeviceAreNotCounted) {
    const HANDLE other = winsim::add_hid_device(pad.descriptor(), "Other Pad")[0];
    for (int k = 0; k < 50; ++k) {
        winsim::send_report(other, pad.report({1}, {k, 0}));
        winsim::advance(2);
        winsim::pump();
    }
    EXPECT_EQ(rate_line(), "Reports: 0/s, 0/s distinct");
    EXPECT_EQ(state->report_rate.reports.written, 0u);
}

}  // namespace
