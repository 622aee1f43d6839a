#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The last step of the sound output: the voices are mixed `headroom` below their own level, so that many loud
// ones add up without clipping, and this brings the mix back up by 1 / headroom while holding its peaks under
// `ceiling` (a fraction of full scale). The gain drops at once on a sample that would pass the ceiling and
// recovers over `releaseSeconds`, so a quiet passage comes out exactly as loud as its voices were asked to be.
// One per output; Process runs on the audio thread only.
class MixLimiter {
public:
    MixLimiter(float headroom, float ceiling, float releaseSeconds, int frequency);

    float headroom() const { return mixHeadroom; }
    // Limits `frames` frames of `channels` interleaved 16-bit samples in place.
    void Process(std::int16_t* samples, std::size_t frames, int channels);

private:
    float mixHeadroom;
    float makeUp;
    float ceilingLevel;
    float release;  // how much of the way back to unity gain each frame goes
    float gain = 1;
};

}  // namespace platform
