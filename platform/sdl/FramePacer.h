#pragma once

#include <SDL.h>

namespace platform {

// Waits for the start of the next frame by sleeping until `frameSeconds` after `frameStart` (SDL's performance
// counter); returns at once when that moment has passed. The thread gives its core away for the whole wait,
// which on a phone-class machine belongs to the driver's threads and everything else.
void SleepUntilNextFrame(Uint64 frameStart, double frameSeconds);

}  // namespace platform
