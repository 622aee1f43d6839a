// End-to-end runs of the game flow through the shipped main scene: start-up, the first-level tutorial, levels won,
// lost and revived, the settlement and the return to the menu, the level choice past the table, scenes and skies.
// Everything runs on the real engine with headless sound and scripted touches; the frames are 1/64 s long.

#include "actors/Camera_Ctrl.h"
#include "actors/Player_Data.h"
#include "actors/RegisterActorComponents.h"
#include "actors/Unit_Ctrl.h"
#include "app/RegisterGameComponents.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/resources/Resources.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/services/NativeBridge.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "flow/ZelkorAds.h"
#include "foundation/CSVReader.h"
#include "foundation/Public_Ctrl.h"
#include "levels/LevelDataConfig.h"
#include "modes/Mode_0.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/ScriptedInput.h"
#include "player/ProfileJson.h"
#include "player/User_Ctrl.h"
#include "tests/flow/MainScene.h"
#include "tests/support/TestWorld.h"
#include "ui/Localization_Ctrl.h"
#include "ui/RegisterUiGameComponents.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Start-up.

TEST(GameFlowStartUp, ReturningPlayerStartsOnTheMenuOfTheNextLevel) {
    // The set-up already runs the start-up, so the checks begin without a Step. A saved game level
    // of 3 leads to the menu (state None) instead of straight into a level, with a mode already
    // chosen.
    MainScene main(Returning(3));
    GameManager& game = main.game();
    EXPECT_EQ(main.world().time().targetFrameRate, 60);
    EXPECT_EQ(game.gameState, GameState::None);
    ASSERT_NE(game.mode, nullptr);
    EXPECT_EQ(game.mode->node()->name(), "Mode_0");
    EXPECT_EQ(game.teachIndex, 0);
    ASSERT_NE(game.currentSceneData, nullptr);
    EXPECT_EQ(game.currentSceneData->name, "outDoor");
    // The menu scene's model stands under the scene case.
    ASSERT_NE(game.sceneCase, nullptr);
    ASSERT_EQ(game.sceneCase->childCount(), 1);
    EXPECT_TRUE(game.sceneCase->GetChild(0)->activeSelf());
    EXPECT_EQ(Camera_Ctrl::instance->pos, Camera_Ctrl::instance->cameraStands["Menu"]);
    // The outfit of the saved levels is worn.
    EXPECT_NE(main.fighter().figure_An, nullptr);
    EXPECT_NE(main.fighter().helmet, nullptr);
    EXPECT_NE(main.fighter().glove, nullptr);
    if (main.ui()) {
        EXPECT_TRUE(main.Shown("Panel", "Menu_Panel"));
        EXPECT_FALSE(main.Shown("Panel", "Game_Panel"));
    }
    // The sky follows the camera from the first frame.
    const engine::RenderSettings* settings = engine::RenderSettings::Of(&main.world());
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->skybox, nullptr);
    const float height = Camera_Ctrl::instance->node()->position().y;
    // The sky depends on height, so the expected one is looked up again from where the camera
    // stands now.
    EXPECT_EQ(settings->skybox, game.currentSceneData->skyBoxDatas.GetSkyBox(height));
}

