// The game played on through the shipped main scene where long sessions used to break: a held finger in the tower,
// a finger lifted over the settlement card, experience that must become levels in the session, the largest game
// level, and the double kick's settlement lock.

#include "actors/Anime_Ctrl_0.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/Shop_Ctrl.h"
#include "modes/Mode_0_1.h"
#include "modes/Mode_0_2.h"
#include "player/Formula_Data.h"
#include "tests/flow/MainScene.h"

#include <climits>
#include <cstdio>

namespace {

constexpr int kSecond = 64;

// The finger goes down where no interface element takes it as the meter will stand in `band` in the next frame,
// and stays down; true once the strike has started.
bool HoldInBand(MainScene& main, std::string_view band) {
    Mode_0* mode = main.chop();
    if (!mode) return false;
    const bool ready = main.StepUntil([&] {
        const Unit_Ctrl& unit = main.fighter();
        if (main.game().gameState != GameState::Gaming || !unit.canAttack || unit.isAttacking) return false;
        if (mode->forceTime < Mode_0::kTapLock) return false;
        const float next = Public_Ctrl::SinFunctionGetY(mode->forceTime, 0, 0.5f, 1, 0.51f);
        return main.game().JudgeSection(std::clamp(next, 0.0f, 1.0f)) == band;
    });
    if (!ready) return false;
    main.touches().TouchDown(main.touches().currentFrame() + 1, 0, main.FreePoint());
    return main.StepUntil([&] { return main.fighter().IsStriking(); }, 8);
}

// The centre of an interface element on the screen, where a touch lands on it.
engine::Vector2 CentreOf(engine::Node& element) {
    const auto* rect = element.GetComponent<engine::RectTransform>();
    return rect ? rect->ScreenRect().center() : engine::Vector2(540, 960);
}

// The experience bar's text, "shown/limit".
bool ReadBar(MainScene& main, int& shown, int& limit) {
    const auto* text = main.ui()->ChildAs<engine::Text>("Game_Panel", "Exp_Case", "Exp_Text");
    return text && std::sscanf(text->text.c_str(), "%d/%d", &shown, &limit) == 2;
}

}  // namespace

TEST(PlayThroughTower, AFingerHeldAfterASeriesThatBreaksNothingNeverStallsTheLevel) {
    // Plates far stronger than the force: a "good" strike's only series breaks no state, so the fighter does not
    // drop and may strike again 0.3 s after its last blow, while that blow's recovery is still running.
    MainScene main(Returning(60, {"Mode_0_2,1,outDoor|Wood,2"}));
    main.Press("StartGame");
    ASSERT_NE(dynamic_cast<Mode_0_2*>(main.game().mode), nullptr);
    const int towerHp = main.game().currentLevelData.plateAliveHpCount();
    ASSERT_TRUE(HoldInBand(main, "good"));
    ASSERT_TRUE(main.StepUntil([&] { return main.game().currentLevelData.plateAliveHpCount() < towerHp; }, kSecond))
        << "the series struck";

    // The held finger strikes on as soon as it may; play goes on until the level ends.
    int strikes = 1;
    bool striking = true;
    const bool ended = main.StepUntil(
        [&] {
            const bool now = main.fighter().IsStriking();
            if (now && !striking) ++strikes;
            striking = now;
            return main.game().isGameFinish;
        },
        30 * kSecond);
    EXPECT_TRUE(ended) << "the fighter is left unable to strike after " << strikes << " strikes";
}

TEST(PlayThroughTouch, AFingerLiftedOverTheSettlementCardLeavesNoTapForTheNextLevel) {
    MainScene main(Returning(3, {"Mode_0,1,outDoor|Tile,2"}));
    main.Press("StartGame");
    ASSERT_TRUE(main.PlayToTheEnd());
    // A finger goes down on the game area as the level is won, and lifts once the card has opened under it.
    main.touches().TouchDown(main.touches().currentFrame() + 1, 0, main.FreePoint());
    ASSERT_TRUE(main.StepUntil([&] { return main.Shown("Settlement_Panel", "Settlement_Case"); }));
    engine::Node* card = main.ui()->Element("Settlement_Panel", "Settlement_Case");
    const engine::Vector2 onCard = CentreOf(*card);
    ASSERT_NE(main.world().GetService<engine::EventSystem>()->Raycast(onCard), nullptr) << "the lift is on the card";
    main.touches().TouchUp(main.touches().currentFrame() + 1, 0, onCard);
    main.Step(2);

    main.Press("OnContinue");
    main.Press("StartGame");
    ASSERT_EQ(main.game().gameState, GameState::Gaming);
    // No finger is down: the next level waits for a tap.
    main.Step(3 * kSecond);
    EXPECT_FALSE(main.game().isTap);
    EXPECT_FALSE(main.fighter().IsStriking());
    EXPECT_FALSE(main.game().isGameFinish) << "a strike was taken with no finger on the screen";
}

