// The saved report: its lines as a person and a script read them, and its file replaced in one
// move or left as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_report.h"
#include "support/work_dir.h"
#include "winsim/control.h"

namespace {

std::string timing_line(const char* which, const interval_figures& f) {
    char line[256];
    format_timing_line(line, sizeof(line), which, f);
    return line;
}

TEST(AnalysisReportLines, TimingSticksAndValues) {
    interval_figures f = {};
    f.intervals = 999;
    f.median_ms = 8.0;
    f.p1_ms = 7.0;
    f.p99_ms = 9.004;
    f.max_ms = 40.0;
    f.hiccups = 1;
    EXPECT_EQ(timing_line("all", f), "reports: all median_ms=8.00 p1_ms=7.00 p99_ms=9.00 max_ms=40.00 hiccups=1");
    EXPECT_EQ(timing_line("changed", interval_figures{}),
              "reports: changed median_ms=n/a p1_ms=n/a p99_ms=n/a max_ms=n/a hiccups=0");

    stick_figures s = {};
    s.rest_known = 1;
    s.rest_x_percent = 8.04;
    s.rest_y_percent = -5.0;
    s.wander_percent = 0.31;
    s.deadzone_percent = 11.43;
    s.step = 1;
    s.outline.sectors_reached = 72;
    s.outline.circularity_percent = 1.24;
    char line[256];
    format_stick_line(line, sizeof(line), "L-Stick X", "L-Stick Y", s);
    EXPECT_STREQ(line, "stick L-Stick X/L-Stick Y: rest_x=8.0% rest_y=-5.0% wander=0.3% circularity=1.2% "
                       "sectors=72/72 deadzone=11.4% step=1");
    // No sign on what shows as nothing, on either axis; a sign on what shows as something.
    const struct {
        double percent;
        const char* shown;
    } signs[] = {{-0.04, "0.0"}, {-0.0499, "0.0"}, {-0.0, "0.0"}, {0.04, "0.0"}, {-0.06, "-0.1"}, {0.06, "0.1"}};
    for (const auto& c : signs) {
        for (int axis = 0; axis < 2; ++axis) {
            stick_figures t = s;
            t.rest_x_percent = axis == 0 ? c.percent : 1.0;
            t.rest_y_percent = axis == 1 ? c.percent : 1.0;
            format_stick_line(line, sizeof(line), "R", "R", t);
            const std::string want = axis == 0 ? std::string("rest_x=") + c.shown + "% rest_y=1.0%"
                                               : std::string("rest_x=1.0% rest_y=") + c.shown + "%";
            EXPECT_NE(std::string(line).find(want), std::string::npos) << line;
        }
    }
    format_stick_line(line, sizeof(line), "AXIS48", "AXIS49", stick_figures{});
    EXPECT_STREQ(line, "stick AXIS48/AXIS49: rest_x=n/a rest_y=n/a wander=n/a circularity=n/a sectors=0/72 "
                       "deadzone=n/a step=n/a");

    format_value_line(line, sizeof(line), "Left Trigger", value_figures{1, 0, 255, 0, 1, 0});
    EXPECT_STREQ(line, "value Left Trigger: min=0 max=255 rest=0 low_end=yes high_end=no");
    format_value_line(line, sizeof(line), "AXIS50", value_figures{0, 0, 0, 128, 0, 0});
    EXPECT_STREQ(line, "value AXIS50: min=n/a max=n/a rest=128 low_end=no high_end=no");
}

TEST(AnalysisReportText, EveryStickAndValueInOrder) {
    analysis_state* a = new analysis_state();
    a->stick_count = 2;
    std::snprintf(a->stick_names[0][0], analysis_name_size, "L-Stick X");
    std::snprintf(a->stick_names[0][1], analysis_name_size, "L-Stick Y");
    std::snprintf(a->stick_names[1][0], analysis_name_size, "R-Stick X");
    std::snprintf(a->stick_names[1][1], analysis_name_size, "R-Stick Y");
    a->value_count = 1;
    std::snprintf(a->value_names[0], analysis_name_size, "Left Trigger");
    a->values[0].range_max = 255;
    analysis_report r = {};
    r.device_line = "Device: XInput Controller (user 0)";
    r.analysis = a;
    char text[4096];
    const size_t n = format_analysis_report(text, sizeof(text), r);
    EXPECT_EQ(n, std::string(text).size());
    std::istringstream lines(text);
    std::vector<std::string> keys;
    for (std::string line; std::getline(lines, line);) keys.push_back(line.substr(0, line.find(':')));
    EXPECT_EQ(keys, (std::vector<std::string>{"device", "reports", "reports", "stick L-Stick X/L-Stick Y",
                                              "stick R-Stick X/R-Stick Y", "value Left Trigger", "press"}));
    EXPECT_NE(std::string(text).find("press: none\n"), std::string::npos);
    EXPECT_EQ(std::string(text).rfind("device: Device: XInput Controller (user 0)\n", 0), 0u);

    // A buffer too small holds what fits, terminated.
    char small[40];
    const size_t m = format_analysis_report(small, sizeof(small), r);
    EXPECT_EQ(m, sizeof(small) - 1);
    EXPECT_EQ(std::string(small), std::string(text).substr(0, sizeof(small) - 1));
    delete a;
}

std::string read_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AnalysisReportFile, ReplacedInOneMoveOrLeftAsItWas) {
    winsim::reset();
    test_support::scoped_work_dir dir;
    const std::string first = "device: one\n";
    ASSERT_EQ(save_analysis_report(first.data(), first.size()), file_replace_result::replaced);
    EXPECT_EQ(read_file("vantorel-report.txt"), first);
    EXPECT_EQ(winsim::file_log(), (std::vector<std::string>{"commit vantorel-report.txt.tmp",
                                                            "move vantorel-report.txt.tmp vantorel-report.txt"}));

    const std::string second = "device: two\n";
    winsim::fail_nth(winsim::api::MoveFileExA, 1, ERROR_ACCESS_DENIED);
    EXPECT_EQ(save_analysis_report(second.data(), second.size()), file_replace_result::failed);
    EXPECT_EQ(read_file("vantorel-report.txt"), first);
    EXPECT_FALSE(std::ifstream("vantorel-report.txt.tmp").good()) << "no temporary file left behind";

    winsim::fail_nth(winsim::api::commit, 1, ERROR_ACCESS_DENIED);
    EXPECT_EQ(save_analysis_report(second.data(), second.size()), file_replace_result::failed);
    EXPECT_EQ(read_file("vantorel-report.txt"), first);

    ASSERT_EQ(save_analysis_report(second.data(), second.size()), file_replace_result::replaced);
    EXPECT_EQ(read_file("vantorel-report.txt"), second);
}

// Wine's rename replaces a read-only file where Windows refuses: the helper must not lean on
// either and leave such a file alone, not even writing its temporary file.
TEST(AnalysisReportFile, AReadOnlyReportIsNeitherWrittenNorReplaced) {
    winsim::reset();
    test_support::scoped_work_dir dir;
    const std::string kept = "device: kept\n";
    ASSERT_EQ(save_analysis_report(kept.data(), kept.size()), file_replace_result::replaced);
    ASSERT_TRUE(SetFileAttributesA("vantorel-report.txt", FILE_ATTRIBUTE_READONLY));
    const size_t logged = winsim::file_log().size();

    const std::string other = "device: other\n";
    EXPECT_EQ(save_analysis_report(other.data(), other.size()), file_replace_result::read_only);
    EXPECT_EQ(read_file("vantorel-report.txt"), kept);
    EXPECT_EQ(GetFileAttributesA("vantorel-report.txt"), DWORD{FILE_ATTRIBUTE_READONLY});
    EXPECT_EQ(winsim::file_log().size(), logged) << "nothing committed or moved";
    EXPECT_FALSE(std::ifstream("vantorel-report.txt.tmp").good());
}

}  // namespace
