// The score table: its insertion rule and top rate as plain computations, and top_scores.bin
// as load_scores reads it and record_score rewrites it, each test in a fresh working directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>


#include "actuation/score_rules.h"
#include "app/actuation_run.h"
#include "support/work_dir.h"
#include "winsim/control.h"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<unsigned char>;

constexpr int64_t row_time_base = 1000;

// A table on the heap, so that a read or write past its 168 bytes is caught by ASan.
std::unique_ptr<score_table> table_of(const std::vector<int32_t>& counts, int32_t entry_count) {
    auto table = std::make_unique<score_table>();
    std::memset(table.get(), 0, sizeof(score_table));
    for (size_t k = 0; k < counts.size(); ++k) {
        table->entries[k].count = counts[k];
        table->entries[k].time = row_time_base + static_cast<int64_t>(k);
    }
    table->entry_count = entry_count;
    return table;
}

std::vector<int32_t> all_counts(const score_table& table) {
    std::vector<int32_t> counts;
    for (const score_entry& e : table.entries) {
        counts.push_back(e.count);
    }
    return counts;
}

std::vector<int32_t> padded(std::vector<int32_t> counts) {
    counts.resize(max_scores, 0);
    return counts;
}

std::vector<int32_t> repeat(int32_t count, size_t n) {
    return std::vector<int32_t>(n, count);
}

bytes image_of(const score_table& table) {
    bytes image(sizeof(score_table));
    std::memcpy(image.data(), &table, sizeof(score_table));
    return image;
}

bytes read_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const char* name, const bytes& content) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
}

// Little-endian fields, decoded byte by byte so the test does not lean on the host's layout.
uint32_t le32(const bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
int64_t le64(const bytes& b, size_t at) {
    return static_cast<int64_t>(static_cast<uint64_t>(le32(b, at)) | static_cast<uint64_t>(le32(b, at + 4)) << 32);
}

// ---- The insertion rule ----------------------------------------------------------------------

struct insert_case {
    const char* name;
    std::vector<int32_t> rows;
    int32_t entry_count;
    int32_t count;
    int want_row;
    std::vector<int32_t> want_rows;
    int32_t want_entry_count;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const insert_case& c, std::ostream* os) {
    *os << c.name;
}

class InsertResultTest : public ::testing::TestWithParam<insert_case> {};

TEST_P(InsertResultTest, ResultTakesItsRow) {
    const insert_case& tc = GetParam();
    auto table = table_of(tc.rows, tc.entry_count);
    EXPECT_EQ(insert_result(table.get(), tc.count, 99), tc.want_row);
    EXPECT_EQ(all_counts(*table), padded(tc.want_rows));
    EXPECT_EQ(table->entry_count, tc.want_entry_count);
    if (tc.want_row >= 0) {
        EXPECT_EQ(table->entries[tc.want_row].time, 99);
    }
}

const std::vector<int32_t> descending = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10};

