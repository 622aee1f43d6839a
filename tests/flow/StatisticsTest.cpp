/*
 * Checks how the game sends commands to the native services and which ones the level analytics
 * send. Two static doors, one for ads and one for native calls, pass a code and a text to a
 * bridge, which on the desktop keeps and logs them. The doors prefer a bridge registered with the
 * world, else use the one on the services object, and drop the command with a warning when there
 * is no such object. The analytics tests read their results from the bridge's kept commands. The
 * play flags are static and outlive a world, so AnalyticsWorld sets and resets them.
 */
#include "engine/core/Debug.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/services/NativeBridge.h"
#include "flow/RegisterFlowComponents.h"
#include "flow/Statistics_Ctrl.h"
#include "flow/ZelkorAds.h"
#include "flow/ZelkorAdsInstance.h"
#include "flow/ZelkorNative.h"
#include "player/User_Ctrl.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using Command = engine::NativeBridge::Command;
using Door = engine::NativeBridge::Door;

namespace {

// Copies the kept commands into a vector so that a test can compare the whole sequence, order
// included, in one check.
std::vector<Command> Sent(const engine::NativeBridge& bridge) {
    return {bridge.commands().begin(), bridge.commands().end()};
}

// The services bridge object, the profile and the analytics, as the game's scene holds them.
class AnalyticsWorld {
public:
    // The statics are set before any component exists, so whatever reads them on creation sees the
    // case's values. The game level has to wait until the profile component is there to hold it.
    explicit AnalyticsWorld(bool firstPlay, int gameLevel) {
        User_Ctrl::isFirstPlay = firstPlay;
        User_Ctrl::continuePlayCount = 0;
        engine::Node* host = scene.world().CreateNode("Services");
        services = host->AddComponent<ZelkorAdsInstance>();
        user = scene.world().CreateNode("Profile")->AddComponent<User_Ctrl>();
        statistics = host->AddComponent<Statistics_Ctrl>();
        user->userData.gameLevel = gameLevel;
    }
    // Puts the statics back so that the next test does not inherit a first run or a count of wins.
    ~AnalyticsWorld() {
        User_Ctrl::isFirstPlay = false;
        User_Ctrl::continuePlayCount = 0;
    }

    std::vector<Command> sent() { return Sent(services->bridge()); }

    test::TestWorld scene;
    ZelkorAdsInstance* services = nullptr;
    User_Ctrl* user = nullptr;
    Statistics_Ctrl* statistics = nullptr;
};

}  // namespace

// ---- The desktop bridge ----

TEST(NativeBridge, KeepsEachCommandExactlyAndAnswersNothing) {
    engine::NativeBridge bridge;
    EXPECT_EQ(bridge.invokeAds(109, "av_gold"), "");
    EXPECT_EQ(bridge.invokeNative(106, ""), "");
    EXPECT_EQ(bridge.invokeAds(110, "level1"), "");
    EXPECT_EQ(Sent(bridge),
              (std::vector<Command>{{Door::Ads, 109, "av_gold"}, {Door::Native, 106, ""}, {Door::Ads, 110, "level1"}}));
    EXPECT_EQ(bridge.commandCount(), 3);
    bridge.ClearCommands();
    EXPECT_TRUE(bridge.commands().empty());
    EXPECT_EQ(bridge.commandCount(), 0);
}

TEST(NativeBridge, KeepsOnlyTheNewestCommands) {
    engine::NativeBridge bridge;
    // Ten more than the bridge keeps, so star0 to star9 are pushed out and star10 is the oldest
    // left. commandCount still counts every command sent, including those pushed out.
    const int sent = static_cast<int>(engine::NativeBridge::kKeptCommands) + 10;
    for (int i = 0; i < sent; ++i) bridge.invokeAds(109, "star" + std::to_string(i));
    EXPECT_EQ(bridge.commands().size(), engine::NativeBridge::kKeptCommands);
    EXPECT_EQ(bridge.commands().front().text, "star10");
    EXPECT_EQ(bridge.commands().back().text, "star" + std::to_string(sent - 1));
    EXPECT_EQ(bridge.commandCount(), sent);
}

TEST(NativeBridge, LogsEachCommandOnOneLine) {
    struct Case {
        Door door;
        int code;
        std::string text;
        std::string logged;
    };
    // Control characters, quotes and backslashes are logged as a backslash, an x and two hex
    // digits, so a text can neither break the line nor end its quotes early. Long text is cut
    // after 120 bytes and followed by its full length.
    const std::vector<Case> cases = {
        {Door::Ads, 109, "av_revieve", "invokeAds 109 \"av_revieve\""},
        {Door::Native, 106, "", "invokeNative 106 \"\""},
        {Door::Ads, 109, "a\nb\r\"c\\", "invokeAds 109 \"a\\x0Ab\\x0D\\x22c\\x5C\""},
        {Door::Ads, 109, std::string(200, 'x'), "invokeAds 109 \"" + std::string(120, 'x') + "... (200 bytes)\""},
    };
    for (const Case& c : cases) {
        engine::NativeBridge bridge;
        engine::Debug::Capture capture;
        if (c.door == Door::Ads) bridge.invokeAds(c.code, c.text);
        else bridge.invokeNative(c.code, c.text);
        ASSERT_EQ(capture.Lines().size(), 1u);
        const std::string& line = capture.Lines()[0].text;
        EXPECT_EQ(line, "native services (desktop, not sent): " + c.logged);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        // The kept command is the exact text, whatever the log shows.
        EXPECT_EQ(bridge.commands().back().text, c.text);
    }
}

