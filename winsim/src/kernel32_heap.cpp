// The process heap. Blocks are real malloc memory so that the sanitizers see overruns and
// use after free; winsim keeps its own ledger to count live blocks and catch bad frees.
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "internal.h"
#include "kernel32_parts.h"

namespace winsim {
namespace {

// Any fixed non-null value will do: the program only hands it back to HeapAlloc/HeapFree.
HANDLE const process_heap = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x000a0000));
// Fresh blocks are filled with this so that code relying on zeroed memory without asking for
// HEAP_ZERO_MEMORY reads obvious garbage instead of passing by luck.
constexpr int fresh_fill = 0xCD;

std::unordered_map<void*, SIZE_T> live_blocks;
size_t allocations = 0;
size_t misuses = 0;

}  // namespace

size_t live_heap_blocks() { return live_blocks.size(); }
size_t heap_allocations() { return allocations; }
size_t heap_misuses() { return misuses; }

namespace internal {

void reset_heap() {
    for (auto& block : live_blocks) std::free(block.first);
    live_blocks.clear();
    allocations = 0;
    misuses = 0;
}

}  // namespace internal
}  // namespace winsim

HANDLE GetProcessHeap() { return winsim::process_heap; }

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
    if (winsim::should_fail(winsim::api::HeapAlloc)) return nullptr;
    if (heap != winsim::process_heap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A zero-byte request still gets a block of its own, distinct from every other.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (bytes != 0) std::memset(block, (flags & HEAP_ZERO_MEMORY) ? 0 : winsim::fresh_fill, bytes);
    winsim::live_blocks.emplace(block, bytes);
    ++winsim::allocations;
    return block;
}

BOOL HeapFree(HANDLE heap, DWORD /*flags*/, LPVOID mem) {
    if (!mem) return TRUE;
    auto it = winsim::live_blocks.find(mem);
    if (heap != winsim::process_heap || it == winsim::live_blocks.end()) {
        // Windows may corrupt its heap here; winsim records it and leaves the memory alone.
        ++winsim::misuses;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::free(it->first);
    winsim::live_blocks.erase(it);
    return TRUE;
}
