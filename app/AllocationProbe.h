#pragma once

#include <cstdint>

// Heap allocations of the whole process so far, where the program links a counting allocator (the bench build of
// the game installs one before it runs); window sessions then report their allocations per frame.
using AllocationCount = std::int64_t (*)();

void InstallAllocationCount(AllocationCount count);
// Null when no counting allocator was installed.
AllocationCount InstalledAllocationCount();
