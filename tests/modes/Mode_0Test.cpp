/*
 * Plays the chop mode frame by frame in a complete game world and checks what a level does from
 * its first slide to the settlement card. A typical test starts the level, sets plates and bands,
 * charges the meter past the tap lock, taps, and waits for the strike to end. The band in force at
 * the tap decides between a good strike, a perfect one and a miss, and the recording mode keeps
 * the blows, blends and finishes for the checks. Time moves only through the fixture's steps, so
 * waits are written as the mode's own durations plus or minus a few frames.
 */
#include "actors/Camera_Ctrl.h"
#include "actors/Plate_Ctrl.h"
#include "actors/Unit_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/render/Light.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "levels/Game_Data.h"
#include "levels/LevelData.h"
#include "player/Formula_Data.h"
#include "player/User_Ctrl.h"
#include "tests/modes/ChopTestSupport.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace {

using mode_test::ChopGame;
using mode_test::Lost;

// One band spans the meter from 0 to 1, so a tap past the lock lands in it whatever the exact
// value. An empty band list is the counterpart used for a miss.
const std::vector<ProgressPack> kAllGood = {{"good", 0, 1}};
const std::vector<ProgressPack> kAllPerfect = {{"perfect", 0, 1}};

// The animator's "id" tells which figure animation was requested: the tests expect 2 for the low
// chop, 3 for the head-butt, 4 for the win and -4 for the failed hand.
int FigureId(const ChopGame& game) { return game.fixture.fighter->figure_An->GetInteger("id"); }

// A scene without a piece it should have.

TEST(ChopScenePieces, AMissingTouchControlIsNamedOnceHoweverOftenALevelStarts) {
    ChopGame game;
    game.fixture.game->touch_Ctrl = nullptr;
    engine::Debug::Capture log;
    game.fixture.game->StartGame();
    // A second level start under the same capture: if the report were repeated per start, the
    // count below would be 2.
    game.fixture.mode->GameStart();
    EXPECT_EQ(log.Count("`game && game->touch_Ctrl` is false", engine::Debug::Level::Error), 1)
        << "the first level start names the missing touch control, later ones stay quiet";
    EXPECT_EQ(game.fixture.game->gameState, GameState::Gaming) << "the rest of the level's start goes on";
}

// Starting a level.

TEST(ChopStart, SlidesTheFirstRoundInAndMakesTheFighterReady) {
    ChopGame game;
    game.fixture.game->StartGame();
    const test::GameFixture& f = game.fixture;
    EXPECT_EQ(f.game->gameState, GameState::Gaming);
    EXPECT_FALSE(f.fighter->canAttack) << "held until the first slide has ended";
    EXPECT_EQ(FigureId(game), 2) << "LowChop";
    // The level's hit points are shared by the rounds, then by the plates of each round: level 1 has
    // ceil(0.25 x 1 x 30) + 100 = 108, so 54 per round, 3 plates of 18 and 2 plates of 27.
    EXPECT_EQ(f.Round(0)->roundHp, 54);
    EXPECT_EQ(f.Round(1)->roundHp, 54);
    EXPECT_EQ(game.Hps(0), (std::vector<int>{18, 18, 18}));
    EXPECT_EQ(game.Hps(1), (std::vector<int>{27, 27}));
    EXPECT_EQ(f.game->currentLevelData.hpCount, 108);

    // The two waits bracket the end of the slide: the first stops two frames before it, the second
    // one frame after it. A slide that ends early fails the first check, a late one the second.
    game.fixture.StepSeconds(Mode_0::kFirstSlide - 2 * test::GameFixture::kFrame);
    EXPECT_FALSE(f.fighter->canAttack);
    game.fixture.StepSeconds(3 * test::GameFixture::kFrame);
    EXPECT_TRUE(f.fighter->canAttack);
    const engine::Vector3 row = f.anchors->platform_Case->position();
    EXPECT_FLOAT_EQ(row.x, -Mode_0::kPlatformRestOffset) << "the first platform stands just left of the fighter";
    EXPECT_FLOAT_EQ(row.y, 0);
    // The camera has glided to its playing stand.
    const engine::Vector3 stand = f.fighter->node()->position() + f.camera->cameraStands["Gaming"];
    EXPECT_NEAR(f.camera->pos.x, stand.x, 1e-5f);
    EXPECT_NEAR(f.camera->pos.z, stand.z, 1e-5f);
}

