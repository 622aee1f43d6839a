#pragma once

#include "devtools/AutoplayBot.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

// One record per level the simulator plays, for balance reports: which level of the career and which row of the
// level table, its mode and result, whether it was revived, the profile once it was paid (money, diamonds,
// experience, player, game and city level), the prices of the next upgrade and the next city scene then, how long
// it took in game time and its judged strikes by band.
//
// Observe() is called once after every simulated frame, after the bot's Tick: a level begins in the first frame
// in play outside a level and ends in the frame the bot counts it finished (its settlement card shows).
class LevelRecords {
public:
    explicit LevelRecords(int framesPerSecond) : fps(framesPerSecond) {}

    // True when a level ended in this frame; its record is then in `last()`.
    bool Observe(std::int64_t frame, const AutoplayBot::Tally& tally);
    const nlohmann::ordered_json& last() const { return record; }

private:
    void Begin(std::int64_t frame, const AutoplayBot::Tally& tally);
    void Finish(std::int64_t frame, const AutoplayBot::Tally& tally);

    int fps;
    bool inLevel = false;
    int countedLevels = 0;
    int wonBefore = 0;
    int revivedBefore = 0;
    int row = 0;
    std::string mode;
    std::int64_t startFrame = 0;
    nlohmann::ordered_json record;
};
