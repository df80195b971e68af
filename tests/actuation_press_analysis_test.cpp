// The press analysis: its figures and flags over tables of press stamps, its lines, and a
// whole test on winsim whose presses come on a scripted clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "actuation/press_analysis.h"
#include "app/actuation_run.h"
#include "app/main_window.h"
#include "support/input_support.h"
#include "support/work_dir.h"
#include "winsim/control.h"

namespace {

constexpr int64_t ms = winsim::performance_frequency / 1000;  // counter counts per millisecond

// Stamps from a first press at 0 and the gaps after it, in milliseconds.
std::vector<int64_t> from_gaps(const std::vector<double>& gaps_ms) {
    std::vector<int64_t> stamps = {0};
    double t = 0;
    for (double g : gaps_ms) {
        t += g;
        stamps.push_back(static_cast<int64_t>(t * static_cast<double>(ms)));
    }
    return stamps;
}

std::vector<int64_t> even(int presses, double gap_ms) {
    return from_gaps(std::vector<double>(static_cast<size_t>(presses - 1), gap_ms));
}

// A steady train of `presses` at gap_ms, where the presses numbered in `late` come late_ms late:
// the gap before each is longer and the one after it shorter by as much.
std::vector<int64_t> with_late_presses(int presses, double gap_ms, const std::vector<int>& late, double late_ms) {
    std::vector<double> gaps(static_cast<size_t>(presses - 1), gap_ms);
    for (int k : late) {
        gaps[static_cast<size_t>(k - 1)] += late_ms;
        gaps[static_cast<size_t>(k)] -= late_ms;
    }
    return from_gaps(gaps);
}

std::vector<int64_t> alternating(int presses, double a_ms, double b_ms) {
    std::vector<double> gaps;
    for (int k = 1; k < presses; ++k) gaps.push_back(k % 2 == 1 ? a_ms : b_ms);
    return from_gaps(gaps);
}

struct analysis_case {
    const char* name;
    std::vector<int64_t> stamps;
    int32_t report_hz;
    const char* line;
};

void PrintTo(const analysis_case& c, std::ostream* os) { *os << c.name; }

class PressAnalysisTable : public ::testing::TestWithParam<analysis_case> {};

TEST_P(PressAnalysisTable, FiguresAndFlags) {
    const analysis_case& c = GetParam();
    const press_analysis a = analyse_presses(c.stamps.data(), static_cast<uint32_t>(c.stamps.size()),
                                             winsim::performance_frequency, c.report_hz);
    char line[256];
    format_press_analysis(line, sizeof(line), a);
    EXPECT_STREQ(line, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, PressAnalysisTable,
    ::testing::Values(
        // Ten a second for five seconds: a press 1 s after another is outside its second.
        analysis_case{"even_10_per_s", even(50, 100), 1000,
                      "presses=50 best_1s=10 min_gap_ms=100.0 p10_gap_ms=100.0 median_gap_ms=100.0 p90_gap_ms=100.0 cv=0.0% flags=machine-steady"},
        analysis_case{"turbo_exactly_20_per_s", even(100, 50), 250,
                      "presses=100 best_1s=20 min_gap_ms=50.0 p10_gap_ms=50.0 median_gap_ms=50.0 p90_gap_ms=50.0 cv=0.0% flags=machine-steady"},
        // At 40 reports a second two reports take 50 ms: the controller set the pace.
        analysis_case{"turbo_at_two_report_periods", even(100, 50), 40,
                      "presses=100 best_1s=20 min_gap_ms=50.0 p10_gap_ms=50.0 median_gap_ms=50.0 p90_gap_ms=50.0 cv=0.0% "
                      "flags=machine-steady,rate-limited"},
        analysis_case{"just_over_two_report_periods", even(100, 50.1), 40,
                      "presses=100 best_1s=20 min_gap_ms=50.1 p10_gap_ms=50.1 median_gap_ms=50.1 p90_gap_ms=50.1 cv=0.0% flags=machine-steady"},
        // A hand: 110 and 130 ms in turn, 10 ms either side of 120.
        analysis_case{"human_jittered", from_gaps({110, 130, 110, 130, 110, 130, 110, 130, 110, 130}), 1000,
                      "presses=11 best_1s=9 min_gap_ms=110.0 p10_gap_ms=110.0 median_gap_ms=120.0 p90_gap_ms=130.0 cv=8.3% flags=none"},
        // 2.9% and 3.1% variation over ten gaps: 97.1/102.9 and 96.9/103.1 ms in turn.
        analysis_case{"steady_just_under_three_percent",
                      from_gaps({97.1, 102.9, 97.1, 102.9, 97.1, 102.9, 97.1, 102.9, 97.1, 102.9}), 0,
                      "presses=11 best_1s=10 min_gap_ms=97.1 p10_gap_ms=97.1 median_gap_ms=100.0 p90_gap_ms=102.9 cv=2.9% flags=machine-steady"},
        analysis_case{"just_over_three_percent",
                      from_gaps({96.9, 103.1, 96.9, 103.1, 96.9, 103.1, 96.9, 103.1, 96.9, 103.1}), 0,
                      "presses=11 best_1s=10 min_gap_ms=96.9 p10_gap_ms=96.9 median_gap_ms=100.0 p90_gap_ms=103.1 cv=3.1% flags=none"},
        // Four presses of a 20/s turbo 6 ms late, as a busy system delivers them: eight gaps of
        // 99 are off by 12%, the rest are even, and the pace is still a machine's. (A late press
        // starts a second that reaches the 20th press after it.)
        analysis_case{"turbo_with_four_late_presses", with_late_presses(100, 50, {10, 35, 60, 85}, 6), 0,
                      "presses=100 best_1s=21 min_gap_ms=44.0 p10_gap_ms=50.0 median_gap_ms=50.0 p90_gap_ms=50.0 "
                      "cv=3.4% flags=machine-steady"},
        // Ten late presses: more than the tenth that is left out, so no longer steady.
        analysis_case{"turbo_with_ten_late_presses",
                      with_late_presses(100, 50, {5, 14, 23, 32, 41, 50, 59, 68, 77, 86}, 6), 0,
                      "presses=100 best_1s=21 min_gap_ms=44.0 p10_gap_ms=48.8 median_gap_ms=50.0 p90_gap_ms=51.2 "
                      "cv=5.4% flags=none"},
        // Spread evenly, 4% stays 4% without its extremes: a steady hand is still a hand.
        analysis_case{"even_spread_of_four_percent", alternating(21, 96, 104), 0,
                      "presses=21 best_1s=10 min_gap_ms=96.0 p10_gap_ms=96.0 median_gap_ms=100.0 p90_gap_ms=104.0 "
                      "cv=4.0% flags=none"},
        analysis_case{"nine_even_gaps_are_too_few", even(10, 100), 0,
                      "presses=10 best_1s=10 min_gap_ms=100.0 p10_gap_ms=100.0 median_gap_ms=100.0 p90_gap_ms=100.0 cv=0.0% flags=none"},
        analysis_case{"bounce_pair_4_ms_apart", from_gaps({4, 196, 200}), 1000,
                      "presses=4 best_1s=4 min_gap_ms=4.0 p10_gap_ms=42.4 median_gap_ms=196.0 p90_gap_ms=199.2 cv=68.6% flags=bounce?"},
        analysis_case{"gap_of_10_ms_is_no_bounce", from_gaps({10, 190}), 0,
                      "presses=3 best_1s=3 min_gap_ms=10.0 p10_gap_ms=28.0 median_gap_ms=100.0 p90_gap_ms=172.0 cv=90.0% flags=none"},
        analysis_case{"one_press", {123 * ms}, 1000,
                      "presses=1 best_1s=1 min_gap_ms=n/a p10_gap_ms=n/a median_gap_ms=n/a p90_gap_ms=n/a cv=n/a flags=none"},
        analysis_case{"two_presses", from_gaps({250}), 1000,
                      "presses=2 best_1s=2 min_gap_ms=250.0 p10_gap_ms=250.0 median_gap_ms=250.0 p90_gap_ms=250.0 cv=0.0% flags=none"},
        analysis_case{"two_presses_a_second_apart", from_gaps({1000}), 0,
                      "presses=2 best_1s=1 min_gap_ms=1000.0 p10_gap_ms=1000.0 median_gap_ms=1000.0 p90_gap_ms=1000.0 cv=0.0% flags=none"},
        // The last two presses came in one event and share its stamp.
        analysis_case{"ends_with_no_gap", from_gaps({100, 100, 0}), 1000,
                      "presses=4 best_1s=4 min_gap_ms=0.0 p10_gap_ms=20.0 median_gap_ms=100.0 p90_gap_ms=100.0 cv=70.7% flags=bounce?,rate-limited"},
        analysis_case{"no_presses", {}, 1000,
                      "presses=0 best_1s=0 min_gap_ms=n/a p10_gap_ms=n/a median_gap_ms=n/a p90_gap_ms=n/a cv=n/a flags=none"}),
    [](const ::testing::TestParamInfo<analysis_case>& p) { return std::string(p.param.name); });

TEST(PressFigures, TheViewsTwoLinesCarryTheSameFigures) {
    const std::vector<int64_t> turbo = even(30, 50);
    press_analysis a = analyse_presses(turbo.data(), 30, winsim::performance_frequency, 40);
    char text[192];
    format_press_figures(text, sizeof(text), a);
    EXPECT_STREQ(text,
                 "Presses 30, best second 20, gaps: shortest 50.0 ms, median 50.0 ms, variation 0.0%\n"
                 "Flags: machine-steady, rate-limited");
    a = analyse_presses(turbo.data(), 1, winsim::performance_frequency, 40);
    format_press_figures(text, sizeof(text), a);
    EXPECT_STREQ(text, "Presses 1, best second 1, no gaps to measure\nFlags: none");
    char small[20];
    format_press_analysis(small, sizeof(small), a);
    EXPECT_STREQ(small, "presses=1 best_1s=1");
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

TEST(PressStamps, TheBestSecondCoversEveryPressAndTheRingKeepsTheLatest) {
    auto presses = std::make_unique<press_stamps>();
    clear_press_stamps(presses.get());
    // 500 a second for 100 s, then 2000 a second for the last 5000 presses.
    int64_t t = 0;
    for (int k = 0; k < 50000; ++k, t += 2 * ms) add_press_stamp(presses.get(), t, winsim::performance_frequency);
    EXPECT_EQ(presses->best_1s, 500);
    for (int k = 0; k < 5000; ++k, t += ms / 2) add_press_stamp(presses.get(), t, winsim::performance_frequency);
    EXPECT_EQ(presses->count, 55000u);
    EXPECT_EQ(presses->best_1s, 2000);

    ASSERT_EQ(order_press_stamps(presses.get()), max_press_stamps);
    // Oldest first: 3192 of the 2 ms train (the last of them 2 ms before the first fast one),
    // then the 5000 of the fast one.
    for (uint32_t k = 1; k < max_press_stamps; ++k) {
        const int64_t gap = presses->stamps[k] - presses->stamps[k - 1];
        ASSERT_EQ(gap, k <= 3192 ? 2 * ms : ms / 2) << k;
    }
    EXPECT_EQ(presses->stamps[max_press_stamps - 1], t - ms / 2);
}

TEST(PressStamps, FewerThanTheRingHoldsStayInPlace) {
    auto presses = std::make_unique<press_stamps>();
    clear_press_stamps(presses.get());
    for (int64_t k = 0; k < 30; ++k) add_press_stamp(presses.get(), k * 50 * ms, winsim::performance_frequency);
    EXPECT_EQ(presses->best_1s, 20);
    ASSERT_EQ(order_press_stamps(presses.get()), 30u);
    EXPECT_EQ(presses->stamps[0], 0);
    EXPECT_EQ(presses->stamps[29], 29 * 50 * ms);
}

TEST(PressStamps, ATestOfMorePressesThanStampsSaysWhatItsGapsCover) {
    test_support::scoped_work_dir work_dir;
    winsim::reset();
    auto state = std::make_unique<monitor_state>();
    std::memset(state.get(), 0, sizeof(monitor_state));
    state->test_ready = 1;
    // 100,000 presses of a machine, 1000 a second, then 20,000 at 4000 a second.
    for (int k = 0; k < 120000; ++k) {
        observe_actuation(state.get(), 0, 0, 1);
        winsim::advance_us(k < 100000 ? 1000 : 250);
    }
    ::testing::internal::CaptureStdout();
    finish_test(state.get());
    const std::vector<std::string> lines = lines_of(::testing::internal::GetCapturedStdout());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1],
              "Press analysis: presses=120000 best_1s=4000 min_gap_ms=0.2 p10_gap_ms=0.2 median_gap_ms=0.2 "
              "p90_gap_ms=0.2 cv=0.0% gaps_of_last=8192 flags=machine-steady,bounce?");
    char figures[192];
    format_press_figures(figures, sizeof(figures), state->press_log.last_analysis);
    EXPECT_STREQ(figures,
                 "Presses 120000, best second 4000, gaps: shortest 0.2 ms, median 0.2 ms, variation 0.0%\n"
                 "Flags: machine-steady, bounce? (gaps of the last 8192 presses)");
    winsim::reset();
}

// The busiest second early in a test longer than the ring holds is still the test's best, and
// the next test's best second is its own.
TEST(PressStamps, TheBestSecondIsTheWholeTestsAndOnlyThatTests) {
    test_support::scoped_work_dir work_dir;
    winsim::reset();
    auto state = std::make_unique<monitor_state>();
    std::memset(state.get(), 0, sizeof(monitor_state));
    const auto run_test = [&state](int fast, int slow) {
        state->test_ready = 1;
        for (int k = 0; k < fast + slow; ++k) {
            observe_actuation(state.get(), 0, 0, 1);
            winsim::advance_us(k < fast ? 250 : 1000);
        }
        ::testing::internal::CaptureStdout();
        finish_test(state.get());
        ::testing::internal::GetCapturedStdout();
        return state->press_log.last_analysis.best_1s;
    };
    // 4000 a second for two seconds, then 10,000 at 1000 a second: the ring keeps only slow ones.
    EXPECT_EQ(run_test(8000, 10000), 4000);
    EXPECT_EQ(run_test(0, 30), 30);
    winsim::reset();
}

// ---- A whole test on winsim ------------------------------------------------------------------

class PressAnalysisRun : public ::testing::Test {
protected:
    test_support::scoped_work_dir work_dir;
    test_support::synthetic_pad pad;
    HANDLE device = nullptr;

