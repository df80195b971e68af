// The reads that reach a HID device itself (its strings, its current input reports), each on a
// thread of its own, so that a device slow to answer (a pad waking up, a hub resetting) holds up
// nobody but that thread. A read posts `device_read_message` to its window when it is done; the
// window's thread takes the answer from here. Nothing of a read is shared while it runs.
#pragma once

#include <cstdint>

#include "input/controller_status.h"
#include "input/input_table.h"
#include "platform/win32.h"

constexpr UINT device_read_message = WM_APP + 1;
// Reads that can be under way at once: one per connected controller and then some.
constexpr int max_device_reads = 16;
// The report IDs one read asks for: more than any controller numbers its input reports.
constexpr int max_read_reports = 16;

struct device_read {
    uint32_t ticket;
    char path[device_name_size];
    // Asked.
    uint8_t want_identity;
    int32_t report_count;
    UCHAR report_ids[max_read_reports];
    ULONG report_length;
    // Answered, once done.
    device_identity identity;  // unknown when the device did not tell it
    uint8_t report_read[max_read_reports];
    unsigned char* reports;  // report_count reports of report_length bytes, in report_ids' order
    // The thread's and the window's: who frees the read when the other is gone.
    volatile LONG stage;
    HANDLE thread;
    HWND reply_to;
};

struct device_reads {
    device_read* reads[max_device_reads];
    uint32_t last_ticket;
};

// Starts a read of the device at `path`: its identity if asked, and the reports of the IDs
// given. Its ticket, or 0 when it could not be started (no room, no memory, no thread).
uint32_t start_device_read(device_reads* reads, HWND reply_to, const char* path, bool want_identity,
                           const UCHAR* report_ids, int report_count, ULONG report_length);
// The ticket of a read of this device's identity (or of its reports) under way, or done and not
// taken yet; 0 when there is none.
uint32_t identity_read_pending(const device_reads& reads, const char* path);
uint32_t reports_read_pending(const device_reads& reads, const char* path);
// Holds the caller up to `ms` for the read of that ticket to be done. True once it is.
bool wait_for_device_read(device_reads* reads, uint32_t ticket, DWORD ms);
// A read that is done, taken out of the list (its thread ended), or null. The caller frees it.
device_read* take_done_device_read(device_reads* reads);
void free_device_read(device_read* read);
// At exit: each read still under way is cancelled and given a moment; one that still does not
// end is left to free itself when it does. Every handle is closed. Safe to repeat.
void end_device_reads(device_reads* reads);