INSTANTIATE_TEST_SUITE_P(
    Scores, InsertResultTest,
    ::testing::Values(
        insert_case{"default_table_keeps_out_13", repeat(13, 10), 10, 13, -1, repeat(13, 10), 10},
        insert_case{"default_table_takes_14_first", repeat(13, 10), 10, 14, 0,
                    {14, 13, 13, 13, 13, 13, 13, 13, 13, 13}, 10},
        insert_case{"equal_count_goes_after_its_peers", {20, 15, 15, 13, 13, 13, 13, 13, 13, 13}, 10, 15, 3,
                    {20, 15, 15, 15, 13, 13, 13, 13, 13, 13}, 10},
        insert_case{"full_table_drops_its_last_row", descending, 10, 55, 5, {100, 90, 80, 70, 60, 55, 50, 40, 30, 20},
                    10},
        insert_case{"full_table_replaces_its_last_row", descending, 10, 11, 9,
                    {100, 90, 80, 70, 60, 50, 40, 30, 20, 11}, 10},
        insert_case{"full_table_keeps_out_its_last_count", descending, 10, 10, -1, descending, 10},
        insert_case{"short_table_appends_below_greater_rows", {30, 20}, 2, 10, 2, {30, 20, 10}, 3},
        insert_case{"short_table_inserts_in_the_middle", {30, 20}, 2, 25, 1, {30, 25, 20}, 3},
        insert_case{"nine_rows_grow_to_ten", {9, 8, 7, 6, 5, 4, 3, 2, 1}, 9, 5, 5, {9, 8, 7, 6, 5, 5, 4, 3, 2, 1}, 10},
        insert_case{"empty_table_takes_its_first_row", {}, 0, 7, 0, {7}, 1},
        insert_case{"counts_compare_signed", {0, -3}, 2, -1, 1, {0, -1, -3}, 3},
        // An entry_count the program never writes is a full table, on either side of the range:
        // every row is kept and the best one stays on top.
        insert_case{"entry_count_11_is_a_full_table", repeat(13, 10), 11, 14, 0,
                    {14, 13, 13, 13, 13, 13, 13, 13, 13, 13}, 10},
        insert_case{"huge_entry_count_is_a_full_table", repeat(13, 10), INT32_MAX, 13, -1, repeat(13, 10), 10},
        insert_case{"entry_count_minus_1_is_a_full_table", descending, -1, 55, 5,
                    {100, 90, 80, 70, 60, 55, 50, 40, 30, 20}, 10},
        insert_case{"most_negative_entry_count_is_a_full_table", descending, INT32_MIN, 7, -1, descending, 10}),
    [](const ::testing::TestParamInfo<insert_case>& param_info) { return param_info.param.name; });

TEST(InsertResult, RowsMoveWholeAndTheTakenRowKeepsItsReservedWord) {
    auto table = table_of({40, 30, 20, 10}, 4);
    for (int k = 0; k < max_scores; ++k) {
        table->entries[k].reserved = 0xA0u + static_cast<uint32_t>(k);
    }
    table->reserved = 0xCAFEF00Du;
    ASSERT_EQ(insert_result(table.get(), 25, 5555), 2);

    const int32_t counts[] = {40, 30, 25, 20, 10};
    const uint32_t reserved[] = {0xA0, 0xA1, 0xA2, 0xA2, 0xA3, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9};
    const int64_t times[] = {1000, 1001, 5555, 1002, 1003};
    for (int k = 0; k < max_scores; ++k) {
        SCOPED_TRACE(k);
        if (k < 5) {
            EXPECT_EQ(table->entries[k].count, counts[k]);
            EXPECT_EQ(table->entries[k].time, times[k]);
        }
        EXPECT_EQ(table->entries[k].reserved, reserved[k]);
    }
    EXPECT_EQ(table->entry_count, 5);
    EXPECT_EQ(table->reserved, 0xCAFEF00Du);
}

// ---- The top rate ---------------------------------------------------------------------------

TEST(TableBestRate, TenOrTheBestRowInUse) {
    struct row {
        std::vector<int32_t> counts;
        int32_t entry_count;
        float best;
    };
    const row rows[] = {
        {repeat(13, 10), 10, 10.0f},
        {{50}, 1, 10.0f},  // 50 / 5 is not above 10
        {{51}, 1, 10.2f},
        {{55, 60, 20}, 3, 12.0f},  // a file need not be sorted; every row in use is looked at
        {{-100}, 1, 10.0f},
        {{100, 100}, 0, 10.0f},  // rows past entry_count are not read
        {{100, 100}, -5, 20.0f},  // out of range: every row is looked at
        {{100, 100}, INT32_MIN, 20.0f},
        {repeat(60, 10), 11, 12.0f},
        {repeat(60, 10), INT32_MAX, 12.0f},
    };
    for (const row& r : rows) {
        auto table = table_of(r.counts, r.entry_count);
        EXPECT_EQ(table_best_rate(*table), r.best) << "entry_count " << r.entry_count;
    }
}

TEST(ResultRate, IsTheCountOverFiveInSinglePrecision) {
    EXPECT_EQ(result_rate(0), 0.0f);
    EXPECT_EQ(result_rate(51), 10.2f);
    EXPECT_EQ(result_rate(-7), -1.4f);
    // INT32_MAX is 2147483648 as a float, and a fifth of that is 429496729.6, whose nearest
    // float is 429496736.
    EXPECT_EQ(result_rate(INT32_MAX), 429496736.0f);
}

// ---- load_scores and record_score on top_scores.bin ------------------------------------------

