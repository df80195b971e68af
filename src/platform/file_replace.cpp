#include "platform/file_replace.h"

#include <cerrno>
#include <cstdio>

#include "platform/win32.h"

namespace {

// The runtime says ENOSPC when WriteFile or FlushFileBuffers found the disk full.
void note_failure(bool* out_of_room) {
    if (out_of_room != nullptr && errno == ENOSPC) *out_of_room = true;
}

}  // namespace

bool replace_file_whole(const char* temp_path, const char* path, const void* data, size_t size, bool* out_of_room) {
    if (out_of_room != nullptr) *out_of_room = false;
    FILE* file = std::fopen(temp_path, "wb");
    if (file == nullptr) {
        note_failure(out_of_room);
        return false;
    }
    errno = 0;
    bool written = size == 0 || std::fwrite(data, size, 1, file) == 1;
    if (!written) note_failure(out_of_room);
    if (std::fflush(file) != 0) {
        note_failure(out_of_room);
        written = false;
    }
    // fflush only hands the bytes to the system. Until they are on the disk, a power loss just
    // after the rename can leave an empty file on some file systems.
    if (written && _commit(_fileno(file)) != 0) {
        note_failure(out_of_room);
        written = false;
    }
    // fclose reports the last buffered write's failure, so it decides as much as fwrite.
    if (std::fclose(file) != 0) {
        note_failure(out_of_room);
        written = false;
    }
    if (!written || !MoveFileExA(temp_path, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temp_path);
        return false;
    }
    return true;
}