// Follows the tutorial through its counter: teachIndex is 1 while the good tap is taught, 2 after
// it and 3 after the perfect tap. Without a stored profile the game skips the menu and goes
// straight into level 0.
TEST(GameFlowStartUp, FirstTimePlayerIsTaughtTheGoodAndThePerfectTap) {
    MainScene main({});
    GameManager& game = main.game();
    EXPECT_EQ(game.gameState, GameState::Gaming);
    EXPECT_EQ(game.teachIndex, 1);
    ASSERT_NE(main.chop(), nullptr);
    ASSERT_EQ(game.currentLevelData.roundCount(), LevelDataConfig::instance->levelDatas[0].roundCount());

    // The fixed first bands: one good band from 0.6 up, one perfect band from 0.9 up; the meter stops mid-good.
    const std::vector<ProgressPack> good = game.progressGroup.GetSameNameProgress("good");
    // Exactly one band, as the stop value is taken from the first: a band from 0.6 to 0.9 would
    // give 0.6 + 0.3 * 0.5 = 0.75. The lower edge may start up to 0.032 below 0.6.
    ASSERT_EQ(good.size(), 1u);
    EXPECT_GE(good[0].minValue, 0.6f - 0.032f);
    EXPECT_FLOAT_EQ(game.stopForceNumber, good[0].minValue + (good[0].maxValue - good[0].minValue) * 0.5f);

    ASSERT_NE(main.ui(), nullptr) << "the tutorial hand lives in the interface";
    engine::Node* hand = main.ui()->Element("Public_Panel", "ClickHand_Image");
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->activeSelf());
    auto* handRect = hand->GetComponent<engine::RectTransform>();
    ASSERT_NE(handRect, nullptr);
    // Moves the hand away first, so that finding it at (0, -360) later shows that the game itself
    // puts it in place.
    handRect->SetAnchoredPosition({200, 200});
    ASSERT_TRUE(main.StepUntil([&] { return hand->activeSelf(); }));
    EXPECT_EQ(handRect->anchoredPosition(), engine::Vector2(0, -360));
    EXPECT_NEAR(main.fighter().chargeForce, game.stopForceNumber, 0.01f);
    EXPECT_EQ(game.JudgeSection(main.fighter().chargeForce), "good");
    // The meter holds until the player taps.
    const float held = main.fighter().chargeForce;
    // 30 frames are almost half a second; the exact comparison shows that the meter does not creep
    // meanwhile.
    main.Step(30);
    EXPECT_EQ(main.fighter().chargeForce, held);
    EXPECT_TRUE(hand->activeSelf());

    main.Tap();
    main.Step(2);
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_EQ(game.teachIndex, 2);
    EXPECT_EQ(main.chop()->successTimes, 1);

    // The next strike's bands are fixed again and the meter stops in the perfect band.
    ASSERT_TRUE(main.StepUntil([&] { return hand->activeSelf() || game.isGameFinish; }));
    // The first tap may already have ended the level, in which case no second strike is left to
    // teach.
    if (!game.isGameFinish) {
        EXPECT_EQ(game.JudgeSection(main.fighter().chargeForce), "perfect");
        main.Tap();
        main.Step(2);
        EXPECT_FALSE(hand->activeSelf());
        EXPECT_EQ(game.teachIndex, 3);
    }
    ASSERT_TRUE(main.PlayToTheEnd());
    EXPECT_EQ(main.user().userData.gameLevel, 1);
}

// Levels.

