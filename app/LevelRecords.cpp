/*
 * Turns the bot's running tally into one JSON record per level by comparing counters between
 * frames. Begin() snapshots the win and revive counts, the row and the mode, and Finish() measures
 * against that snapshot and reads the profile and prices afresh. Each Finish() replaces the
 * record, so a caller must copy last() before the next level ends.
 */
#include "app/LevelRecords.h"

#include "engine/scene/Node.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "levels/LevelDataConfig.h"
#include "modes/Mode_Base.h"
#include "player/Formula_Data.h"
#include "player/User_Ctrl.h"

bool LevelRecords::Observe(std::int64_t frame, const AutoplayBot::Tally& tally) {
    const GameManager* game = GameManager::instance;
    if (!inLevel && game && game->gameState == GameState::Gaming) Begin(frame, tally);
    if (tally.levels == countedLevels) return false;
    Finish(frame, tally);
    return true;
}

void LevelRecords::Begin(std::int64_t frame, const AutoplayBot::Tally& tally) {
    inLevel = true;
    startFrame = frame;
    wonBefore = tally.won;
    revivedBefore = tally.revived;
    const User_Ctrl* user = User_Ctrl::instance;
    const LevelDataConfig* table = LevelDataConfig::instance;
    const int gameLevel = user ? user->userData.gameLevel : 0;
    // Past the last row the game plays rows drawn from the end of the table.
    row = table && table->isOutOfLevelRange() ? table->randomLeveIndex : gameLevel;
    const GameManager* game = GameManager::instance;
    mode = game && game->mode ? game->mode->node()->name() : "none";
}

void LevelRecords::Finish(std::int64_t frame, const AutoplayBot::Tally& tally) {
    const GameManager* game = GameManager::instance;
    const User_Ctrl* user = User_Ctrl::instance;
    record = nlohmann::ordered_json::object();
    record["level"] = countedLevels;
    record["row"] = row;
    record["mode"] = mode;
    // The tally is cumulative, so only a rise since Begin() counts: 3 wins before and 4 now gives
    // "won", 3 and 3 gives "lost".
    record["result"] = tally.won > wonBefore ? "won" : "lost";
    record["revived"] = tally.revived > revivedBefore;
    // Without a user these six keys are absent rather than zero.
    if (user) {
        const UserData& data = user->userData;
        record["money"] = data.money;
        record["diamonds"] = data.diamond;
        record["experience"] = data.experience;
        record["playerLevel"] = data.userLevel;
        record["gameLevel"] = data.gameLevel;
        record["cityLevel"] = data.cityLevel;
    }
    record["upgradePrice"] = Shop_Ctrl::instance ? Shop_Ctrl::instance->AllPrice() : 0;
    record["cityPrice"] = Formula_Data::PayDiamondByCityLevel_1();
    // The cast keeps fractions: 90 frames at 60 per second give 1.5, not 1.
    record["seconds"] = static_cast<double>(frame - startFrame) / fps;
    const GameManager::StrikeBands strikes = game ? game->levelStrikes : GameManager::StrikeBands{};
    record["strikes"] = {{"perfect", strikes.perfect}, {"good", strikes.good}, {"miss", strikes.miss}};
    // Updated after "level" is written, so numbering starts at 0; without it Observe() would
    // report the same finish every frame.
    countedLevels = tally.levels;
    inLevel = false;
}
