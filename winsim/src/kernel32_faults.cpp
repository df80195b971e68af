// Fault injection for every simulated call, and the thread's last-error value.
#include <vector>

#include "internal.h"
#include "kernel32_parts.h"

namespace winsim {
namespace {

struct fault_rule {
    int first_call;  // absolute call number, counted from 1 since reset
    bool onwards;    // every call from first_call on, not just that one
    DWORD error;
};

struct api_faults {
    int calls = 0;
    std::vector<fault_rule> rules;
};

constexpr size_t api_count = static_cast<size_t>(api::count_);
// One slot past the real ones takes any out-of-range value a test might cast, so that it
// neither indexes past the table nor counts against a real call.
api_faults faults[api_count + 1];
// Each thread has its own, as on Windows.
thread_local DWORD last_error = ERROR_SUCCESS;

api_faults& faults_of(api which) {
    size_t index = static_cast<size_t>(which);
    return faults[index < api_count ? index : api_count];
}

}  // namespace

void fail_nth(api which, int nth, DWORD error) {
    if (nth < 1) return;
    api_faults& f = faults_of(which);
    f.rules.push_back({f.calls + nth, false, error});
}

void fail_from(api which, int nth, DWORD error) {
    if (nth < 1) return;
    api_faults& f = faults_of(which);
    f.rules.push_back({f.calls + nth, true, error});
}

int calls(api which) { return faults_of(which).calls; }

bool should_fail(api which) {
    api_faults& f = faults_of(which);
    ++f.calls;
    for (const fault_rule& rule : f.rules) {
        bool hit = rule.onwards ? f.calls >= rule.first_call : f.calls == rule.first_call;
        if (hit) {
            last_error = rule.error;
            return true;
        }
    }
    return false;
}

namespace internal {

void reset_faults() {
    for (api_faults& f : faults) f = api_faults{};
    last_error = ERROR_SUCCESS;
}

void reset_kernel32() {
    reset_faults();
    reset_clock();
    reset_heap();
    reset_modules();
    reset_files();
}

}  // namespace internal
}  // namespace winsim

DWORD GetLastError() { return winsim::last_error; }
void SetLastError(DWORD error) { winsim::last_error = error; }
