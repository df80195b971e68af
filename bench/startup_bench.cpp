// What the controller database adds to start-up on winsim: reading the user's rows (none there,
// the usual case, and a file of a hundred), the lookup of a row (found, and not: the whole
// table read), and discovery of a controller the rows know and of one they do not.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/controller.h"
#include "input/pad_db.h"
#include "winsim/control.h"

namespace {

// The shape Wine gives a joystick of 13 buttons, 6 axes and a hat.
const std::vector<unsigned char> joystick_descriptor = {
    0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x05, 0x09, 0x19, 0x01, 0x29, 0x0D, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01,
    0x95, 0x0D, 0x81, 0x02, 0x75, 0x03, 0x95, 0x01, 0x81, 0x03, 0x05, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75,
    0x08, 0x95, 0x06, 0x09, 0x30, 0x09, 0x31, 0x09, 0x32, 0x09, 0x33, 0x09, 0x34, 0x09, 0x35, 0x81, 0x02, 0x09,
    0x39, 0x15, 0x00, 0x25, 0x07, 0x75, 0x04, 0x95, 0x01, 0x81, 0x42, 0x75, 0x04, 0x95, 0x01, 0x81, 0x03, 0xC0,
};

monitor_state* fresh_state() {
    static monitor_state* state = new monitor_state();
    std::memset(state, 0, sizeof(*state));
    return state;
}

void discover(benchmark::State& run, uint16_t vid, uint16_t pid) {
    winsim::reset();
    winsim::add_hid_device(joystick_descriptor, winsim::hid_interface_path(vid, pid).c_str(), vid, pid, L"Pad");
    monitor_state* state = fresh_state();
    for (auto _ : run) {
        rediscover_controller(state);
        benchmark::DoNotOptimize(state->pad.face);
    }
    release_controller(state);
    winsim::reset();
}

void BM_DiscoverKnownPad(benchmark::State& run) { discover(run, 0x054c, 0x05c4); }
void BM_DiscoverUnknownPad(benchmark::State& run) { discover(run, 0x1234, 0x5678); }

// The lookup alone, found and not: what discovery pays for the names.
void BM_FindRow(benchmark::State& run) {
    const bool found = run.range(0) != 0;
    char guid[pad_guid_size];
    windows_pad_guid(found ? 0x054c : 0x1234, found ? 0x05c4 : 0x5678, guid);
    pad_row row;
    for (auto _ : run) benchmark::DoNotOptimize(find_pad_row(nullptr, guid, "", &row));
}

void BM_LoadUserRows(benchmark::State& run) {
    const int rows = static_cast<int>(run.range(0));
    char dir[] = "/tmp/startup_benchXXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
        run.SkipWithError("no working directory");
        return;
    }
    if (rows > 0) {
        FILE* f = std::fopen("gamecontrollerdb.txt", "wb");
        for (int i = 0; i < rows; ++i) {
            std::fprintf(f, "03000000%04x0000%04x000000000000,Pad %d,a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,"
                            "dpup:h0.1,platform:Windows,\n", 0x1000 + i, 0x2000 + i, i);
        }
        std::fclose(f);
    }
    // The stdout line of each load goes nowhere while it runs.
    std::fflush(stdout);
    const int kept = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    for (auto _ : run) {
        user_pad_rows user{};
        load_user_pad_rows(&user);
        benchmark::DoNotOptimize(user.read);
        free_user_pad_rows(&user);
    }
    std::fflush(stdout);
    dup2(kept, 1);
    close(null);
    close(kept);
    std::remove("gamecontrollerdb.txt");
    if (chdir("/tmp") == 0) rmdir(dir);
}

}  // namespace

BENCHMARK(BM_DiscoverKnownPad);
BENCHMARK(BM_DiscoverUnknownPad);
BENCHMARK(BM_FindRow)->Arg(1)->Arg(0);
BENCHMARK(BM_LoadUserRows)->Arg(0)->Arg(100);
