/*
 * Wraps malloc and free with counters, so that tests can force a failure and look for leaks. Both
 * allocators pass through AllocateBlock, which counts the attempt, asks whether a failure is due
 * and only then takes memory. Blocks have to come back through ReleaseBlock, or the live count
 * stays too high.
 */
#include "base/allocation.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace qrsym {

namespace {
// Counters for the tests, updated from any thread: the qrsym API may allocate
// on several threads at once. Relaxed order is enough, they order nothing.
std::atomic<long> g_failureCountdown{0};
std::atomic<long> g_allocationCount{0};
std::atomic<long> g_liveBlocks{0};

bool InjectedFailureDue() {
    if (g_failureCountdown.load(std::memory_order_relaxed) <= 0) return false;
    // Only the caller that takes the count from 1 to 0 fails: with a countdown of 3, the third
    // allocation.
    return g_failureCountdown.fetch_sub(1, std::memory_order_relaxed) == 1;
}
}  // namespace

void* AllocateBlock(std::size_t bytes) {
    g_allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (InjectedFailureDue()) return nullptr;
    // malloc(0) may return null, which callers would take for a failure.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr) g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void* AllocateZeroed(std::size_t count, std::size_t size) {
    // Dividing avoids the overflow that count * size could cause.
    if (size != 0 && count > static_cast<std::size_t>(-1) / size) return nullptr;
    void* block = AllocateBlock(count * size);
    if (block != nullptr) std::memset(block, 0, count * size);
    return block;
}

void ReleaseBlock(void* block) {
    if (block == nullptr) return;
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

void SetAllocationFailureCountdown(long n) {
    g_failureCountdown.store(n > 0 ? n : 0, std::memory_order_relaxed);
}

long AllocationCount() {
    return g_allocationCount.load(std::memory_order_relaxed);
}

long LiveBlockCount() {
    return g_liveBlocks.load(std::memory_order_relaxed);
}

}  // namespace qrsym
