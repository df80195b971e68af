// Threads, run one at a time: a thread runs only while it holds the one baton, and hands it
// back when it blocks in a call that takes time or when it ends. The program's own thread holds
// it otherwise. So the threads never race over winsim's state, and a run plays the same way
// every time, with the clock (not the host's scheduler) deciding when a blocked call returns.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "internal.h"
#include "kernel32_parts.h"

namespace winsim {
namespace {

struct sim_thread {
    int id = 0;
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    std::thread host;
    bool exited = false;
    bool handle_closed = false;
    bool blocked = false;
    uint64_t wake_at_us = 0;
    DWORD wake_error = 0;  // what the blocked call returns with: 0, or why it was cut short
    HANDLE blocked_on = nullptr;  // the device the blocked call waits for
    bool ending = false;   // winsim is being reset: every call it makes fails at once
};

std::mutex baton_lock;
std::condition_variable baton_moved;
int holder = 0;  // 0: the program's thread
int next_id = 0;
std::map<HANDLE, std::unique_ptr<sim_thread>> threads;
uintptr_t next_handle = 0;
thread_local sim_thread* self = nullptr;

// The program's thread lets `t` run until it blocks or ends.
void run(sim_thread* t) {
    std::unique_lock<std::mutex> lock(baton_lock);
    holder = t->id;
    baton_moved.notify_all();
    baton_moved.wait(lock, [] { return holder == 0; });
}

// A thread gives the baton back and waits for its next turn.
void yield_turn(sim_thread* t) {
    std::unique_lock<std::mutex> lock(baton_lock);
    holder = 0;
    baton_moved.notify_all();
    baton_moved.wait(lock, [t] { return holder == t->id; });
}

void thread_body(sim_thread* t) {
    {
        std::unique_lock<std::mutex> lock(baton_lock);
        baton_moved.wait(lock, [t] { return holder == t->id; });
    }
    self = t;
    t->start(t->parameter);
    std::unique_lock<std::mutex> lock(baton_lock);
    t->exited = true;
    holder = 0;
    baton_moved.notify_all();
}

sim_thread* find_thread(HANDLE handle) {
    const auto it = threads.find(handle);
    return it == threads.end() ? nullptr : it->second.get();
}

// The blocked thread that wakes first, if it is due by `until_us`.
sim_thread* first_due(uint64_t until_us) {
    sim_thread* first = nullptr;
    for (auto& entry : threads) {
        sim_thread* t = entry.second.get();
        if (!t->blocked || t->wake_at_us > until_us) continue;
        if (first == nullptr || t->wake_at_us < first->wake_at_us) first = t;
    }
    return first;
}

void forget_if_done(HANDLE handle) {
    sim_thread* t = find_thread(handle);
    if (t == nullptr || !t->exited || !t->handle_closed) return;
    t->host.join();
    threads.erase(handle);
}

// At the host process's end, threads a test left are ended like at a reset.
struct thread_reaper {
    ~thread_reaper() { internal::end_threads(); }
} reaper;

}  // namespace

size_t live_threads() {
    size_t n = 0;
    for (const auto& entry : threads) n += entry.second->exited && entry.second->handle_closed ? 0 : 1;
    return n;
}

namespace internal {

bool on_program_thread() { return self == nullptr; }

DWORD block_for(uint64_t us, HANDLE device) {
    sim_thread* t = self;
    if (t == nullptr) {
        // The program's own thread is held for the call: the time passes for everyone else.
        advance_us(us);
        return 0;
    }
    if (t->ending) return ERROR_DEVICE_NOT_CONNECTED;
    t->blocked = true;
    t->blocked_on = device;
    t->wake_at_us = clock_us() + us;
    t->wake_error = 0;
    yield_turn(t);
    t->blocked = false;
    return t->wake_error;
}

uint64_t next_thread_wake_us() {
    // Only the program's thread moves the clock.
    if (self != nullptr) return UINT64_MAX;
    const sim_thread* t = first_due(UINT64_MAX);
    return t == nullptr ? UINT64_MAX : t->wake_at_us;
}

void wake_due_threads() {
    // Only the program's thread moves the clock.
    if (self != nullptr) return;
    while (sim_thread* t = first_due(clock_us())) run(t);
}

void end_threads() {
    for (;;) {
        sim_thread* left = nullptr;
        for (auto& entry : threads) {
            sim_thread* t = entry.second.get();
            t->ending = true;
            if (!t->exited && left == nullptr) left = t;
        }
        if (left == nullptr) break;
        left->wake_error = ERROR_DEVICE_NOT_CONNECTED;
        run(left);
    }
    for (auto& entry : threads) entry.second->host.join();
    threads.clear();
}

}  // namespace internal
}  // namespace winsim

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD,
                    LPDWORD thread_id) {
    using namespace winsim;
    if (start == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto t = std::make_unique<sim_thread>();
    t->id = ++next_id;
    t->start = start;
    t->parameter = parameter;
    ++next_handle;
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x00C00000u + next_handle * 4u));
    sim_thread* raw = t.get();
    threads[handle] = std::move(t);
    raw->host = std::thread(thread_body, raw);
    if (thread_id != nullptr) *thread_id = static_cast<DWORD>(raw->id);
    // A thread made by another thread starts at the program thread's next turn to wait.
    if (internal::on_program_thread()) run(raw);
    return handle;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms) {
    using namespace winsim;
    sim_thread* t = find_thread(handle);
    if (t == nullptr || t->handle_closed || !internal::on_program_thread()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    const bool forever = timeout_ms == INFINITE;
    const uint64_t deadline = clock_us() + static_cast<uint64_t>(timeout_ms) * 1000u;
    while (!t->exited) {
        sim_thread* next = first_due(forever ? UINT64_MAX : deadline);
        if (next == nullptr) {
            // Nothing will wake before the timeout: it runs out.
            if (forever) {
                SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
            advance_us(deadline - clock_us());
            return WAIT_TIMEOUT;
        }
        if (next->wake_at_us > clock_us()) advance_us(next->wake_at_us - clock_us());
        internal::wake_due_threads();
    }
    return WAIT_OBJECT_0;
}

BOOL CancelSynchronousIo(HANDLE handle) {
    using namespace winsim;
    sim_thread* t = find_thread(handle);
    if (t == nullptr || !t->blocked || !internal::on_program_thread()) {
        SetLastError(ERROR_NOT_FOUND);
        return FALSE;
    }
    // A driver that cannot cancel its request: the call goes on, and the cancel says so.
    if (internal::call_ignores_cancel(t->blocked_on)) {
        SetLastError(ERROR_NOT_FOUND);
        return FALSE;
    }
    t->wake_error = ERROR_OPERATION_ABORTED;
    run(t);
    return TRUE;
}

LONG InterlockedExchange(LONG volatile* target, LONG value) { return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST); }

LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
    LONG expected = comparand;
    __atomic_compare_exchange_n(target, &expected, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return expected;
}

namespace winsim::internal {

bool close_thread_handle(HANDLE handle) {
    sim_thread* t = find_thread(handle);
    if (t == nullptr || t->handle_closed) return false;
    t->handle_closed = true;
    forget_if_done(handle);
    return true;
}

}  // namespace winsim::internal
