#include "player/Formula_Data.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

struct LevelCase {
    int level;
    int levelHp;
    int unitLevelDamage;
    int moneyByGameLevel;
    // The price is built from the level plus one. For level 2, 9 * 0.6 = 5.4 is rounded up to 6
    // steps of 60, and 20 more makes 380.
    int payMoneyByUserLevel;
};

TEST(Formula_DataTest, MatchesTheTunedValueTable) {
    // Single precision throughout; the square is cut to a whole number before its factor. Worked for level 31:
    // hit points ceil(0.25 x 961 x 30) + 100 = ceil(7207.5) + 100 = 7308; money ceil(0.2 x 1024) x 15 + 90 =
    // ceil(204.8) x 15 + 90 = 3165; price ceil(0.6 x 1024) x 60 + 20 = 615 x 60 + 20 = 36920.
    const LevelCase cases[] = {
        {0, 100, 40, 105, 80},
        {1, 108, 76, 105, 200},
        {2, 130, 148, 120, 380},
        {3, 168, 292, 150, 620},
        // Price: ceil(0.6 x 36) = 22 steps of 60, plus 20.
        {5, 288, 688, 210, 1340},
        {10, 850, 2560, 465, 4400},
        {31, 7308, 24268, 3165, 36920},
        // The damage multiplier stays 1 up to 39 and only then doubles. 0.6 in single precision is a little above
        // 0.6, so 0.6 x 1600 comes out at 960.00006 and the price takes 961 steps: 961 x 60 + 20 = 57680; 0.2 x 1600
        // rounds to 320 exactly, so the money is 320 x 15 + 90 = 4890.
        {39, 11508, 38380, 4890, 57680},
        // Money ceil(0.2 x 1681) = 337 steps, price ceil(0.6 x 1681) = 1009 steps.
        {40, 12100, 80720, 5145, 60560},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(Formula_Data::GetLevelHp(c.level), c.levelHp);
        EXPECT_EQ(Formula_Data::GetUnitLevelDamage(c.level), c.unitLevelDamage);
        const float level = static_cast<float>(c.level);
        EXPECT_EQ(Formula_Data::GetMoneyByGameLevel(level), c.moneyByGameLevel);
        EXPECT_EQ(Formula_Data::PayMoneyByUserLevel(level), c.payMoneyByUserLevel);
    }
}

TEST(Formula_DataTest, FractionalPriceLevelTruncatesTheSquareFirst) {
    // 3.5 squared is 12.25, cut to 12 before the factor 0.6: ceil(7.2) = 8 steps of 60.
    EXPECT_EQ(Formula_Data::PayMoneyByUserLevel(2.5f), 500);
    // 1.4 squared is 1.96, cut to 1: one step, where the uncut square would make two.
    EXPECT_EQ(Formula_Data::PayMoneyByUserLevel(0.4f), 80);
}

TEST(Formula_DataTest, HugeLevelsSaturateInsteadOfWrapping) {
    // INT_MIN is in the list because hit points also end at the ceiling for a hugely negative
    // level.
    const int hpLevels[] = {16923, 100000, INT_MAX, INT_MIN};
    for (int level : hpLevels) EXPECT_EQ(Formula_Data::GetLevelHp(level), INT_MAX) << level;
    const int damageLevels[] = {1200, 100000, INT_MAX};
    for (int level : damageLevels) EXPECT_EQ(Formula_Data::GetUnitLevelDamage(level), INT_MAX) << level;
    // 1e30 lies far beyond the range of int, so the limit has to be applied before the conversion,
    // which would otherwise be undefined.
    const float moneyLevels[] = {26754.0f, 1e9f, 1e30f};
    for (float level : moneyLevels) {
        EXPECT_EQ(Formula_Data::GetMoneyByGameLevel(level), INT_MAX) << level;
        EXPECT_EQ(Formula_Data::PayMoneyByUserLevel(level), INT_MAX) << level;
    }
    // Just below the limit the value is still computed rather than clamped.
    EXPECT_LT(Formula_Data::GetLevelHp(16921), INT_MAX);
    // Together with the check above this leaves only a narrow range below INT_MAX, 2147483647,
    // which neither a wrapped nor an early clamped value would hit.
    EXPECT_GT(Formula_Data::GetLevelHp(16921), 2147000000);
}

