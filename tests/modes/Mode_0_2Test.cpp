/*
 * Plays the two tower modes in a headless game world and checks how the tower is built, how a
 * strike is planned and spent, how the fighter drops and the camera follows, and how a level is
 * won, lost or revived. Tower is a template over the mode, so both modes share the same helpers,
 * with RecordingTower noting blows and level ends. A strike waits out the tap lock, sets the
 * bands, optionally picks a force for an exact strike value, and taps; the test then steps through
 * the drops. The bot tests at the end load the shipped scene from a stored profile instead.
 */
#include "actors/Camera_Ctrl.h"
#include "actors/Plate_Ctrl.h"
#include "actors/Unit_Ctrl.h"
#include "app/RegisterGameComponents.h"
#include "devtools/AutoplayBot.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "flow/GameManager.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "levels/LevelData.h"
#include "modes/Mode_0_2.h"
#include "modes/Mode_0_2_Plus.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/ScriptedInput.h"
#include "player/Formula_Data.h"
#include "player/User_Ctrl.h"
#include "tests/support/GameFixture.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Covers the meter from 0 to 1, so a tap counts as "good" whenever it comes. An empty list of
// bands is used for a miss.
const std::vector<ProgressPack> kAllGood = {{"good", 0, 1}};
const std::vector<ProgressPack> kAllPerfect = {{"perfect", 0, 1}};
constexpr float kFrame = test::GameFixture::kFrame;

// A tower mode as it plays, recording every level end and the name of every blow that landed.
template <class Mode>
class RecordingTower : public Mode {
public:
    std::vector<bool> finishes;
    std::vector<std::string> blows;

    // Noted before the base class acts on it. A level that ended twice would leave two entries,
    // which is why tests compare the whole list.
    void GameFinish(bool result) override {
        finishes.push_back(result);
        Mode::GameFinish(result);
    }

protected:
    // Strike is a type that depends on the template parameter, so the compiler needs `typename`
    // here, and the base version has to be named through `Mode::`.
    void OnAttackBottom(const typename Mode::Strike& strike, const std::string& name,
                        const std::vector<std::string>& values) override {
        blows.push_back(name);
        Mode::OnAttackBottom(strike, name, values);
    }
};

// A game world playing a tower mode on the given level rows.
template <class Mode>
class Tower {
public:
    explicit Tower(std::vector<std::string> rows, int gameLevel = 1, std::uint64_t seed = 7)
        : fixture(Configure(std::move(rows), gameLevel, seed)),
          mode(*static_cast<RecordingTower<Mode>*>(fixture.mode)) {
        // Counts how often a new tap is prepared. The callback captures `this`, so a Tower must
        // stay where it was built, and whatever happened while the fixture was constructed is not
        // counted.
        mode.nextTimeEvent = [this] { ++nextTimes; };
    }

    void Start() {
        fixture.game->StartGame();
        ASSERT_TRUE(fixture.StepUntil([this] { return fixture.fighter->canAttack; })) << "the start wait never ends";
    }

    // Every plate of the tower, highest first, as it was built.
    std::vector<Plate_Ctrl*> Plates() const {
        std::vector<Plate_Ctrl*> all;
        const std::vector<RoundData>& rounds = fixture.game->currentLevelData.roundPacks;
        for (auto round = rounds.rbegin(); round != rounds.rend(); ++round)
            all.insert(all.end(), round->plate_Ctrls.begin(), round->plate_Ctrls.end());
        return all;
    }

    // The plates of the tower, highest first, get these hit points; the rounds and the level their new totals.
    void SetPlates(const std::vector<int>& hps) {
        const std::vector<Plate_Ctrl*> plates = Plates();
        ASSERT_EQ(plates.size(), hps.size());
        for (std::size_t i = 0; i < hps.size(); ++i) plates[i]->fullHp = plates[i]->hp = hps[i];
        LevelData& level = fixture.game->currentLevelData;
        for (RoundData& round : level.roundPacks) round.roundHp = round.hpCount();
        level.hpCount = level.plateHpCount();
    }

    // Broken plates may end below zero and are reported as 0, which lets tests compare exact
    // lists.
    std::vector<int> Hps(const std::vector<Plate_Ctrl*>& plates) const {
        std::vector<int> hps;
        hps.reserve(plates.size());
        for (const Plate_Ctrl* plate : plates) hps.push_back(std::max(plate->hp, 0));
        return hps;
    }

