#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct LerpCase {
    float from, to, t, expected;
};

// Worked by hand: from + (to - from) * t, with t held to 0..1.
TEST(Lerp, ClampsItsFactorToTheSpan) {
    const LerpCase cases[] = {
        {2, 6, 0, 2}, {2, 6, 0.25f, 3}, {2, 6, 1, 6}, {2, 6, -1, 2}, {2, 6, 3, 6}, {6, 2, 0.5f, 4}, {6, 2, 2, 2},
    };
    for (const LerpCase& c : cases) {
        EXPECT_FLOAT_EQ(engine::Lerp(c.from, c.to, c.t), c.expected) << c.from << ".." << c.to << " at " << c.t;
    }
}

TEST(Lerp, VectorsAndColoursClampLikeNumbers) {
    EXPECT_EQ(engine::Lerp(engine::Vector3(0, 2, -4), engine::Vector3(4, 2, 4), 0.75f), engine::Vector3(3, 2, 2));
    EXPECT_EQ(engine::Lerp(engine::Vector3(0, 2, -4), engine::Vector3(4, 2, 4), 1.5f), engine::Vector3(4, 2, 4));
    EXPECT_EQ(engine::Lerp(engine::Vector2(1, 1), engine::Vector2(3, 5), -2), engine::Vector2(1, 1));
    const engine::Color half = engine::Lerp(engine::Color::Black(), engine::Color::White(), 0.5f);
    EXPECT_EQ(half, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(engine::Lerp(engine::Color::Clear(), engine::Color::White(), 2), engine::Color::White());
}

// Worked by hand: a turn of a about z is (cos a/2, 0, 0, sin a/2); the series serves up to 60 degrees either
// way, the library beyond.
TEST(TurnAboutZ, GivesTheHalfAngleCosineAndSine) {
    const struct {
        float degrees;
        double w, z;
    } cases[] = {
        {0, 1, 0},
        {30, 0.96592582628906831, 0.25881904510252074},
        {60, 0.86602540378443865, 0.5},
        {-60, 0.86602540378443865, -0.5},
        {-45, 0.92387953251128674, -0.38268343236508978},
        {90, 0.70710678118654752, 0.70710678118654752},
        {-120, 0.5, -0.86602540378443865},
        {360, -1, 0},
    };
    for (const auto& c : cases) {
        const engine::Quaternion q = engine::TurnAboutZ(c.degrees);
        EXPECT_NEAR(q.w, c.w, 1e-7) << c.degrees;
        EXPECT_NEAR(q.z, c.z, 1e-7) << c.degrees;
        EXPECT_EQ(q.x, 0) << c.degrees;
        EXPECT_EQ(q.y, 0) << c.degrees;
    }
}

// Across the series' span, in steps of 1/64 degree, the turn lies within a unit in the last place of the
// library's sine and cosine.
TEST(TurnAboutZ, StaysWithinAUnitInTheLastPlaceOfTheLibrary) {
    for (int step = -60 * 64; step <= 60 * 64; ++step) {
        const float degrees = static_cast<float>(step) / 64;
        const float half = degrees * (engine::kDeg2Rad * 0.5f);
        const float cosine = std::cos(half);
        const float sine = std::sin(half);
        const engine::Quaternion q = engine::TurnAboutZ(degrees);
        ASSERT_LE(std::fabs(q.w - cosine), std::fabs(std::nextafter(cosine, 2.0f) - cosine)) << degrees;
        ASSERT_LE(std::fabs(q.z - sine), std::fabs(std::nextafter(sine, 2.0f) - sine)) << degrees;
    }
}

}  // namespace