    void SetUp() override {
        winsim::reset();
        winsim::on_loop_ran_dry([] { ADD_FAILURE() << "the message loop idled with nothing left to play"; });
        pad.buttons = 2;
        device = winsim::add_hid_device(pad.descriptor(), "Turbo Pad")[0];
    }
    void TearDown() override { winsim::reset(); }

    static HWND main_window() { return winsim::find_window("VantorelClass", "Vantorel"); }
    static monitor_state* state() {
        return reinterpret_cast<monitor_state*>(GetWindowLongPtrW(main_window(), GWLP_USERDATA));
    }
    static const winsim::text_run* text_starting(const std::string& start) {
        for (const winsim::text_run& run : winsim::frame_texts(main_window())) {
            if (run.text.rfind(start, 0) == 0) return &run;
        }
        return nullptr;
    }

    // Button 1 goes down and, half a gap later, up again; then the other half passes.
    void script_presses(int presses, uint64_t gap_us) {
        for (int k = 0; k < presses; ++k) {
            winsim::script([this, gap_us] {
                winsim::send_report(device, pad.report({1}));
                winsim::advance_us(gap_us / 2);
            });
            winsim::script([this, gap_us] {
                winsim::send_report(device, pad.report({}));
                winsim::advance_us(gap_us - gap_us / 2);
            });
        }
    }
    // Time passes in frame-timer steps until the running test has ended.
    static void script_until_idle(int steps) {
        for (int k = 0; k < steps; ++k) winsim::script([] { winsim::advance(16); });
    }
};

TEST_F(PressAnalysisRun, ATurboAtTwentyASecondIsCalledMachineSteadyAndTheFiguresStayUntilTheNextTest) {
    std::string figures_after_test, figures_while_armed, figures_while_running;
    RECT figures_rect = {};
    COLORREF figures_color = 0;
    winsim::script([] { winsim::post_click(main_window(), 400, 570); });
    script_presses(30, 50000);
    script_until_idle(300);  // 3.5 s of the test left, and some frames past its end
    winsim::script([&] {
        const winsim::text_run* run = text_starting("Presses ");
        if (run != nullptr) {
            figures_after_test = run->text;
            figures_rect = run->rect;
            figures_color = run->color;
        }
        winsim::post_click(main_window(), 400, 570);
    });
    winsim::script([&] {
        const winsim::text_run* run = text_starting("Presses ");
        figures_while_armed = run != nullptr ? run->text : "(none)";
        winsim::send_report(device, pad.report({2}));
        winsim::advance(16);
    });
    winsim::script([&] {
        const winsim::text_run* run = text_starting("Presses ");
        figures_while_running = run != nullptr ? run->text : "(none)";
        EXPECT_EQ(state()->press_log.last_analysis_valid, 0) << "the next test has started";
    });
    winsim::script([] { winsim::close_window(main_window()); });

    ::testing::internal::CaptureStdout();
    ASSERT_EQ(winsim::run_winmain(), 0);
    const std::vector<std::string> lines = lines_of(::testing::internal::GetCapturedStdout());

    // 60 reports in 1.5 s, each a change: the pad's report rate is not known, so no rate-limited.
    const std::vector<std::string> want = {
        "Controller: Turbo Pad",
        "Mouse click: test_ready=0",
        "Start button clicked",
        "start_test called: test_running=0, test_ready=0",
        "start_test finished: test_ready=1, test_running=0",
        "Test complete: count=30",
        "Press analysis: presses=30 best_1s=20 min_gap_ms=50.0 p10_gap_ms=50.0 median_gap_ms=50.0 p90_gap_ms=50.0 cv=0.0% flags=machine-steady",
        "Test states reset: test_ready=0, test_running=0",
        "Mouse click: test_ready=0",
        "Start button clicked",
        "start_test called: test_running=0, test_ready=0",
        "start_test finished: test_ready=1, test_running=0",
    };
    EXPECT_EQ(lines, want);
    const std::string figures =
        "Presses 30, best second 20, gaps: shortest 50.0 ms, median 50.0 ms, variation 0.0%\nFlags: machine-steady";
    EXPECT_EQ(figures_after_test, figures);
    // Under the last result line {20, 600, 760, 630}, two lines, centred, in black.
    EXPECT_EQ(figures_rect.left, 20);
    EXPECT_EQ(figures_rect.top, 630);
    EXPECT_EQ(figures_rect.right, 760);
    EXPECT_EQ(figures_rect.bottom, 670);
    EXPECT_EQ(figures_color, 0x000000u);
    EXPECT_EQ(figures_while_armed, figures);
    EXPECT_EQ(figures_while_running, "(none)");

    // The score file holds the count and nothing of the analysis.
    std::ifstream in("top_scores.bin", std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 168u);
    score_table table;
    std::memcpy(&table, file.data(), sizeof(table));
    EXPECT_EQ(table.entries[0].count, 30);
    EXPECT_EQ(table.entries[0].reserved, 0u);
    EXPECT_EQ(table.entry_count, 10);
    EXPECT_EQ(table.reserved, 0u);
}

}  // namespace