    void ChargePastLock() {
        ASSERT_TRUE(fixture.StepUntil([this] {
            return fixture.fighter->canAttack && !fixture.fighter->isAttacking && mode.forceTime >= Mode_0::kTapLock;
        })) << "the meter never passes the tap lock";
    }

    // Sets the player's force so that a tap in the next frame has the strike value `value`.
    void ForceStrikeValue(int value) {
        const float v = std::fmax(0.0f, Public_Ctrl::SinFunctionGetY(mode.forceTime, 0, 0.5f, 1, 0.51f));
        ASSERT_GT(v, 0.0f);
        const int guess = static_cast<int>(static_cast<float>(value) / v);
        // Cutting to a whole number can put the guess slightly off in either direction, so its
        // neighbours are tried as well. The force never goes below 1.
        for (int force = std::max(1, guess - 3); force <= guess + 3; ++force) {
            if (WholePart(v * static_cast<float>(force)) == value) {
                fixture.user->userForce = force;
                return;
            }
        }
        FAIL() << "no force gives the strike value " << value;
    }

    void Tap() {
        fixture.TouchDown();
        fixture.Step();
        fixture.TouchUp();
        fixture.Step();
    }

    // One tap in band `bands` with strike value `value` (0: as the meter gives it).
    void Strike(const std::vector<ProgressPack>& bands, int value = 0) {
        ASSERT_NO_FATAL_FAILURE(ChargePastLock());
        fixture.game->progressGroup.progressPacks = bands;
        if (value > 0) {
            ASSERT_NO_FATAL_FAILURE(ForceStrikeValue(value));
        }
        Tap();
        ASSERT_TRUE(fixture.fighter->isAttacking) << "the tap strikes";
    }

    // Waits until the strike and its drops have ended and the fighter may strike again.
    void FinishStrike() {
        ASSERT_TRUE(fixture.StepUntil(
            [this] {
                return fixture.game->isGameFinish || (fixture.fighter->canAttack && !fixture.fighter->isAttacking);
            },
            3000))
            << "the strike never ends";
    }

    int FigureId() const { return fixture.fighter->figure_An->GetInteger("id"); }
    // The stands are offsets from the fighter, so the expected position moves down with him; call
    // this only after the fighter has reached the place that is meant.
    engine::Vector3 Stand(std::string_view name) const {
        return fixture.fighter->node()->position() + fixture.camera->cameraStands[name];
    }

    // Declared ahead of `mode`, which is bound during construction to the object that the fixture
    // created.
    test::GameFixture fixture;
    RecordingTower<Mode>& mode;
    int nextTimes = 0;

private:
    static test::GameFixture::Options Configure(std::vector<std::string> rows, int gameLevel, std::uint64_t seed) {
        test::GameFixture::Options options;
        options.levelRows = std::move(rows);
        options.gameLevel = gameLevel;
        options.seed = seed;
        // The factory decides which class plays, not the name in the level row. That is why rows
        // named "Mode_0_2" also serve the tests of the other mode.
        options.makeMode = [](engine::Node& node) -> Mode_Base* { return node.AddComponent<RecordingTower<Mode>>(); };
        return options;
    }
};

using TowerGame = Tower<Mode_0_2>;
using PlusGame = Tower<Mode_0_2_Plus>;

