/*
 * Wraps malloc and free, counting requests and failing the one a preset countdown picks.
 */
#include "api/allocation.h"

#include <cstdlib>
#include <cstring>

namespace qrsym {

namespace {
long g_failureCountdown = 0;
long g_allocationCount = 0;

bool InjectedFailureDue() {
    if (g_failureCountdown <= 0) return false;
    // Set to 3, two requests pass and the third fails; at 0 the countdown is off again.
    return --g_failureCountdown == 0;
}
}  // namespace

void* AllocateBlock(std::size_t bytes) {
    ++g_allocationCount;
    if (InjectedFailureDue()) return nullptr;
    // malloc(0) may return null, which would look like failure.
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void* AllocateZeroed(std::size_t count, std::size_t size) {
    // Refuses a product that would wrap, before the request is counted.
    if (size != 0 && count > static_cast<std::size_t>(-1) / size) return nullptr;
    void* block = AllocateBlock(count * size);
    if (block != nullptr) std::memset(block, 0, count * size);
    return block;
}

void ReleaseBlock(void* block) {
    std::free(block);
}

void SetAllocationFailureCountdown(long n) {
    g_failureCountdown = n > 0 ? n : 0;
}

long AllocationCount() {
    return g_allocationCount;
}

}  // namespace qrsym