TEST(GameFlowLevel, WonLevelPaysAdvancesAndSettlesOnceTheLocksAreFree) {
    MainScene main(Returning(2));
    GameManager& game = main.game();
    // A copy, while after, further down, is a reference to the live profile, so the later checks
    // read new values through after without fetching it again.
    const UserData before = main.user().userData;
    main.Press("StartGame");
    EXPECT_EQ(game.gameState, GameState::Gaming);
    ASSERT_TRUE(main.PlayToTheEnd());

    const UserData& after = main.user().userData;
    EXPECT_EQ(after.gameLevel, before.gameLevel + 1);
    EXPECT_GT(game.getMoney, 0);
    EXPECT_EQ(after.money, before.money + game.getMoney);
    EXPECT_EQ(after.diamond, before.diamond + game.getDiamond);
    // The level's experience (as much as its money) is banked at once.
    EXPECT_EQ(after.experience, before.experience + game.getMoney);

    // The card waits for the coin, diamond and experience flights, and the level-up the experience brings: level
    // 2 pays 120, which passes the limit of 100 at player level 0, so the player levels up with 20 left.
    ASSERT_TRUE(main.ui());
    ASSERT_FALSE(game.settlementLocks.empty());
    EXPECT_FALSE(main.Shown("Settlement_Panel", "Settlement_Case"));
    ASSERT_TRUE(main.StepUntil([&] { return game.settlementLocks.empty(); }));
    EXPECT_EQ(game.getMoney, 120);
    EXPECT_EQ(after.userLevel, before.userLevel + 1);
    EXPECT_EQ(after.experience, before.experience + game.getMoney - 100);
    EXPECT_FALSE(main.Shown("Settlement_Panel", "Settlement_Case"));
    // The card is still hidden in the frame that frees the last lock; it takes one more frame to
    // appear.
    main.Step();
    EXPECT_TRUE(main.Shown("Settlement_Panel", "Settlement_Case"));

    main.Press("OnContinue");
    EXPECT_EQ(game.gameState, GameState::None);
    EXPECT_FALSE(game.isGameToMenu);
    EXPECT_TRUE(main.Shown("Panel", "Menu_Panel"));
    EXPECT_FALSE(main.Shown("Panel", "Settlement_Panel"));
    EXPECT_EQ(game.currentSceneData->name, "outDoor");
    EXPECT_EQ(Camera_Ctrl::instance->pos, Camera_Ctrl::instance->cameraStands["Menu"]);
}

// A tap outside the bands ends the level as lost: the saved level stays at 2, though the loss
// still pays at least 12.
TEST(GameFlowLevel, FailedTapLosesTheLevel) {
    MainScene main(Returning(2));
    GameManager& game = main.game();
    main.Press("StartGame");
    ASSERT_TRUE(main.TapInBand("none"));
    ASSERT_TRUE(main.StepUntil([&] { return game.isGameFinish; }));
    EXPECT_EQ(main.user().userData.gameLevel, 2);
    EXPECT_GE(game.getMoney, 12);
    ASSERT_TRUE(main.StepUntil([&] { return main.Shown("Settlement_Panel", "Settlement_Case"); }));
    // No success before the loss: no revive offer.
    EXPECT_FALSE(main.Shown("Settlement_Panel", "Revive_Case"));
}

// The made-up table has two rows, and game level 1 picks the second, since rows count from 0. Its
// three rounds of three stones leave enough to break that two perfect strikes do not finish the
// level before the failed tap.
TEST(GameFlowLevel, LossAfterTwoSuccessesOffersAReviveThatPlaysOnAndCanWin) {
    MainScene main(Returning(1, {"Mode_0,1,outDoor|Tile,2", "Mode_0,1,outDoor|Stone,3|Stone,3|Stone,3"}));
    GameManager& game = main.game();
    main.Press("StartGame");
    ASSERT_TRUE(main.TapInBand("perfect"));
    ASSERT_TRUE(main.TapInBand("perfect"));
    ASSERT_EQ(main.chop()->successTimes, 2);
    ASSERT_TRUE(main.TapInBand("none"));
    ASSERT_TRUE(main.StepUntil([&] { return game.isGameFinish; }));
    // Both are noted after the loss, so that the later checks show the revive resuming in the same
    // round and the win's money coming on top of what the player had at that point.
    const int round = game.levelGameData.currentRoundIndex;
    const int money = main.user().userData.money;
    ASSERT_TRUE(main.StepUntil([&] { return main.Shown("Settlement_Panel", "Revive_Case"); }));

    main.Press("Revive");
    EXPECT_EQ(main.CommandsWith("av_revieve"), 1);
    EXPECT_EQ(game.gameState, GameState::Gaming);
    EXPECT_EQ(game.levelGameData.currentRoundIndex, round);
    EXPECT_EQ(game.diamondCount, 0);
    EXPECT_FALSE(main.Shown("Settlement_Panel", "Revive_Case"));

    ASSERT_TRUE(main.PlayToTheEnd());
    EXPECT_EQ(main.user().userData.gameLevel, 2);
    EXPECT_EQ(main.user().userData.money, money + game.getMoney);
}