// Compares each component on its own, so a failure shows which axis is off; `what` names the
// position that was checked.
void ExpectNear(const engine::Vector3& actual, const engine::Vector3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Building the tower.

TEST(TowerBuild, StacksEveryRoundOnTheOneBelowAndStandsTheFighterOnTop) {
    TowerGame game({"Mode_0_2,1,outDoor|Wood,2|Brick,3"});
    const test::GameFixture& f = game.fixture;
    // Shown on the menu, the tower stands already.
    game.mode.GameInit();
    ASSERT_EQ(f.game->currentLevelData.roundCount(), 2);
    ExpectNear(f.camera->pos, game.Stand("Menu"), "the menu stand");

    game.fixture.game->StartGame();
    const LevelData& level = f.game->currentLevelData;
    const RoundData& bottom = level.roundPacks[0];
    const RoundData& top = level.roundPacks[1];
    ExpectNear(bottom.plateform->position(), engine::Vector3(0, 0, 0), "the first platform at the origin");
    // The upper platform rests on the top of the highest plate below it, so the height of a round
    // depends on the stack underneath.
    ExpectNear(top.plateform->position(), bottom.topPlate()->top()->position(), "on the stack below");
    for (const Plate_Ctrl* plate : game.Plates()) EXPECT_TRUE(plate->active) << "the whole tower can be struck";
    EXPECT_EQ(top.plate_Ctrls[0]->round, 1);
    EXPECT_GT(top.plate_Ctrls[0]->bottom->position().y, top.plate_Ctrls[1]->bottom->position().y) << "top first";
    ExpectNear(f.fighter->node()->position(), level.topPlate()->top()->position(), "on top of the tower");
    // The integer divisions run from left to right, so the final multiplication gives a multiple
    // of 3 and not the undivided share: 100 / 2 / 3 * 3, for example, is 48.
    EXPECT_EQ(bottom.roundHp, Formula_Data::GetLevelHp(1) / 2 / 3 * 3);
    EXPECT_EQ(level.hpCount, bottom.roundHp + top.roundHp);
    ASSERT_EQ(f.ui->hpProgresses.size(), 1u) << "one bar for the whole tower";

    EXPECT_FALSE(f.fighter->canAttack);
    // Brackets the wait from both sides: two frames before its end the fighter is still held, and
    // three frames later, one past the end, he is free. The later checks of waits work the same
    // way.
    game.fixture.StepSeconds(Mode_0_2::kStartWait - 2 * kFrame);
    EXPECT_FALSE(f.fighter->canAttack);
    game.fixture.StepSeconds(3 * kFrame);
    EXPECT_TRUE(f.fighter->canAttack);
    ExpectNear(f.camera->pos, game.Stand("GamingFar"), "the far stand");
}

TEST(TowerBuild, RoundsAndLevelsWithoutPlatesNeverHoldTheLevel) {
    struct Case {
        std::string row;
        int round;  // where the level stands in the end
    };
    // The level is played from the highest round down. In the third row it ends at round 1, as the
    // empty round below is not entered; in the last row play passes over the empty middle round
    // and ends at round 0.
    const std::vector<Case> cases = {
        {"Mode_0_2,1,outDoor", 0},
        {"Mode_0_2,1,outDoor|Wood,0", 0},
        {"Mode_0_2,1,outDoor|Wood,0|Wood,2", 1},
        {"Mode_0_2,1,outDoor|Wood,2|Wood,0|Wood,1", 0},
    };
    for (const Case& c : cases) {
        TowerGame game({c.row});
        // With this set, the one held touch below is enough to carry the rows that do have plates
        // through to a win.
        game.mode.backEndMode = "perfect";
        game.fixture.game->StartGame();
        if (game.Plates().empty()) {
            ExpectNear(game.fixture.fighter->node()->position(), engine::Vector3(0, 0, 0), "nothing to stand on");
        }
        game.fixture.TouchDown();
        EXPECT_TRUE(game.fixture.StepUntil([&] { return game.fixture.game->isGameFinish; }, 2000)) << c.row;
        EXPECT_EQ(game.mode.finishes, std::vector<bool>{true}) << c.row;
        EXPECT_EQ(game.fixture.game->levelGameData.currentRoundIndex, c.round) << c.row;
    }
}

// The series strike.

TEST(TowerGood, PlansOneSeriesPerPlateStateAndDropsAfterEachBreak) {
    struct Case {
        std::string row;
        std::vector<int> hps;  // top first
        int value;
        std::vector<int> damages;  // the planned queue
        int minBlows;              // blows per series
        int shown;                 // the meter's number after the tap
        std::vector<int> left;
    };
    const std::vector<Case> cases = {
        // Two plates of three states: one entry per state, the last one worth what the value has left.
        {"Mode_0_2,1,outDoor|Wood,2", {30, 30}, 45, {10, 10, 10, 10, 5}, 2, 5, {0, 15}},
        {"Mode_0_2,1,outDoor|Wood,2", {30, 30}, 60, {10, 10, 10, 10, 10, 10}, 2, 0, {0, 0}},
        // More than three plates: one entry per plate, and one single blow with what is left.
        {"Mode_0_2,1,outDoor|Wood,5", {10, 10, 10, 10, 10}, 35, {10, 10, 10, 5}, 1, 5, {0, 0, 0, 5, 10}},
    };
    for (const Case& c : cases) {
        TowerGame game({c.row});
        ASSERT_NO_FATAL_FAILURE(game.Start());
        game.SetPlates(c.hps);
        const std::vector<Plate_Ctrl*> plates = game.Plates();
        ASSERT_NO_FATAL_FAILURE(game.Strike(kAllGood, c.value));
        EXPECT_EQ(game.mode.successTimes, 1);
        EXPECT_EQ(game.fixture.fighter->damage, c.value);
        EXPECT_EQ(game.mode.currentValue, c.shown) << c.value;
        EXPECT_EQ(game.mode.plate_Ctrls, plates);
        std::vector<int> damages;
        int blows = 0;
        // Each entry holds the damage of one series first and its number of blows second.
        for (const ListIntPack& entry : game.mode.AttackCounts) {
            damages.push_back(entry[0]);
            blows += entry[1];
            // True only for the last entry of the five-plate case: its 5 points are less than the
            // 10 of a plate, so it must be exactly one blow. The two-plate cases are excluded by
            // their minimum of two blows.
            const bool single = entry[0] < c.hps[0] && c.minBlows == 1;
            EXPECT_GE(entry[1], single ? 1 : c.minBlows);
            EXPECT_LE(entry[1], single ? 1 : 3);
        }
        EXPECT_EQ(damages, c.damages) << c.value;

        ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
        EXPECT_EQ(game.Hps(plates), c.left) << c.value;
        // The number of blows was added up from the plan before it was spent, so this shows that
        // the strike kept to it.
        EXPECT_EQ(static_cast<int>(game.mode.blows.size()), blows);
        // "broken" marks the end of a series, not a broken plate. The final entry of 5 gets one
        // too, although it leaves its plate standing.
        EXPECT_EQ(std::count(game.mode.blows.begin(), game.mode.blows.end(), "broken"),
                  static_cast<long>(c.damages.size()))
            << "the last blow of each series spends one entry";
        EXPECT_TRUE(game.mode.AttackCounts.empty());
    }
}

TEST(TowerGood, ABreakDropsTheFighterOntoWhatIsLeftThenTheNextTapIsPrepared) {
    TowerGame game({"Mode_0_2,1,outDoor|Wood,2"});
    ASSERT_NO_FATAL_FAILURE(game.Start());
    game.SetPlates({30, 30});
    Plate_Ctrl& top = *game.Plates()[0];
    const float startY = game.fixture.fighter->node()->position().y;
    // Of 30 points in three states, 10 is exactly one state: the strike plans a single series and
    // causes a single drop.
    ASSERT_NO_FATAL_FAILURE(game.Strike(kAllGood, 10));
    ASSERT_TRUE(game.fixture.StepUntil([&] { return !game.mode.blows.empty() && game.mode.blows.back() == "broken"; }));
    EXPECT_EQ(top.hp, 20);
    EXPECT_EQ(top.stateIndex, 1);
    EXPECT_EQ(game.FigureId(), 7) << "dropping";
    EXPECT_FALSE(game.fixture.fighter->canAttack);
    // Taken from the plate at the moment of the break, so that the place of landing is known
    // before the fighter gets there.
    const engine::Vector3 landing = top.GetTopByHp(20)->position();
    ASSERT_LT(landing.y, startY);
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.FigureId() == 6; }, 200)) << "landed";
    ExpectNear(game.fixture.fighter->node()->position(), landing, "on the state below");
    // The meter is already back at zero on landing, but the next tap is prepared only after the
    // landing wait, so the counter has not moved yet.
    EXPECT_EQ(game.mode.forceTime, 0);
    EXPECT_EQ(game.nextTimes, 0);
    // Recorded after the landing, so any movement the camera made during the drop is not held
    // against it.
    const engine::Vector3 camera = game.fixture.camera->pos;
    game.fixture.StepSeconds(Mode_0_2::kLandingWait - 2 * kFrame);
    EXPECT_FALSE(game.fixture.fighter->canAttack);
    game.fixture.StepSeconds(3 * kFrame);
    EXPECT_TRUE(game.fixture.fighter->canAttack);
    EXPECT_EQ(game.nextTimes, 1) << "new bands once the chain has ended";
    ExpectNear(game.fixture.camera->pos, camera, "the camera stays while the tower stands");
}

