// top_scores.bin: reading and replacing it, and what the program knows of it beyond the table
// itself: whether the file it found at start-up could be read, and the results that have not
// reached the file since.
#pragma once

#include <cstdint>

#include "actuation/score_table.h"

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
// Replaces top_scores.bin with `table` in one move; any failure leaves the old file as it was,
// and a read-only file is left alone.
void write_score_file(const score_table& table);

// Only this many results can matter to a ten-row table, however many are kept from the file.
constexpr int max_unsaved_results = 10;

struct score_file_state {
    // The file was there at start-up but could not be read (another program holds it, a
    // transient error): it is read again before the next save, so its rows are never lost.
    uint8_t unread;
    uint8_t unsaved_reported;  // the line saying so has been written since the file was last read
    // Results recorded while the file was unread, in the order they came.
    int32_t unsaved_count;
    int32_t unsaved_counts[max_unsaved_results];
    int64_t unsaved_times[max_unsaved_results];
};

// What start-up's read found.
void note_score_file_read(score_file_state* file, score_file_read outcome);

enum class score_save {
    allowed,        // write the table
    refused,        // the file still cannot be read: write nothing
    refused_first,  // the same, for the first time since it was last read: say so
};

// A result (already entered into `table`) is to be saved. When the file could not be read at
// start-up, it is read now and, if it can be, its rows become the table with every result
// kept meanwhile entered, and `best_rate` rises to its best row; otherwise the result is kept
// for later and nothing may be written.
score_save prepare_score_save(score_file_state* file, score_table* table, float* best_rate, int32_t count, int64_t now);
