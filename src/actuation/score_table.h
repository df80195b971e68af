// The top-ten table of test results as top_scores.bin holds it, and the file itself.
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

enum class score_file_read {
    missing,  // no file: the table is the default one, ten rows of 13 stamped now
    // A file that is there but could not be opened (another program holds it without sharing,
    // a directory of that name, a transient error): the table is the default one too, but the
    // file's rows may still be there to keep.
    unreadable,
    partial,  // a short file, taken as far as it goes over a zeroed table
    whole,
};

// Reads top_scores.bin from the working directory into `table`.
score_file_read read_score_file(score_table* table);
enum class score_write {
    written,
    read_only,  // the user's "keep this": left alone, and nothing to say
    no_room,    // the disk is full
    failed,     // any other failure
};

// Replaces top_scores.bin with `table` in one move; any failure leaves the old file as it was,
// and a read-only file is left alone.
score_write write_score_file(const score_table& table);