TEST(TowerGood, ALastBlowThatBreaksNothingEndsWithoutADrop) {
    TowerGame game({"Mode_0_2,1,outDoor|Wood,1"});
    ASSERT_NO_FATAL_FAILURE(game.Start());
    game.SetPlates({30});
    const engine::Vector3 standing = game.fixture.fighter->node()->position();
    ASSERT_NO_FATAL_FAILURE(game.Strike(kAllGood, 3));
    ASSERT_TRUE(game.fixture.StepUntil([&] { return !game.mode.blows.empty() && game.mode.blows.back() == "broken"; }));
    // Three points off 30 leave 27, still within the first state, so the series ends with its
    // "broken" blow but nothing gives way under the fighter.
    EXPECT_EQ(game.Plates()[0]->hp, 27);
    EXPECT_EQ(game.Plates()[0]->stateIndex, 0);
    game.fixture.StepSeconds(Mode_0_2::kNoBreakWait - 2 * kFrame);
    EXPECT_FALSE(game.fixture.fighter->canAttack);
    game.fixture.StepSeconds(3 * kFrame);
    EXPECT_TRUE(game.fixture.fighter->canAttack);
    // A strike without a drop does not prepare a new tap, although the fighter may strike again.
    // This differs from the end of a drop, where the counter rises to 1.
    EXPECT_EQ(game.nextTimes, 0);
    ExpectNear(game.fixture.fighter->node()->position(), standing, "no drop");
}

