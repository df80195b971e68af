#include "input/xinput_rows.h"

#include <cstdio>
#include <cstring>

#include "input/hid_rules.h"

namespace {

struct xinput_row {
    input_kind kind;
    int32_t code;
    int32_t direction;
    const char* name;
};

constexpr xinput_row xinput_rows[] = {
    {input_kind::button, 0, -1, "A"},          {input_kind::button, 1, -1, "B"},
    {input_kind::button, 2, -1, "X"},          {input_kind::button, 3, -1, "Y"},
    {input_kind::button, 4, -1, "LB"},         {input_kind::button, 5, -1, "RB"},
    {input_kind::button, 6, -1, "Back"},       {input_kind::button, 7, -1, "Start"},
    {input_kind::button, 8, -1, "L-Stick"},    {input_kind::button, 9, -1, "R-Stick"},
    {input_kind::value, 0, 0, "Left Trigger"}, {input_kind::value, 1, 0, "Right Trigger"},
    {input_kind::value, 0, -1, "L-Stick X"},   {input_kind::value, 1, -1, "L-Stick Y"},
    {input_kind::value, 2, -1, "R-Stick X"},   {input_kind::value, 3, -1, "R-Stick Y"},
    {input_kind::button, 10, 0, "DPad Up"},    {input_kind::button, 11, 1, "DPad Down"},
    {input_kind::button, 12, 2, "DPad Left"},  {input_kind::button, 13, 3, "DPad Right"},
};
static_assert(sizeof(xinput_rows) / sizeof(xinput_rows[0]) == xinput_row_count, "every XInput row is listed");

// The XInput button behind each of the button rows, by row position.
constexpr WORD xinput_button_bits[xinput_button_rows] = {
    XINPUT_GAMEPAD_A,
    XINPUT_GAMEPAD_B,
    XINPUT_GAMEPAD_X,
    XINPUT_GAMEPAD_Y,
    XINPUT_GAMEPAD_LEFT_SHOULDER,
    XINPUT_GAMEPAD_RIGHT_SHOULDER,
    XINPUT_GAMEPAD_BACK,
    XINPUT_GAMEPAD_START,
    XINPUT_GAMEPAD_LEFT_THUMB,
    XINPUT_GAMEPAD_RIGHT_THUMB,
};

// The D-pad bit for each direction of a button row past the first ten: up, down, left, right.
constexpr WORD xinput_dpad_bits[4] = {
    XINPUT_GAMEPAD_DPAD_UP,
    XINPUT_GAMEPAD_DPAD_DOWN,
    XINPUT_GAMEPAD_DPAD_LEFT,
    XINPUT_GAMEPAD_DPAD_RIGHT,
};

int32_t button_state(const XINPUT_GAMEPAD& pad, int i, int32_t direction) {
    WORD bit = 0;
    if (i < xinput_button_rows) {
        bit = xinput_button_bits[i];
    } else if (direction >= 0 && direction < 4) {
        bit = xinput_dpad_bits[direction];
    }
    return (pad.wButtons & bit) != 0 ? 1 : 0;
}

// -1: a value row at a position that carries no XInput value. Keeps the value and its place
// in XInput's range on the row for whoever draws it.
int32_t value_state(const XINPUT_GAMEPAD& pad, int i, input_entry* row) {
    if (i >= xinput_first_trigger_row && i < xinput_first_stick_row) {
        const BYTE v = i == xinput_first_trigger_row ? pad.bLeftTrigger : pad.bRightTrigger;
        row->raw_value = v;
        row->position = static_cast<float>(v) / 255.0f;
        return xinput_trigger_active(v);
    }
    if (i >= xinput_first_stick_row && i <= xinput_last_stick_row) {
        const SHORT sticks[4] = {pad.sThumbLX, pad.sThumbLY, pad.sThumbRX, pad.sThumbRY};
        const SHORT v = sticks[i - xinput_first_stick_row];
        row->raw_value = v;
        row->position = static_cast<float>(v + 32768) / 65535.0f;
        return xinput_thumb_active(v);
    }
    return -1;
}

bool since_at_least(uint64_t now_us, uint64_t then_us, uint64_t span_us) {
    return now_us >= then_us && now_us - then_us >= span_us;
}

}  // namespace

