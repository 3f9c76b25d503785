// Heap blocks of the library. Every allocation the encoders and renderers
// make goes through here, so that a failure is a result (nullptr) and never an
// exception, and so that tests can make the n-th allocation fail.
#ifndef QRSYM_BASE_ALLOCATION_H
#define QRSYM_BASE_ALLOCATION_H

#include <cstddef>

namespace qrsym {

// Returns a block of at least `bytes` bytes (uninitialised), or nullptr when
// no memory is available or an injected failure is due.
void* AllocateBlock(std::size_t bytes);

// Returns a block of count * size bytes set to zero, or nullptr (also when
// the product overflows).
void* AllocateZeroed(std::size_t count, std::size_t size);

// Releases a block from AllocateBlock / AllocateZeroed; nullptr is ignored.
void ReleaseBlock(void* block);

// Test hook: the n-th allocation from now on fails (n >= 1); 0 disables it.
void SetAllocationFailureCountdown(long n);

// Test hook: number of allocations made since the process started.
long AllocationCount();

// Test hook: number of blocks allocated and not yet released, so that a test
// can see a leak in any build.
long LiveBlockCount();

}  // namespace qrsym

#endif
