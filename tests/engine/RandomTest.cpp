/*
 * Checks a seeded random number generator from its raw 32-bit output up to the ranges, booleans
 * and sphere points built on it. The determinism tests compare exact values, the range tests look
 * at the ends and at degenerate input, and the others compare distributions with their expected
 * shares. Tests build their own generators from fixed seeds, so runs repeat and no state passes
 * between them. Within a test the order of draws matters, because the draws share one sequence.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace {

using engine::Random;

// The raw bits are PCG32's: seed 42 on stream 54 is the reference generator's published first output.
TEST(RandomDeterminism, RawBitsMatchTheReferenceGenerator) {
    Random random(42);
    const std::array<std::uint32_t, 6> expected = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                                   0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (std::uint32_t value : expected) EXPECT_EQ(random.NextUInt(), value);
}

// The mappings are part of the cross-platform contract too: a level played with a seed must replay the
// same on every build, so these values may only change on purpose.
TEST(RandomDeterminism, MappedValuesArePinned) {
    Random random(2024);
    std::vector<int> integers(6);
    for (int& integer : integers) integer = random.Range(0, 100);
    std::vector<float> values(4);
    for (float& value : values) value = random.Value();
    // All three kinds of draw come from the one generator, so the pinned numbers hold only in this
    // order: six integers, four unit floats, then this one.
    const float ranged = random.Range(-3.0f, 5.0f);

    EXPECT_EQ(integers, (std::vector<int>{68, 36, 86, 11, 67, 48}));
    // Floats are compared without a tolerance, since a difference in the last bit would already
    // break a replay.
    EXPECT_EQ(values, (std::vector<float>{0.507281721f, 0.601993322f, 0.982604325f, 0.587525308f}));
    EXPECT_EQ(ranged, 2.09379816f);
}

TEST(RandomDeterminism, SeedRestartsTheSequence) {
    Random random(7);
    std::vector<std::uint32_t> first(16);
    for (std::uint32_t& bits : first) bits = random.NextUInt();
    random.Seed(7);
    std::vector<std::uint32_t> again(16);
    for (std::uint32_t& bits : again) bits = random.NextUInt();
    EXPECT_EQ(first, again);

    random.Seed(8);
    std::vector<std::uint32_t> other(16);
    for (std::uint32_t& bits : other) bits = random.NextUInt();
    EXPECT_NE(first, other);

    // A generator built without a seed starts like one seeded with 0.
    Random defaulted;
    Random zero(0);
    EXPECT_EQ(defaulted.NextUInt(), zero.NextUInt());
}

struct IntRangeCase {
    int min;
    int max;
};

class RandomIntRange : public testing::TestWithParam<IntRangeCase> {};

TEST_P(RandomIntRange, StaysInsideAndExcludesMax) {
    const IntRangeCase range = GetParam();
    // Widened before subtracting, because INT_MAX - INT_MIN is 4294967295 and would overflow an
    // int.
    const std::int64_t span = static_cast<std::int64_t>(range.max) - range.min;
    Random random(11);
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        const int value = random.Range(range.min, range.max);
        ASSERT_GE(value, range.min);
        ASSERT_LT(value, range.max);
        seen.insert(value);
    }
    // Small ranges are small enough to see every value, both ends among them.
    if (span <= 16) {
        // With 20000 draws over at most 16 values, missing one by chance is practically
        // impossible, so a smaller set means a value cannot be reached.
        EXPECT_EQ(static_cast<std::int64_t>(seen.size()), span);
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomIntRange,
                         testing::Values(IntRangeCase{0, 3}, IntRangeCase{-2, 2}, IntRangeCase{5, 6},
                                         IntRangeCase{INT_MIN, INT_MIN + 3}, IntRangeCase{INT_MAX - 3, INT_MAX},
                                         IntRangeCase{-1000000, 1000000}, IntRangeCase{INT_MIN, INT_MAX}));

TEST(RandomIntRange, DegenerateRangeReturnsMinWithoutDrawing) {
    const std::array<IntRangeCase, 4> cases = {IntRangeCase{5, 5}, IntRangeCase{5, -3}, IntRangeCase{INT_MAX, INT_MIN},
                                               IntRangeCase{0, 0}};
    for (const IntRangeCase& range : cases) {
        Random random(3);
        // The twin with the same seed shows whether the degenerate call used up a draw: if it had,
        // the next raw outputs would differ.
        Random untouched(3);
        EXPECT_EQ(random.Range(range.min, range.max), range.min);
        EXPECT_EQ(random.NextUInt(), untouched.NextUInt());
    }
}

// Value() maps 2^24 equal steps onto [0, 1]; within 2^26 draws both ends turn up for this seed.
struct EndDraws {
    // -1 means the end has not turned up yet; otherwise this is the zero-based index of the first
    // draw that gave it.
    long long zeroAt = -1;
    long long oneAt = -1;
};

EndDraws FindEnds(std::uint64_t seed) {
    Random random(seed);
    EndDraws ends;
    // Stops as soon as both ends are known, so the full 2^26 draws are spent only when one stays
    // missing.
    for (long long i = 0; i < (1ll << 26) && (ends.zeroAt < 0 || ends.oneAt < 0); ++i) {
        const float value = random.Value();
        if (value == 0.0f && ends.zeroAt < 0) ends.zeroAt = i;
        if (value == 1.0f && ends.oneAt < 0) ends.oneAt = i;
    }
    return ends;
}

// Replays the sequence up to a known draw and maps that draw onto a range. The seed must equal the
// one given to FindEnds, and skipping raw outputs lines up only while Value() consumes exactly one
// per call.
float FloatRangeAfter(long long skipped, float min, float max) {
    Random random(5);
    for (long long i = 0; i < skipped; ++i) random.NextUInt();
    return random.Range(min, max);
}

TEST(RandomFloatRange, BothEndsAreReachedExactly) {
    const EndDraws ends = FindEnds(5);
    ASSERT_GE(ends.zeroAt, 0);
    ASSERT_GE(ends.oneAt, 0);
    const std::array<std::array<float, 2>, 4> ranges = {
        {{0.1f, 0.3f}, {-7.25f, 3.1f}, {0.0f, 1.0f}, {1000.5f, 1000.75f}}};
    for (const auto& range : ranges) {
        EXPECT_EQ(FloatRangeAfter(ends.zeroAt, range[0], range[1]), range[0]);
        // Exact equality matters here: in float arithmetic min + (max - min) can round to a
        // neighbour of max.
        EXPECT_EQ(FloatRangeAfter(ends.oneAt, range[0], range[1]), range[1]);
    }
}

TEST(RandomFloatRange, StaysInsideIncludingReversedAndEqualEnds) {
    Random random(13);
    for (int i = 0; i < 20000; ++i) {
        const float value = random.Range(0.1f, 0.3f);
        ASSERT_GE(value, 0.1f);
        ASSERT_LE(value, 0.3f);
        const float reversed = random.Range(3.0f, 1.0f);
        ASSERT_GE(reversed, 1.0f);
        ASSERT_LE(reversed, 3.0f);
        const float unit = random.Value();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f);
    }
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomUniformity, IntegerBucketsAreEven) {
    Random random(17);
    std::array<int, 10> counts{};
    for (int i = 0; i < 100000; ++i) ++counts[static_cast<std::size_t>(random.Range(0, 10))];
    // A bucket's standard deviation is sqrt(100000 x 0.1 x 0.9), about 95, so 600 allows for more
    // than six of them.
    for (int count : counts) EXPECT_NEAR(count, 10000, 600);
}

TEST(RandomUniformity, ValueBucketsAreEven) {
    Random random(19);
    std::array<int, 10> counts{};
    for (int i = 0; i < 100000; ++i) {
        const auto bucket = static_cast<std::size_t>(random.Value() * 10.0f);
        // Value() can return exactly 1, which gives bucket 10; it is counted in the last bucket
        // instead of past the array.
        ++counts[bucket < 10 ? bucket : 9];
    }
    for (int count : counts) EXPECT_NEAR(count, 10000, 600);
}

TEST(RandomBool, FollowsTheProbability) {
    Random random(23);
    int quarterHits = 0;
    for (int i = 0; i < 40000; ++i) {
        // Probabilities at or beyond the ends must be certain, so one wrong answer in any round
        // stops the test.
        ASSERT_FALSE(random.Bool(0.0f));
        ASSERT_FALSE(random.Bool(-1.0f));
        ASSERT_TRUE(random.Bool(1.0f));
        ASSERT_TRUE(random.Bool(2.0f));
        if (random.Bool(0.25f)) ++quarterHits;
    }
    EXPECT_NEAR(quarterHits, 10000, 600);
}

struct SphereStats {
    glm::vec3 mean{0.0f};
    // Starts above any length in the unit ball, so the first sample replaces it.
    float minLength = 2.0f;
    float maxLength = 0.0f;
    float innerFraction = 0.0f;  // Share with length below 0.5.
};

template <class Draw>
SphereStats Sample(Draw draw, int count) {
    SphereStats stats;
    int inner = 0;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 point = draw();
        const float length = glm::length(point);
        stats.mean += point / static_cast<float>(count);
        stats.minLength = std::fmin(stats.minLength, length);
        stats.maxLength = std::fmax(stats.maxLength, length);
        if (length < 0.5f) ++inner;
    }
    stats.innerFraction = static_cast<float>(inner) / static_cast<float>(count);
    return stats;
}

TEST(RandomSphere, InsideFillsTheBallEvenly) {
    Random random(29);
    const SphereStats stats = Sample([&random] { return random.InsideUnitSphere(); }, 40000);
    EXPECT_LE(stats.maxLength, 1.0f);
    // A uniform ball holds 1/8 of its points within half the radius.
    EXPECT_NEAR(stats.innerFraction, 0.125f, 0.01f);
    // A coordinate's mean over 40000 points strays by about 0.002, so 0.02 only catches a real
    // bias.
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(stats.mean[axis], 0.0f, 0.02f);
}

TEST(RandomSphere, OnLiesOnTheSurfaceEvenly) {
    Random random(31);
    const SphereStats stats = Sample([&random] { return random.OnUnitSphere(); }, 40000);
    EXPECT_NEAR(stats.minLength, 1.0f, 1e-5f);
    EXPECT_NEAR(stats.maxLength, 1.0f, 1e-5f);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(stats.mean[axis], 0.0f, 0.02f);
}

}  // namespace
