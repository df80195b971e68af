// What a HID device says of itself: its product, its maker and its IDs.
#pragma once

#include "input/controller_status.h"
#include "platform/win32.h"

// Asks the device at interface path `path` (ASCII). Any step that fails leaves `identity`
// unknown, and the view names the device by its path. The strings are requests to the device,
// which may be slow to answer: never asked on the window's thread (see device_reads).
void read_device_identity(const char* path, device_identity* identity);

// The device at interface path `path` (ASCII) opened with no access rights: enough to ask for
// its strings, its IDs and its current input report (IOCTL_HID_GET_INPUT_REPORT is a
// FILE_ANY_ACCESS control code), and granted also while another program holds the device for
// itself. INVALID_HANDLE_VALUE when it cannot be opened; the caller closes it.
HANDLE open_hid_device(const char* path);

// What the devices said of themselves, kept by interface path: a device is asked once, however
// often the devices are listed. The oldest goes when it is full.
constexpr int max_known_identities = 32;

struct known_identity {
    char path[device_name_size];
    device_identity identity;  // unknown: the device was asked and did not tell
};

struct identity_cache {
    known_identity entries[max_known_identities];
    int32_t count;
    int32_t oldest;  // the entry replaced next once all are taken
};

const device_identity* find_known_identity(const identity_cache& cache, const char* path);
void keep_identity(identity_cache* cache, const char* path, const device_identity& identity);
// Forgets the devices for which `listed` says no: one that comes back is asked again (what it
// said may have been cut short by its going).
void forget_unlisted_identities(identity_cache* cache, bool (*listed)(const void* context, const char* path),
                                const void* context);
