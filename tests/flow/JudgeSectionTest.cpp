/*
 * Checks how a value is turned into the name of the band that holds it, and the state in which a
 * fresh game manager starts. The fixture's tests ask a GameManager living in a test world, while
 * the lookups by band name run on a bare ProgressGroup without a world. Each test builds its own
 * world or group, so no bands carry over.
 */
#include "flow/GameManager.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

struct BandCase {
    float value;
    const char* band;
};

class JudgeSectionTest : public testing::Test {
protected:
    void SetUp() override { manager = world.world().CreateNode("GameManager")->AddComponent<GameManager>(); }

    test::TestWorld world;
    GameManager* manager = nullptr;
};

TEST_F(JudgeSectionTest, BandEdgesCountAndPerfectBeatsGood) {
    // The first "good" band encloses "perfect" and is listed before it, so 0.86 lies in both and
    // list order alone would answer "good".
    manager->progressGroup.progressPacks = {
        {"good", 0.6f, 0.9f},
        {"perfect", 0.85f, 0.88f},
        {"good", 0.2f, 0.3f},
        {"fail", 0.0f, 0.1f},
    };
    // Both edges belong to a band: 0.9 is still "good", 0.9001 is in none. NaN compares false with
    // any bound.
    const BandCase cases[] = {
        {0.88f, "perfect"}, {0.85f, "perfect"},
        {0.86f, "perfect"}, {0.849f, "good"},
        {0.9f, "good"},     {0.6f, "good"},
        {0.25f, "good"},    {0.0f, "fail"},
        {0.1f, "fail"},     {0.5f, "none"},
        {0.9001f, "none"},  {-0.01f, "none"},
        {1.01f, "none"},    {std::numeric_limits<float>::quiet_NaN(), "none"},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(manager->JudgeSection(c.value), c.band);
    }
}

TEST_F(JudgeSectionTest, EmptyGroupIsNoneForEveryValue) {
    for (float value : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(manager->JudgeSection(value), "none");
}

TEST(ProgressGroup, SameNameBandsInOrderAndSectionTest) {
    ProgressGroup group;
    group.progressPacks = {{"good", 0.1f, 0.2f}, {"perfect", 0.5f, 0.6f}, {"good", 0.7f, 0.8f}};
    const std::vector<ProgressPack> good = group.GetSameNameProgress("good");
    ASSERT_EQ(good.size(), 2u);
    EXPECT_FLOAT_EQ(good[0].minValue, 0.1f);
    EXPECT_FLOAT_EQ(good[1].maxValue, 0.8f);
    EXPECT_TRUE(ProgressGroup::GetSameNameProgress("fail", group.progressPacks).empty());
    // 0.8 is the upper edge of the second "good" band, so the search must go past the first.
    EXPECT_TRUE(ProgressGroup::JudgeInSection(0.8f, good));
    EXPECT_FALSE(ProgressGroup::JudgeInSection(0.55f, good));
    EXPECT_FALSE(ProgressGroup::JudgeInSection(0.55f, std::vector<ProgressPack>{}));
    EXPECT_TRUE(group.JudgeInSection(0.55f, "perfect"));
    EXPECT_FALSE(group.JudgeInSection(0.15f, "perfect"));
}

TEST(GameManagerState, StartsOnTheMenuWithAnEmptyLiveLevel) {
    test::TestWorld world;
    auto* manager = world.world().CreateNode("GameManager")->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::instance, manager);
    EXPECT_EQ(manager->gameState, GameState::None);
    EXPECT_EQ(manager->currentLevelData.roundCount(), 0);
    EXPECT_TRUE(manager->currentLevelData.Sort(true).empty());
    EXPECT_TRUE(manager->settlementLocks.empty());
    // The manager goes with its node, so `manager` must not be read after this.
    world.world().Destroy(manager->node());
    EXPECT_EQ(GameManager::instance, nullptr);
}

}  // namespace
