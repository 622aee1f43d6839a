#include "app/WatchedBot.h"

#include "engine/scene/World.h"

namespace {
constexpr std::uint64_t kBotSeedSalt = 0x9e3779b97f4a7c15ULL;
}  // namespace

WatchedBot::WatchedBot(engine::World& world, std::uint64_t seed, AutoplayBot::InputSink sink, AutoplayBot::Skill skill)
    : random(seed ^ kBotSeedSalt) {
    // The bot takes the world's generator when it is made: it is handed its own for that moment.
    engine::Random& gameRandom = world.random();
    world.SetRandom(&random);
    player = std::make_unique<AutoplayBot>(world, std::move(sink), skill);
    world.SetRandom(&gameRandom);
}

AutoplayBot::Skill WatchedBot::Skill() {
    AutoplayBot::Skill skill;
    skill.settlementPause = kSettlementPauseFrames;
    return skill;
}
