/*
 * Raises a mix by the make-up gain and pulls it down wherever a peak would pass the ceiling. Both
 * Process overloads go through Run, which works in place and applies one gain to all channels of a
 * frame, keeping their balance. The gain carries over between calls, so consecutive blocks must
 * pass through the same object in order.
 */
#include "engine/audio/MixLimiter.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace engine {

MixLimiter::MixLimiter(float headroom, float ceiling, float releaseSeconds, int frequency)
    : mixHeadroom(headroom),
      makeUp(1.0f / headroom),
      ceilingLevel(ceiling),
      release(1.0f - std::exp(-1.0f / (std::max(releaseSeconds, 1e-4f) * static_cast<float>(std::max(frequency, 1))))) {
}

void MixLimiter::Process(std::int16_t* samples, std::size_t frames, int channels) {
    Run(samples, frames, channels, 32767.0f);
}

void MixLimiter::Process(float* samples, std::size_t frames, int channels) { Run(samples, frames, channels, 1.0f); }

template <class Sample>
void MixLimiter::Run(Sample* samples, std::size_t frames, int channels, float fullScale) {
    const auto width = static_cast<std::size_t>(std::max(channels, 1));
    const float ceilingSample = ceilingLevel * fullScale;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        Sample* at = samples + frame * width;
        float peak = 0;
        for (std::size_t c = 0; c < width; ++c) peak = std::max(peak, std::abs(static_cast<float>(at[c]) * makeUp));
        // Recovery comes before the ceiling check, so it cannot lift this frame over the limit.
        // With headroom 0.25 and ceiling 0.84, a float peak of 0.5 becomes 2.0, and the gain drops
        // to 0.42.
        gain += (1.0f - gain) * release;
        // The frame's own peak sets the gain before it is written, so no frame passes the ceiling.
        if (peak * gain > ceilingSample) gain = ceilingSample / peak;
        for (std::size_t c = 0; c < width; ++c) {
            const float limited = static_cast<float>(at[c]) * makeUp * gain;
            if constexpr (std::is_integral_v<Sample>) at[c] = static_cast<Sample>(std::lround(limited));
            else at[c] = limited;
        }
    }
}

}  // namespace engine
