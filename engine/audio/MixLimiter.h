#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// The last step of a sound output: the voices are mixed `headroom` below their own level, so that many loud
// ones add up without clipping, and this brings the mix back up by 1 / headroom while holding its peaks under
// `ceiling` (a fraction of full scale). The gain drops at once on a sample that would pass the ceiling and
// recovers over `releaseSeconds`, so a quiet passage comes out exactly as loud as its voices were asked to be.
//
// Every back end that plays sound ends its mix here with the game's settings below, so the desktop and the
// browser are held to the same ceiling. One per output; Process runs wherever that output mixes.
class MixLimiter {
public:
    // The game's mix: voices 12 dB down, peaks held under about -1.5 dBFS, 80 ms to recover.
    static constexpr float kHeadroom = 0.25f;
    static constexpr float kCeiling = 0.84f;
    static constexpr float kReleaseSeconds = 0.08f;

    MixLimiter(float headroom, float ceiling, float releaseSeconds, int frequency);
    // The game's mix at `frequency`.
    explicit MixLimiter(int frequency) : MixLimiter(kHeadroom, kCeiling, kReleaseSeconds, frequency) {}

    float headroom() const { return mixHeadroom; }
    // Limits `frames` frames of `channels` interleaved samples in place: 16-bit ones, or floats whose full
    // scale is 1.
    void Process(std::int16_t* samples, std::size_t frames, int channels);
    void Process(float* samples, std::size_t frames, int channels);

private:
    template <class Sample>
    void Run(Sample* samples, std::size_t frames, int channels, float fullScale);

    float mixHeadroom;
    float makeUp;
    float ceilingLevel;  // a fraction of full scale
    float release;       // how much of the way back to unity gain each frame goes
    float gain = 1;
};

}  // namespace engine
