#include "platform/sdl/FramePacer.h"

#include <chrono>
#include <thread>

namespace platform {

void SleepUntilNextFrame(Uint64 frameStart, double frameSeconds) {
    const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
    const double left = frameSeconds - elapsed;
    if (left <= 0) return;
    // A deadline on the monotonic clock: the sleep wakes within tens of microseconds of it.
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::duration<double>(left));
}

}  // namespace platform
