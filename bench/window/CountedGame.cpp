// The game's executable with every heap allocation of the process counted, for `play --measure` to report them
// per frame.

#include "app/AllocationProbe.h"
#include "app/Cli.h"
#include "bench/window/CountingMalloc.h"

int main(int argc, char** argv) {
    InstallAllocationCount(&bench::ProcessAllocations);
    return RunCli(argc, argv);
}