TEST(TowerGood, TheCameraFramesADropFromThePlatesDistanceAtLeastEightAway) {
    struct Case {
        float distance;
        float dampingHeight;  // 0: the plate has none
        bool far;             // the camera moves back past 8 units
    };
    // A distance of 12 moves the camera back unless a large damping height cancels it, and a
    // distance of 4 is raised to 8. The zero damping heights also check that the calculation stays
    // finite when the plate has no such value.
    for (const Case& c : std::vector<Case>{{12, 0, true}, {12, 0.01f, true}, {12, 1000, false}, {4, 0, false}}) {
        TowerGame game({"Mode_0_2,1,outDoor|Wood,2"});
        ASSERT_NO_FATAL_FAILURE(game.Start());
        game.SetPlates({30, 30});
        for (Plate_Ctrl* plate : game.Plates()) {
            plate->brokenCameraDistance = c.distance;
            plate->dampingCameraDistanceByHeight = c.dampingHeight;
        }
        ASSERT_NO_FATAL_FAILURE(game.Strike(kAllGood, 10));
        // The drop has to be seen first: 6 is also the pose before the strike, so waiting for it
        // alone could succeed at once.
        ASSERT_TRUE(game.fixture.StepUntil([&] { return game.FigureId() == 7; }, 200));
        ASSERT_TRUE(game.fixture.StepUntil([&] { return game.FigureId() == 6; }, 200));
        // Depth along z relative to the fighter. It is negative because the camera stands on the
        // lower side of the z axis, so farther away means a smaller number.
        const float depth = game.fixture.camera->pos.z - game.fixture.fighter->node()->position().z;
        ASSERT_TRUE(std::isfinite(depth));
        if (c.far) {
            EXPECT_LT(depth, -9) << c.dampingHeight;
        } else {
            EXPECT_NEAR(depth, -8, 0.2f) << c.distance << " " << c.dampingHeight;
        }
        EXPECT_GE(game.fixture.camera->pos.y, Mode_0_2::kLowestFollow - 1e-4f);
    }
}

// The charged strike and the failed one.