// Plays the same table to the same loss as the revive test, then declines. The settlement card is
// up as soon as the press returns, without a Step, and the saved level stays at 1.
TEST(GameFlowLevel, SkippingTheReviveSettlesAsLost) {
    MainScene main(Returning(1, {"Mode_0,1,outDoor|Tile,2", "Mode_0,1,outDoor|Stone,3|Stone,3|Stone,3"}));
    GameManager& game = main.game();
    main.Press("StartGame");
    ASSERT_TRUE(main.TapInBand("perfect"));
    ASSERT_TRUE(main.TapInBand("perfect"));
    ASSERT_TRUE(main.TapInBand("none"));
    ASSERT_TRUE(main.StepUntil([&] { return main.Shown("Settlement_Panel", "Revive_Case"); }));
    main.Press("SkipRevive");
    EXPECT_TRUE(main.Shown("Settlement_Panel", "Settlement_Case"));
    EXPECT_FALSE(main.Shown("Settlement_Panel", "Revive_Case"));
    EXPECT_EQ(game.gameState, GameState::None);
    EXPECT_EQ(main.user().userData.gameLevel, 1);
}

// Guards against counting one win several times: with six tiles gone in a single strike, a win per
// watcher would raise the level, the play count and the money more than once.
TEST(GameFlowLevel, SeveralBreakWatchersOfOneStrikeWinTheLevelOnce) {
    MainScene main(Returning(1, {"Mode_0,1,outDoor|Tile,2", "Mode_0,1,outDoor|Tile,6"}));
    GameManager& game = main.game();
    const int money = main.user().userData.money;
    main.Press("StartGame");
    // One perfect strike breaks the whole stack: each plate's break starts a watcher of its own.
    ASSERT_TRUE(main.TapInBand("perfect"));
    ASSERT_TRUE(main.StepUntil([&] { return game.isGameFinish; }));
    // Runs almost two seconds past the finish, so that a watcher ending late would still show up
    // in the checks.
    main.Step(120);
    EXPECT_EQ(main.user().userData.gameLevel, 2);
    EXPECT_EQ(User_Ctrl::continuePlayCount, 1);
    EXPECT_EQ(main.user().userData.money, money + game.getMoney);
}

// The menu and the choice of the next level.

TEST(GameFlowMenu, PastTheTableEveryReturnDrawsOneOfTheLast50Rows) {
    // Counts the shipped rows before the scene exists, because the profile has to be set up with a
    // level beyond the last row.
    const int rows = static_cast<int>(
        LevelDataConfig::ReadLevelTable(CSVReader::ReadCSVData(*engine::Resources::LoadText("LevelData/data_0"), 0))
            .size());
    // With fewer than 50 rows the lower limit rows - 50 would be negative and the range check
    // below would mean little.
    ASSERT_GE(rows, 50);
    MainScene main(Returning(rows + 7));
    GameManager& game = main.game();
    LevelDataConfig& table = *LevelDataConfig::instance;
    // The next level's scene is the last row's, whatever row was drawn.
    ASSERT_NE(game.shouldSceneData(), nullptr);
    EXPECT_EQ(game.shouldSceneData()->name, table.levelDatas.back().sceneName);

    // Collects the distinct rows: 40 even draws from 50 would give about 28 different ones, so the
    // demand for more than 10 leaves ample room, while a stuck or narrow draw fails.
    std::set<int> drawn;
    for (int i = 0; i < 40; ++i) {
        game.ReturnToMenu();
        EXPECT_GE(table.randomLeveIndex, rows - 50);
        EXPECT_LT(table.randomLeveIndex, rows);
        drawn.insert(table.randomLeveIndex);
        EXPECT_NE(game.mode, nullptr);
    }
    EXPECT_GT(drawn.size(), 10u);

    // The level started is the drawn row.
    const LevelData& row = table.levelDatas[static_cast<std::size_t>(table.randomLeveIndex)];
    // The row drawn by the last return has to be the one played: starting must not draw again, or
    // the rounds and the scene could differ from row.
    main.Press("StartGame");
    EXPECT_EQ(game.currentLevelData.roundCount(), row.roundCount());
    EXPECT_EQ(game.currentSceneData->name, row.sceneName);
}