// ---- The two doors ----

TEST(ServicesDoors, SendThroughTheBridgeObject) {
    AnalyticsWorld world(false, 0);
    ZelkorAds::invokeAds(ZelkorAds::ZA_ADD_UM_EVENT, "av_revieve");
    ZelkorNative::invokeNative(ZelkorNative::ZN_SHOWRATE, "");
    EXPECT_EQ(world.sent(), (std::vector<Command>{{Door::Ads, 109, "av_revieve"}, {Door::Native, 106, ""}}));
    EXPECT_TRUE(world.services->adData.isReview);
}

TEST(ServicesDoors, UseTheBackEndsBridgeWhenTheWorldHasOne) {
    AnalyticsWorld world(false, 0);
    engine::NativeBridge backEnd;
    // The world's service takes precedence over the bridge on the services object, whose own list
    // must stay empty.
    world.scene.world().SetService<engine::NativeBridge>(&backEnd);
    ZelkorAds::invokeAds(ZelkorAds::ZA_ADD_UM_EVENT, "click_city_2");
    // The world is given only a pointer, and backEnd is destroyed before world, so the service has
    // to be withdrawn first.
    world.scene.world().SetService<engine::NativeBridge>(nullptr);
    EXPECT_EQ(Sent(backEnd), (std::vector<Command>{{Door::Ads, 109, "click_city_2"}}));
    EXPECT_TRUE(world.sent().empty());
}

TEST(ServicesDoors, DropCommandsWithoutABridgeObject) {
    // This holds only if earlier worlds cleared the static instance when they were torn down;
    // otherwise the commands would have somewhere to go.
    ASSERT_EQ(ZelkorAdsInstance::instance, nullptr);
    engine::Debug::Capture capture;
    EXPECT_EQ(ZelkorAds::invokeAds(ZelkorAds::ZA_ADD_UM_EVENT, "av_gold"), "");
    EXPECT_EQ(ZelkorNative::invokeNative(ZelkorNative::ZN_SHOWRATE, ""), "");
    EXPECT_EQ(capture.Count("dropped", engine::Debug::Level::Warning), 2);
}

TEST(ServicesDoors, TheBridgeObjectAndTheAnalyticsAreKnownToSceneFiles) {
    // Called here so that the lookups do not depend on another test having registered the
    // components.
    RegisterFlowComponents();
    const auto& registry = engine::ComponentRegistry::Instance();
    ASSERT_NE(registry.Find("ZelkorAdsInstance"), nullptr);
    const engine::ComponentType* statistics = registry.Find("Statistics_Ctrl");
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(statistics->methods.count("TripleMoney"), 1u);
}

// ---- Level analytics ----

TEST(LevelAnalytics, ReportLevelsOfTheFirstRunOnly) {
    struct Case {
        bool firstPlay;
        int gameLevel;
        const char* call;
        std::vector<Command> sent;
        int continuePlayCount;
    };
    // The level name is the game level plus one. INT_MAX gives level2147483648, so the sum has to
    // be made in a type wider than int. Codes 110, 112 and 111 go out for start, win and loss. A
    // run that is not the first sends nothing, but a win still raises continuePlayCount.
    const std::vector<Case> cases = {
        {true, 0, "start", {{Door::Ads, 110, "level1"}}, 0},
        {true, 2, "start", {{Door::Ads, 110, "level3"}}, 0},
        {true, 2, "win", {{Door::Ads, 112, "level3"}}, 1},
        {true, 2, "loss", {{Door::Ads, 111, "level3"}}, 0},
        {true, INT_MAX, "win", {{Door::Ads, 112, "level2147483648"}}, 1},
        {false, 2, "start", {}, 0},
        {false, 2, "win", {}, 1},
        {false, 2, "loss", {}, 0},
    };
    for (const Case& c : cases) {
        AnalyticsWorld world(c.firstPlay, c.gameLevel);
        const std::string call = c.call;
        if (call == "start") world.statistics->StartGameRecord();
        else world.statistics->FinishGameRecord(call == "win");
        EXPECT_EQ(world.sent(), c.sent) << c.firstPlay << " " << c.gameLevel << " " << c.call;
        EXPECT_EQ(User_Ctrl::continuePlayCount, c.continuePlayCount) << c.call;
    }
}

TEST(LevelAnalytics, CountWinsAcrossLevels) {
    AnalyticsWorld world(true, 0);
    // A loss between wins does not reset the count, so it is a total and not a streak.
    for (bool won : {true, false, true, true}) world.statistics->FinishGameRecord(won);
    EXPECT_EQ(User_Ctrl::continuePlayCount, 3);
    EXPECT_EQ(world.sent().size(), 4u);
}

TEST(LevelAnalytics, NothingWithoutAProfile) {
    AnalyticsWorld world(true, 0);
    // Destroying the profile clears its static instance, which the assertion confirms before the
    // calls that have to cope without it.
    world.scene.world().Destroy(world.user->node());
    ASSERT_EQ(User_Ctrl::instance, nullptr);
    EXPECT_EQ(Statistics_Ctrl::LevelName(), "");
    world.statistics->StartGameRecord();
    world.statistics->FinishGameRecord(false);
    EXPECT_TRUE(world.sent().empty());
}
