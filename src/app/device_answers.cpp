#include "app/device_answers.h"

#include <cstring>

#include "app/controller_choice.h"
#include "app/controller_names.h"
#include "app/sampling.h"
#include "input/hid_rows.h"

namespace {

bool is_hid_in_use(const monitor_state* state, const char* path) {
    return state->input_source == input_source::hid && std::strcmp(state->device_name, path) == 0;
}

// Where the values sit now: worth taking only until the device's first report says it better.
void take_current_reports(monitor_state* state, device_read* read) {
    if (read->ticket != state->controller.answer_ticket || !is_hid_in_use(state, read->path)) return;
    if (state->controller.removed || state->report_rate.reports.written > 0) return;
    for (int i = 0; i < read->report_count; ++i) {
        if (!read->report_read[i]) continue;
        take_current_report(state->preparsed_data, state->inputs, rows_in_use(state), &state->controller.battery,
                            read->reports + static_cast<size_t>(i) * read->report_length, read->report_length);
    }
    // A stick found pushed is lit: the state line says so too.
    show_row_states(state);
}

bool is_listed(const void* context, const char* path) {
    const auto* state = static_cast<const monitor_state*>(context);
    return find_controller(state->controllers, hid_controller_id(path)) >= 0 || is_hid_in_use(state, path);
}

bool take_answer(monitor_state* state, device_read* read) {
    bool shown = false;
    if (read->want_identity) {
        // A device that went while it was asked may not have said all: it is asked again.
        if (is_listed(state, read->path)) keep_identity(&state->identities, read->path, read->identity);
        if (is_hid_in_use(state, read->path)) {
            state->controller.identity = read->identity;
            // The controller database knows it by its IDs and name: its printed names now.
            name_controller_inputs(state);
            shown = true;
        }
        controller_identity_told(state, read->path, read->identity);
    }
    if (read->report_count > 0) {
        take_current_reports(state, read);
        shown = true;
    }
    return shown;
}

}  // namespace

void ask_controller_in_use(monitor_state* state) {
    const device_identity* known = find_known_identity(state->identities, state->device_name);
    if (known != nullptr) state->controller.identity = *known;
    UCHAR ids[max_read_reports];
    const int id_count =
        wanted_report_ids(state->inputs, rows_in_use(state), state->controller.battery, ids, max_read_reports);
    // One asked already (by a scan) is on its way; asking again would only queue behind it in
    // the device.
    const uint32_t asked = known == nullptr ? identity_read_pending(state->device_reads, state->device_name) : 0;
    const bool want_identity = known == nullptr && asked == 0;
    // A device taken again while its last reports read is still on its way gets that one's
    // answer: the same rows ask for the same reports.
    const uint32_t pending = reports_read_pending(state->device_reads, state->device_name);
    const uint32_t ticket =
        pending != 0 && !want_identity
            ? pending
            : start_device_read(&state->device_reads, state->hwnd, state->device_name, want_identity, ids, id_count,
                                state->hid_caps.InputReportByteLength);
    state->controller.answer_ticket = ticket;
    // One bound for both: the window is held no longer than that for this device.
    const DWORD start = GetTickCount();
    if (ticket != 0) wait_for_device_read(&state->device_reads, ticket, device_answer_wait_ms);
    const DWORD spent = GetTickCount() - start;
    if (asked != 0 && spent < device_answer_wait_ms) {
        wait_for_device_read(&state->device_reads, asked, device_answer_wait_ms - spent);
    }
    take_device_answers(state);
}

bool look_up_identity(void* context, const char* path, device_identity* out) {
    auto* state = static_cast<monitor_state*>(context);
    if (const device_identity* known = find_known_identity(state->identities, path)) {
        *out = *known;
        return true;
    }
    if (!identity_read_pending(state->device_reads, path)) {
        start_device_read(&state->device_reads, state->hwnd, path, true, nullptr, 0, 0);
    }
    return false;
}

bool take_device_answers(monitor_state* state) {
    bool shown = false;
    while (device_read* read = take_done_device_read(&state->device_reads)) {
        shown = take_answer(state, read) || shown;
        free_device_read(read);
    }
    return shown;
}

void forget_gone_identities(monitor_state* state) { forget_unlisted_identities(&state->identities, is_listed, state); }

void end_device_answers(monitor_state* state) { end_device_reads(&state->device_reads); }