// The unknown name affects only the mode: the round count, the plates and the scene still come
// from the row, so "Wood,3" gives three plates and "inDoor" the scene.
TEST(GameFlowMenu, RowOfAnUnknownModePlaysAsMode0WithOneLogLine) {
    MainScene main(Returning(1, {"Mode_0,1,outDoor|Tile,2", "Mode_7,1,inDoor|Wood,3"}));
    GameManager& game = main.game();
    ASSERT_NE(game.mode, nullptr);
    EXPECT_EQ(game.mode->node()->name(), "Mode_0");
    main.Press("StartGame");
    EXPECT_EQ(game.gameState, GameState::Gaming);
    ASSERT_EQ(game.currentLevelData.roundCount(), 1);
    EXPECT_EQ(game.currentLevelData.GetRound(0)->plateCount(), 3);
    EXPECT_EQ(game.currentSceneData->name, "inDoor");
    main.Step(60);
    game.ReturnToMenu();
    // After the start-up, a played level and a return to the menu there is still just one warning,
    // so staying on this row does not fill the log.
    EXPECT_EQ(main.log.Count("Mode_7", engine::Debug::Level::Warning), 1);
}

TEST(GameFlowMenu, ContinueAfterTwoRichLevelsPullsTheNeglectedUpgradeForward) {
    // Rich enough for the body all along, and never buying: the body button is pulled forward after the second
    // such level in a row. (A won level's experience levels the body up, so the player is no longer new.)
    SceneSetup rich = Returning(2);
    rich.profile->money = 100000;
    rich.profile->alreadRate = true;  // no rating prompt over the second level
    MainScene main(rich);
    GameManager& game = main.game();
    engine::Node* body = nullptr;
    for (int level = 1; level <= 2; ++level) {
        main.Press("StartGame");
        ASSERT_TRUE(main.PlayToTheEnd());
        ASSERT_TRUE(main.StepUntil([&] { return game.settlementLocks.empty(); }));
        main.Press("OnContinue");
        // levelUnUpRoundCount goes up by one with each level finished without buying, so it reads
        // 1 after the first continue and 2 after the second.
        EXPECT_EQ(game.levelUnUpRoundCount, level);
        ASSERT_NE(main.ui(), nullptr);
        body = main.ui()->Element("Menu_Panel", "Figure_Button");
        ASSERT_NE(body, nullptr);
        // Gives the button about half a second to grow before its scale is read or the next level
        // starts.
        main.Step(30);
    }
    EXPECT_GT(body->localScale().x, 1.5f);
}

// An empty list of rows is set on purpose: it is a table with nothing in it, unlike levelRows left
// unset. The mode and the next scene then stay null, and the game has to cope with both.
TEST(GameFlowMenu, AnEmptyLevelTableStartsNoLevel) {
    SceneSetup setup;
    setup.levelRows = std::vector<std::string>{};
    MainScene main(setup);
    GameManager& game = main.game();
    EXPECT_EQ(game.gameState, GameState::None);
    EXPECT_EQ(game.mode, nullptr);
    EXPECT_EQ(game.shouldSceneData(), nullptr);
    // The first-time player's start of level 1 is refused with one line, and so is every later start.
    EXPECT_EQ(main.log.Count("no level starts", engine::Debug::Level::Error), 1);
    // Pressing start leads to the same refusal: the error count goes from 1 to 2, the state stays
    // None and no rounds are loaded.
    main.Press("StartGame");
    main.Step(10);
    EXPECT_EQ(main.log.Count("no level starts", engine::Debug::Level::Error), 2);
    EXPECT_EQ(game.gameState, GameState::None);
    EXPECT_EQ(game.currentLevelData.roundCount(), 0);
}

