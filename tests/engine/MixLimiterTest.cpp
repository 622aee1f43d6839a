#include "engine/audio/MixLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kFrequency = 44100;

// A stereo sine of `amplitude` (a fraction of full scale) as the mixer hands it over: already `headroom` down.
std::vector<std::int16_t> MixedSine(double amplitude, double headroom, int frames) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < frames; ++i) {
        const auto s = static_cast<std::int16_t>(std::lround(32767 * amplitude * headroom * std::sin(i * 0.05)));
        samples.push_back(s);
        samples.push_back(s);
    }
    return samples;
}

TEST(MixLimiter, AQuietMixComesOutAsLoudAsItsVoicesWereAsked) {
    engine::MixLimiter limiter(0.25f, 0.84f, 0.08f, kFrequency);
    std::vector<std::int16_t> samples = MixedSine(0.3, 0.25, 4410);
    const std::vector<std::int16_t> asked = MixedSine(0.3, 1.0, 4410);
    limiter.Process(samples.data(), samples.size() / 2, 2);
    for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(samples[i], asked[i], 4) << i;
}

TEST(MixLimiter, ALoudMixStaysUnderTheCeilingAndRecoversAfterwards) {
    engine::MixLimiter limiter(0.25f, 0.84f, 0.08f, kFrequency);
    // Three full-scale voices at once, then a quiet one.
    std::vector<std::int16_t> loud = MixedSine(3.0, 0.25, 4410);
    limiter.Process(loud.data(), loud.size() / 2, 2);
    int peak = 0;
    for (const std::int16_t s : loud) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LE(peak, std::lround(0.84 * 32767) + 1);
    EXPECT_GT(peak, std::lround(0.8 * 32767)) << "held at the ceiling, not far below it";

    // Half a second later the gain is back: the quiet voice has its own level again.
    std::vector<std::int16_t> quiet = MixedSine(0.3, 0.25, kFrequency);
    limiter.Process(quiet.data(), quiet.size() / 2, 2);
    const std::vector<std::int16_t> asked = MixedSine(0.3, 1.0, kFrequency);
    for (std::size_t i = kFrequency; i < quiet.size(); ++i) EXPECT_NEAR(quiet[i], asked[i], 40) << i;
}

// Floats (the browser's mix) go through the same limiter as 16-bit samples (the desktop's): the same mix comes
// out the same, loud or quiet, a fraction of full scale either way.
TEST(MixLimiter, FloatSamplesAreLimitedAsSixteenBitOnesAre) {
    for (const double amplitude : {0.3, 1.0, 3.0}) {
        engine::MixLimiter whole(0.25f, 0.84f, 0.08f, kFrequency);
        engine::MixLimiter floating(0.25f, 0.84f, 0.08f, kFrequency);
        std::vector<std::int16_t> samples = MixedSine(amplitude, 0.25, 4410);
        std::vector<float> floats;
        floats.reserve(samples.size());
        for (const std::int16_t s : samples) floats.push_back(static_cast<float>(s) / 32767.0f);
        whole.Process(samples.data(), samples.size() / 2, 2);
        floating.Process(floats.data(), floats.size() / 2, 2);
        float peak = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            EXPECT_NEAR(floats[i] * 32767.0f, samples[i], 1.0f) << "amplitude " << amplitude << " sample " << i;
            peak = std::max(peak, std::abs(floats[i]));
        }
        EXPECT_LE(peak, 0.84f + 1e-6f) << "amplitude " << amplitude;
    }
}

}  // namespace
