/*
 * Checks how LevelDataConfig turns a game level into a table row, a mode and a scene, and what its
 * static score and HP functions return. The tests that use LevelWorld replace the table through
 * SetTable, mostly set the level on the user's data, and then query the component. Faults in the
 * table show up as fallbacks and log lines, so a Capture is opened ahead of the lookups and
 * counted after them. Count takes a lowest level: asking for warnings includes errors.
 */
#include "tests/levels/LevelTestSupport.h"

#include "engine/core/Debug.h"
#include "engine/scene/SceneLoader.h"
#include "foundation/MiniDataPack.h"
#include "levels/RegisterLevelComponents.h"
#include "levels/SceneData.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

using engine::Debug::Capture;
using engine::Debug::Level;
using level_test::LevelWorld;
using level_test::NumberedTable;

namespace {

// Has no behaviour because the tests compare only addresses, to see which entry a lookup picked.
class FakeMode : public engine::Component {};

struct PickCase {
    int rows;
    int low;
    int high;
};

TEST(RandomLevelIndex, DrawsAmongTheLastFiftyRowsOrAllOfAShortTable) {
    // The lowest index is rows - 50, or 0 for a shorter table, and the highest is rows - 1: 120
    // rows give 70..119, 50 rows give 0..49.
    const PickCase cases[] = {{120, 70, 119}, {50, 0, 49}, {30, 0, 29}, {1, 0, 0}};
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.rows);
        LevelWorld game;
        game.SetTable(NumberedTable(c.rows));
        // Rows are numbered from 0, so a level equal to the row count is the first one past the
        // table.
        game.SetGameLevel(c.rows);
        ASSERT_TRUE(game.config->isOutOfLevelRange());
        std::set<int> drawn;
        // With at most 50 values, one of them is missed by 2000 even draws with a chance of about
        // 0.98 to the power 2000, near 3e-18. The fixed default seed also makes the outcome the
        // same in each run.
        for (int i = 0; i < 2000; ++i) {
            game.config->RandomLevelIndex();
            drawn.insert(game.config->randomLeveIndex);
            // Compares addresses, so randomLevel has to return the row inside the table and not a
            // copy.
            ASSERT_EQ(game.config->randomLevel(), &game.config->levelDatas[game.config->randomLeveIndex]);
        }
        EXPECT_EQ(*drawn.begin(), c.low);
        EXPECT_EQ(*drawn.rbegin(), c.high);
        // Together with the two ends, the number of distinct values proves that there is no gap
        // between them.
        EXPECT_EQ(static_cast<int>(drawn.size()), c.high - c.low + 1);
    }
}

TEST(RandomLevelIndex, TheSharedGeneratorMakesThePicksReproducible) {
    const auto picks = [](std::uint64_t seed) {
        LevelWorld game(seed);
        game.SetTable(NumberedTable(120));
        std::vector<int> drawn;
        for (int i = 0; i < 20; ++i) {
            game.config->RandomLevelIndex();
            drawn.push_back(game.config->randomLeveIndex);
        }
        return drawn;
    };
    EXPECT_EQ(picks(42), picks(42));
    EXPECT_NE(picks(42), picks(43));
}

TEST(LevelDataConfigRange, CurrentLevelIsTheRowAtGameLevelInsideTheTable) {
    LevelWorld game;
    game.SetTable(NumberedTable(120));
    struct Case {
        int gameLevel;
        bool outOfRange;
        const LevelData* level;
    };
    // Filled after SetTable because it stores addresses of rows, which a new table would
    // invalidate. Level -1 is not out of range and still has no row, so callers can't take a false
    // isOutOfLevelRange as proof that currenLevel is not null.
    const Case cases[] = {
        {0, false, &game.config->levelDatas[0]},
        {119, false, &game.config->levelDatas[119]},
        {120, true, nullptr},
        {5000, true, nullptr},
        {-1, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameLevel);
        game.SetGameLevel(c.gameLevel);
        EXPECT_EQ(game.config->isOutOfLevelRange(), c.outOfRange);
        EXPECT_EQ(game.config->currenLevel(), c.level);
    }
}

