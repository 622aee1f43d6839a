/*
 * Aborts the process when a check fails, and mutes the engine's console.
 */
#include "fuzz/FuzzSupport.h"

#include "engine/core/Debug.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void Require(bool holds, const char* what) {
    if (holds) return;
    // Printed first, because abort never returns.
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

void QuietLog() { engine::Debug::SilenceConsole(); }

}  // namespace fuzz
