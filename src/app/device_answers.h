// What the devices answer from their own threads, brought into the record: identities kept by
// path, the controller in use's identity and current reports, the list's names.
#pragma once

#include "app/monitor_state.h"

// How long discovery waits for the chosen device's answer before it shows the device as it is
// known so far: a device that answers at once is shown whole from its first frame, one slow to
// answer holds the window no longer than this.
constexpr DWORD device_answer_wait_ms = 100;

// Discovery chose a HID device: its identity from what is known, or asked for with its current
// reports (where its values sit now, its battery), waited for up to device_answer_wait_ms.
void ask_controller_in_use(monitor_state* state);
// For a scan: the identity of the device at `path` if known; else it is asked for (once), and
// false for now. `context` is the record.
bool look_up_identity(void* context, const char* path, device_identity* out);
// After a scan: what the devices no longer listed said of themselves is forgotten.
void forget_gone_identities(monitor_state* state);
// The reads that are done, taken into the record. True when something shown changed.
bool take_device_answers(monitor_state* state);
// At exit: the reads still under way are cancelled and let go.
void end_device_answers(monitor_state* state);