TEST(TowerPerfect, OneChargedChopBringsDownTheTowerAndWins) {
    TowerGame game({"Mode_0_2,1,outDoor|Wood,2|Brick,2"});
    ASSERT_NO_FATAL_FAILURE(game.Start());
    // Both rounds add up to 100, 200 in total. The charged blow carries 999, the largest
    // three-digit number for a three-digit round, which is more than the whole tower has.
    game.SetPlates({50, 50, 40, 60});
    ASSERT_NO_FATAL_FAILURE(game.Strike(kAllPerfect));
    EXPECT_EQ(game.fixture.fighter->damage, 999) << "10^3 - 1 for a bottom round of 100";
    EXPECT_EQ(game.mode.successTimes, 1);
    ASSERT_TRUE(game.fixture.StepUntil([&] { return !game.mode.blows.empty(); }, 400));
    EXPECT_EQ(game.mode.blows, std::vector<std::string>{"broken"});
    for (const Plate_Ctrl* plate : game.Plates()) EXPECT_LE(plate->hp, 0);
    EXPECT_EQ(game.FigureId(), 7);
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.FigureId() == 6; }, 200));
    // With no plate left the fall ends at the origin, where the first platform was placed.
    ExpectNear(game.fixture.fighter->node()->position(), engine::Vector3(0, 0, 0), "down to the origin");
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.fixture.game->isGameFinish; }, 200));
    EXPECT_EQ(game.mode.finishes, std::vector<bool>{true});
    EXPECT_EQ(game.fixture.user->userData.gameLevel, 2);

    // Once the last plate is gone the camera glides back to the far stand.
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.fixture.fighter->canAttack; }, 200));
    const engine::Vector3 from = game.fixture.camera->pos;
    game.fixture.StepSeconds(Mode_0_2::kFinalGlide / 2);
    const engine::Vector3 halfway = game.fixture.camera->pos;
    // Compared with both ends, so that neither a camera that has not left nor one that has jumped
    // straight to the stand would pass.
    EXPECT_GT(std::abs(halfway.y - from.y), 1e-3f) << "on its way";
    EXPECT_GT(std::abs(halfway.y - game.Stand("GamingFar").y), 1e-3f) << "still gliding";
    game.fixture.StepSeconds(Mode_0_2::kFinalGlide / 2 + kFrame);
    ExpectNear(game.fixture.camera->pos, game.Stand("GamingFar"), "at the far stand");
    EXPECT_EQ(game.mode.finishes.size(), 1u);
}

// Both tower modes lose alike.
template <class Game>
void LoseOnTheTopPlate(const char* mode) {
    SCOPED_TRACE(mode);
    Game game({"Mode_0_2,1,outDoor|Wood,2"});
    ASSERT_NO_FATAL_FAILURE(game.Start());
    const std::vector<Plate_Ctrl*> plates = game.Plates();
    const std::vector<int> before = game.Hps(plates);
    const int experience = game.fixture.user->userData.experience;
    ASSERT_NO_FATAL_FAILURE(game.Strike({}));
    std::size_t coins = 0;
    // The coin may be gone again before the strike is over, so the largest number seen in a frame
    // is kept.
    while (game.fixture.fighter->isAttacking) {
        coins = std::max(coins, game.fixture.game->coins.size());
        game.fixture.Step();
    }
    EXPECT_EQ(coins, 1u) << "one coin drops on the top plate";
    EXPECT_EQ(game.Hps(plates), before);
    EXPECT_EQ(game.mode.finishes, std::vector<bool>{false});
    EXPECT_EQ(game.FigureId(), -4) << "HandFail";
    EXPECT_EQ(game.mode.successTimes, 0);
    EXPECT_EQ(game.fixture.user->userData.gameLevel, 1) << "a loss does not advance the level";
    EXPECT_EQ(game.fixture.user->userData.experience, experience) << "a lost level banks no experience";
}

TEST(TowerFail, OneChopOnTheTopPlateLosesTheLevel) {
    LoseOnTheTopPlate<TowerGame>("Mode_0_2");
    LoseOnTheTopPlate<PlusGame>("Mode_0_2_Plus");
}

// A second chance.

