// The level table: read it as the game does, one level per line whatever the line holds, and ask the table for
// every level, the random pick past the end and each row's mode.
#include "engine/core/Random.h"
#include "engine/scene/World.h"
#include "foundation/CSVReader.h"
#include "fuzz/FuzzSupport.h"
#include "levels/LevelDataConfig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CSVReader::Rows rows = CSVReader::ReadCSVData(fuzz::Text(data, size), 0);
    std::vector<LevelData> levels = LevelDataConfig::ReadLevelTable(rows);
    fuzz::Require(levels.size() == rows.size(), "every line is a level");
    for (const LevelData& level : levels) {
        for (int i = -1; i <= level.roundCount(); ++i) {
            const RoundData* round = level.GetRound(i);
            fuzz::Require((round != nullptr) == (i >= 0 && i < level.roundCount()), "rounds exist inside the level");
        }
    }

    engine::World world;
    engine::Random random(size);
    world.SetRandom(&random);
    // Inactive, so that the component does not wake and read the shipped table over the one fuzzed.
    engine::Node* holder = world.CreateNode("LevelDataConfig");
    holder->SetActive(false);
    auto* config = holder->AddComponent<LevelDataConfig>();
    config->levelDatas = std::move(levels);
    const int count = static_cast<int>(config->levelDatas.size());
    for (int index = -1; index <= count; ++index) {
        fuzz::Require((config->GetLevel(index) != nullptr) == (index >= 0 && index < count), "levels exist inside");
        (void)config->ModeOfRow(index);
    }
    for (int draw = 0; draw < 4; ++draw) {
        config->RandomLevelIndex();
        fuzz::Require(count == 0 || (config->randomLeveIndex >= 0 && config->randomLeveIndex < count),
                      "the random pick lies in the table");
        fuzz::Require((config->randomLevel() != nullptr) == (count > 0), "a random level exists in a full table");
    }
    return 0;
}
