#pragma once

// The count kept by the counting allocator of bench/CountingAllocator.h. Any file may include this header; the
// count only moves in programs where one file includes CountingAllocator.h.

#include <atomic>
#include <cstdint>

namespace bench {

inline std::atomic<std::int64_t> allocationCounter{0};

// Allocations through operator new since the program started.
inline std::int64_t AllocationCount() { return allocationCounter.load(std::memory_order_relaxed); }

// Counts the allocations made between its construction and `Count()`.
class AllocationScope {
public:
    AllocationScope() : start(AllocationCount()) {}
    std::int64_t Count() const { return AllocationCount() - start; }

private:
    std::int64_t start;
};

}  // namespace bench