class ScoreFileTest : public ::testing::Test {
protected:
    monitor_state state = {};
    test_support::scoped_work_dir work_dir;

    void SetUp() override { winsim::reset(); }

    // Results a second apart from `first` while the file is held, then, once it is free, a
    // result of 1 that saves them.
    void record_while_locked(const std::vector<int32_t>& results, int64_t first) {
        ::testing::internal::CaptureStdout();
        int64_t second = first;
        for (int32_t r : results) {
            winsim::set_calendar(second++);
            record_score(&state, r);
        }
        winsim::release_file("top_scores.bin");
        winsim::set_calendar(second);
        record_score(&state, 1);
        ::testing::internal::GetCapturedStdout();
    }

    // What is on disk is exactly the table in memory.
    void expect_file_is_table() {
        EXPECT_EQ(read_file("top_scores.bin"), image_of(state.score_table));
        EXPECT_FALSE(fs::exists("top_scores.bin.tmp"));
    }
};

TEST_F(ScoreFileTest, NoFileGivesTenDefaultRowsAndWritesNothing) {
    winsim::set_calendar(1600000000);
    state.current_rate = 3.0f;
    state.smoothed_rate = 4.0f;
    ::testing::internal::CaptureStdout();
    load_scores(&state);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    EXPECT_EQ(state.score_table.entry_count, 10);
    for (const score_entry& e : state.score_table.entries) {
        EXPECT_EQ(e.count, 13);
        EXPECT_EQ(e.time, 1600000000);
        EXPECT_EQ(e.reserved, 0u);
    }
    EXPECT_EQ(state.score_table.reserved, 0u);
    EXPECT_EQ(state.best_rate, 10.0f);
    EXPECT_EQ(state.current_rate, 0.0f);
    EXPECT_EQ(state.smoothed_rate, 0.0f);
    EXPECT_FALSE(fs::exists("top_scores.bin"));
}

TEST_F(ScoreFileTest, DefaultTableIsRewrittenEvenWhenTheResultIsNotEntered) {
    load_scores(&state);
    const bytes before = image_of(state.score_table);
    ::testing::internal::CaptureStdout();
    record_score(&state, 13);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(image_of(state.score_table), before);
    expect_file_is_table();

    winsim::set_calendar(1700000500);
    record_score(&state, 14);
    EXPECT_EQ(state.score_table.entries[0].count, 14);
    EXPECT_EQ(state.score_table.entries[0].time, 1700000500);
    EXPECT_EQ(state.score_table.entries[9].count, 13);
    EXPECT_EQ(state.best_rate, 10.0f);
    expect_file_is_table();
}

TEST_F(ScoreFileTest, ResultRaisesTheTopRateOnlyWhenItIsHigher) {
    struct row {
        float best_before;
        int32_t count;
        float best_after;
    };
    const row rows[] = {
        {10.0f, 50, 10.0f},
        {10.0f, 51, 10.2f},
        {20.0f, 30, 20.0f},
        {0.0f, 3, 0.6f},  // after a short file the first result sets the scale
    };
    for (const row& r : rows) {
        load_scores(&state);
        state.best_rate = r.best_before;
        record_score(&state, r.count);
        EXPECT_EQ(state.best_rate, r.best_after) << r.count;
    }
}

TEST_F(ScoreFileTest, ResultNotEnteredStillRaisesTheTopRate) {
    write_file("top_scores.bin", image_of(*table_of(repeat(100, 10), 10)));
    load_scores(&state);
    EXPECT_EQ(state.best_rate, 20.0f);
    state.best_rate = 5.0f;  // as if the scale were lower; the result alone decides the raise
    record_score(&state, 60);
    EXPECT_EQ(state.score_table.entries[9].count, 100);
    EXPECT_EQ(state.best_rate, 12.0f);
}