TEST(ChopStart, AnUnknownPlateKindFallsBackToTheFirstOfTheCatalogue) {
    // The row asks for two plates of a kind the catalogue lacks; the count must survive the
    // fallback, and only the kind changes.
    ChopGame game({"Mode_0,1,outDoor|Nothing,2"});
    ASSERT_NO_FATAL_FAILURE(game.Start());
    const RoundData& round = *game.fixture.Round(0);
    ASSERT_EQ(round.plate_Ctrls.size(), 2u);
    EXPECT_EQ(round.plate_Ctrls.front()->type, "Tile");
}

// The meter and the tap.

TEST(ChopMeter, StartsBelowZeroAndTakesAHeldTapOnlyPastThePhaseLock) {
    ChopGame game;
    game.fixture.game->StartGame();
    // The finger goes down before the fighter is ready and is never lifted, so the strike below
    // has to come from a held touch, not from a fresh press.
    game.fixture.TouchDown();
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.fixture.fighter->canAttack; }));
    game.fixture.Step();
    // The meter curve is fed a middle of 0.5 and a swing of 0.51, so its low end is 0.5 - 0.51 =
    // -0.01.
    EXPECT_NEAR(game.fixture.fighter->chargeForce, -0.01f, 1e-6f) << "the first charging frame";
    // Held from the start, the finger strikes in the first frame whose phase reaches the lock. Before the first
    // win since start-up the meter runs at 1.5 times the clock, so a 1/64 s frame moves the phase by 1.5 / 64.
    constexpr float kPhaseStep = 1.5f / 64;
    // The phase after the step is predicted from the phase before it, which pins the strike to the
    // exact frame: the lock must lie above the old phase and at or below the new one. The limit of
    // 200 frames turns a strike that never comes into a failure instead of an endless loop.
    for (int frame = 0; frame < 200 && !game.fixture.fighter->isAttacking; ++frame) {
        const float before = game.chop.forceTime;
        game.fixture.Step();
        const float after = before + kPhaseStep;
        if (game.fixture.fighter->isAttacking) {
            EXPECT_LT(before, Mode_0::kTapLock);
            EXPECT_GE(after, Mode_0::kTapLock);
        } else {
            EXPECT_LT(after, Mode_0::kTapLock) << "not yet";
        }
    }
    EXPECT_TRUE(game.fixture.fighter->isAttacking);
    const float held = game.chop.forceTime;
    game.fixture.Step(10);
    // Exact equality is intended: a frozen phase is not touched at all, so no rounding can creep
    // in.
    EXPECT_EQ(game.chop.forceTime, held) << "the meter is frozen while the strike runs";
}

TEST(ChopMeter, KeysAndTheDeveloperModeOverrideTheBand) {
    struct Case {
        std::vector<ProgressPack> bands;
        engine::KeyCode key;
        std::string backEndMode;
        int successTimes;
        bool perfect;
    };
    // With Space and no backEndMode the bands decide, and an empty list means a miss. Keypad1, 2
    // and 3 force a miss, a good and a perfect strike, even against an all-perfect band. "good"
    // and "perfect" in backEndMode also win over the bands, while an unknown word such as "best"
    // leaves the decision to them.
    const std::vector<Case> cases = {
        {{}, engine::KeyCode::Space, "", 0, false},     {{}, engine::KeyCode::Keypad2, "", 1, false},
        {{}, engine::KeyCode::Keypad3, "", 1, true},    {kAllPerfect, engine::KeyCode::Keypad1, "", 0, false},
        {{}, engine::KeyCode::Space, "good", 1, false}, {kAllGood, engine::KeyCode::Space, "perfect", 1, true},
        {{}, engine::KeyCode::Space, "best", 0, false},
    };
    for (const Case& c : cases) {
        ChopGame game;
        ASSERT_NO_FATAL_FAILURE(game.Start());
        game.chop.backEndMode = c.backEndMode;
        ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
        game.SetBands(c.bands);
        // The key is pressed before Tap takes its first step, so the key and the finger are both
        // pending in the same frame.
        game.fixture.PressKey(c.key);
        game.Tap();
        EXPECT_TRUE(game.fixture.fighter->isAttacking) << "every band strikes";
        EXPECT_EQ(game.chop.successTimes, c.successTimes) << "backEndMode \"" << c.backEndMode << "\"";
        // The default first round has 54 hit points, two digits, so a perfect strike carries 10^2
        // - 1 = 99 damage; that number serves here as the mark of a perfect strike.
        EXPECT_EQ(game.fixture.fighter->damage == 99, c.perfect) << "backEndMode \"" << c.backEndMode << "\"";
        // The level's tally of judged strikes holds this one tap in its band.
        const GameManager::StrikeBands& strikes = game.fixture.game->levelStrikes;
        EXPECT_EQ(strikes.perfect, c.perfect ? 1 : 0);
        EXPECT_EQ(strikes.good, c.successTimes == 1 && !c.perfect ? 1 : 0);
        EXPECT_EQ(strikes.miss, c.successTimes == 0 ? 1 : 0);
    }
}

