#include "app/analysis_rumble.h"

#include "analysis/analysis_window.h"

namespace {

void run_motors(monitor_state* state, uint8_t motors) {
    if (state->input_source != input_source::xinput || state->xinput_set_state == nullptr) return;
    XINPUT_VIBRATION v = {};
    v.wLeftMotorSpeed = (motors & rumble_low) != 0 ? 65535 : 0;
    v.wRightMotorSpeed = (motors & rumble_high) != 0 ? 65535 : 0;
    state->xinput_set_state(static_cast<DWORD>(state->xinput_user), &v);
    state->analysis_session.rumble_motors = motors;
}

}  // namespace

void start_analysis_rumble(monitor_state* state, uint8_t motors) {
    if (!state->analysis.rumble_capable || state->controller.removed) return;
    run_motors(state, motors);
    // A second press runs the motor for a full second again.
    SetTimer(state->analysis_window.hwnd, analysis_rumble_timer_id, rumble_ms, nullptr);
}

void stop_analysis_rumble(monitor_state* state) {
    if (state->analysis_window.hwnd != nullptr) KillTimer(state->analysis_window.hwnd, analysis_rumble_timer_id);
    if (state->analysis_session.rumble_motors == 0) return;
    run_motors(state, 0);
    state->analysis_session.rumble_motors = 0;
}