TEST_F(ScoreFileTest, ShortFileIsTakenAsFarAsItGoesAndLeavesTheTopRateAtZero) {
    auto source = table_of({70, 60, 50, 40, 30, 20, 10}, 7);
    for (score_entry& e : source->entries) {
        e.reserved = 0x11223344u;
    }
    const bytes full = image_of(*source);
    for (size_t length : {size_t{0}, size_t{100}, size_t{164}}) {
        SCOPED_TRACE(length);
        fs::remove("top_scores.bin");
        write_file("top_scores.bin", bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
        state = monitor_state{};
        state.current_rate = 1.0f;
        load_scores(&state);

        bytes want(sizeof(score_table), 0);
        std::copy(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length), want.begin());
        EXPECT_EQ(image_of(state.score_table), want);
        EXPECT_EQ(state.score_table.entry_count, length > 160 ? 7 : 0);
        EXPECT_EQ(state.best_rate, 0.0f);
        EXPECT_EQ(state.current_rate, 0.0f);

        record_score(&state, 7);
        EXPECT_EQ(state.best_rate, 1.4f);
        EXPECT_EQ(fs::file_size("top_scores.bin"), 168u);
        expect_file_is_table();
    }
}

TEST_F(ScoreFileTest, EmptyFileGivesAnEmptyTableWhoseFirstResultIsRowZero) {
    write_file("top_scores.bin", {});
    load_scores(&state);
    EXPECT_EQ(state.score_table.entry_count, 0);
    record_score(&state, 9);
    EXPECT_EQ(state.score_table.entry_count, 1);
    EXPECT_EQ(state.score_table.entries[0].count, 9);
    expect_file_is_table();
}

TEST_F(ScoreFileTest, WholeFileWithAnyEntryCountIsReadWithinTheTenRows) {
    struct row {
        const char* what;
        std::vector<int32_t> counts;
        int32_t entry_count;
        float best;
        int32_t result;
        int32_t want_row0;
        int32_t want_entry_count;
    };
    const row rows[] = {
        {"entry_count 0", repeat(100, 10), 0, 10.0f, 7, 7, 1},
        {"entry_count 10", {60, 55, 50, 45, 40, 35, 30, 25, 20, 15}, 10, 12.0f, 58, 60, 10},
        {"entry_count 11", repeat(60, 10), 11, 12.0f, 70, 70, 10},
        {"entry_count -1", repeat(100, 10), -1, 20.0f, 7, 100, 10},
        {"entry_count INT_MIN", repeat(100, 10), INT32_MIN, 20.0f, 7, 100, 10},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        write_file("top_scores.bin", image_of(*table_of(r.counts, r.entry_count)));
        state = monitor_state{};
        load_scores(&state);
        EXPECT_EQ(state.best_rate, r.best);
        EXPECT_EQ(state.score_table.entry_count, r.entry_count) << "the count is kept as read until a result";

        record_score(&state, r.result);
        EXPECT_EQ(state.score_table.entries[0].count, r.want_row0);
        EXPECT_EQ(state.score_table.entry_count, r.want_entry_count);
        expect_file_is_table();
    }
}

TEST_F(ScoreFileTest, LongerFileGivesItsFirst168BytesAndIsRewrittenAt168) {
    bytes content = image_of(*table_of({75, 70}, 2));
    const bytes table_part = content;
    content.resize(200, 0xEE);
    write_file("top_scores.bin", content);
    load_scores(&state);
    EXPECT_EQ(image_of(state.score_table), table_part);
    EXPECT_EQ(state.best_rate, 15.0f);

    record_score(&state, 72);
    EXPECT_EQ(fs::file_size("top_scores.bin"), 168u);
    expect_file_is_table();
}

TEST_F(ScoreFileTest, RewrittenFileHoldsEveryFieldLittleEndianWithReservedBytesKept) {
    auto source = table_of({40, 30, 20, 10}, 4);
    for (int k = 0; k < max_scores; ++k) {
        source->entries[k].reserved = 0xA0000000u + static_cast<uint32_t>(k);
    }
    source->reserved = 0xCAFEF00Du;
    write_file("top_scores.bin", image_of(*source));
    load_scores(&state);
    winsim::set_calendar(0x123456789ALL);
    record_score(&state, 25);

    const bytes file = read_file("top_scores.bin");
    ASSERT_EQ(file.size(), 168u);
    const int32_t counts[] = {40, 30, 25, 20, 10, 0, 0, 0, 0, 0};
    const uint32_t reserved[] = {0xA0000000, 0xA0000001, 0xA0000002, 0xA0000002, 0xA0000003,
                                 0xA0000005, 0xA0000006, 0xA0000007, 0xA0000008, 0xA0000009};
    const int64_t times[] = {1000, 1001, 0x123456789ALL, 1002, 1003, 0, 0, 0, 0, 0};
    for (size_t k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(static_cast<int32_t>(le32(file, 16 * k)), counts[k]);
        EXPECT_EQ(le32(file, 16 * k + 4), reserved[k]);
        EXPECT_EQ(le64(file, 16 * k + 8), times[k]);
    }
    EXPECT_EQ(le32(file, 160), 5u);
    EXPECT_EQ(le32(file, 164), 0xCAFEF00Du);
}

