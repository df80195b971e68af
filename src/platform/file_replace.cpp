#include "platform/file_replace.h"

#include <cstdio>

#include "platform/win32.h"

file_replace_result replace_file_whole(const char* temp_path, const char* path, const void* data, size_t size) {
    // A read-only file is the user's "keep this": Windows refuses to replace it, but Wine's
    // rename does, and the file would come back writable.
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return file_replace_result::read_only;
    }
    FILE* file = std::fopen(temp_path, "wb");
    if (file == nullptr) {
        return file_replace_result::failed;
    }
    bool written = size == 0 || std::fwrite(data, size, 1, file) == 1;
    written = std::fflush(file) == 0 && written;
    // fflush only hands the bytes to the system. Until they are on the disk, a power loss just
    // after the rename can leave an empty file on some file systems.
    written = written && _commit(_fileno(file)) == 0;
    // fclose reports the last buffered write's failure, so it decides as much as fwrite.
    written = std::fclose(file) == 0 && written;
    if (!written || !MoveFileExA(temp_path, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temp_path);
        return file_replace_result::failed;
    }
    return file_replace_result::replaced;
}