TEST(TowerRevive, StandsTheFighterOnWhatIsLeftAndTheLevelGoesOn) {
    TowerGame game({"Mode_0_2,1,outDoor|Wood,2|Wood,1"});
    ASSERT_NO_FATAL_FAILURE(game.Start());
    game.SetPlates({10, 500, 500});
    // The pointers are collected before the first strike, so the later checks refer to the plates
    // as they were built.
    const std::vector<Plate_Ctrl*> plates = game.Plates();
    // The top round goes, the next plate is chipped, then a miss.
    ASSERT_NO_FATAL_FAILURE(game.Strike(kAllGood, 10));
    ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
    ASSERT_LE(plates[0]->hp, 0);
    // Five points off 500 are too few to break a state, which leaves the plate at 495 with the
    // fighter still on top of it.
    ASSERT_NO_FATAL_FAILURE(game.Strike(kAllGood, 5));
    ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
    ASSERT_NO_FATAL_FAILURE(game.Strike({}));
    ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
    ASSERT_EQ(game.mode.finishes, std::vector<bool>{false});
    // The panel waits for the locks to clear, and the extra frame below gives it the chance to
    // show the offer.
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.fixture.game->settlementLocks.empty(); }, 300));
    game.fixture.Step();
    EXPECT_TRUE(game.fixture.ui->Element("Settlement_Panel", "Revive_Case")->activeSelf());

    // Stands the fighter on plates[1], the highest plate that is left, keeps the damage already
    // done, and leaves no planned series behind from the strikes before the miss.
    game.mode.Revive();
    EXPECT_EQ(game.fixture.game->gameState, GameState::Gaming);
    EXPECT_TRUE(game.fixture.fighter->canAttack);
    EXPECT_TRUE(game.mode.AttackCounts.empty());
    EXPECT_EQ(game.FigureId(), 6) << "BottomChop";
    EXPECT_EQ(game.Hps(plates), (std::vector<int>{0, 495, 500}));
    ExpectNear(game.fixture.fighter->node()->position(), plates[1]->top()->position(),
               "on the highest plate left once the top round is gone");
    ExpectNear(game.fixture.camera->pos, game.Stand("GamingFar"), "the far stand");

    // The rest of the tower is played with one held touch, to show that the level can still be won
    // after the loss.
    game.mode.backEndMode = "perfect";
    game.fixture.TouchDown();
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.fixture.game->isGameFinish; }, 2000));
    EXPECT_EQ(game.mode.finishes, (std::vector<bool>{false, true}));
}

// The sharp tower.

TEST(TowerPlus, AGoodTapPlansTheWholeTowerAndShowsItsHitPoints) {
    PlusGame game({"Mode_0_2,1,outDoor|Tile,3|Wood,2"});
    // The win's 105 experience stays below the limit of player level 3 (700): no body show takes the camera.
    game.fixture.user->userData.userLevel = 3;
    // Counted before the start and compared afterwards, so the check does not depend on how many
    // bars exist already.
    const std::size_t bars = game.fixture.ui->hpProgresses.size();
    ASSERT_NO_FATAL_FAILURE(game.Start());
    EXPECT_EQ(game.fixture.ui->hpProgresses.size(), bars) << "no bar of its own";
    const std::vector<Plate_Ctrl*> plates = game.Plates();
    // Has to be read before the strike, since the plates lose their hit points once the blows
    // land.
    const int tower = game.fixture.game->currentLevelData.plateAliveHpCount();
    // No strike value is given: in this mode a good tap is worth the whole tower, whatever the
    // player's force, and so one tap wins.
    ASSERT_NO_FATAL_FAILURE(game.Strike(kAllGood));
    EXPECT_EQ(game.mode.currentValue, tower);
    EXPECT_EQ(game.fixture.fighter->damage, tower);
    int planned = 0;
    for (const ListIntPack& entry : game.mode.AttackCounts) planned += entry[0];
    EXPECT_EQ(planned, tower);
    EXPECT_EQ(game.mode.AttackCounts.size(), plates.size()) << "one series per plate";

    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.fixture.game->isGameFinish; }, 3000));
    EXPECT_EQ(game.mode.finishes, std::vector<bool>{true});
    for (const Plate_Ctrl* plate : plates) EXPECT_LE(plate->hp, 0);
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.fixture.fighter->canAttack; }, 400));
    // Waits out the full glide plus one frame, so the camera has come to rest before it is
    // compared.
    game.fixture.StepSeconds(Mode_0_2::kFinalGlide + kFrame);
    ExpectNear(game.fixture.camera->pos, game.Stand("GamingFar"), "glides back after the chain");
}