TEST_F(ScoreFileTest, WriteThatCannotBeDoneKeepsTheResultInMemory) {
    load_scores(&state);
    fs::create_directory("top_scores.bin");
    record_score(&state, 60);
    EXPECT_EQ(state.score_table.entries[0].count, 60);
    EXPECT_EQ(state.best_rate, 12.0f);
    EXPECT_TRUE(fs::is_directory("top_scores.bin"));
    EXPECT_FALSE(fs::exists("top_scores.bin.tmp"));

    // The next result tries again and then finds the way clear.
    fs::remove("top_scores.bin");
    record_score(&state, 61);
    EXPECT_EQ(state.score_table.entries[1].count, 60);
    expect_file_is_table();
}

TEST_F(ScoreFileTest, FailedReplaceLeavesThePreviousFileWhole) {
    load_scores(&state);
    record_score(&state, 20);
    const bytes previous = read_file("top_scores.bin");
    ASSERT_EQ(previous.size(), 168u);
    const int moves_before = winsim::calls(winsim::api::MoveFileExA);

    winsim::fail_nth(winsim::api::MoveFileExA, 1, ERROR_ACCESS_DENIED);
    record_score(&state, 30);
    EXPECT_EQ(winsim::calls(winsim::api::MoveFileExA), moves_before + 1);
    EXPECT_EQ(read_file("top_scores.bin"), previous);
    EXPECT_FALSE(fs::exists("top_scores.bin.tmp"));
    EXPECT_EQ(state.score_table.entries[0].count, 30);
    EXPECT_EQ(state.score_table.entries[1].count, 20);

    record_score(&state, 5);
    expect_file_is_table();
    EXPECT_EQ(le32(read_file("top_scores.bin"), 0), 30u);
}

TEST_F(ScoreFileTest, TheNewTableIsOnTheDiskBeforeItReplacesTheOldOne) {
    load_scores(&state);
    record_score(&state, 20);
    const std::vector<std::string> expected = {"commit top_scores.bin.tmp", "move top_scores.bin.tmp top_scores.bin"};
    EXPECT_EQ(winsim::file_log(), expected);
    const bytes previous = read_file("top_scores.bin");

    // A table that could not be flushed to the disk does not take the old one's place.
    winsim::fail_nth(winsim::api::commit, 1);
    record_score(&state, 30);
    EXPECT_EQ(winsim::file_log(), expected);
    EXPECT_EQ(read_file("top_scores.bin"), previous);
    EXPECT_FALSE(fs::exists("top_scores.bin.tmp"));
    EXPECT_EQ(state.score_table.entries[0].count, 30);
}

// ---- top_scores.bin in every state another program or the user can leave it in --------------

// What is on disk before start-up and what happens to it before the result is saved.
struct file_state_case {
    const char* name;
    std::function<void()> before_load;
    std::function<void()> before_result;
    bool file_kept_as_it_was;  // else it holds the ten rows below
    std::vector<int32_t> want_file_rows;
    const char* want_stdout;
};

void PrintTo(const file_state_case& c, std::ostream* os) {
    *os << c.name;
}

class ScoreFileStateTest : public ScoreFileTest, public ::testing::WithParamInterface<file_state_case> {};

const bytes ten_good_rows = image_of(*table_of(descending, 10));
const std::vector<int32_t> ten_good_rows_and_55 = {100, 90, 80, 70, 60, 55, 50, 40, 30, 20};
const char not_saved_line[] = "Scores not saved: top_scores.bin could not be read\n";

void put_ten_good_rows(int32_t entry_count) {
    write_file("top_scores.bin", image_of(*table_of(descending, entry_count)));
}

