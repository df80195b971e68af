// paint_probe: what the main view's frames cost under Wine, timed inside one process, so that
// no round trip between programs is in the figures. It opens the main window as the program
// does, with 64 idle button rows, and times in turn, many times over: a whole frame (every
// tile, label and text drawn again), a frame in which one tile changed, a paint that only
// copies the kept frame (what uncovering the window costs), and the bare window's paint, a
// grey fill of the same client area. Prints the median and the 90th percentile of each, in
// microseconds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/frames.h"
#include "app/main_window.h"
#include "app/sampling.h"
#include "e2e_support.h"
#include "mapping/mapping_table.h"
#include "view/frame_clock.h"

namespace {

double now_us() { return now_ms() * 1000.0; }

LRESULT CALLBACK bare_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        paint_grey(hwnd);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND open_window(const wchar_t* class_name, WNDPROC proc, void* param) {
    tool_window spec = {};
    spec.class_name = class_name;
    spec.title = L"paint probe";
    spec.proc = proc;
    spec.class_style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    spec.style = WS_OVERLAPPEDWINDOW;
    // Tall enough for all eight grid rows and the device text under them.
    spec.width = 800;
    spec.height = 900;
    spec.client_size = true;
    spec.create_param = param;
    HWND hwnd = open_tool_window(spec);
    if (hwnd) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    return hwnd;
}

void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&msg);
    }
}

struct series {
    const char* name;
    std::vector<double> us;
};

void print(series& s) {
    std::sort(s.us.begin(), s.us.end());
    const size_t n = s.us.size();
    std::printf("%s_median_us=%.1f\n%s_p90_us=%.1f\n", s.name, s.us[n / 2], s.name, s.us[n * 9 / 10]);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    static monitor_state state;
    state.hwnd = open_window(L"VantorelClass", main_window_proc, &state);
    HWND bare = open_window(L"BareProbeClass", bare_proc, nullptr);
    if (state.hwnd == nullptr || bare == nullptr) {
        std::printf("error=no window\n");
        return 1;
    }
    state.font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, L"Arial");
    init_mapping(&state.mapping);
    state.start_button_rect = {300, 550, 500, 590};
    state.best_rate = 10.0f;
    state.last_test_count = 12;
    state.input_count = max_inputs;
    state.input_source = input_source::hid;
    std::snprintf(state.device_name, sizeof(state.device_name), "Probe Pad");
    for (int i = 0; i < max_inputs; ++i) {
        input_entry& e = state.inputs[i];
        e.kind = input_kind::button;
        e.code = i + 1;
        e.direction = -1;
        std::snprintf(e.name, sizeof(e.name), "BTN%d", i + 1);
        state.input_state_text[i] = '0';
    }
    state.input_state_text[max_inputs] = '\0';
    pump();

    series whole{"whole_frame", {}}, one_tile{"one_tile", {}}, copy{"copy_only", {}}, bare_fill{"bare_window", {}};
    for (int k = 0; k < rounds; ++k) {
        double t = now_us();
        repaint_whole_view(&state);
        render_next_frame(&state);
        UpdateWindow(state.hwnd);
        whole.us.push_back(now_us() - t);

        t = now_us();
        state.inputs[5].state = !state.inputs[5].state;
        show_row_states(&state);
        mark_view_dirty(&state);
        render_next_frame(&state);
        UpdateWindow(state.hwnd);
        one_tile.us.push_back(now_us() - t);

        t = now_us();
        InvalidateRect(state.hwnd, nullptr, FALSE);
        UpdateWindow(state.hwnd);
        copy.us.push_back(now_us() - t);

        t = now_us();
        InvalidateRect(bare, nullptr, FALSE);
        UpdateWindow(bare);
        bare_fill.us.push_back(now_us() - t);
        // The timer and the window system's own messages, between rounds.
        pump();
    }
    print(whole);
    print(one_tile);
    print(copy);
    print(bare_fill);
    DestroyWindow(bare);
    DestroyWindow(state.hwnd);
    release_resources(&state);
    return 0;
}
