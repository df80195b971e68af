// The controller analysis's share of a report and of a frame: the figures that follow every
// report while the window shows (two sticks and two triggers of an XInput pad, the stick moving
// round its edge), the interval figures over 2000 stamps, and one whole picture into winsim's GDI.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/analysis_window.h"
#include "analysis/report_timing.h"
#include "winsim/control.h"

namespace {

constexpr int64_t hz = 10000000;

analysis_state* xinput_analysis() {
    auto* a = new analysis_state();
    analysis_row rows[20] = {};
    int32_t lo[20] = {}, hi[20] = {};
    const char* names[20] = {};
    for (int i = 0; i < 20; ++i) names[i] = "row";
    for (int i = 0; i < 20; ++i) rows[i].name = names[i];
    for (int i = 10; i <= 15; ++i) {
        rows[i].is_value = 1;
        rows[i].rest = i < 12 ? 0.0f : 0.5f;
        rows[i].rest_known = 1;
        lo[i] = i < 12 ? 0 : -32768;
        hi[i] = i < 12 ? 255 : 32767;
    }
    analysis_pair(a, rows, lo, hi, 20, true, true);
    return a;
}

void BM_observe_report_stick_moving(benchmark::State& st) {
    analysis_state* a = xinput_analysis();
    analysis_reading r[20] = {};
    int64_t t = 0;
    int i = 0;
    for (auto _ : st) {
        const double ang = (i++ % 720) * 3.14159265358979 / 360.0;
        r[12].position = static_cast<float>((std::cos(ang) + 1.0) / 2.0);
        r[13].position = static_cast<float>((std::sin(ang) + 1.0) / 2.0);
        r[12].raw = static_cast<int32_t>(std::cos(ang) * 32767);
        r[13].raw = static_cast<int32_t>(std::sin(ang) * 32767);
        t += hz / 1000;
        benchmark::DoNotOptimize(analysis_observe(a, r, 20, t, hz));
    }
    delete a;
}
BENCHMARK(BM_observe_report_stick_moving);

void BM_observe_report_at_rest(benchmark::State& st) {
    analysis_state* a = xinput_analysis();
    analysis_reading r[20] = {};
    for (int i = 12; i <= 15; ++i) r[i].position = 0.5f;
    int64_t t = 0;
    for (auto _ : st) {
        t += hz / 1000;
        benchmark::DoNotOptimize(analysis_observe(a, r, 20, t, hz));
    }
    delete a;
}
BENCHMARK(BM_observe_report_at_rest);

void BM_interval_figures_2000(benchmark::State& st) {
    std::vector<int64_t> s(2000);
    for (size_t k = 0; k < s.size(); ++k) s[k] = static_cast<int64_t>(k) * 80000 + (k % 7) * 3000;
    for (auto _ : st) benchmark::DoNotOptimize(figure_intervals(s.data(), 2000, hz));
}
BENCHMARK(BM_interval_figures_2000);

LRESULT CALLBACK quiet_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

void BM_draw_whole_picture(benchmark::State& st) {
    winsim::reset();
    analysis_state* a = xinput_analysis();
    analysis_reading r[20] = {};
    for (int i = 0; i < 720; ++i) {
        const double ang = i * 3.14159265358979 / 360.0;
        r[12].position = static_cast<float>((std::cos(ang) + 1.0) / 2.0);
        r[13].position = static_cast<float>((std::sin(ang) + 1.0) / 2.0);
        analysis_observe(a, r, 20, i * (hz / 1000), hz);
    }
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = quiet_proc;
    wc.lpszClassName = "BenchMain";
    RegisterClassExA(&wc);
    HWND main = CreateWindowExA(0, "BenchMain", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 700, nullptr, nullptr,
                                nullptr, nullptr);
    const analysis_window_class cls = {quiet_proc, nullptr, nullptr};
    analysis_window_state w = {};
    create_analysis_window(&w, *a, cls, main, 96, RECT{810, 0, 1210, 300}, nullptr);
    ShowWindow(w.hwnd, SW_SHOW);
    analysis_frame_text t = {};
    t.device_line = "Device: XInput Controller (user 0)";
    t.now = 720 * (hz / 1000);
    t.frequency = hz;
    for (auto _ : st) draw_analysis(&w, *a, t);
    release_analysis_canvas(&w);
    delete a;
    winsim::reset();
}
BENCHMARK(BM_draw_whole_picture);

}  // namespace
