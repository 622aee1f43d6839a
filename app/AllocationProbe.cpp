/*
 * Holds one process-wide function pointer, null until set; a later install replaces it.
 */
#include "app/AllocationProbe.h"

namespace {

AllocationCount installed = nullptr;

}  // namespace

void InstallAllocationCount(AllocationCount count) { installed = count; }

AllocationCount InstalledAllocationCount() { return installed; }
