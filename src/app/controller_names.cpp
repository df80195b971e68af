#include "app/controller_names.h"

#include <cstdio>
#include <cstring>

#include "input/pad_names.h"
#include "input/xinput_binding.h"

void name_controller_inputs(monitor_state* state) {
    if (state->input_source == input_source::hid) {
        find_hid_pad_layout(&state->pad_rows, state->controller.identity, state->preparsed_data, state->hid_caps,
                            state->inputs, rows_in_use(state), &state->pad);
    } else if (state->input_source == input_source::xinput) {
        build_xinput_pad_layout(state->inputs, rows_in_use(state), &state->pad);
    } else {
        build_pad_layout(nullptr, pad_kind::unknown, state->inputs, nullptr, 0, &state->pad);
    }
}

bool note_xinput_guide(monitor_state* state) {
    if (state->input_source != input_source::xinput || state->controller.removed) return false;
    return read_xinput_guide(state->xinput_extras, static_cast<DWORD>(state->xinput_user),
                             &state->controller.xinput_pad);
}

const char* guide_state_text(const monitor_state* state) {
    const xinput_pad_info& pad = state->controller.xinput_pad;
    if (state->input_source != input_source::xinput || !pad.guide_known) return nullptr;
    return pad.guide_down ? "Guide: down" : "Guide: up";
}

const char* format_controller_layout_lines(const monitor_state* state, char* out, size_t size) {
    format_pad_report_lines(state->pad, state->inputs, rows_in_use(state), out, size);
    if (state->input_source != input_source::xinput) return out;
    char guide[48];
    format_xinput_guide(state->controller.xinput_pad, guide, sizeof(guide));
    const size_t used = std::strlen(out);
    if (guide[0] != '\0' && used + 2 < size) std::snprintf(out + used, size - used, "\n%s", guide);
    return out;
}
