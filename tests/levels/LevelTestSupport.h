#pragma once

#include "engine/core/Random.h"
#include "foundation/CSVReader.h"
#include "levels/LevelDataConfig.h"
#include "player/User_Ctrl.h"
#include "tests/support/TestWorld.h"

#include <string>
#include <string_view>
#include <vector>

namespace level_test {

// The levels a table text gives, read from line 0 as the game reads "LevelData/data_0".
inline std::vector<LevelData> ReadTable(std::string_view text) {
    return LevelDataConfig::ReadLevelTable(CSVReader::ReadCSVData(text, 0));
}

// A table of `count` rows "Mode_0,<stage>,outDoor|Tile,1" with the stage equal to the row index.
inline std::string NumberedTable(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "Mode_0," + std::to_string(i) + ",outDoor|Tile,1\n";
    return text;
}

// A world with the profile and the level table component, drawing from a seeded generator that the world
// shares. The component reads the shipped table when it wakes; tests replace levelDatas as they need.
class LevelWorld {
public:
    explicit LevelWorld(std::uint64_t seed = 7) : random(seed) {
        world.world().SetRandom(&random);
        engine::Node* node = world.world().CreateNode("Config");
        user = node->AddComponent<User_Ctrl>();
        config = node->AddComponent<LevelDataConfig>();
    }

    void SetTable(std::string_view text) { config->levelDatas = ReadTable(text); }
    void SetGameLevel(int level) { user->userData.gameLevel = level; }

    engine::Random random;
    test::TestWorld world;
    User_Ctrl* user = nullptr;
    LevelDataConfig* config = nullptr;
};

}  // namespace level_test
