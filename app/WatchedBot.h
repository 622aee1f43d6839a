#pragma once

#include "devtools/AutoplayBot.h"
#include "engine/core/Random.h"

#include <cstdint>
#include <memory>

namespace engine {
class World;
}

// The autoplay bot where someone watches it play: a window or a browser page. Its draws come from a generator
// of its own, seeded from the game's seed, so that a replay, which has no bot, sees the game draw exactly the
// numbers it drew while the bot played; and it looks at the settlement card long enough to be read.
class WatchedBot {
public:
    static constexpr int kSettlementPauseFrames = 90;

    // `skill.settlementPause` is left as given; Skill() here is the watched bot's usual skill.
    WatchedBot(engine::World& world, std::uint64_t seed, AutoplayBot::InputSink sink, AutoplayBot::Skill skill);

    static AutoplayBot::Skill Skill();

    AutoplayBot& bot() { return *player; }

private:
    engine::Random random;
    std::unique_ptr<AutoplayBot> player;
};