// The strikes.

TEST(ChopGood, DealsTheStrikeValueFromTheTopPlateDown) {
    struct Case {
        std::vector<int> hps;
        int strike;
        std::vector<int> left;  // hit points left, 0 for a broken plate
        int shown;              // the meter's number after the tap
    };
    // The number shown is minus what remains on the last plate reached. A strike of 50 on {30, 30}
    // takes 30 from the top plate and 20 from the second, leaving 10, shown as -10. A strike of 20
    // stops on the top plate and also leaves 10. No strike exceeds the round's total, so the whole
    // value can be dealt.
    const std::vector<Case> cases = {
        {{30, 30}, 50, {0, 10}, -10},
        {{30, 30}, 20, {10, 30}, -10},
        {{10, 10, 10}, 25, {0, 0, 5}, -5},
        {{10, 10, 10}, 30, {0, 0, 0}, 0},
    };
    // The number of blows per plate can vary between runs, so the same cases are repeated under
    // several seeds and the blow counts are checked as ranges.
    for (std::uint64_t seed : {3u, 4u, 5u}) {
        for (const Case& c : cases) {
            // The first round needs as many plates as the case lists, since SetPlates insists on
            // equal sizes. The second round keeps the level going when the last case clears the
            // first.
            const std::string row = "Mode_0,1,outDoor|Wood," + std::to_string(c.hps.size()) + "|Wood,2";
            ChopGame game({row}, seed);
            ASSERT_NO_FATAL_FAILURE(game.Start());
            game.SetPlates(0, c.hps);
            game.SetBands(kAllGood);
            ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
            // Must directly precede the tap: the force is worked out from the meter value of the
            // next frame, so a step in between would change the product and with it the strike
            // value.
            ASSERT_NO_FATAL_FAILURE(game.ForceStrikeValue(c.strike));
            game.Tap();
            ASSERT_TRUE(game.fixture.fighter->isAttacking);
            EXPECT_EQ(game.chop.currentValue, c.shown);
            EXPECT_EQ(game.fixture.ui->ChildAs<engine::Text>("Game_Panel", "Force_Progress", "Score_Text")->text,
                      std::to_string(c.shown));
            // The plates of the strike: all of it as one list, since broken plates leave the round's list.
            std::vector<Plate_Ctrl*> plates = game.fixture.Round(0)->plate_Ctrls;
            ASSERT_NO_FATAL_FAILURE(game.FinishStrike());

            int dealt = 0;
            for (std::size_t i = 0; i < plates.size(); ++i) {
                EXPECT_EQ(std::max(plates[i]->hp, 0), c.left[i]) << "plate " << i << ", strike " << c.strike;
                // Lost counts a plate pushed below 0 as losing just what it had, so an
                // overshooting last blow does not inflate the sum.
                dealt += Lost(c.hps[i], plates[i]->hp);
            }
            EXPECT_EQ(dealt, c.strike) << "the whole strike value is dealt, no more";
            EXPECT_EQ(game.chop.successTimes, 1);

            // Two or three blows per plate when fewer than three are reached, else one each, the last "broken".
            int reached = 0;
            // A plate counts as reached when it ends with less than it started with. {30, 30} to
            // {0, 10} reaches two, so 4 to 6 blows are accepted; {30, 30} to {10, 30} reaches one,
            // so 2 or 3; the three-plate cases reach three and need exactly 3.
            for (std::size_t i = 0; i < c.left.size(); ++i) reached += c.left[i] < c.hps[i] ? 1 : 0;
            // "broken" marks the closing blow on a plate, not its destruction: in the {10, 30}
            // case it is recorded once although the top plate keeps 10 hit points.
            const auto broken = std::count(game.chop.blows.begin(), game.chop.blows.end(), "broken");
            EXPECT_EQ(broken, reached);
            EXPECT_EQ(game.chop.blows.back(), "broken");
            const auto total = static_cast<int>(game.chop.blows.size());
            if (reached < 3) {
                EXPECT_GE(total, 2 * reached);
                EXPECT_LE(total, 3 * reached);
            } else {
                EXPECT_EQ(total, reached);
            }
        }
    }
}