TEST(TowerPlus, RunsTheMeterAtDoubleSpeedWithNarrowGoodBandsOnly) {
    // The levels lie on either side of the limit: up to 9 a single band is drawn, above it
    // sometimes two.
    for (int level : {5, 12}) {
        PlusGame game({"Mode_0_2,1,outDoor|Wood,2"}, level);
        ASSERT_NO_FATAL_FAILURE(game.Start());
        const float before = game.mode.forceTime;
        game.fixture.Step();
        // The meter gains two frames' worth of time in one step, hence the double speed.
        EXPECT_NEAR(game.mode.forceTime - before, 2 * kFrame, 1e-6f);
        EXPECT_EQ(game.FigureId(), 6) << "the charge pose";

        bool twoBands = false;
        for (int draw = 0; draw < 40; ++draw) {
            // Draws the bands afresh each time. A second band is a matter of chance, so one of the
            // 40 draws has to show it at level 12, while none may do so at level 5.
            game.mode.SetRoundData(Mode_Base::kAnyRoundLevel);
            const std::vector<ProgressPack>& bands = game.fixture.game->progressGroup.progressPacks;
            ASSERT_GE(bands.size(), 1u);
            ASSERT_LE(bands.size(), 2u);
            twoBands = twoBands || bands.size() == 2;
            for (const ProgressPack& band : bands) {
                EXPECT_EQ(band.name, "good");
                EXPECT_GE(band.maxValue - band.minValue, 0.04f - 1e-5f);
                EXPECT_LE(band.maxValue - band.minValue, 0.1f + 1e-5f);
            }
        }
        EXPECT_EQ(twoBands, level > 9) << "level " << level;
    }
}

// The bot.

// The shipped main scene, with a profile stored at `gameLevel`, played by the autoplay bot.
class ShippedTower {
public:
    // The stored profile and the services are in place before the scene is loaded, and the bot
    // comes last because it plays the loaded world. The input callback captures `this`, so the
    // object must not be moved.
    ShippedTower(int gameLevel, std::uint64_t seed) : random(seed) {
        RegisterGameComponents();
        store.SetString("userData", "{\"gameLevel\":" + std::to_string(gameLevel) + "}");
        world.SetService<engine::KeyValueStore>(&store);
        world.SetRandom(&random);
        // Fatal assertions cannot be used in a constructor, so the outcome is kept for the test to
        // check.
        loaded = loader.Load("scenes/Main", world.root()) != nullptr;
        bot = std::make_unique<AutoplayBot>(world, [this](int ahead, const engine::InputEvent& event) {
            input.Add(input.currentFrame() + ahead, event);
        });
    }

    // Steps until the bot has won a level; false when that takes more than `maxFrames`.
    bool PlayUntilWon(int maxFrames) {
        // Only a win ends the loop early: after a lost level the bot plays on until it wins or the
        // frames run out.
        for (int i = 0; i < maxFrames && bot->tally().won == 0; ++i) {
            world.Step(1.0f / 60);
            bot->Tick();
        }
        return bot->tally().won > 0;
    }

    // The order of the members matters: the store and the random source come before the world that
    // is given pointers to them, and the bot after the world it plays, so destruction in reverse
    // order leaves no dangling use.
    engine::MemoryKeyValueStore store;
    engine::Random random;
    engine::World world;
    engine::PhysicsWorld physics{world};
    platform::HeadlessAudio audio{world};
    headless::ScriptedInput input{world};
    engine::SceneLoader loader{world};
    std::unique_ptr<AutoplayBot> bot;
    bool loaded = false;
};

TEST(TowerBot, WinsATowerLevelOfTheShippedTable) {
    struct Case {
        int gameLevel;
        std::string mode;
    };
    for (const Case& c : std::vector<Case>{{10, "Mode_0_2"}, {30, "Mode_0_2_Plus"}}) {
        ShippedTower game(c.gameLevel, 11);
        ASSERT_TRUE(game.loaded);
        // The limit is 21600 frames, six minutes of play at 60 steps per second.
        ASSERT_TRUE(game.PlayUntilWon(60 * 60 * 6)) << c.mode << " stuck " << game.bot->activity();
        const AutoplayBot::Tally& tally = game.bot->tally();
        // Together with the next check this shows that the bot met the expected mode and no other
        // on its way to the win.
        EXPECT_EQ(tally.modes.size(), 1u) << c.mode;
        EXPECT_EQ(tally.modes.count(c.mode), 1u) << c.mode;
        EXPECT_EQ(User_Ctrl::instance->userData.gameLevel, c.gameLevel + 1);
    }
}

}  // namespace
