#include "app/sampling.h"

#include <cstring>

#include "app/actuation_run.h"
#include "input/hid_reports.h"
#include "input/report_rate.h"
#include "input/xinput_rows.h"
#include "platform/counter_clock.h"

namespace {

// What the test shows of itself: its changes are changes of the view too.
struct test_figures {
    int32_t count;
    uint8_t ready;
    uint8_t running;
    bool operator!=(const test_figures& o) const {
        return count != o.count || ready != o.ready || running != o.running;
    }
};

test_figures figures_of(const monitor_state* state) {
    return test_figures{state->test_count, state->test_ready, state->test_running};
}

void let_test_see(monitor_state* state, const row_changes& changes) {
    for (int k = 0; k < changes.count; ++k) {
        const row_change& c = changes.changes[k];
        observe_actuation(state, c.row, c.previous, c.now);
    }
}

// A raw-input event's block, read: on the stack when it fits, as nearly every controller's does
// (a heap block at every report is a cost of its own at 8,000 reports a second), else on the
// heap. `data()` is null when no block could be had.
class raw_event_block {
public:
    explicit raw_event_block(HRAWINPUT raw) {
        // One call reads a block that fits the stack: asking its size first would be a second
        // trip into the window system at every report. One too large is refused with
        // ERROR_INSUFFICIENT_BUFFER, and then sized and read into a heap block.
        UINT room = sizeof(inline_);
        const UINT got = GetRawInputData(raw, RID_INPUT, inline_, &room, sizeof(RAWINPUTHEADER));
        if (got != static_cast<UINT>(-1)) {
            data_ = inline_;
            size_ = got;
            read_ = got;
            return;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return;
        if (GetRawInputData(raw, RID_INPUT, nullptr, &size_, sizeof(RAWINPUTHEADER)) != 0) return;
        data_ = size_ <= sizeof(inline_) ? inline_ : static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), 0, size_));
        if (data_ == nullptr) return;
        // The block's length is what was allocated, whatever the call does with its size argument.
        UINT size = size_;
        read_ = GetRawInputData(raw, RID_INPUT, data_, &size, sizeof(RAWINPUTHEADER));
    }
    ~raw_event_block() {
        if (data_ != nullptr && data_ != inline_) HeapFree(GetProcessHeap(), 0, data_);
    }
    raw_event_block(const raw_event_block&) = delete;
    raw_event_block& operator=(const raw_event_block&) = delete;
    unsigned char* data() const { return data_; }
    UINT size() const { return size_; }  // as allocated
    UINT read() const { return read_; }  // what the platform said it copied

private:
    alignas(8) unsigned char inline_[1024];
    unsigned char* data_ = nullptr;
    UINT size_ = 0;
    UINT read_ = 0;
};

// Returns whether a row changed as the view shows it; *decoded is the number of reports read
// (0 when the event was refused or carried none).
bool sample_hid_event(monitor_state* state, unsigned char* packet, UINT size, UINT read, int64_t now,
                      DWORD* decoded) {
    *decoded = 0;
    hid_event event = {};
    if (!hid_event_of(packet, size, read, state->device_handle, &event)) return false;
    // Without the chosen device's rows there is nothing to update, and its preparsed block
    // may be one that never passed HidP_GetCaps.
    if (state->input_count <= 0 || state->preparsed_data == nullptr) return false;

    // The platform batches reports when they arrive faster than the window reads them; each
    // one is an edge the test must see, so each is decoded and mapped in turn.
    count_hid_reports(&state->report_rate, event.reports, event.size_hid, event.count, now);
    bool changed = false;
    const int rows = rows_in_use(state);
    unsigned char* report = event.reports;
    // Mappings rewrite rows after each report, so with them on every report is read whole.
    const bool rows_as_read = !state->mapping.mappings_enabled || state->mapping.mapping_count == 0;
    if (!rows_as_read) forget_decoded(&state->last_decoded);
    for (DWORD k = 0; k < event.count; ++k, report += event.size_hid) {
        // A repeat of the report read last changes no row; the time it stood for reaches the
        // rests with the next report or the rest timer, as time with no report does.
        if (!same_as_decoded(state->last_decoded, report, event.size_hid)) {
            row_changes changes;
            changes.count = 0;
            changed = decode_hid_report(state->preparsed_data, report, event.size_hid, state->inputs, rows,
                                        &state->controller.battery, GetTickCount(), &changes) ||
                      changed;
            if (rows_as_read) keep_decoded(&state->last_decoded, report, event.size_hid);
            let_test_see(state, changes);
        }
        changed = apply_mappings(state) || changed;
    }
    *decoded = event.count;
    return changed;
}

bool sample_hid(monitor_state* state, HRAWINPUT raw, int64_t now) {
    const raw_event_block block(raw);
    if (block.data() == nullptr) return false;
    const bool first_report = state->report_rate.reports.written == 0;
    DWORD decoded = 0;
    bool changed = sample_hid_event(state, block.data(), block.size(), block.read(), now, &decoded);
    // Mapped rows follow their sources even when this event changed nothing.
    if (decoded == 0) changed = apply_mappings(state) || changed;
    // The first report shows the hat's value.
    return changed || (first_report && state->report_rate.reports.written > 0);
}

}  // namespace