// Scenes and skies.

TEST(GameFlowScenes, EachSceneShowsItsModelAndLight) {
    MainScene main(Returning(3));
    GameManager& game = main.game();
    const engine::RenderSettings* settings = engine::RenderSettings::Of(&main.world());
    // Start-up leaves outDoor in place, so this order makes each call a real change, with outDoor
    // last as the way back to a scene shown before.
    for (const char* name : {"inDoor", "Galaxy", "outDoor"}) {
        game.SetScene(name);
        ASSERT_EQ(game.currentSceneData->name, name);
        int shown = 0;
        // activeSelf adds 1 per visible model, so a sum of 1 means that the models of the earlier
        // scenes were hidden.
        for (int i = 0; i < game.sceneCase->childCount(); ++i) shown += game.sceneCase->GetChild(i)->activeSelf();
        EXPECT_EQ(shown, 1) << name;
        EXPECT_EQ(settings->ambientMode, game.currentSceneData->ambientMode) << name;
        // Which light value counts depends on the mode: the intensity for a skybox, the sky colour
        // otherwise.
        if (settings->ambientMode == engine::AmbientMode::Skybox)
            EXPECT_EQ(settings->ambientIntensity, game.currentSceneData->intersity);
        else EXPECT_EQ(settings->ambientSkyColor, game.currentSceneData->skyColor);
    }
    // An unknown name leaves outDoor as the scene and writes one error line.
    game.SetScene("Moon");
    EXPECT_EQ(game.currentSceneData->name, "outDoor");
    EXPECT_EQ(main.log.Count("Moon", engine::Debug::Level::Error), 1);
}

TEST(GameFlowScenes, TheSkyFollowsTheCameraHeightUnlessPaused) {
    MainScene main(Returning(3));
    GameManager& game = main.game();
    const SkyBoxDatasGroup& skies = game.currentSceneData->skyBoxDatas;
    ASSERT_GE(skies.skyBoxDatas.size(), 2u);
    const SkyBoxData& first = skies.skyBoxDatas[0];
    // Halfway through the blend zone above the first sky: if maxValue were 10 and nextValue 4, the
    // camera would go to 12, and (12 - 10) / 4 gives the expected blend of 0.5.
    const float blending = first.maxValue + first.nextValue * 0.5f;
    Camera_Ctrl::instance->pos = engine::Vector3(0, blending, -6);
    main.Step(2);
    const engine::RenderSettings* settings = engine::RenderSettings::Of(&main.world());
    ASSERT_EQ(settings->skybox, first.skyBox);
    EXPECT_NEAR(settings->skybox->GetFloat("_Blend"), 0.5f, 1e-4f);

    // While paused the sky is not updated, so the blend stays at 0.5 even though the camera moves
    // down to a height of 1.
    game.gameState = GameState::Pause;
    Camera_Ctrl::instance->pos = engine::Vector3(0, 1, -6);
    main.Step(2);
    EXPECT_NEAR(settings->skybox->GetFloat("_Blend"), 0.5f, 1e-4f);
}

// The name must match as a whole: "Mode_1_1" begins with "Mode_1" but hides the platform again.
TEST(GameFlowScenes, OnlyTheCarouselShowsItsPlatform) {
    MainScene main(Returning(3));
    GameManager& game = main.game();
    engine::Node* platform = game.sundries.objectTeam.Get("Game", "Mode_1_Platform");
    ASSERT_NE(platform, nullptr);
    EXPECT_FALSE(platform->activeSelf());
    game.RefreshSceneByMode("Mode_1");
    EXPECT_TRUE(platform->activeSelf());
    game.RefreshSceneByMode("Mode_1_1");
    EXPECT_FALSE(platform->activeSelf());
}

