#pragma once

#include <cstdint>

namespace bench {

// Heap allocations of the whole process since it started, every thread and library included (the GL driver's
// too), in programs that link CountingMalloc.cpp; 0 in any other.
std::int64_t ProcessAllocations();

}  // namespace bench
