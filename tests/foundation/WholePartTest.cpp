/*
 * Pins down the number helpers: float to int conversion, saturating int arithmetic, and parsing of
 * table cells. The conversions and the arithmetic clamp a result outside the int range to the
 * nearer limit, whereas the cell parsers answer std::nullopt, so a caller can tell a bad cell from
 * a real value. The tests are independent tables of inputs and expected results.
 */
#include "foundation/WholePart.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct FloatCase {
    float value;
    int whole;
    int ceil;
};

TEST(WholePartTest, TruncatesTowardZeroAndCeilRoundsUpBothSaturating) {
    // At 2.5 the two functions differ, 2 against 3, while -2.5 gives -2 both ways, since
    // truncating a negative value already rounds it up. NaN has no nearest int and maps to 0.
    const FloatCase cases[] = {
        {0.0f, 0, 0},
        {-0.0f, 0, 0},
        {2.5f, 2, 3},
        {-2.5f, -2, -2},
        {7.0f, 7, 7},
        {0.999f, 0, 1},
        {-0.999f, 0, 0},
        // The largest float below 2^31 still converts exactly.
        {2147483520.0f, 2147483520, 2147483520},
        {-2147483648.0f, kMin, kMin},
        {2147483648.0f, kMax, kMax},
        {1e20f, kMax, kMax},
        {-1e20f, kMin, kMin},
        {kInf, kMax, kMax},
        {-kInf, kMin, kMin},
        {kNaN, 0, 0},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(WholePart(c.value), c.whole);
        EXPECT_EQ(CeilWholePart(c.value), c.ceil);
    }
}

TEST(WholePartTest, SixtyFourBitIntermediatesClampToIntRange) {
    // The sum is formed in 64 bits, because adding 1 to kMax as an int would overflow before the
    // call.
    EXPECT_EQ(SaturateToInt(std::int64_t{kMax} + 1), kMax);
    EXPECT_EQ(SaturateToInt(std::int64_t{kMin} - 1), kMin);
    EXPECT_EQ(SaturateToInt(-42), -42);
    EXPECT_EQ(SaturatingAdd(kMax, 1), kMax);
    EXPECT_EQ(SaturatingAdd(kMin, -1), kMin);
    EXPECT_EQ(SaturatingAdd(40, 2), 42);
    // The product is 2^32, which cut down to 32 bits would be 0.
    EXPECT_EQ(SaturatingMultiply(65536, 65536), kMax);
    EXPECT_EQ(SaturatingMultiply(-65536, 65536), kMin);
    EXPECT_EQ(SaturatingMultiply(-6, 7), -42);
}

struct IntCellCase {
    std::string cell;
    std::optional<int> value;
};

TEST(WholePartTest, IntCellsAllowWhiteSpaceAndSignOnly) {
    // White space is dropped at both ends but not inside, so "5 5" fails. One sign is allowed and
    // needs a digit after it. One more than kMax gives no value instead of saturating.
    const IntCellCase cases[] = {
        {"3", 3},
        {"-12", -12},
        {"+7", 7},
        {"007", 7},
        // The last cell of a CR LF table row keeps its carriage return.
        {"5\r", 5},
        {" \t 42 \r\n", 42},
        {"2147483647", kMax},
        {"-2147483648", kMin},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" \r", std::nullopt},
        {"x", std::nullopt},
        {"5x", std::nullopt},
        {"5 5", std::nullopt},
        {"1.5", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const IntCellCase& c : cases) {
        SCOPED_TRACE("cell \"" + c.cell + "\"");
        EXPECT_EQ(ParseIntCell(c.cell), c.value);
    }
}

struct FloatCellCase {
    std::string cell;
    std::optional<float> value;
};

TEST(WholePartTest, FloatCellsAcceptDecimalsAndRejectNonFiniteOrJunk) {
    // Digits on one side of the point are enough, so "3." and ".5" parse and "." does not. 1e39 is
    // well formed but beyond the largest float, about 3.4e38, and is refused rather than turned
    // into infinity.
    const FloatCellCase cases[] = {
        {"1.5", 1.5f},
        {"-0.25", -0.25f},
        {"+2", 2.0f},
        {"3.", 3.0f},
        {".5", 0.5f},
        {"1e3", 1000.0f},
        {"2.5E-1", 0.25f},
        {"0.32", 0.32f},
        {" 4.75\r", 4.75f},
        {"", std::nullopt},
        {"\r", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1.5.2", std::nullopt},
        {"1,5", std::nullopt},
        {"abc", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"0x1p3", std::nullopt},
        {"1e39", std::nullopt},
        {"-1e39", std::nullopt},
    };
    for (const FloatCellCase& c : cases) {
        SCOPED_TRACE("cell \"" + c.cell + "\"");
        EXPECT_EQ(ParseFloatCell(c.cell), c.value);
    }
}

}  // namespace
