// Replacing and removing files, on the host's file system in the working directory.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "internal.h"
#include "kernel32_parts.h"

namespace {

std::vector<std::string> log;

// The name a descriptor is open on, relative to the working directory when it lies in it.
std::string descriptor_name(int fd) {
    char link[64];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t n = readlink(link, path, sizeof(path) - 1);
    if (n <= 0) return "?";
    path[n] = '\0';
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd)) != nullptr) {
        const size_t len = std::strlen(cwd);
        if (std::strncmp(path, cwd, len) == 0 && path[len] == '/') return path + len + 1;
    }
    return path;
}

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
    log.push_back(std::string("move ") + existing + " " + replacement);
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

int _fileno(FILE* stream) { return stream ? fileno(stream) : -1; }

int _commit(int fd) {
    // The runtime reports a failure through errno, as EBADF for a descriptor that is not open.
    if (winsim::should_fail(winsim::api::commit)) {
        errno = EIO;
        return -1;
    }
    if (fsync(fd) != 0) return -1;
    log.push_back("commit " + descriptor_name(fd));
    return 0;
}

namespace winsim {

const std::vector<std::string>& file_log() { return log; }

namespace internal {

void reset_files() { log.clear(); }

}  // namespace internal
}  // namespace winsim