// Developer keys.

TEST(GameFlowDeveloperKeys, ArrowKeysSwitchTheScene) {
    MainScene main(Returning(3));
    GameManager& game = main.game();
    // outDoor is the scene at the start, so it comes last; tried first, it would pass without the
    // key doing anything.
    const std::vector<std::pair<engine::KeyCode, std::string>> cases = {{engine::KeyCode::UpArrow, "inDoor"},
                                                                        {engine::KeyCode::RightArrow, "Galaxy"},
                                                                        {engine::KeyCode::DownArrow, "outDoor"}};
    for (const auto& [key, scene] : cases) {
        main.PressKey(key);
        main.Step(2);
        EXPECT_EQ(game.currentSceneData->name, scene);
    }
}

// Two keys pressed without a Step between them are both handled, and the 100 of money and 100 of
// diamonds are in the profile within three frames.
TEST(GameFlowDeveloperKeys, CAndVPayFromTheSky) {
    MainScene main(Returning(3));
    const UserData before = main.user().userData;
    main.PressKey(engine::KeyCode::C);
    main.PressKey(engine::KeyCode::V);
    main.Step(3);
    EXPECT_EQ(main.user().userData.money, before.money + 100);
    EXPECT_EQ(main.user().userData.diamond, before.diamond + 100);
}

// Only the stored copy goes: the profile in memory still says level 3, and nothing writes it back
// during the two frames that follow.
TEST(GameFlowDeveloperKeys, F12DeletesTheStoredProfileWhileTheGamePlaysOn) {
    MainScene main(Returning(3));
    ASSERT_TRUE(main.saves().HasKey("userData"));
    main.PressKey(engine::KeyCode::F12);
    main.Step(2);
    EXPECT_FALSE(main.saves().HasKey("userData"));
    EXPECT_EQ(main.user().userData.gameLevel, 3);
}

// The shipped scene holds what the game looks up.

// The value of `key` in each object of the JSON array `items`, in order.
std::vector<std::string> NamesIn(const nlohmann::json& items, const char* key) {
    // at throws when an entry lacks the key, so a malformed table stops the test instead of
    // yielding a shorter list.
    std::vector<std::string> names;
    for (const nlohmann::json& item : items) names.push_back(item.at(key).get<std::string>());
    return names;
}

// Reads a shipped table as JSON without parse exceptions. A missing file fails the check with its
// path, and an empty object is parsed in its place.
nlohmann::json ShippedTable(const char* path) {
    const std::optional<std::string> text = engine::Resources::LoadText(path);
    EXPECT_TRUE(text) << path;
    return nlohmann::json::parse(text.value_or("{}"), nullptr, false);
}