TEST_P(ScoreFileStateTest, ResultIsSavedWithoutLosingARowOrNotAtAll) {
    const file_state_case& tc = GetParam();
    tc.before_load();
    load_scores(&state);
    tc.before_result();
    const bytes before = fs::is_regular_file("top_scores.bin") ? read_file("top_scores.bin") : bytes{};
    ::testing::internal::CaptureStdout();
    record_score(&state, 55);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), tc.want_stdout);

    EXPECT_GE(state.best_rate, 11.0f) << "the result counts for the meter in every case";
    EXPECT_FALSE(fs::exists("top_scores.bin.tmp"));
    if (tc.file_kept_as_it_was) {
        if (fs::is_regular_file("top_scores.bin")) {
            EXPECT_EQ(read_file("top_scores.bin"), before);
        }
        return;
    }
    const bytes file = read_file("top_scores.bin");
    ASSERT_EQ(file.size(), 168u);
    std::vector<int32_t> rows;
    for (size_t k = 0; k < 10; ++k) rows.push_back(static_cast<int32_t>(le32(file, 16 * k)));
    EXPECT_EQ(rows, tc.want_file_rows);
    EXPECT_EQ(le32(file, 160), 10u);
    expect_file_is_table();
}

INSTANTIATE_TEST_SUITE_P(
    Scores, ScoreFileStateTest,
    ::testing::Values(
        file_state_case{"missing", [] {}, [] {}, false, {55, 13, 13, 13, 13, 13, 13, 13, 13, 13}, ""},
        file_state_case{"locked_then_released", [] {
                            put_ten_good_rows(10);
                            winsim::hold_file("top_scores.bin");
                        },
                        [] { winsim::release_file("top_scores.bin"); }, false, ten_good_rows_and_55, ""},
        file_state_case{"locked_throughout", [] {
                            put_ten_good_rows(10);
                            winsim::hold_file("top_scores.bin");
                        },
                        [] {}, true, {}, not_saved_line},
        file_state_case{"entry_count_minus_1", [] { put_ten_good_rows(-1); }, [] {}, false, ten_good_rows_and_55,
                        ""},
        file_state_case{"entry_count_int_min", [] { put_ten_good_rows(INT32_MIN); }, [] {}, false,
                        ten_good_rows_and_55, ""},
        file_state_case{"entry_count_11", [] { put_ten_good_rows(11); }, [] {}, false, ten_good_rows_and_55, ""},
        file_state_case{"read_only", [] {
                            put_ten_good_rows(10);
                            SetFileAttributesA("top_scores.bin", FILE_ATTRIBUTE_READONLY);
                        },
                        [] {}, true, {}, ""},
        file_state_case{"directory_in_the_way", [] { fs::create_directory("top_scores.bin"); }, [] {}, true, {},
                        not_saved_line},
        // Locked only while the result is saved: the rows were read, so the next result tries again.
        file_state_case{"locked_after_start", [] { put_ten_good_rows(10); },
                        [] { winsim::hold_file("top_scores.bin"); }, true, {}, ""}),
    [](const ::testing::TestParamInfo<file_state_case>& param_info) { return param_info.param.name; });

TEST_F(ScoreFileTest, ReadOnlyFileStaysReadOnlyAndUnchanged) {
    put_ten_good_rows(10);
    ASSERT_TRUE(SetFileAttributesA("top_scores.bin", FILE_ATTRIBUTE_READONLY));
    load_scores(&state);
    record_score(&state, 55);
    record_score(&state, 95);
    EXPECT_EQ(read_file("top_scores.bin"), ten_good_rows);
    EXPECT_EQ(GetFileAttributesA("top_scores.bin"), DWORD{FILE_ATTRIBUTE_READONLY});
    EXPECT_EQ(winsim::calls(winsim::api::MoveFileExA), 0) << "not even tried";
    EXPECT_EQ(state.score_table.entries[1].count, 95);
    EXPECT_EQ(state.best_rate, 20.0f);
}

