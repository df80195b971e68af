#include "platform/file_replace.h"

#include <cerrno>
#include <cstdio>

#include "platform/win32.h"

namespace {

// The runtime says ENOSPC when WriteFile or FlushFileBuffers found the disk full.
file_replace_result failure() { return errno == ENOSPC ? file_replace_result::no_room : file_replace_result::failed; }

}  // namespace

file_replace_result replace_file_whole(const char* temp_path, const char* path, const void* data, size_t size) {
    // A read-only file is the user's "keep this": Windows refuses to replace it, but Wine's
    // rename does, and the file would come back writable.
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return file_replace_result::read_only;
    }
    FILE* file = std::fopen(temp_path, "wb");
    if (file == nullptr) {
        return failure();
    }
    errno = 0;
    file_replace_result outcome = file_replace_result::replaced;
    if (size != 0 && std::fwrite(data, size, 1, file) != 1) outcome = failure();
    if (std::fflush(file) != 0 && outcome == file_replace_result::replaced) outcome = failure();
    // fflush only hands the bytes to the system. Until they are on the disk, a power loss just
    // after the rename can leave an empty file on some file systems.
    if (outcome == file_replace_result::replaced && _commit(_fileno(file)) != 0) outcome = failure();
    // fclose reports the last buffered write's failure, so it decides as much as fwrite.
    if (std::fclose(file) != 0 && outcome == file_replace_result::replaced) outcome = failure();
    if (outcome == file_replace_result::replaced &&
        !MoveFileExA(temp_path, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        outcome = file_replace_result::failed;
    }
    if (outcome != file_replace_result::replaced) {
        DeleteFileA(temp_path);
        return outcome;
    }
    return file_replace_result::replaced;
}