TEST(ChopPerfect, ChargesAHeadButtThatBreaksTheWholeRound) {
    struct Case {
        std::vector<int> hps;
        int damage;  // 10^digits - 1 of the round's hit points
    };
    // The totals are 54, 250 and 8, with two, three and one digits, hence 99, 999 and 9. The
    // largest number with the same digit count can never be below the total, so one blow is enough
    // for the round.
    for (const Case& c : std::vector<Case>{{{18, 18, 18}, 99}, {{100, 100, 50}, 999}, {{3, 3, 2}, 9}}) {
        ChopGame game;
        ASSERT_NO_FATAL_FAILURE(game.Start());
        game.SetPlates(0, c.hps);
        game.SetBands(kAllPerfect);
        ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
        game.Tap();
        ASSERT_TRUE(game.fixture.fighter->isAttacking);
        EXPECT_EQ(game.fixture.fighter->damage, c.damage);
        EXPECT_EQ(FigureId(game), 3) << "the head-butt";
        std::vector<Plate_Ctrl*> plates = game.fixture.Round(0)->plate_Ctrls;
        ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
        for (const Plate_Ctrl* plate : plates) EXPECT_LE(plate->hp, 0);
        EXPECT_EQ(game.chop.blows, std::vector<std::string>{"broken"}) << "one charged blow";
        EXPECT_EQ(game.chop.successTimes, 1);

        // The round is cleared: after the delay the next platform slides in and the fighter may strike again.
        game.fixture.StepSeconds(Mode_0::kRoundDelay + 2 * test::GameFixture::kFrame);
        EXPECT_EQ(game.fixture.game->levelGameData.currentRoundIndex, 1);
        EXPECT_FALSE(game.fixture.fighter->canAttack);
        game.fixture.StepSeconds(Mode_0::kRoundSlide);
        EXPECT_TRUE(game.fixture.fighter->canAttack);
        // The second platform stands 5 units along the row, so the row rests 5 further left than
        // after the first slide.
        EXPECT_FLOAT_EQ(game.fixture.anchors->platform_Case->position().x, -(5 + Mode_0::kPlatformRestOffset));
        for (const Plate_Ctrl* plate : game.fixture.Round(1)->plate_Ctrls) EXPECT_TRUE(plate->active);
    }
}

TEST(ChopPerfect, DimsTheLightAndShowsTheEnergyAroundTheHold) {
    ChopGame game;
    ASSERT_NO_FATAL_FAILURE(game.Start());
    game.SetBands(kAllPerfect);
    ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
    game.Tap();
    const engine::Light& light = *game.fixture.game->mainLight;
    engine::Node* focus = game.fixture.game->sundries.objectTeam.Get("Game", "FocusEnergy");
    engine::Node* release = game.fixture.game->sundries.objectTeam.Get("Game", "ReleaseEnergy");
    float darkest = 1;
    bool focused = false;
    bool released = false;
    // The dimming and both effects come and go during the strike, so they are sampled every frame:
    // the lowest intensity is kept, and the flags stay true once set. Checking after the strike
    // alone would miss them.
    while (game.fixture.fighter->isAttacking) {
        game.fixture.Step();
        darkest = std::min(darkest, light.intensity);
        focused = focused || focus->activeSelf();
        released = released || release->activeSelf();
        // An empty blow list means the hand has not landed yet, so the release effect must still
        // be hidden in this frame.
        if (game.chop.blows.empty()) {
            EXPECT_FALSE(release->activeSelf()) << "the burst comes with the blow";
        }
    }
    EXPECT_NEAR(darkest, 0.3f, 0.02f);
    EXPECT_NEAR(light.intensity, 1, 1e-5f) << "back to full when the hand falls";
    EXPECT_TRUE(focused);
    EXPECT_TRUE(released);
    EXPECT_FALSE(focus->activeSelf());
    game.fixture.StepSeconds(1);
    EXPECT_FALSE(release->activeSelf()) << "the burst is hidden after 1 s";
    EXPECT_EQ(game.fixture.fighter->figure_An->node()->localPosition(), engine::Vector3(0, 0, 0));
}

