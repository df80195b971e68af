// Replacing and removing files, on the host's file system in the working directory.
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "internal.h"

namespace {

DWORD error_from_errno(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return ERROR_FILE_NOT_FOUND;
        case EEXIST:
        case ENOTEMPTY:
            return ERROR_ALREADY_EXISTS;
        default:
            // Windows reports a directory in the way, a read-only target and the like as this.
            return ERROR_ACCESS_DENIED;
    }
}

}  // namespace

BOOL MoveFileExA(LPCSTR existing, LPCSTR replacement, DWORD flags) {
    if (winsim::should_fail(winsim::api::MoveFileExA)) return FALSE;
    // A null target asks for deletion at the next boot, which the program never does.
    if (!existing || !replacement) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st;
    if (lstat(existing, &st) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    // rename(2) always replaces; Windows only does when asked to.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && lstat(replacement, &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (std::rename(existing, replacement) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (unlink(name) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}