// Compares names in order, so an entry that is missing, added or moved in the scene fails, while
// other fields are not looked at.
TEST(GameFlowShippedScene, CarriesTheShippedTablesAsTheyStand) {
    MainScene main(Returning(3));
    const Shop_Ctrl& shop = *Shop_Ctrl::instance;
    const auto names = [](const auto& entries) {
        std::vector<std::string> out;
        out.reserve(entries.size());
        for (const GoodsObjectData& entry : entries) out.push_back(entry.name);
        return out;
    };
    EXPECT_EQ(names(shop.plateGoodsDatas.goodsObjectDatas),
              NamesIn(ShippedTable("catalogue/plates.json")["plateGoodsDatas"]["goodsObjectDatas"], "name"));
    EXPECT_EQ(names(shop.platformGoodsDatas.goodsObjectDatas),
              NamesIn(ShippedTable("catalogue/platforms.json")["platformGoodsDatas"]["goodsObjectDatas"], "name"));
    const nlohmann::json outfit = ShippedTable("catalogue/outfit.json");
    EXPECT_EQ(names(shop.figures), NamesIn(outfit["figures"], "name"));
    EXPECT_EQ(names(shop.helmets), NamesIn(outfit["helmets"], "name"));
    EXPECT_EQ(names(shop.gloves), NamesIn(outfit["gloves"], "name"));

    const ObjectGroup* prefabs = main.game().sundries.objectTeam.GetObjectGroup("Prefab");
    ASSERT_NE(prefabs, nullptr);
    std::vector<std::string> packs;
    for (const ObjectPack& pack : prefabs->objectPacks) packs.push_back(pack.Name);
    // Takes the first group of the table, so "Prefab" has to stay first in that file.
    const nlohmann::json prefabTable = ShippedTable("tables/prefabs.json")["objectTeam"]["objectGroups"][0];
    EXPECT_EQ(packs, NamesIn(prefabTable["objectPacks"], "Name"));
    std::vector<std::string> voices;
    for (const VoiceGroup& group : main.game().sundries.voiceTeam.voicePacks) voices.push_back(group.Name);
    EXPECT_EQ(voices, NamesIn(ShippedTable("sounds/voices.json")["voiceTeam"]["voicePacks"], "Name"));
}

TEST(GameFlowShippedScene, HoldsEverySingletonAndTheCatalogue) {
    MainScene main(Returning(3));
    EXPECT_NE(Public_Ctrl::Instance, nullptr);
    EXPECT_NE(Touch_Ctrl::instance, nullptr);
    EXPECT_NE(Localization_Ctrl::instance, nullptr);
    EXPECT_NE(Camera_Ctrl::instance, nullptr);
    EXPECT_NE(main.world().GetService<engine::EventSystem>(), nullptr);
    for (std::string_view stand : Camera_Ctrl::kStandNames) {
        const auto& packs = Camera_Ctrl::instance->cameraStands.vectorPacks;
        EXPECT_TRUE(std::any_of(packs.begin(), packs.end(), [&](const VectorPack& p) { return p.name == stand; }))
            << stand;
    }
    const Shop_Ctrl& shop = *Shop_Ctrl::instance;
    EXPECT_EQ(shop.platformGoodsDatas.Count(), 4);
    // Level rows name plates by such words, as in "Tile,2", so a kind needs both an entry and an
    // object behind it.
    for (const char* kind :
         {"Tile", "Wood", "Brick", "Stone", "Glass", "Marble", "Ice", "Crystal", "Steel", "Meteor"}) {
        const GoodsObjectData* entry = shop.plateGoodsDatas[kind];
        ASSERT_NE(entry, nullptr) << kind;
        EXPECT_NE(entry->goodsObject, nullptr) << kind;
    }
    EXPECT_FALSE(shop.figures.empty());
    const GameManager& game = main.game();
    for (const char* item : {"Box", "ChangeFigure_Particle", "Mode_1_Platform", "FocusEnergy", "ReleaseEnergy"})
        EXPECT_NE(game.sundries.objectTeam.Get("Game", item), nullptr) << item;
    for (const char* item : {"Coin", "Diamond", "Box"})
        EXPECT_NE(game.sundries.objectTeam.Get("Prefab", item), nullptr) << item;
    for (const char* name : {"outDoor", "inDoor", "Galaxy"}) {
        const SceneData* scene = game.SceneDataGroup.Get(name);
        ASSERT_NE(scene, nullptr) << name;
        EXPECT_NE(scene->sceneObject, nullptr) << name;
        ASSERT_FALSE(scene->skyBoxDatas.skyBoxDatas.empty()) << name;
        // The height blend is kept in _Blend, so a sky without that property could not take part
        // in it.
        for (const SkyBoxData& sky : scene->skyBoxDatas.skyBoxDatas) EXPECT_TRUE(sky.skyBox->HasProperty("_Blend"));
    }
}

}  // namespace