// The sweep runs far past the levels where the values saturate. Equal neighbours are allowed for
// that reason, while a wrap to a negative number would show as a fall.
TEST(Formula_DataTest, ValuesNeverFallAsLevelsRise) {
    int hp = 0, damage = 0, money = 0, price = 0;
    for (int level = 0; level <= 200000; level += 13) {
        SCOPED_TRACE(level);
        const float fLevel = static_cast<float>(level);
        ASSERT_GE(Formula_Data::GetLevelHp(level), hp);
        ASSERT_GE(Formula_Data::GetUnitLevelDamage(level), damage);
        ASSERT_GE(Formula_Data::GetMoneyByGameLevel(fLevel), money);
        ASSERT_GE(Formula_Data::PayMoneyByUserLevel(fLevel), price);
        hp = Formula_Data::GetLevelHp(level);
        damage = Formula_Data::GetUnitLevelDamage(level);
        money = Formula_Data::GetMoneyByGameLevel(fLevel);
        price = Formula_Data::PayMoneyByUserLevel(fLevel);
    }
}

int testCityLevel = 0;
// The source is a plain function without arguments, so the level it reports has to live outside
// the fixture.
int ReadTestCityLevel() { return testCityLevel; }

class Formula_DataCityTest : public testing::Test {
protected:
    void SetUp() override {
        testCityLevel = 0;
        Formula_Data::SetCityLevelSource(&ReadTestCityLevel);
    }
    // Both settings outlast the test, while the tables they were given belong to the fixture or to
    // a test body.
    void TearDown() override {
        Formula_Data::SetCityTable(nullptr);
        Formula_Data::SetCityLevelSource(nullptr);
    }

    // Each row holds a price and a success count, and the diamonds per level are the first divided
    // by the second: 500 / 10 = 50 for the last row.
    std::vector<CityScenesData> scenes{{300, 0}, {300, 7}, {500, 10}};
};

struct CityCase {
    int cityLevel;
    int diamondsPerLevel;
    int nextPrice;
};

TEST_F(Formula_DataCityTest, UsesTheCurrentRowClampedIntoTheTable) {
    Formula_Data::SetCityTable(&scenes);
    const CityCase cases[] = {
        {0, 0, 300},                 // a success count of 0 pays nothing
        {1, 42, 300},                // 300 / 7, truncated
        {2, 50, 500}, {9, 50, 500},  // past the last scene the last row keeps answering
        {-3, 0, 300},
    };
    for (const CityCase& c : cases) {
        SCOPED_TRACE(c.cityLevel);
        testCityLevel = c.cityLevel;
        EXPECT_EQ(Formula_Data::GetDiamondByGameLevel_1(), c.diamondsPerLevel);
        EXPECT_EQ(Formula_Data::PayDiamondByCityLevel_1(), c.nextPrice);
    }
}

TEST_F(Formula_DataCityTest, WithoutATableOrRowsBothAreZero) {
    // Level 1 points past the end of an empty table, so clamping to the last row must not be tried
    // when there is none.
    testCityLevel = 1;
    EXPECT_EQ(Formula_Data::GetDiamondByGameLevel_1(), 0);
    EXPECT_EQ(Formula_Data::PayDiamondByCityLevel_1(), 0);
    const std::vector<CityScenesData> none;
    Formula_Data::SetCityTable(&none);
    EXPECT_EQ(Formula_Data::GetDiamondByGameLevel_1(), 0);
    EXPECT_EQ(Formula_Data::PayDiamondByCityLevel_1(), 0);
}

// Row 0 gives its price of 300, and its success count of 0 gives no diamonds.
TEST_F(Formula_DataCityTest, WithoutALevelSourceTheFirstRowCounts) {
    Formula_Data::SetCityTable(&scenes);
    Formula_Data::SetCityLevelSource(nullptr);
    EXPECT_EQ(Formula_Data::PayDiamondByCityLevel_1(), 300);
    EXPECT_EQ(Formula_Data::GetDiamondByGameLevel_1(), 0);
}

TEST_F(Formula_DataCityTest, ExtremeRowValuesStayDefined) {
    // INT_MIN / -1 is 2147483648, one more than an int can hold, so the division would overflow if
    // done in int.
    const std::vector<CityScenesData> odd{{INT_MIN, -1}};
    Formula_Data::SetCityTable(&odd);
    EXPECT_EQ(Formula_Data::GetDiamondByGameLevel_1(), INT_MAX);
}

}  // namespace
