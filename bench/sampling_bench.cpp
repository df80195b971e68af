// sample_input on winsim for a 64-row HID controller (56 buttons, X, Y, Z, Rz and a hat):
// one WM_INPUT carrying one report, and one carrying eight, reported per report. Two events
// alternate, all pressed and all released, so every row changes on every report.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/controller.h"
#include "app/sampling.h"
#include "winsim/control.h"

namespace {

// Usage Page (Generic Desktop), Usage (Game Pad), Collection (Application): buttons 1..56,
// X, Y, Z, Rz as 8-bit values, a 4-bit hat 0..7 with a null state and 4 bits of padding.
const std::vector<unsigned char> pad_descriptor = {
    0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x05, 0x09, 0x19, 0x01, 0x29, 0x38, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x38, 0x81, 0x02, 0x05, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95,
    0x01, 0x09, 0x30, 0x81, 0x02, 0x09, 0x31, 0x81, 0x02, 0x09, 0x32, 0x81, 0x02, 0x09, 0x35, 0x81,
    0x02, 0x09, 0x39, 0x15, 0x00, 0x25, 0x07, 0x75, 0x04, 0x95, 0x01, 0x81, 0x42, 0x75, 0x01, 0x95,
    0x04, 0x81, 0x03, 0xC0,
};

// 56 button bits, X, Y, Z, Rz, then the hat in the low nibble.
std::vector<unsigned char> pressed_report() {
    return {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02};
}

std::vector<unsigned char> released_report() {
    return {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x80, 0x80, 0x80, 0x08};
}

LRESULT CALLBACK quiet_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// The handle of the WM_INPUT that winsim posted for the last send; its data stays readable
// until the default procedure releases it, so one event can be sampled again and again.
HRAWINPUT take_event(HWND hwnd) {
    MSG msg;
    std::memset(&msg, 0, sizeof(msg));
    if (!PeekMessageW(&msg, hwnd, WM_INPUT, WM_INPUT, PM_REMOVE)) return nullptr;
    return reinterpret_cast<HRAWINPUT>(msg.lParam);
}

void sample_reports(benchmark::State& run, int reports_per_event) {
    winsim::reset();
    static monitor_state state;
    std::memset(&state, 0, sizeof(state));

    WNDCLASSEXW wc;
    std::memset(&wc, 0, sizeof(wc));
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = quiet_proc;
    wc.hInstance = winsim::module_instance();
    wc.lpszClassName = L"SamplingBench";
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, L"SamplingBench", L"bench", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                winsim::module_instance(), nullptr);
    RAWINPUTDEVICE rid = {0x01, 0x05, RIDEV_INPUTSINK, hwnd};
    RegisterRawInputDevices(&rid, 1, sizeof(rid));

    const HANDLE device = winsim::add_hid_device(pad_descriptor, "Bench Pad")[0];
    discover_controller(&state);
    init_mapping(&state.mapping);
    if (state.input_count != 64) {
        run.SkipWithError("the bench pad did not give 64 rows");
        return;
    }

    std::vector<std::vector<unsigned char>> down(static_cast<size_t>(reports_per_event), pressed_report());
    std::vector<std::vector<unsigned char>> up(static_cast<size_t>(reports_per_event), released_report());
    // Within an eight-report event the reports alternate too, as a batch of fast presses would.
    for (size_t k = 1; k < down.size(); k += 2) {
        down[k] = released_report();
        up[k] = pressed_report();
    }
    winsim::send_reports(device, down);
    const HRAWINPUT press = take_event(hwnd);
    winsim::send_reports(device, up);
    const HRAWINPUT release = take_event(hwnd);
    if (press == nullptr || release == nullptr) {
        run.SkipWithError("no WM_INPUT was posted");
        return;
    }

    bool flip = false;
    for (auto _ : run) {
        sample_input(&state, flip ? release : press);
        flip = !flip;
        benchmark::DoNotOptimize(state.inputs[0].state);
    }
    run.SetItemsProcessed(run.iterations() * reports_per_event);
    run.counters["ns_per_report"] = benchmark::Counter(static_cast<double>(run.iterations()) * reports_per_event,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    DefWindowProcW(hwnd, WM_INPUT, RIM_INPUT, reinterpret_cast<LPARAM>(press));
    DefWindowProcW(hwnd, WM_INPUT, RIM_INPUT, reinterpret_cast<LPARAM>(release));
    winsim::reset();
}

void BM_sample_input_one_report_per_event(benchmark::State& run) { sample_reports(run, 1); }
void BM_sample_input_eight_reports_per_event(benchmark::State& run) { sample_reports(run, 8); }

BENCHMARK(BM_sample_input_one_report_per_event);
BENCHMARK(BM_sample_input_eight_reports_per_event);

}  // namespace