TEST(ChopFail, StopsOnTheTopPlateAndLosesTheLevel) {
    ChopGame game;
    ASSERT_NO_FATAL_FAILURE(game.Start());
    const std::vector<int> before = game.Hps(0);
    const int money = game.fixture.user->userData.money;
    const int experience = game.fixture.user->userData.experience;
    game.SetBands({});
    ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
    // Computed before the tap, because the tap itself advances the meter. The value is clamped to
    // 0 to 1 and multiplied by the untouched force, which gives the number a miss should show.
    const int strike =
        WholePart(std::clamp(game.NextMeterValue(), 0.0f, 1.0f) * static_cast<float>(game.fixture.user->userForce));
    game.Tap();
    ASSERT_TRUE(game.fixture.fighter->isAttacking);
    EXPECT_EQ(game.chop.currentValue, strike) << "the meter shows the strike value itself";
    std::size_t coins = 0;
    while (game.fixture.fighter->isAttacking) {
        // Keeps the highest number of coins seen in the frames of the strike, so a second coin
        // would be noticed even if the first had gone by then.
        coins = std::max(coins, game.fixture.game->coins.size());
        game.fixture.Step();
    }
    EXPECT_EQ(game.chop.blows.size(), 1u);
    EXPECT_EQ(coins, 1u) << "one coin drops on the top plate";
    EXPECT_EQ(game.Hps(0), before) << "no plate is damaged";
    ASSERT_EQ(game.chop.finishes, std::vector<bool>{false});
    EXPECT_TRUE(game.fixture.game->isGameFinish);
    EXPECT_EQ(game.fixture.game->gameState, GameState::None);
    EXPECT_EQ(FigureId(game), -4) << "HandFail";

    // Level 1 wins ceil(0.2 x 2 x 2) x 15 + 90 = 1 x 15 + 90 = 105; a loss pays 16 % to 31 % of it, 16 to 32
    // (so the floor of 12 does not show here), and the one diamond that every level pays at least.
    EXPECT_GE(game.fixture.game->getMoney, 16);
    EXPECT_LE(game.fixture.game->getMoney, 32);
    EXPECT_EQ(game.fixture.game->getDiamond, 1);
    EXPECT_EQ(game.fixture.user->userData.money, money + game.fixture.game->getMoney);
    EXPECT_EQ(game.fixture.user->userData.gameLevel, 1) << "a loss does not advance the level";
    EXPECT_EQ(game.fixture.user->userData.experience, experience) << "a lost level banks no experience";

    // With no successful tap the settlement card follows at once, without a revive offer.
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.fixture.game->settlementLocks.empty(); }, 300));
    game.fixture.Step();
    EXPECT_TRUE(game.fixture.ui->Element("Settlement_Panel", "Settlement_Case")->activeSelf());
    EXPECT_FALSE(game.fixture.ui->Element("Settlement_Panel", "Revive_Case")->activeSelf());
}

TEST(ChopFail, PaysFrom16To31PercentOfAWinAndAtLeast12) {
    struct Case {
        int win;
        int least;  // the pay of the smallest share, 16 %
        int most;   // of the largest, 31 %
    };
    // 16 % of 1000 is 160 and 31 % is 310; a draw of 32 % would pay 320. A win of 50 pays 8 to 15, so the floor of
    // every level's pay, 12, covers the lower part of its range.
    const std::vector<Case> cases = {{1000, 160, 310}, {50, 12, 15}};
    for (const Case& c : cases) {
        std::set<int> pays;
        engine::Random draws(3);
        // Applies the floor of 12 here, because LostLevelMoney returns the bare share. The seed is
        // fixed, so the 400 draws repeat from run to run; the sorted set then has the smallest pay
        // at its front and the largest at its back.
        for (int draw = 0; draw < 400; ++draw) pays.insert(std::max(12, Mode_0::LostLevelMoney(c.win, draws)));
        ASSERT_FALSE(pays.empty());
        EXPECT_EQ(*pays.begin(), c.least) << "a win of " << c.win;
        EXPECT_EQ(*pays.rbegin(), c.most) << "a win of " << c.win;
    }
    // Every whole percent between is drawn: 160, 170, ..., 310.
    std::set<int> pays;
    engine::Random draws(5);
    for (int draw = 0; draw < 400; ++draw) pays.insert(Mode_0::LostLevelMoney(1000, draws));
    // The shares 16 to 31 make 31 - 16 + 1 = 16 values. A win of 1000 keeps them apart, 10 per
    // percent; with 50, neighbouring shares such as 16 and 17 percent would both round down to 8.
    EXPECT_EQ(pays.size(), 16u);
}

