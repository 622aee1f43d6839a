// A long session through the real game (the shipped main scene, headless, the autoplay bot at the screen):
// what a level leaves behind goes back to its pools when the next level is built, so playing a level again and
// again adds no node and no component, and the frame loop walks only the components that are switched on.
#include "app/GameHost.h"
#include "devtools/AutoplayBot.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessHaptics.h"
#include "platform/headless/ScriptedInput.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;
// A lost level reaches its settlement card well within this.
constexpr int kLevelFrames = 60 * 120;

struct Census {
    int nodes = 0;
    int components = 0;
    int switchedOn = 0;
    int walked = 0;  // switched on, with a frame hook of their own
};

void Count(const engine::Node& node, Census& census) {
    ++census.nodes;
    for (const auto& component : node.components()) {
        ++census.components;
        if (!component->isActiveAndEnabled()) continue;
        ++census.switchedOn;
        if (component->type().frameHooks) ++census.walked;
    }
    for (int i = 0; i < node.childCount(); ++i) Count(*node.GetChild(i), census);
}

Census Count(const engine::World& world) {
    Census census;
    Count(*world.root(), census);
    return census;
}

// A returning player at `gameLevel` (a row of the shipped level table) whose every tap misses, so that the
// same row is played, lost and built again; no revive, no purchase and no city visit changes the scene between
// two plays of it.
class LosingSession {
public:
    explicit LosingSession(int gameLevel)
        : dir(std::filesystem::temp_directory_path() /
              ("breakstack-long-" + std::to_string(::getpid()) + "-" + std::to_string(gameLevel))),
          host(HostOptions(dir)) {
        host.Open();
        host.store().SetString("userData", Profile(gameLevel));
        audio = std::make_unique<platform::HeadlessAudio>(host.world());
        haptics = std::make_unique<platform::HeadlessHaptics>(host.world());
        input = std::make_unique<headless::ScriptedInput>(host.world());
        started = host.StartUp();
        AutoplayBot::Skill skill;
        skill.perfectChance = 0;
        skill.goodChance = 0;
        skill.reviveChance = 0;
        skill.buyUpgrades = false;
        skill.buildCity = false;
        bot = std::make_unique<AutoplayBot>(
            host.world(),
            [this](int ahead, const engine::InputEvent& event) { input->Add(input->currentFrame() + ahead, event); },
            skill);
    }
    ~LosingSession() {
        bot.reset();
        std::filesystem::remove_all(dir);
    }
    LosingSession(const LosingSession&) = delete;
    LosingSession& operator=(const LosingSession&) = delete;

    bool started = false;
    engine::World& world() { return host.world(); }
    const AutoplayBot& player() const { return *bot; }

    // Plays until the next settlement card; false when it does not come.
    bool PlayLevel() {
        const int before = bot->tally().levels;
        for (int frame = 0; frame < kLevelFrames; ++frame) {
            host.world().Step(kFrame);
            bot->Tick();
            if (bot->tally().levels != before) return true;
        }
        return false;
    }

private:
    static GameHost::Options HostOptions(const std::filesystem::path& folder) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        GameHost::Options options;
        options.dataDir = folder;
        options.seed = 3;
        return options;
    }
    static std::string Profile(int gameLevel) {
        return R"({"money":50,"diamond":0,"experience":0,"userLevel":0,"helmetLevel":0,"gloveLevel":0,)"
               R"("unlockItemIndex":0,"gameLevel":)" +
               std::to_string(gameLevel) +
               R"(,"cityLevel":0,"haveVoice":true,"haveShake":true,"alreadRate":false,"isDontBackToCity":true})";
    }

    std::filesystem::path dir;
    GameHost host;
    std::unique_ptr<platform::HeadlessAudio> audio;
    std::unique_ptr<platform::HeadlessHaptics> haptics;
    std::unique_ptr<headless::ScriptedInput> input;
    std::unique_ptr<AutoplayBot> bot;
};

}  // namespace

TEST(LongSession, PlayingALevelAgainAddsNothingAndTheLoopWalksOnlyWhatIsSwitchedOn) {
    struct Case {
        const char* mode;
        int row;
    };
    // The first row of each mode of the shipped table whose lost levels are played again.
    const Case cases[] = {{"chop", 0}, {"precision chop", 4}, {"kick", 7}, {"tower", 10}};
    // The pools grow to what the busiest play of the row needs, which the first few plays reach.
    constexpr int kPlays = 10;
    constexpr int kWarmUp = 3;
    constexpr int kPeakAllowance = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        LosingSession session(c.row);
        ASSERT_TRUE(session.started);
        std::vector<Census> afterPlay;
        for (int play = 0; play < kPlays; ++play) {
            ASSERT_TRUE(session.PlayLevel())
                << "play " << play << " did not end; the bot was " << session.player().activity();
            afterPlay.push_back(Count(session.world()));
            const Census& now = afterPlay.back();
            // The list is the one of the frame's last phase; a few components may have switched since.
            EXPECT_NEAR(static_cast<double>(session.world().updateListSize()), now.walked, 16) << "play " << play;
            EXPECT_LT(now.switchedOn, now.components) << "pooled objects wait switched off";
        }
        EXPECT_EQ(session.player().tally().won, 0) << "every play was lost, so the same row was built each time";
        // A sound's pool of players may still grow by one when a play happens to overlap more voices of it
        // than any before; anything a build left behind would add to every play after the warm-up.
        const Census& warm = afterPlay[kWarmUp];
        const Census& last = afterPlay.back();
        EXPECT_LE(last.nodes - warm.nodes, kPeakAllowance) << warm.nodes << " nodes after the warm-up";
        EXPECT_LE(last.components - warm.components, kPeakAllowance) << warm.components << " components";
    }
}
