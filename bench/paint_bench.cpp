// The main view's frames on winsim, one per iteration: a whole frame of the 64-tile grid with
// its panel (as after a resize), a frame in which one tile changed (a report), a running test's
// frame, and a paint that only copies the kept frame (the window uncovered).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/frames.h"
#include "app/main_window.h"
#include "app/sampling.h"
#include "support/main_window.h"
#include "view/frame_clock.h"
#include "winsim/control.h"

namespace {

enum class scene { idle_grid, running_test, all_active, splash };
enum class frame { whole, one_tile, changed_state, copy_only };

using test_support::open_main_window;

void fill_rows(monitor_state* state, int count, bool active) {
    state->input_count = count;
    state->input_source = input_source::hid;
    std::snprintf(state->device_name, sizeof(state->device_name), "%s", "Bench Pad");
    for (int i = 0; i < count; ++i) {
        input_entry& e = state->inputs[i];
        e.kind = input_kind::button;
        e.code = i + 1;
        e.direction = -1;
        e.state = active ? 1 : (i % 3 == 0);
        std::snprintf(e.name, sizeof(e.name), "BTN%d", i + 1);
        state->input_state_text[i] = '0';
    }
    state->input_state_text[count] = '\0';
}

void paint_scene(benchmark::State& run, scene which, frame kind) {
    winsim::reset();
    static monitor_state state;
    state = monitor_state{};
    HWND hwnd = open_main_window(&state);
    init_mapping(&state.mapping);
    state.start_button_rect = {300, 550, 500, 590};
    state.best_rate = 10.0f;
    state.last_test_count = 12;
    if (which != scene::splash) {
        fill_rows(&state, 64, which == scene::all_active);
    }
    if (which == scene::running_test) {
        // The clock stands still here, so the test never reaches its end.
        state.test_ready = 1;
        state.test_running = 1;
        state.test_input = 3;
        state.test_count = 9;
        winsim::set_tick(100000);
        state.test_start_tick = 100000 - 1800;
    }
    ShowWindow(hwnd, SW_SHOW);
    winsim::pump();
    for (auto _ : run) {
        switch (kind) {
        case frame::whole:
            repaint_whole_view(&state);
            render_next_frame(&state);
            break;
        case frame::one_tile:
            state.inputs[5].state = !state.inputs[5].state;
            show_row_states(&state);
            mark_view_dirty(&state);
            render_next_frame(&state);
            break;
        case frame::changed_state:
            // Whatever moves by itself (the running test's meter) and nothing else.
            render_next_frame(&state);
            break;
        case frame::copy_only:
            InvalidateRect(hwnd, nullptr, FALSE);
            break;
        }
        UpdateWindow(hwnd);
    }
    run.counters["frames"] = benchmark::Counter(static_cast<double>(run.iterations()), benchmark::Counter::kIsRate);
    release_resources(&state);
}

void BM_frame_whole_idle_grid(benchmark::State& run) { paint_scene(run, scene::idle_grid, frame::whole); }
void BM_frame_whole_all_active(benchmark::State& run) { paint_scene(run, scene::all_active, frame::whole); }
void BM_frame_whole_splash(benchmark::State& run) { paint_scene(run, scene::splash, frame::whole); }
void BM_frame_one_tile(benchmark::State& run) { paint_scene(run, scene::idle_grid, frame::one_tile); }
void BM_frame_running_test(benchmark::State& run) { paint_scene(run, scene::running_test, frame::changed_state); }
void BM_paint_copy_only(benchmark::State& run) { paint_scene(run, scene::idle_grid, frame::copy_only); }

}  // namespace

BENCHMARK(BM_frame_whole_idle_grid);
BENCHMARK(BM_frame_whole_all_active);
BENCHMARK(BM_frame_whole_splash);
BENCHMARK(BM_frame_one_tile);
BENCHMARK(BM_frame_running_test);
BENCHMARK(BM_paint_copy_only);