bool poll_xinput_pad(monitor_state* state) {
    if (state->input_source != input_source::xinput || state->xinput_get_state == nullptr) return false;
    // A pad that went away has nothing to read, and asking an absent pad is slow.
    if (state->controller.removed) return false;
    XINPUT_STATE polled;
    std::memset(&polled, 0, sizeof(polled));
    // A pad that stops answering (unplugged) leaves every row as it was last seen, and its
    // next answer is taken whatever its packet number.
    if (state->xinput_get_state(static_cast<DWORD>(state->xinput_user), &polled) != ERROR_SUCCESS) {
        note_xinput_answer(&state->controller, false);
        return false;
    }
    count_xinput_packet(&state->report_rate, polled.dwPacketNumber);
    // XInput counts a new packet only when the state changed: the rows already show this one.
    const bool known = state->controller.xinput_state_known != 0;
    if (known && polled.dwPacketNumber == state->xinput_state.dwPacketNumber) return false;
    state->xinput_state = polled;
    note_xinput_answer(&state->controller, true);

    row_changes changes;
    changes.count = 0;
    const bool changed = update_xinput_rows(state->xinput_state.Gamepad, state->inputs, rows_in_use(state), &changes);
    let_test_see(state, changes);
    // The mappings follow HID reports only; the pad's rows are shown as it reports them.
    show_row_states(state);
    // The pad's first answer brings its values onto the tiles.
    return changed || !known;
}

namespace {

// One read of the pad at `now_us`; a change of a state already known is noted for the poll rule
// (the first answer is no change the raw input could have announced).
bool read_pad_noting_change(monitor_state* state, uint64_t now_us) {
    const bool known = state->controller.xinput_state_known != 0;
    xinput_note_poll(&state->xinput_poll, now_us);
    const bool changed = poll_xinput_pad(state);
    if (changed && known) xinput_note_change(&state->xinput_poll, now_us);
    return changed;
}

// Whether an event from the XInput pad's raw input brings a report other than the last one: a
// change the pad announces. One that cannot be read counts as a change.
bool xinput_event_announces(monitor_state* state, HRAWINPUT raw) {
    const raw_event_block block(raw);
    unsigned char* packet = block.data();
    if (packet == nullptr) return true;
    const UINT allocated = block.size();
    const UINT read = block.read();
    bool announces = true;
    if (read == allocated && raw_hid_reports_fit(allocated, 0, 0)) {
        RAWINPUTHEADER header;
        std::memcpy(&header, packet, sizeof(header));
        hid_event event = {};
        if (header.dwType == RIM_TYPEHID && hid_event_of(packet, allocated, read, header.hDevice, &event) &&
            event.count > 0) {
            // The newest report holds the pad as it is now.
            const unsigned char* last = event.reports + static_cast<size_t>(event.count - 1) * event.size_hid;
            announces = xinput_face_report_new(&state->xinput_poll, header.hDevice, last, event.size_hid);
        }
    }
    return announces;
}

}  // namespace

bool sample_input(monitor_state* state, HRAWINPUT raw) { return sample_input(state, raw, counter_moment_now()); }

bool sample_input(monitor_state* state, HRAWINPUT raw, const counter_moment& now) {
    const test_figures before = figures_of(state);
    bool changed = false;
    if (state->input_source == input_source::xinput && state->xinput_get_state != nullptr) {
        // A report that differs from the last is read at once, so that a press and its release
        // a few reports later are both seen, however close they come; it wakes the reads at the
        // frame ticks too, since XInput may have the change only a little after its event. A
        // repeat of the last report announces nothing and costs no read.
        if (xinput_event_announces(state, raw)) {
            xinput_note_event(&state->xinput_poll, now.us);
            changed = read_pad_noting_change(state, now.us);
        }
    } else {
        changed = sample_hid(state, raw, now.ticks);
    }
    return changed || figures_of(state) != before;
}

namespace {

bool pad_in_use(const monitor_state* state) {
    return state->input_source == input_source::xinput && state->xinput_get_state != nullptr &&
           !state->controller.removed;
}

}  // namespace

bool poll_xinput_pad_on_tick(monitor_state* state) {
    if (!pad_in_use(state)) return false;
    const uint64_t now = counter_now_us();
    if (!xinput_poll_due(&state->xinput_poll, now)) return false;
    return read_pad_noting_change(state, now);
}

bool xinput_pad_needs_frame_ticks(const monitor_state* state) {
    return pad_in_use(state) && xinput_pad_awake(&state->xinput_poll, counter_now_us());
}

bool xinput_pad_needs_rest_ticks(const monitor_state* state) {
    return pad_in_use(state) && !xinput_raw_input_trusted(&state->xinput_poll);
}

bool apply_mappings(monitor_state* state) {
    const bool changed = map_rows(state->mapping, state->inputs, rows_in_use(state));
    show_row_states(state);
    return changed;
}

void show_row_states(monitor_state* state) {
    const int rows = rows_in_use(state);
    for (int i = 0; i < rows; ++i) state->input_state_text[i] = state->inputs[i].state != 0 ? '1' : '0';
    state->input_state_text[rows] = '\0';
}

void append_duplicate_mapping(monitor_state* state, int32_t source, int32_t target) {
    add_duplicate_mapping(&state->mapping, state->inputs, source, target);
}

void swap_input_codes(monitor_state* state, int32_t a, int32_t b) {
    // A swap on an XInput pad changes nothing a user sees: only the codes go.
    swap_row_codes(state->inputs, a, b, state->input_source != input_source::xinput);
    // The rows read their controls anew: the next report is read even if it repeats the last.
    forget_decoded(&state->last_decoded);
}