int build_xinput_rows(input_entry* rows) {
    int n = 0;
    for (const xinput_row& r : xinput_rows) {
        input_entry& e = rows[n++];
        e.kind = r.kind;
        e.code = r.code;
        e.direction = r.direction;
        snprintf(e.name, sizeof(e.name), "%s", r.name);
    }
    // XInput's own ranges say where its values rest: triggers released at 0, sticks centred.
    for (int i = xinput_first_trigger_row; i <= xinput_last_stick_row; ++i) {
        rows[i].rest = i < xinput_first_stick_row ? 0.0f : 0.5f;
        rows[i].rest_known = 1;
        rows[i].position = rows[i].rest;
    }
    return n;
}

bool update_xinput_rows(const XINPUT_GAMEPAD& pad, input_entry* rows, int count, row_changes* changes) {
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        input_entry& row = rows[i];
        const int32_t previous = row.state;
        const int32_t previous_raw = row.raw_value;
        int32_t n = -1;
        if (row.kind == input_kind::button) {
            n = button_state(pad, i, row.direction);
        } else if (row.kind == input_kind::value) {
            n = value_state(pad, i, &row);
        }
        if (n < 0) {
            row.state = 0;
            changed = changed || previous != 0;
            continue;
        }
        row.state = n;
        note_row_change(changes, i, previous, n);
        changed = changed || previous != n || previous_raw != row.raw_value;
    }
    return changed;
}

void xinput_note_activity(xinput_poll_clock* clock, uint64_t now_us) {
    clock->active = 1;
    clock->last_activity_us = now_us;
}

void xinput_note_poll(xinput_poll_clock* clock, uint64_t now_us) {
    clock->polled = 1;
    clock->last_poll_us = now_us;
}

void xinput_note_event(xinput_poll_clock* clock, uint64_t now_us) {
    xinput_note_activity(clock, now_us);
    clock->evented = 1;
    clock->last_event_us = now_us;
}

void xinput_note_change(xinput_poll_clock* clock, uint64_t now_us) {
    const bool announced = clock->evented && !since_at_least(now_us, clock->last_event_us, xinput_awake_us);
    if (!announced) {
        clock->unannounced = 1;
    } else if (clock->announced < xinput_announced_to_trust) {
        ++clock->announced;
    }
    xinput_note_activity(clock, now_us);
}

bool xinput_face_report_new(xinput_poll_clock* clock, HANDLE device, const unsigned char* report, uint32_t length) {
    const bool same = clock->face_length != 0 && clock->face_device == device && clock->face_length == length &&
                      std::memcmp(clock->face, report, length) == 0;
    clock->face_device = device;
    clock->face_length = 0;
    if (length > 0 && length <= sizeof(clock->face)) {
        std::memcpy(clock->face, report, length);
        clock->face_length = static_cast<uint8_t>(length);
    }
    return !same;
}

void xinput_note_listed(xinput_poll_clock* clock, bool listed) { clock->listed = listed ? 1 : 0; }

bool xinput_raw_input_trusted(const xinput_poll_clock* clock) {
    return (clock->listed || clock->announced >= xinput_announced_to_trust) && !clock->unannounced;
}

bool xinput_pad_awake(const xinput_poll_clock* clock, uint64_t now_us) {
    return clock->active && !since_at_least(now_us, clock->last_activity_us, xinput_awake_us);
}

bool xinput_poll_due(const xinput_poll_clock* clock, uint64_t now_us) {
    if (!clock->polled) return true;
    // A reading from before the last read is no read due, awake or not.
    if (xinput_pad_awake(clock, now_us)) return since_at_least(now_us, clock->last_poll_us, xinput_awake_poll_us);
    if (xinput_raw_input_trusted(clock)) return false;
    return since_at_least(now_us, clock->last_poll_us, xinput_rest_poll_us);
}
