// The top-ten table of test results as top_scores.bin holds it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int max_scores = 10;

// The score table is kept in memory exactly as top_scores.bin holds it (little-endian x64),
// so the file is one fread/fwrite of the record. The reserved words are carried, never read.
struct score_entry {
    int32_t count;
    uint32_t reserved;
    int64_t time;  // seconds since 1970, from _time64
};

struct score_table {
    score_entry entries[max_scores];
    int32_t entry_count;
    uint32_t reserved;
};

static_assert(sizeof(score_entry) == 16, "score_entry is 16 bytes in the file");
static_assert(offsetof(score_entry, count) == 0, "count at 0");
static_assert(offsetof(score_entry, time) == 8, "time at 8");
static_assert(offsetof(score_table, entry_count) == 160, "entry_count at 160");
static_assert(sizeof(score_table) == 168, "top_scores.bin is 168 bytes");