TEST(LevelDataConfigModes, KnownNamesFindTheirModeAndUnknownOnesFallBackOnceLogged) {
    LevelWorld game;
    FakeMode chop;
    FakeMode carousel;
    // Mode_1 appears twice and the lookup below returns &carousel, so the first entry of a
    // repeated name wins. Scenes work the other way round.
    game.config->modeGroup.modePacks = {{"Mode_0", &chop}, {"Mode_1", &carousel}, {"Mode_1", &chop}};
    game.SetTable("Mode_1,1,outDoor|A,1\nMode_9,1,outDoor|A,1\n\xEF\xBB\xBFMode_1,1,outDoor|A,1\n");

    // Opened after SetTable, so complaints made while reading the table stay out of the counts.
    Capture log;
    game.SetGameLevel(0);
    EXPECT_EQ(game.config->currentMode(), &carousel);
    game.SetGameLevel(1);
    EXPECT_EQ(game.config->currentMode(), &chop);
    EXPECT_EQ(game.config->currentMode(), &chop);
    EXPECT_EQ(game.config->ModeOfRow(2), &chop);
    EXPECT_EQ(game.config->ModeOfRow(3), nullptr);
    // One line for Mode_9 in row 2, asked for twice, and one for row 3, whose byte order mark is
    // part of the name and keeps it from matching Mode_1. The index past the table adds none.
    EXPECT_EQ(log.Count("", Level::Warning), 2);
    EXPECT_EQ(log.Count("level table row 2 (gameLevel 1): mode \"Mode_9\"", Level::Error), 1);
    EXPECT_EQ(log.Count("level table row 3 (gameLevel 2)", Level::Error), 1);

    // Points the random pick at the row with Mode_9, which was already logged through currentMode;
    // the unchanged count shows that both paths share the record of logged rows.
    game.config->randomLeveIndex = 1;
    EXPECT_EQ(game.config->randomMode(), &chop);
    EXPECT_EQ(log.Count("", Level::Warning), 2);
}

TEST(LevelDataConfigModes, AnEmptyModeTableGivesNoMode) {
    LevelWorld game;
    game.SetTable("Mode_0,1,outDoor|A,1\n");
    Capture log;
    EXPECT_EQ(game.config->currentMode(), nullptr);
    EXPECT_EQ(log.Count("holds no mode", Level::Error), 1);
}

TEST(LevelDataConfigScenes, UnknownScenesFallBackToOutDoorThenTheFirstRecord) {
    LevelWorld game;
    game.SetTable("Mode_0,1,inDoor|A,1\nMode_0,1,Galaxy\nMode_0,1,outDoor\r\n");
    SceneDataGroup scenes;
    scenes.sceneDatas.resize(3);
    scenes.sceneDatas[0].name = "inDoor";
    scenes.sceneDatas[1].name = "outDoor";
    scenes.sceneDatas[2].name = "inDoor";

    Capture log;
    // "inDoor" is at indices 0 and 2, and the last one wins.
    EXPECT_EQ(game.config->SceneOfRow(0, scenes), &scenes.sceneDatas[2]);
    EXPECT_EQ(game.config->SceneOfRow(1, scenes), &scenes.sceneDatas[1]);
    EXPECT_EQ(game.config->SceneOfRow(1, scenes), &scenes.sceneDatas[1]);
    EXPECT_EQ(log.Count("", Level::Warning), 1);
    EXPECT_EQ(log.Count("level table row 2 (gameLevel 1): scene \"Galaxy\"", Level::Error), 1);

    // With "outDoor" gone, row 2 can fall back only to the first record. Its own name is
    // "outDoor\r", because the carriage return stays in the cell, and the log shows it escaped.
    scenes.sceneDatas.erase(scenes.sceneDatas.begin() + 1);
    EXPECT_EQ(game.config->SceneOfRow(2, scenes), &scenes.sceneDatas[0]);
    EXPECT_EQ(log.Count("scene \"outDoor\\r\"", Level::Error), 1);
    EXPECT_EQ(game.config->SceneOfRow(0, SceneDataGroup{}), nullptr);
    EXPECT_EQ(game.config->SceneOfRow(7, scenes), nullptr);
}

