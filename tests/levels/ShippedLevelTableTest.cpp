/*
 * Checks that the shipped level table can be played: it must load without a warning, name known
 * modes, scenes and plate kinds, and resolve every row. The fixture loads a world before each test
 * while a log capture is already running, so the tests read the rows through one pointer and can
 * count warnings raised by loading as well as by their own lookups.
 */
#include "tests/levels/LevelTestSupport.h"

#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"
#include "levels/SceneData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <set>
#include <string>

using engine::Debug::Capture;
using engine::Debug::Level;

namespace {

class FakeMode : public engine::Component {};

const std::set<std::string> kModes = {"Mode_0",        "Mode_0_Plus", "Mode_0_1", "Mode_0_2",
                                      "Mode_0_2_Plus", "Mode_1",      "Mode_1_1", "Mode_2"};
const std::set<std::string> kScenes = {"outDoor", "inDoor", "Galaxy"};

// An unreadable or malformed catalogue yields an empty set, which the caller has to assert
// against. Parsing runs with exceptions off, so bad JSON becomes a discarded value that fails the
// is_object test.
std::set<std::string> CataloguePlateKinds() {
    std::set<std::string> kinds;
    const std::optional<std::string> text = engine::Resources::LoadText("PlateCatalogue.json");
    if (!text) return kinds;
    const nlohmann::json catalogue = nlohmann::json::parse(*text, nullptr, false);
    if (!catalogue.is_object() || !catalogue.contains("plates") || !catalogue["plates"].is_array()) return kinds;
    for (const auto& plate : catalogue["plates"]) {
        if (plate.contains("name") && plate["name"].is_string()) kinds.insert(plate["name"].get<std::string>());
    }
    return kinds;
}

class ShippedLevelTable : public testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<level_test::LevelWorld>();
        levels = &game->config->levelDatas;
    }

    // Built with the fixture, so the capture is already listening when SetUp loads the table.
    Capture log;
    std::unique_ptr<level_test::LevelWorld> game;
    const std::vector<LevelData>* levels = nullptr;
};

TEST_F(ShippedLevelTable, LoadsWithoutAnyWarning) {
    EXPECT_EQ(log.Count("", Level::Warning), 0);
    EXPECT_GE(levels->size(), 120u);
}

TEST_F(ShippedLevelTable, UsesOnlyKnownModesScenesAndPlateKinds) {
    const std::set<std::string> kinds = CataloguePlateKinds();
    ASSERT_FALSE(kinds.empty()) << "PlateCatalogue.json lists no plates";
    for (std::size_t i = 0; i < levels->size(); ++i) {
        const LevelData& level = (*levels)[i];
        SCOPED_TRACE(testing::Message() << "row " << i + 1);
        EXPECT_TRUE(kModes.count(level.modeName)) << level.modeName;
        EXPECT_TRUE(kScenes.count(level.sceneName)) << level.sceneName;
        EXPECT_GE(level.roundCount(), 1);
        for (const RoundData& round : level.roundPacks) {
            EXPECT_TRUE(kinds.count(round.name)) << round.name;
            EXPECT_GE(round.count, 1) << round.name;
        }
    }
}

TEST_F(ShippedLevelTable, EveryModeIsAmongTheRowsReplayedPastTheEnd) {
    // Guards the iterator arithmetic below: stepping back past begin() would be undefined.
    ASSERT_GE(levels->size(), static_cast<std::size_t>(LevelDataConfig::kReplayedRows));
    std::set<std::string> replayed;
    for (auto level = levels->end() - LevelDataConfig::kReplayedRows; level != levels->end(); ++level) {
        replayed.insert(level->modeName);
    }
    // Set equality works in both directions: a mode absent from those rows fails, and so does a
    // row with an unlisted mode.
    EXPECT_EQ(replayed, kModes);
}

TEST_F(ShippedLevelTable, EveryRowFindsItsModeAndScene) {
    std::vector<std::unique_ptr<FakeMode>> modes;
    for (const std::string& name : kModes) {
        // The mode packs hold raw pointers; unique_ptr keeps the components at fixed addresses
        // while the vector grows.
        modes.push_back(std::make_unique<FakeMode>());
        game->config->modeGroup.modePacks.push_back({name, modes.back().get()});
    }
    SceneDataGroup scenes;
    for (const std::string& name : kScenes) scenes.sceneDatas.emplace_back().name = name;
    for (int i = 0; i < static_cast<int>(levels->size()); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i + 1);
        ASSERT_NE(game->config->ModeOfRow(i), nullptr);
        ASSERT_NE(game->config->SceneOfRow(i, scenes), nullptr);
        EXPECT_EQ(game->config->SceneOfRow(i, scenes)->name, (*levels)[static_cast<std::size_t>(i)].sceneName);
    }
    EXPECT_EQ(log.Count("", Level::Warning), 0);
}

}  // namespace
