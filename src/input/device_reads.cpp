#include "input/device_reads.h"

#include <cstring>

#include "input/device_identity.h"

namespace {

constexpr LONG stage_running = 0;
constexpr LONG stage_done = 1;
constexpr LONG stage_abandoned = 2;  // the window's side has let go: the thread frees the read
// At exit, how long all the reads still under way get, together, to end once cancelled.
constexpr DWORD exit_wait_ms = 200;

void free_read_memory(device_read* read) {
    if (read->reports != nullptr) HeapFree(GetProcessHeap(), 0, read->reports);
    HeapFree(GetProcessHeap(), 0, read);
}

bool cancelled() { return GetLastError() == ERROR_OPERATION_ABORTED; }

void read_reports(device_read* read) {
    HANDLE file = open_hid_device(read->path);
    if (file == INVALID_HANDLE_VALUE) return;
    for (int i = 0; i < read->report_count; ++i) {
        unsigned char* report = read->reports + static_cast<size_t>(i) * read->report_length;
        // The caller names the report it wants in the buffer's first byte (0 without IDs).
        std::memset(report, 0, read->report_length);
        report[0] = read->report_ids[i];
        read->report_read[i] = HidD_GetInputReport(file, report, read->report_length) ? 1 : 0;
        if (!read->report_read[i] && cancelled()) break;
    }
    CloseHandle(file);
}

DWORD WINAPI read_device(LPVOID parameter) {
    auto* read = static_cast<device_read*>(parameter);
    if (read->want_identity) read_device_identity(read->path, &read->identity);
    if (read->report_count > 0 && !(read->want_identity && cancelled())) read_reports(read);
    // Once it is marked done the window's thread may free it at any moment.
    HWND reply_to = read->reply_to;
    if (InterlockedCompareExchange(&read->stage, stage_done, stage_running) == stage_abandoned) {
        free_read_memory(read);
        return 0;
    }
    // A window already gone is no loss: the read waits in the list for the exit to free it.
    PostMessageW(reply_to, device_read_message, 0, 0);
    return 0;
}

int slot_of(const device_reads& reads, uint32_t ticket) {
    for (int i = 0; i < max_device_reads; ++i) {
        if (reads.reads[i] != nullptr && reads.reads[i]->ticket == ticket) return i;
    }
    return -1;
}

bool is_done(device_read* read) {
    return InterlockedCompareExchange(&read->stage, stage_done, stage_done) == stage_done;
}

// The thread of a read marked done has only its return left.
void close_done(device_read* read) {
    WaitForSingleObject(read->thread, INFINITE);
    CloseHandle(read->thread);
    read->thread = nullptr;
}

}  // namespace

uint32_t start_device_read(device_reads* reads, HWND reply_to, const char* path, bool want_identity,
                           const UCHAR* report_ids, int report_count, ULONG report_length) {
    if (report_count > max_read_reports) report_count = max_read_reports;
    if (report_length == 0) report_count = 0;
    if (!want_identity && report_count <= 0) return 0;
    int slot = -1;
    for (int i = 0; i < max_device_reads && slot < 0; ++i) {
        if (reads->reads[i] == nullptr) slot = i;
    }
    if (slot < 0) return 0;
    auto* read = static_cast<device_read*>(HeapAlloc(GetProcessHeap(), 0, sizeof(device_read)));
    if (read == nullptr) return 0;
    std::memset(read, 0, sizeof(*read));
    std::strncpy(read->path, path, sizeof(read->path) - 1);
    read->want_identity = want_identity ? 1 : 0;
    if (report_count > 0) {
        read->reports = static_cast<unsigned char*>(
            HeapAlloc(GetProcessHeap(), 0, static_cast<size_t>(report_count) * report_length));
        if (read->reports != nullptr) {
            read->report_count = report_count;
            read->report_length = report_length;
            std::memcpy(read->report_ids, report_ids, static_cast<size_t>(report_count));
        }
    }
    read->reply_to = reply_to;
    // Never 0, which says no read was started.
    if (++reads->last_ticket == 0) ++reads->last_ticket;
    read->ticket = reads->last_ticket;
    reads->reads[slot] = read;
    read->thread = CreateThread(nullptr, 0, read_device, read, 0, nullptr);
    if (read->thread == nullptr) {
        reads->reads[slot] = nullptr;
        free_read_memory(read);
        return 0;
    }
    return read->ticket;
}

uint32_t identity_read_pending(const device_reads& reads, const char* path) {
    for (const device_read* read : reads.reads) {
        if (read != nullptr && read->want_identity && std::strcmp(read->path, path) == 0) return read->ticket;
    }
    return 0;
}

uint32_t reports_read_pending(const device_reads& reads, const char* path) {
    for (const device_read* read : reads.reads) {
        if (read != nullptr && read->report_count > 0 && std::strcmp(read->path, path) == 0) return read->ticket;
    }
    return 0;
}

bool wait_for_device_read(device_reads* reads, uint32_t ticket, DWORD ms) {
    const int slot = slot_of(*reads, ticket);
    if (slot < 0) return false;
    device_read* read = reads->reads[slot];
    WaitForSingleObject(read->thread, ms);
    return is_done(read);
}

device_read* take_done_device_read(device_reads* reads) {
    for (device_read*& read : reads->reads) {
        if (read == nullptr || !is_done(read)) continue;
        device_read* done = read;
        read = nullptr;
        close_done(done);
        return done;
    }
    return nullptr;
}

void free_device_read(device_read* read) {
    if (read != nullptr) free_read_memory(read);
}

void end_device_reads(device_reads* reads) {
    for (device_read* read : reads->reads) {
        if (read != nullptr && !is_done(read)) CancelSynchronousIo(read->thread);
    }
    const DWORD start = GetTickCount();
    for (device_read*& read : reads->reads) {
        if (read == nullptr) continue;
        const DWORD spent = GetTickCount() - start;
        if (!is_done(read)) WaitForSingleObject(read->thread, spent < exit_wait_ms ? exit_wait_ms - spent : 0);
        if (InterlockedCompareExchange(&read->stage, stage_abandoned, stage_running) == stage_running) {
            // Still in the device: the thread frees the read when the device lets it go.
            CloseHandle(read->thread);
        } else {
            close_done(read);
            free_read_memory(read);
        }
        read = nullptr;
    }
}