TEST(LevelDataConfigScene, ASceneFileCreatesTheTableAndItsModeTable) {
    RegisterLevelComponents();
    test::TestWorld world;
    engine::SceneLoader loader(world.world());
    Capture log;
    engine::Node* root = loader.LoadFromText(R"({
        "name": "Levels",
        "children": [ { "name": "Chop", "components": [ { "type": "MiniDataPack" } ] } ],
        "components": [ { "type": "LevelDataConfig", "fields": {
            "modeGroup": { "modePacks": [ { "name": "Mode_0", "mode": "Chop" } ] } } } ]
    })",
                                             "Levels.json", nullptr);
    ASSERT_NE(root, nullptr);
    auto* config = root->GetComponent<LevelDataConfig>();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(LevelDataConfig::instance, config);
    // The scene text gives no rows, so these come from the table the component reads itself; the
    // later count of zero shows that reading and linking raised no complaint.
    EXPECT_FALSE(config->levelDatas.empty());
    EXPECT_EQ(config->modeGroup.Get("Mode_0"), root->Find("Chop")->GetComponent<MiniDataPack>());
    EXPECT_EQ(log.Count("", Level::Warning), 0);
    world.world().Destroy(root);
    EXPECT_EQ(LevelDataConfig::instance, nullptr);
}

struct ScoreCase {
    int level;
    int score;
};

TEST(UserLevelScore, SinglePrecisionStepsAsWritten) {
    // Level -3 scores the same 16 as level 0. For the largest int, the same steps as below give
    // 2147483647 / (4 + 429496729 + 3), just under 5, which single precision rounds to 5.
    const ScoreCase cases[] = {
        {-3, 16},
        {0, 16},
        {1, 19},
        {5, 67},
        {10, 178},
        {30, 772},
        // 14481: 0.32 x 14481 = 4633.92, squared 21473214, x 50 = 1073660672, doubled 2147321344 (+ 50 is lost
        // in single precision); the divisor is 4 + 14481 / 5 + 3 = 4 + 2896 + 3 = 2903, and 2147321344 / 2903 =
        // 739690.4. From 14482 on the doubled base passes the int range and saturates at 2147483647 instead of
        // wrapping: 14482 gives 2147483647 / 2903 = 739746.4, and 20000 gives 2147483647 / (4 + 4000 + 3) =
        // 535933.03.
        {14481, 739690},
        {14482, 739746},
        {20000, 535933},
        {std::numeric_limits<int>::max(), 5},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(LevelDataConfig::UserLevelScore(c.level), c.score);
    }
}

struct HpCase {
    int gameLevel;
    int userLevel;
    int hp;
};

TEST(GetLevelHp, FactorByLevelDifferenceClamped) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // The result is UserLevelScore(gameLevel) times a factor, cut to an int. Level 5 scores 67:
    // equal levels give 67 x 1.3 = 87.1, so 87; a user one level higher gives x 1.2 = 80, and two
    // or more higher x 0.5 = 33. Below, the factor climbs by 0.5 a level from 1.5 to 3, where it
    // stays: 201 for user levels 1 and -50. The last two rows have a difference that doesn't fit
    // an int, so a plain subtraction would overflow.
    const HpCase cases[] = {
        {5, 100, 33}, {5, 7, 33},    {5, 6, 80},     {5, 5, 87}, {5, 4, 100},      {5, 3, 134},     {5, 2, 167},
        {5, 1, 201},  {5, -50, 201}, {30, 30, 1003}, {0, 0, 20}, {kMax, kMin, 15}, {kMin, kMax, 8},
    };
    for (const HpCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gameLevel << " vs " << c.userLevel);
        EXPECT_EQ(LevelDataConfig::GetLevelHp(c.gameLevel, c.userLevel), c.hp);
    }
}

}  // namespace
