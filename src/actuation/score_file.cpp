#include "actuation/score_file.h"

#include "actuation/score_rules.h"

namespace {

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

void note_score_file_read(score_file_state* file, score_file_read outcome) {
    *file = score_file_state{};
    file->unread = outcome == score_file_read::unreadable ? 1 : 0;
}

const char* scores_not_saved_reason(const score_file_state& file) {
    if (file.unread && file.unsaved_reported) return "top_scores.bin could not be read";
    if (file.write_owed && file.write_failure_reported) return "top_scores.bin could not be written (disk full)";
    return nullptr;
}

bool note_score_write(score_file_state* file, score_write outcome) {
    switch (outcome) {
    case score_write::written:
        file->write_owed = 0;
        file->write_failure_reported = 0;
        return false;
    case score_write::read_only:
        // Kept as the user wants it: nothing is owed to it.
        file->write_owed = 0;
        return false;
    case score_write::no_room:
    case score_write::failed:
        break;
    }
    file->write_owed = 1;
    // A file another program holds a moment is tried again quietly; a full disk is the user's
    // to mend, and only the user can.
    if (outcome != score_write::no_room || file->write_failure_reported) return false;
    file->write_failure_reported = 1;
    return true;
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
