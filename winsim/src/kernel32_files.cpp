// Replacing and removing files, on the host's file system in the working directory.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "internal.h"
#include "kernel32_parts.h"

namespace {

std::vector<std::string> log;
// Files another program has open with share mode 0, by absolute path.
std::set<std::string> held;
bool disk_full = false;

std::string absolute(const char* name) {
    if (name[0] == '/') return name;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd)) == nullptr) return name;
    return std::string(cwd) + "/" + name;
}

bool is_held(const char* name) { return held.count(absolute(name)) != 0; }

// Windows keeps FILE_ATTRIBUTE_READONLY on the file; here it is the owner's write bit, so
// that it holds when the tests run as root too (root may write to such a file on Linux).
bool is_read_only(const struct stat& st) { return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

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
    // A file open without FILE_SHARE_DELETE can be neither moved nor replaced.
    if (is_held(existing) || is_held(replacement)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    struct stat target;
    const bool target_exists = lstat(replacement, &target) == 0;
    // rename(2) always replaces; Windows only does when asked to.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && target_exists) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // Windows refuses to replace a read-only file (rename(2) does not look at the target's mode).
    if (target_exists && is_read_only(target)) {
        SetLastError(ERROR_ACCESS_DENIED);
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
    struct stat st;
    if (lstat(name, &st) == 0 && is_read_only(st)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (is_held(name)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (unlink(name) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR name) {
    // Reading attributes needs no data access, so a file held without sharing still answers.
    struct stat st;
    if (!name || stat(name, &st) != 0) {
        SetLastError(name ? error_from_errno(errno) : ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    // A file with no other attribute reports FILE_ATTRIBUTE_NORMAL.
    return is_read_only(st) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributesA(LPCSTR name, DWORD attributes) {
    struct stat st;
    if (!name || stat(name, &st) != 0) {
        SetLastError(name ? error_from_errno(errno) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) return TRUE;  // a directory's read-only bit is not this one
    const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH))
                                                                 : (st.st_mode | S_IWUSR);
    if (chmod(name, mode & 07777) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

FILE* _fsopen(const char* name, const char* mode, int share_flag) {
    (void)share_flag;  // no other opener in winsim asks to share less than the program allows
    if (!name || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    // The runtime opens through CreateFile and maps its errors: a sharing violation, a
    // directory and (for writing) a read-only file are all EACCES.
    struct stat st;
    const bool exists = stat(name, &st) == 0;
    const bool writes = std::strpbrk(mode, "wa+") != nullptr;
    if (is_held(name) && exists) {
        SetLastError(ERROR_SHARING_VIOLATION);
        errno = EACCES;
        return nullptr;
    }
    if (exists && (S_ISDIR(st.st_mode) || (writes && is_read_only(st)))) {
        SetLastError(ERROR_ACCESS_DENIED);
        errno = EACCES;
        return nullptr;
    }
    FILE* file = std::fopen(name, mode);
    if (!file) SetLastError(error_from_errno(errno));
    return file;
}

int _fileno(FILE* stream) { return stream ? fileno(stream) : -1; }

int _commit(int fd) {
    // The runtime reports a failure through errno, as EBADF for a descriptor that is not open.
    if (winsim::should_fail(winsim::api::commit)) {
        errno = EIO;
        return -1;
    }
    if (disk_full) {
        SetLastError(ERROR_DISK_FULL);
        errno = ENOSPC;
        return -1;
    }
    if (fsync(fd) != 0) return -1;
    log.push_back("commit " + descriptor_name(fd));
    return 0;
}

namespace winsim {

const std::vector<std::string>& file_log() { return log; }

void hold_file(const char* name) { held.insert(absolute(name)); }
void release_file(const char* name) { held.erase(absolute(name)); }
void set_disk_full(bool full) { disk_full = full; }


namespace internal {

void reset_files() {
    log.clear();
    held.clear();
    disk_full = false;
}

}  // namespace internal
}  // namespace winsim