TEST(PlayThroughExperience, AWonLevelThatFillsTheBarLevelsUpInTheSameSession) {
    // Limits are 50 + 50 (L + 1) + 50 L x L: 100 at level 0, 200 at level 1, 400 at level 2.
    SceneSetup setup = Returning(3, {"Mode_0,1,outDoor|Tile,2"});
    setup.profile->experience = 99;
    setup.profile->alreadRate = true;
    MainScene main(setup);
    User_Ctrl& user = main.user();
    ASSERT_EQ(user.userData.userLevel, 0);
    EXPECT_EQ(user.userForce, 40) << "the force of outfit level 0 is 40";
    const int priceBefore = Shop_Ctrl::instance->UserLevelPrice();

    main.Press("StartGame");
    ASSERT_TRUE(main.PlayToTheEnd());
    bool barWithinLimit = true;
    ASSERT_TRUE(main.StepUntil(
        [&] {
            int shown = 0;
            int limit = 0;
            if (ReadBar(main, shown, limit) && shown > limit) barWithinLimit = false;
            return main.Shown("Settlement_Panel", "Settlement_Case");
        },
        30 * kSecond))
        << "the settlement card opens once the level-up has shown";
    EXPECT_TRUE(barWithinLimit) << "the bar never reads more than its limit";

    // The level's pay (at least 105) on top of 99 passes 100 and stays below 100 + 200 + 400.
    EXPECT_GE(user.userData.userLevel, 1);
    EXPECT_LT(user.userData.experience, user.currentExperienceLimit());
    EXPECT_EQ(user.userForce, Formula_Data::GetUnitLevelDamage(user.allLevel()));
    EXPECT_GT(user.userForce, 40);
    EXPECT_GT(Shop_Ctrl::instance->UserLevelPrice(), priceBefore) << "the body's price follows the level";
    int shown = 0;
    int limit = 0;
    ASSERT_TRUE(ReadBar(main, shown, limit));
    EXPECT_EQ(limit, user.currentExperienceLimit());
    EXPECT_EQ(shown, user.userData.experience);
}

TEST(PlayThroughLevels, TheLargestGameLevelNeverShowsANegativeLevel) {
    for (const char* mode :
         {"Mode_0", "Mode_0_Plus", "Mode_0_1", "Mode_0_2", "Mode_0_2_Plus", "Mode_1", "Mode_1_1", "Mode_2"}) {
        SCOPED_TRACE(mode);
        MainScene main(Returning(INT_MAX, {ShippedRowOf(mode)}));
        for (int pass = 0; pass < 2; ++pass) {
            // On the menu, then in the level.
            if (pass == 1) main.Press("StartGame");
            main.Step();
            bool shownLargest = false;
            std::vector<engine::Text*> texts;
            main.ui()->node()->GetComponentsInChildren(texts, true);
            for (const engine::Text* text : texts) {
                if (text->text.find("2147483647") != std::string::npos) shownLargest = true;
                EXPECT_EQ(text->text.find("-2147"), std::string::npos) << text->node()->name() << ": " << text->text;
            }
            EXPECT_TRUE(shownLargest) << "the level number is shown at the largest int";
        }
    }
}

TEST(PlayThroughKick, ADoubleKickStartedWhileTheLastOneRunsHoldsTheSettlementOnlyOnce) {
    // A success in the kick round is a double kick or a single charged kick, drawn; seeds are tried until the
    // draws give a double kick and then, within its gap, a second one.
    bool tried = false;
    for (std::uint64_t seed = 1; seed <= 30 && !tried; ++seed) {
        SceneSetup setup = Returning(3, {ShippedRowOf("Mode_0_1")});
        setup.seed = seed;
        MainScene main(setup);
        auto* kick = dynamic_cast<Mode_0_1*>(main.game().mode);
        ASSERT_NE(kick, nullptr);
        main.Press("StartGame");
        GameManager& game = main.game();
        while (!game.isGameFinish && game.levelGameData.currentRoundIndex < Mode_0_1::kKickRound) {
            if (!main.TapInBand("perfect")) break;
            main.StepUntil([&] { return main.fighter().canAttack || game.isGameFinish; }, 10 * kSecond);
        }
        if (game.isGameFinish) continue;
        // The finger goes down inside the band and stays down.
        ASSERT_TRUE(main.StepUntil([&] {
            const float next = Public_Ctrl::SinFunctionGetY(kick->forceTime, 0, 0.5f, 1, 0.51f);
            return main.fighter().canAttack && kick->forceTime >= Mode_0::kTapLock &&
                   game.JudgeSection(std::clamp(next, 0.0f, 1.0f)) == "perfect";
        }));
        main.touches().TouchDown(main.touches().currentFrame() + 1, 0, main.FreePoint());
        const std::vector<std::string>& locks = game.settlementLocks;
        const auto kickLocks = [&] { return std::count(locks.begin(), locks.end(), "DoubleKick"); };
        main.Step(2);
        if (kickLocks() == 0) continue;

        // A kick clip whose last key frame comes before the second kick: the fighter may strike again at once,
        // and the held finger takes the next strike within the double kick's gap.
        const int successes = kick->successTimes;
        auto* clipEvents = main.fighter().figure_An->node()->GetComponent<Anime_Ctrl_0>();
        ASSERT_NE(clipEvents, nullptr);
        clipEvents->AttackFinishEvent();
        main.Step(2);
        if (kick->successTimes != successes + 1 || kickLocks() == 0) continue;
        tried = true;
        SCOPED_TRACE(seed);
        long mostLocks = 0;
        const bool ended = main.StepUntil(
            [&] {
                mostLocks = std::max<long>(mostLocks, kickLocks());
                return game.isGameFinish;
            },
            60 * kSecond);
        ASSERT_TRUE(ended);
        EXPECT_LE(mostLocks, 1) << "the lock is held at most once";
        EXPECT_TRUE(main.StepUntil([&] { return main.Shown("Settlement_Panel", "Settlement_Case"); }, 20 * kSecond))
            << "settlement locks still held: " << locks.size();
    }
    EXPECT_TRUE(tried) << "no seed gave a second double kick within the first one's gap";
}