TEST(ChopAim, AimsEachBlowAtItsPlateWithinTheFighterFrame) {
    struct Case {
        std::vector<ProgressPack> bands;
        float blend;    // where the hand stops for the last blow
        float earlier;  // for the blows before it
    };
    // Eight plates on the platform: the top one's top stands at 1.08, the second one's at 1.02, and the fighter
    // stands on one box step of 0.4. A chop at a low plate reaches (A - (0.4 + 0.4)) / (1.6 - 0.4) x 0.32 down
    // the frame of the low reference, against the step he stands on (a blend of depth / 1.6); the head-butt is
    // aimed at the second plate, high in the frame of the high reference: (1.02 - 1) / 0.6 x 0.08 - 0.01; the
    // failed chop at the top plate, high: (1.08 - 1) / 0.6 x 0.08 (a blend of depth / 0.74).
    const float low = 0.28f / 1.2f * 0.32f;
    // In numbers, the low reach is 0.28 / 1.2 x 0.32 = 0.0747, so the earlier good blows stop at
    // 0.0467 and the last one at 0.0404. The head-butt gives 0.0027 - 0.01 = -0.0073 and the
    // failed chop 0.0107 / 0.74 = 0.0144. The differences are small, which is why the checks use a
    // tolerance of 1e-4.
    for (const Case& c : std::vector<Case>{{kAllGood, (low - 0.01f) / 1.6f, low / 1.6f},
                                           {kAllPerfect, 0.02f / 0.6f * 0.08f - 0.01f, 0},
                                           {{}, 0.08f / 0.6f * 0.08f / 0.74f, 0}}) {
        ChopGame game({"Mode_0,1,outDoor|Wood,8"});
        ASSERT_NO_FATAL_FAILURE(game.Start());
        // With 500 hit points on the top plate, the blows of a good strike are expected to share
        // one target, which lets a single value stand for all the earlier ones.
        game.SetPlates(0, std::vector<int>(8, 500));
        EXPECT_NEAR(game.fixture.fighter->node()->position().y, 0.4f, 1e-5f) << "on one box step";
        game.SetBands(c.bands);
        ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
        game.Tap();
        ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
        ASSERT_FALSE(game.chop.blends.empty());
        EXPECT_NEAR(game.chop.blends.back(), c.blend, 1e-4f) << "band " << (c.bands.empty() ? "none" : c.bands[0].name);
        // Writing i + 1 < size() skips the last blend, checked above, and leaves nothing to do for
        // a strike of one blow.
        for (std::size_t i = 0; i + 1 < game.chop.blends.size(); ++i)
            EXPECT_NEAR(game.chop.blends[i], c.earlier, 1e-4f);
    }
}

// The end of a level.

TEST(ChopWin, ClearingTheLastRoundWinsTheLevelOnce) {
    ChopGame game({"Mode_0,1,outDoor|Wood,3"});
    ASSERT_NO_FATAL_FAILURE(game.Start());
    game.SetBands(kAllPerfect);
    ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
    game.Tap();
    ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
    // The watchers on the broken plates judge the round after the blow, so a further frame runs
    // before their calls are counted. Three of them judge, yet the level may finish just once.
    game.fixture.Step();
    EXPECT_EQ(game.chop.judgeRoundFrames.size(), 3u) << "three plates broke, three watchers judged";
    EXPECT_EQ(game.chop.finishes, std::vector<bool>{true});
    EXPECT_EQ(game.fixture.user->userData.gameLevel, 2);
    EXPECT_EQ(User_Ctrl::continuePlayCount, 1);
    EXPECT_EQ(game.fixture.game->getMoney, Formula_Data::GetMoneyByGameLevel(1));
    EXPECT_EQ(game.fixture.game->gameState, GameState::None);

    // Waits out the win animation delay and a full round change, so a late second finish or an
    // unwanted move to another round would show up in the checks below.
    game.fixture.StepSeconds(Mode_0::kWinAnimationDelay + Mode_0::kRoundDelay + Mode_0::kRoundSlide);
    EXPECT_EQ(game.chop.finishes.size(), 1u);
    EXPECT_EQ(game.fixture.game->levelGameData.currentRoundIndex, 0) << "no round change after the last round";
    EXPECT_EQ(FigureId(game), 4) << "Win";
    // The card waits for the flights and the banked experience, then opens.
    EXPECT_TRUE(game.fixture.StepUntil(
        [&] { return game.fixture.ui->Element("Settlement_Panel", "Settlement_Case")->activeSelf(); }, 600));
}