TEST_F(ScoreFileTest, ResultsKeptWhileTheFileIsLockedJoinItsRowsOnceItCanBeRead) {
    put_ten_good_rows(10);
    winsim::hold_file("top_scores.bin");
    load_scores(&state);
    EXPECT_EQ(state.best_rate, 10.0f) << "the defaults stand in meanwhile";

    ::testing::internal::CaptureStdout();
    winsim::set_calendar(1700000100);
    record_score(&state, 95);
    winsim::set_calendar(1700000200);
    record_score(&state, 5);
    winsim::set_calendar(1700000300);
    record_score(&state, 55);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), not_saved_line) << "said once";
    EXPECT_EQ(read_file("top_scores.bin"), ten_good_rows);
    EXPECT_EQ(state.best_rate, 19.0f);

    winsim::release_file("top_scores.bin");
    winsim::set_calendar(1700000400);
    record_score(&state, 90);
    const std::vector<int32_t> want = {100, 95, 90, 90, 80, 70, 60, 55, 50, 40};
    EXPECT_EQ(all_counts(state.score_table), want);
    EXPECT_EQ(state.score_table.entries[1].time, 1700000100);
    EXPECT_EQ(state.score_table.entries[2].time, row_time_base + 1) << "the file's 90 came first";
    EXPECT_EQ(state.score_table.entries[3].time, 1700000400);
    EXPECT_EQ(state.best_rate, 20.0f) << "the file's best row sets the scale once it is read";
    expect_file_is_table();

    // From then on the file is the table's as usual: a later lock only delays the save.
    winsim::hold_file("top_scores.bin");
    ::testing::internal::CaptureStdout();
    record_score(&state, 85);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(state.score_table.entries[4].count, 85);
}

TEST_F(ScoreFileTest, MoreResultsThanRowsWhileLockedKeepTheTenThatCount) {
    put_ten_good_rows(0);  // an empty table: every kept result reaches it
    winsim::hold_file("top_scores.bin");
    load_scores(&state);
    // Twelve results, two of them ties with the worst: the later of equals goes first.
    record_while_locked({30, 10, 31, 32, 10, 33, 34, 35, 36, 37, 38, 39}, 1700001000);
    const std::vector<int32_t> want = {39, 38, 37, 36, 35, 34, 33, 32, 31, 30};
    EXPECT_EQ(all_counts(state.score_table), want);
    EXPECT_EQ(state.score_table.entry_count, 10);
    expect_file_is_table();
}

TEST_F(ScoreFileTest, OfEqualWorstResultsKeptWhileLockedTheLatestGoes) {
    put_ten_good_rows(0);
    winsim::hold_file("top_scores.bin");
    load_scores(&state);
    // Eleven results; the two 10s are the worst, and recorded one by one the later would have
    // fallen off the table.
    const int64_t first = 1700002000;
    record_while_locked({10, 20, 10, 21, 22, 23, 24, 25, 26, 27, 50}, first);
    EXPECT_EQ(all_counts(state.score_table), (std::vector<int32_t>{50, 27, 26, 25, 24, 23, 22, 21, 20, 10}));
    EXPECT_EQ(state.score_table.entries[9].time, first) << "the first 10 stays";
    expect_file_is_table();
}

// A file that was locked at start-up and is short when it can be read gives its rows as far as
// they go, and, as at start-up, no scale: the rate stays where the results put it.
TEST_F(ScoreFileTest, AFileShortWhenItCanBeReadLeavesTheTopRateToTheResults) {
    put_ten_good_rows(10);
    winsim::hold_file("top_scores.bin");
    load_scores(&state);
    winsim::release_file("top_scores.bin");
    const bytes whole = read_file("top_scores.bin");
    write_file("top_scores.bin", bytes(whole.begin(), whole.begin() + 164));
    record_score(&state, 60);
    EXPECT_EQ(state.best_rate, 12.0f) << "not the short file's best row, 100";
    EXPECT_EQ(state.score_table.entries[0].count, 100);
    expect_file_is_table();
}

TEST_F(ScoreFileTest, FileGoneWhileItWasUnreadableGetsTheDefaultsAndTheResult) {
    fs::create_directory("top_scores.bin");
    load_scores(&state);
    fs::remove("top_scores.bin");
    record_score(&state, 20);
    EXPECT_EQ(all_counts(state.score_table), (std::vector<int32_t>{20, 13, 13, 13, 13, 13, 13, 13, 13, 13}));
    expect_file_is_table();
}

}  // namespace
