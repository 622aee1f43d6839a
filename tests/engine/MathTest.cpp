#include "engine/core/Math.h"

#include <gtest/gtest.h>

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

}  // namespace
