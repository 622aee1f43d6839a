/*
 * Checks the curve and geometry helpers of Public_Ctrl against values worked out by hand. Each
 * test feeds literal inputs to one static function and compares the result within a float
 * tolerance, with no state carried from one test to the next. The cases favour the places where a
 * result changes its kind: turning points, truncation, saturation and a line of almost no length.
 */
#include "foundation/Public_Ctrl.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr float kPi = 3.14159265f;

struct CurveCase {
    float x;
    float expected;
};

// With these parameters y = 0.5 - 0.51 * cos(x), so the swing passes 0 and 1 by 0.01 at each end:
// -0.01 at x = 0 and 1.01 at pi.
TEST(SinFunctionGetYTest, MeterSwingsFromBottomToTopAndBack) {
    // The meter's own parameters: centre 0.5, amplitude 0.51, one radian per unit of time.
    const CurveCase cases[] = {
        {0.0f, -0.01f},
        {kPi * 0.5f, 0.5f},
        {kPi, 1.01f},
        {kPi * 2.0f, -0.01f},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(Public_Ctrl::SinFunctionGetY(c.x, 0.0f, 0.5f, 1.0f, 0.51f), c.expected, 1e-6f);
    }
}

TEST(SinFunctionGetYTest, OffsetAndSpeedShiftTheStartOfTheCurve) {
    // initY - lengthY * cos(X * palstance + intX).
    EXPECT_NEAR(Public_Ctrl::SinFunctionGetY(0.0f, kPi, 2.0f, 3.0f, 1.5f), 3.5f, 1e-5f);
    // Speed 2 halves the period: at pi / 4 the cosine is already 0, and at pi / 2 it is -1, the
    // top of the curve.
    EXPECT_NEAR(Public_Ctrl::SinFunctionGetY(kPi / 4.0f, 0.0f, 0.0f, 2.0f, 1.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(Public_Ctrl::SinFunctionGetY(kPi / 2.0f, 0.0f, 0.0f, 2.0f, 1.0f), 1.0f, 1e-5f);
}

// The second argument is the peak height and the third the right end. At 0.25 the value is 4 * 2 *
// 0.25 * 0.75 = 1.5, and beyond the right end it goes negative.
TEST(QuadraticFunctionGetYTest, DownwardParabolaThroughZeroAndTheRightEnd) {
    const CurveCase cases[] = {
        {0.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 0.0f}, {0.25f, 1.5f}, {1.5f, -6.0f},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_FLOAT_EQ(Public_Ctrl::QuadraticFunctionGetY(c.x, 2.0f, 1.0f), c.expected);
    }
}

struct QuadraticCase {
    float x, a, axle, c;
    float expected;
};

// The square loses its fraction before it is multiplied: 3.5 squared is 12.25, cut to 12, and 12 *
// 0.6 = 7.2. For 0.9 the square is cut to 0, which leaves just c.
TEST(QuadraticFunctionTest, SquareIsTruncatedBeforeTheFactor) {
    const QuadraticCase cases[] = {
        {2.5f, 1.0f, 0.0f, 0.0f, 6.0f},
        {3.0f, 1.0f, 0.0f, 0.0f, 9.0f},
        {-2.5f, 1.0f, 0.0f, 0.0f, 6.0f},
        {3.5f, 0.6f, 0.0f, 0.0f, 7.2f},
        {0.9f, 5.0f, 0.0f, 4.0f, 4.0f},
        // a(x - axle)^2 + c - a axle^2: (3 - 1)^2 + 5 - 1 = 8.
        {3.0f, 1.0f, 1.0f, 5.0f, 8.0f},
        {0.0f, 2.0f, 3.0f, 1.0f, 1.0f},
    };
    for (const QuadraticCase& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_FLOAT_EQ(Public_Ctrl::QuadraticFunction(c.x, c.a, c.axle, c.c), c.expected);
    }
}

// The square, 1e12, does not fit an int, so the expected value is the largest int, which rounds to
// 2147483648 as a float.
TEST(QuadraticFunctionTest, HugeSquareSaturatesInsteadOfOverflowing) {
    const float value = Public_Ctrl::QuadraticFunction(1e6f, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(value, static_cast<float>(std::numeric_limits<int>::max()));
}

struct ProjectionCase {
    engine::Vector3 point, start, end;
    engine::Vector3 expected;
};

// The result is start plus the part of (point - start) that lies along the line. For point (4, 4,
// 4) and direction (0, 0, -1) that part is -4, which gives (0, 0, 4).
TEST(GetPoontTest, ProjectsOntoTheInfiniteLine) {
    const ProjectionCase cases[] = {
        {{1, 5, 0}, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}},
        // Beyond either end the line goes on.
        {{-3, 2, 7}, {0, 0, 0}, {2, 0, 0}, {-3, 0, 0}},
        {{4, 4, 4}, {0, 0, 0}, {0, 0, -1}, {0, 0, 4}},
        {{0, 2, 0}, {1, 1, 0}, {2, 2, 0}, {1, 1, 0}},
        // Start and end equal, or closer than the tolerance: the start itself.
        {{1, 5, 0}, {3, 3, 3}, {3, 3, 3}, {3, 3, 3}},
        {{5, 5, 0}, {0, 0, 0}, {-1e-9f, 1e-9f, 0}, {0, 0, 0}},
        // Just above the tolerance the direction still counts.
        {{5, 5, 0}, {0, 0, 0}, {1e-7f, 0, 0}, {5, 0, 0}},
    };
    for (const ProjectionCase& c : cases) {
        const engine::Vector3 p = Public_Ctrl::GetPoont(c.point, c.start, c.end);
        SCOPED_TRACE(testing::Message() << "point " << c.point.x << "," << c.point.y << "," << c.point.z);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
    }
}

}  // namespace
