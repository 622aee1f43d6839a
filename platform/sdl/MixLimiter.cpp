/*
 * Brings a mix of 16-bit samples back up to its full level and holds each frame's peak at or under
 * a ceiling, with one gain shared by all channels of a frame and carried from one Process call to
 * the next.
 */
#include "platform/sdl/MixLimiter.h"

#include <algorithm>
#include <cmath>

namespace platform {

// With 0.1 s at 44100 Hz, release is 1 - exp(-1/4410), about 0.00023 of the remaining gap per
// frame.
MixLimiter::MixLimiter(float headroom, float ceiling, float releaseSeconds, int frequency)
    : mixHeadroom(headroom),
      makeUp(1.0f / headroom),
      ceilingLevel(ceiling * 32767.0f),
      release(1.0f - std::exp(-1.0f / (std::max(releaseSeconds, 1e-4f) * static_cast<float>(std::max(frequency, 1))))) {}

void MixLimiter::Process(std::int16_t* samples, std::size_t frames, int channels) {
    const auto width = static_cast<std::size_t>(std::max(channels, 1));
    for (std::size_t frame = 0; frame < frames; ++frame) {
        std::int16_t* at = samples + frame * width;
        float peak = 0;
        for (std::size_t c = 0; c < width; ++c) peak = std::max(peak, std::abs(static_cast<float>(at[c]) * makeUp));
        gain += (1.0f - gain) * release;
        // The frame's own peak sets the gain before it is written, so no frame passes the ceiling.
        if (peak * gain > ceilingLevel) gain = ceilingLevel / peak;
        for (std::size_t c = 0; c < width; ++c)
            at[c] = static_cast<std::int16_t>(std::lround(static_cast<float>(at[c]) * makeUp * gain));
    }
}

}  // namespace platform
