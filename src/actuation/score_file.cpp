#include "actuation/score_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "actuation/score_rules.h"
#include "platform/file_replace.h"
#include "platform/win32.h"

namespace {

const char score_file[] = "top_scores.bin";
// Beside the real file, so the final move stays on one volume and is a plain rename.
const char score_temp_file[] = "top_scores.bin.tmp";

constexpr int32_t default_count = 13;

void make_default_table(score_table* table) {
    table->entry_count = max_scores;
    for (int k = 0; k < max_scores; ++k) {
        table->entries[k].count = default_count;
        table->entries[k].time = _time64(nullptr);
    }
}

// Keeps a result for the file while it cannot be read. Replaying the kept results in order
// gives the table that recording them one by one would have; once ten are kept, one that ten
// others beat can never reach the table, so the worst (the latest of equals) makes room.
void keep_unsaved(score_file_state* file, int32_t count, int64_t now) {
    if (file->unsaved_count < max_unsaved_results) {
        file->unsaved_counts[file->unsaved_count] = count;
        file->unsaved_times[file->unsaved_count] = now;
        ++file->unsaved_count;
        return;
    }
    int worst = 0;
    for (int k = 1; k < max_unsaved_results; ++k) {
        if (file->unsaved_counts[k] <= file->unsaved_counts[worst]) worst = k;
    }
    if (count <= file->unsaved_counts[worst]) return;
    for (int k = worst; k + 1 < max_unsaved_results; ++k) {
        file->unsaved_counts[k] = file->unsaved_counts[k + 1];
        file->unsaved_times[k] = file->unsaved_times[k + 1];
    }
    file->unsaved_counts[max_unsaved_results - 1] = count;
    file->unsaved_times[max_unsaved_results - 1] = now;
}

}  // namespace

score_file_read read_score_file(score_table* table) {
    // A short file is taken as far as it goes over a zeroed table, and a table made here has
    // zero reserved words.
    std::memset(table, 0, sizeof(*table));
    // Others may go on reading and writing it meanwhile; the program only asks to read.
    FILE* file = _fsopen(score_file, "rb", _SH_DENYNO);
    if (file == nullptr) {
        // Only a file that is not there is missing: anything else that keeps it closed leaves
        // rows that must not be written over.
        const bool missing = errno == ENOENT;
        make_default_table(table);
        return missing ? score_file_read::missing : score_file_read::unreadable;
    }
    const size_t got = std::fread(table, 1, sizeof(*table), file);
    std::fclose(file);
    return got == sizeof(*table) ? score_file_read::whole : score_file_read::partial;
}

// The caller's table in memory is unaffected whether the file is replaced or not.
void write_score_file(const score_table& table) {
    replace_file_whole(score_temp_file, score_file, &table, sizeof(table));
}

void note_score_file_read(score_file_state* file, score_file_read outcome) {
    *file = score_file_state{};
    file->unread = outcome == score_file_read::unreadable ? 1 : 0;
}

score_save prepare_score_save(score_file_state* file, score_table* table, float* best_rate, int32_t count,
                              int64_t now) {
    if (!file->unread) {
        return score_save::allowed;
    }
    keep_unsaved(file, count, now);
    score_table from_file;
    const score_file_read outcome = read_score_file(&from_file);
    if (outcome == score_file_read::unreadable) {
        // Writing the defaults over it would lose every row it holds.
        if (file->unsaved_reported) {
            return score_save::refused;
        }
        file->unsaved_reported = 1;
        return score_save::refused_first;
    }
    // A file gone meanwhile leaves the table in memory, the defaults with the results.
    if (outcome != score_file_read::missing) {
        for (int k = 0; k < file->unsaved_count; ++k) {
            insert_result(&from_file, file->unsaved_counts[k], file->unsaved_times[k]);
        }
        *table = from_file;
        if (outcome == score_file_read::whole) {
            const float file_best = table_best_rate(from_file);
            if (file_best > *best_rate) *best_rate = file_best;
        }
    }
    *file = score_file_state{};
    return score_save::allowed;
}