TEST(ChopWin, ARoundWithoutPlatesEndsByItself) {
    struct Case {
        std::string row;
        int round;  // where the level stands in the end
        bool won;
    };
    // An empty round hands over to the next one, and the level is won when no round is left. The
    // first row stops at round 1 because that round has plates; the third row has no rounds at
    // all.
    const std::vector<Case> cases = {
        {"Mode_0,1,outDoor|Wood,0|Wood,2", 1, false},
        {"Mode_0,1,outDoor|Wood,0", 0, true},
        {"Mode_0,1,outDoor", 0, true},
        {"Mode_0,1,outDoor|Wood,0|Wood,0", 1, true},
    };
    for (const Case& c : cases) {
        ChopGame game({c.row});
        game.chop.backEndMode = "perfect";
        game.fixture.game->StartGame();
        // A finger held all along finds nothing to strike in an empty round.
        game.fixture.TouchDown();
        bool struckEmpty = false;
        for (int frame = 0; frame < 400 && !game.fixture.game->isGameFinish; ++frame) {
            game.fixture.Step();
            // A missing round comes back as null and is treated as empty, which covers the row
            // without rounds.
            const RoundData* round = game.fixture.Round(game.fixture.game->levelGameData.currentRoundIndex);
            const bool empty = !round || round->plate_Ctrls.empty();
            if (game.fixture.fighter->isAttacking && empty) struckEmpty = true;
            // Stops as soon as a round with plates is ready to be played; otherwise the held
            // finger would go on to strike and change the outcome being checked.
            if (!empty && game.fixture.fighter->canAttack) break;
        }
        EXPECT_FALSE(struckEmpty) << c.row;
        EXPECT_EQ(game.fixture.game->levelGameData.currentRoundIndex, c.round) << c.row;
        // The comparison demands exactly one finish, a win: no finish at all and repeated wins
        // both count as not won.
        EXPECT_EQ(game.chop.finishes == std::vector<bool>{true}, c.won) << c.row;
    }
}

TEST(ChopRevive, IsOfferedAfterALossOnlyWithMoreThanOneSuccess) {
    for (const int successes : {0, 1, 2, 3}) {
        ChopGame game;
        ASSERT_NO_FATAL_FAILURE(game.Start());
        // Large hit points let up to three good taps succeed without clearing the round, so the
        // number of successes is the one thing that varies.
        game.SetPlates(0, {500, 500, 500});
        for (int tap = 0; tap < successes; ++tap) {
            game.SetBands(kAllGood);
            ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
            game.Tap();
            ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
        }
        game.SetBands({});
        ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
        game.Tap();
        ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
        ASSERT_EQ(game.chop.finishes, std::vector<bool>{false}) << successes << " successes";
        ASSERT_TRUE(game.fixture.StepUntil([&] { return game.fixture.game->settlementLocks.empty(); }, 300));
        game.fixture.Step();
        // Two successes are the smallest number that earns the offer; with 0 or 1 the settlement
        // card opens in its place.
        const bool offered = successes > 1;
        EXPECT_EQ(game.fixture.ui->Element("Settlement_Panel", "Revive_Case")->activeSelf(), offered)
            << successes << " successes";
        EXPECT_EQ(game.fixture.ui->Element("Settlement_Panel", "Settlement_Case")->activeSelf(), !offered)
            << successes << " successes";
    }
}

