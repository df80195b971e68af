#include "actuation/score_table.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