TEST(ChopRevive, ContinuesTheSameRoundWithThePlatesAsTheyWere) {
    ChopGame game;
    ASSERT_NO_FATAL_FAILURE(game.Start());
    game.SetPlates(0, {500, 500, 500});
    // Two good taps that chip the top plate, then a miss.
    for (int tap = 0; tap < 2; ++tap) {
        game.SetBands(kAllGood);
        ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
        game.Tap();
        ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
    }
    game.SetBands({});
    ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
    game.Tap();
    ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
    ASSERT_EQ(game.chop.finishes, std::vector<bool>{false});
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.fixture.game->settlementLocks.empty(); }, 300));
    game.fixture.Step();
    EXPECT_TRUE(game.fixture.ui->Element("Settlement_Panel", "Revive_Case")->activeSelf())
        << "more than one successful tap earns the offer";

    // Taken after the loss and before the revival, so the comparison below shows that reviving
    // neither heals nor harms the plates.
    const std::vector<int> hps = game.Hps(0);
    EXPECT_LT(hps.front(), 500);
    game.chop.Revive();
    EXPECT_EQ(game.fixture.game->gameState, GameState::Gaming);
    EXPECT_FALSE(game.fixture.game->isGameFinish);
    EXPECT_TRUE(game.fixture.fighter->canAttack);
    // The meter starts over, while the two earlier successes stay counted.
    EXPECT_EQ(game.chop.forceTime, 0);
    EXPECT_EQ(game.chop.successTimes, 2);
    EXPECT_EQ(game.fixture.game->levelGameData.currentRoundIndex, 0);
    EXPECT_EQ(game.Hps(0), hps);
    EXPECT_EQ(FigureId(game), 2) << "LowChop";

    // And the level can still be won.
    game.chop.backEndMode = "perfect";
    // The finger stays down to the end, so the mode strikes by itself whenever the meter passes
    // the lock, first in the chipped round and then in the next one.
    game.fixture.TouchDown();
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.fixture.game->isGameFinish; }, 2000));
    EXPECT_EQ(game.chop.finishes, (std::vector<bool>{false, true}));
    EXPECT_EQ(game.fixture.game->levelGameData.currentRoundIndex, 1);
}

TEST(ChopRounds, DrawsTheBandsOfItsTable) {
    struct Case {
        int gameLevel;
        bool twoGoodBands;  // only the table's first row for levels past 9 has two good bands
    };
    for (const Case& c : std::vector<Case>{{5, false}, {12, true}}) {
        ChopGame game;
        game.fixture.user->userData.gameLevel = c.gameLevel;
        bool sawTwo = false;
        // The table row is drawn at random, so one call may not show the row with two good bands.
        // The flag remembers whether any of the 40 draws did; at level 5 it has to stay false
        // throughout.
        for (int draw = 0; draw < 40; ++draw) {
            game.chop.SetRoundData(Mode_Base::kAnyRoundLevel);
            const ProgressGroup& group = game.fixture.game->progressGroup;
            const auto perfect = group.GetSameNameProgress("perfect");
            const auto good = group.GetSameNameProgress("good");
            ASSERT_EQ(perfect.size(), 1u);
            const float width = perfect.front().maxValue - perfect.front().minValue;
            EXPECT_GE(width, 0.04f - 1e-5f);
            EXPECT_LE(width, 0.05f + 1e-5f);
            // The lowest start allowed for a good band is 0.4 - 0.048 = 0.352, with 1e-5 of slack
            // for float rounding.
            for (const ProgressPack& band : good) EXPECT_GE(band.minValue, 0.4f - 0.048f - 1e-5f);
            sawTwo = sawTwo || good.size() == 2;
        }
        EXPECT_EQ(sawTwo, c.twoGoodBands) << "level " << c.gameLevel;
    }
}

TEST(ChopJudgement, JudgesNothingOutsideTheLevelOrForOtherBands) {
    struct Case {
        int round;
        std::string state;
        std::string type;
    };
    // The first case points at round 5 of a level with two rounds; the others keep a valid round
    // but pass a state or an attack type that must not be judged. "broken" is a name for recorded
    // blows and is no valid type here.
    for (const Case& c : std::vector<Case>{{5, "good", "lastAttack"},
                                           {0, "fail", "lastAttack"},
                                           {0, "none", "currentAttack"},
                                           {0, "good", ""},
                                           {0, "good", "broken"}}) {
        ChopGame game;
        ASSERT_NO_FATAL_FAILURE(game.Start());
        const std::vector<int> before = game.Hps(0);
        game.fixture.game->levelGameData.currentRoundIndex = c.round;
        // Some damage is set on purpose, so that a strike judged by mistake would have something
        // to take off the plates.
        game.fixture.fighter->damage = 10;
        EXPECT_FALSE(game.chop.AttackJudeg(10, c.state, c.type, 2)) << c.state << "/" << c.type;
        // Reads round 0 whatever the current index says, so the check also works for the case
        // outside the level.
        EXPECT_EQ(game.Hps(0), before);
    }
}

}  // namespace
