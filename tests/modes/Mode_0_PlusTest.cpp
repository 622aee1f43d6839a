/*
 * Plays the precision chop mode in a headless game world and checks its bands, strikes, level ends
 * and action changes. A subclass of the mode notes what happens and then hands each call on, while
 * a wrapper around the game fixture steps frames until a wanted state comes. A usual test starts
 * the level, keeps the plate pointers, taps with a band placed around the meter's next value, lets
 * the strike end and then reads the records. That order matters, because the meter moves with each
 * frame and broken plates leave their round's list. The last test does without the wrapper: it
 * loads the main scene and lets a bot play.
 */
#include "modes/Mode_0_Plus.h"

#include "actors/Plate_Ctrl.h"
#include "actors/Player_Data.h"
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
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "foundation/Public_Ctrl.h"
#include "levels/Game_Data.h"
#include "levels/LevelData.h"
#include "levels/LevelDataConfig.h"
#include "modes/Mode_0.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/ScriptedInput.h"
#include "player/Formula_Data.h"
#include "player/ProfileJson.h"
#include "player/UserData.h"
#include "player/User_Ctrl.h"
#include "tests/support/GameFixture.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The precision chop mode as it plays, recording every level end with its result, how often the round was
// judged, and every blow that landed: its name, the depth the figure reached ("Blend") and the animator "id" at
// the impact (a head-butt leaves the level's "id" 3, a chop sets 2 for a low plate or 1 for a high one).
class RecordingPlus : public Mode_0_Plus {
public:
    // Holds copies, so a blow still tells the figure's state at its impact after the animator has
    // moved on.
    struct Blow {
        std::string name;
        float blend;
        int id;
    };
    // One entry per call, true for a win. Comparing the whole list with {true} therefore also
    // catches a level that is ended twice.
    std::vector<bool> finishes;
    // Counts calls, not rounds. A test may set it back to 0 to count from a chosen moment.
    int judgements = 0;
    std::vector<Blow> blows;

    void JudgeRound() override {
        ++judgements;
        Mode_0_Plus::JudgeRound();
    }
    void GameFinish(bool result) override {
        finishes.push_back(result);
        Mode_0_Plus::GameFinish(result);
    }

protected:
    void OnAttackBottom(const Strike& strike, const std::string& name,
                        const std::vector<std::string>& values) override {
        // The figure is read before the base class handles the blow, so nothing the base does in
        // response can change the recorded "Blend" or "id".
        const engine::Animator& figure = *Player_Data::instance->player_Ctrl->figure_An;
        blows.push_back({name, figure.GetFloat("Blend"), figure.GetInteger("id")});
        Mode_0_Plus::OnAttackBottom(strike, name, values);
    }
};

// A game world playing the recording precision chop mode on the given level rows, with the smallest force (40).
// The fixture's mode table knows the mode as "Mode_0" until the constructor adds its own name, so the start-up's
// menu logs one line about the rows' mode name.
class PlusGame {
public:
    // The default row makes two rounds of three plates. The fixed seed makes the random draws
    // repeat from run to run. The cast of the mode pointer holds because Configure has the fixture
    // build a RecordingPlus.
    explicit PlusGame(std::vector<std::string> rows = {"Mode_0_Plus,1,outDoor|Tile,3|Wood,3"}, std::uint64_t seed = 7)
        : fixture(Configure(std::move(rows), seed)), plus(*static_cast<RecordingPlus*>(fixture.mode)) {
        fixture.levels->modeGroup.modePacks.push_back({"Mode_0_Plus", fixture.mode});
    }

    // Starts the level from the menu, and waits for the first slide to end.
    void Start() {
        fixture.game->StartGame();
        // A failed ASSERT in a helper leaves just that helper, not the test. That is why callers
        // wrap such helpers in ASSERT_NO_FATAL_FAILURE: without it a test would play on from a
        // state that was never reached.
        ASSERT_TRUE(fixture.StepUntil([this] { return fixture.fighter->canAttack; })) << "the first slide never ends";
    }

    // Replaces the whole set, so bands the mode has drawn earlier no longer count.
    void SetBands(std::vector<ProgressPack> bands) { fixture.game->progressGroup.progressPacks = std::move(bands); }

    // The plates of a round (top first) get these hit points, and the round and the level their new totals.
    void SetPlates(int round, const std::vector<int>& hps) {
        // The round must exist, since the result is dereferenced unchecked. The size check below
        // keeps the loop from running past either list.
        RoundData& data = *fixture.Round(round);
        ASSERT_EQ(data.plate_Ctrls.size(), hps.size());
        // Both values are set, so the plate counts as undamaged at its new strength. The totals
        // come afterwards because they are computed from the plates: first the round's, then the
        // level's.
        for (std::size_t i = 0; i < hps.size(); ++i) data.plate_Ctrls[i]->fullHp = data.plate_Ctrls[i]->hp = hps[i];
        data.roundHp = data.hpCount();
        fixture.game->currentLevelData.hpCount = fixture.game->currentLevelData.plateHpCount();
    }

    // Hit points of the round's plates as made (top first), a broken plate counting 0.
    std::vector<int> Hps(int round) const {
        // Needs an earlier KeepPlates, as the list of rounds is empty until then. A blow may take
        // a plate below zero, and the clamp lets tests compare with a plain 0.
        std::vector<int> hps;
        for (const Plate_Ctrl* plate : plates[static_cast<std::size_t>(round)]) hps.push_back(std::max(plate->hp, 0));
        return hps;
    }

    // Waits until a tap would count: the fighter may strike and the meter phase has passed the lock.
    void ChargePastLock() {
        // All three conditions are needed: a fighter allowed to attack may still be in a strike,
        // and a tap before kTapLock would not count.
        ASSERT_TRUE(fixture.StepUntil([this] {
            return fixture.fighter->canAttack && !fixture.fighter->isAttacking && plus.forceTime >= Mode_0::kTapLock;
        })) << "the meter never passes the tap lock";
    }

    // The meter value that a tap in the next frame is judged at.
    float NextMeterValue() const {
        // Works out the value from forceTime as it stands now, so the answer holds for just the
        // next frame. The wave's arguments must match the ones the mode judges with, or the bands
        // built from this value would sit in the wrong place.
        return std::clamp(Public_Ctrl::SinFunctionGetY(plus.forceTime, 0, 0.5f, 1, 0.51f), 0.0f, 1.0f);
    }

    // A tap in the next frame, once the meter allows it, with one "good" band from `low` to `high` around the
    // value it is judged at.
    void TapWithBand(float low, float high) {
        // The order is fixed: wait, read the value, place the band, press, step. A frame stepped
        // between reading and pressing would move the meter away from the band. `low` and `high`
        // are offsets: at a value of 0.5, the pair 0.1 and 0.16 gives a band from 0.6 to 0.66.
        ASSERT_NO_FATAL_FAILURE(ChargePastLock());
        const float v = NextMeterValue();
        SetBands({{"good", v + low, v + high}});
        fixture.TouchDown();
        fixture.Step();
        // The finger is lifted in a frame of its own, so it is not still held when the next round
        // comes.
        fixture.TouchUp();
        fixture.Step();
    }
    // The judged value lies exactly on the band's lower edge, so this relies on the edge counting
    // as inside.
    void GoodTap() { TapWithBand(0, 0.06f); }
    // The band begins 0.1 above the judged value, well clear of any rounding.
    void Miss() { TapWithBand(0.1f, 0.16f); }

    void FinishStrike() {
        // This can't tell a finished strike from one that never began. Tests that depend on a
        // strike check isAttacking right after the tap.
        ASSERT_TRUE(fixture.StepUntil([this] { return !fixture.fighter->isAttacking; })) << "the strike never ends";
    }

    // Plays on until the fighter may strike in the next round.
    void AwaitRound(int round) {
        // The index alone is not enough, because the fighter may not strike yet when the round
        // number changes.
        ASSERT_TRUE(fixture.StepUntil([&] {
            return fixture.game->levelGameData.currentRoundIndex == round && fixture.fighter->canAttack;
        })) << "round "
            << round << " never comes";
    }

    // Good taps from the current round to the last: the level is won.
    void WinLevel() {
        // Starting from the current round rather than from 0 lets this also finish a level after a
        // revive: standing in round 2 of three, it taps once.
        const int rounds = fixture.game->currentLevelData.roundCount();
        for (int round = fixture.game->levelGameData.currentRoundIndex; round < rounds; ++round) {
            ASSERT_NO_FATAL_FAILURE(AwaitRound(round));
            ASSERT_NO_FATAL_FAILURE(GoodTap());
            ASSERT_NO_FATAL_FAILURE(FinishStrike());
        }
        ASSERT_TRUE(fixture.StepUntil([this] { return fixture.game->isGameFinish; }));
    }

    bool Shown(const char* panel, const char* element) const {
        // A missing element counts as not shown, so a false result does not prove that the element
        // exists.
        const engine::Node* node = fixture.ui->Element(panel, element);
        return node && node->activeInHierarchy();
    }
    bool SettleOn(const char* card) {
        // Returns the outcome instead of asserting, which leaves the caller to choose between
        // EXPECT and ASSERT. The limit of 600 keeps a card that never appears from hanging the
        // test.
        return fixture.StepUntil([&] { return Shown("Settlement_Panel", card); }, 600);
    }

    int FigureId() const { return fixture.fighter->figure_An->GetInteger("id"); }
    std::string_view FigureState() const { return fixture.fighter->figure_An->CurrentStateName(); }
    engine::Vector3 FigurePosition() const { return fixture.fighter->figure_An->node()->localPosition(); }
    // Refers to the live text, so a later frame may change what an earlier result shows.
    const std::string& MeterText() const {
        return fixture.ui->ChildAs<engine::Text>("Game_Panel", "Force_Progress", "Score_Text")->text;
    }

    // The plates of every round as they were made, kept because broken plates leave the rounds' lists.
    void KeepPlates() {
        // Drops the pointers of an earlier level first. Call it once the level's plates exist and
        // before the first strike, so that a plate's place in the list matches its place in the
        // round as made.
        plates.clear();
        for (const RoundData& round : fixture.game->currentLevelData.roundPacks) plates.push_back(round.plate_Ctrls);
    }

    // Must stay declared before `plus`: members are initialised in this order, and the reference
    // is taken from the fixture's mode.
    test::GameFixture fixture;
    RecordingPlus& plus;
    std::vector<std::vector<Plate_Ctrl*>> plates;

private:
    // Static because it runs while the fixture is being initialised, before the other members
    // exist.
    static test::GameFixture::Options Configure(std::vector<std::string> rows, std::uint64_t seed) {
        test::GameFixture::Options options;
        options.levelRows = std::move(rows);
        options.seed = seed;
        options.userForce = 40;
        options.makeMode = [](engine::Node& node) -> Mode_Base* { return node.AddComponent<RecordingPlus>(); };
        return options;
    }
};

// Local positions of the figure: the two actions differ by a shift along x alone.
const engine::Vector3 kChopPosition(0, 0, 0);
const engine::Vector3 kHeadButtPosition(Mode_0_Plus::kHeadButtOffset, 0, 0);

// Showing and starting a level.

TEST(PlusStart, ShowsThePlusPanelAndStartsOnTheChopWithoutBarsOfItsOwn) {
    PlusGame game;
    // Calls StartGame directly instead of Start, so the checks below see what the call itself
    // leaves, before the test has stepped a frame.
    game.fixture.game->StartGame();
    EXPECT_EQ(game.fixture.game->levelGameData.currentLevelIndex, game.fixture.user->userData.gameLevel);
    EXPECT_EQ(game.fixture.game->levelGameData.currentRoundIndex, 0);
    EXPECT_TRUE(game.Shown("Game_Panel", "RoundLevel_Case"));
    EXPECT_FALSE(game.Shown("Game_Panel", "RoundLevel_Case_1"));
    EXPECT_TRUE(game.Shown("Game_Panel", "Force_Progress"));
    EXPECT_FALSE(game.fixture.ui->Child("Game_Panel", "Force_Progress", "InitValue_Case")->activeSelf());
    EXPECT_FALSE(game.fixture.ui->Child("Game_Panel", "Force_Progress", "MaxValue_Case")->activeSelf());
    EXPECT_TRUE(game.fixture.ui->hpProgresses.empty()) << "the mode makes no round bars";
    EXPECT_EQ(game.FigureId(), 2) << "the chop pose of the first level";
    EXPECT_EQ(game.FigurePosition(), kChopPosition);
}

TEST(PlusStart, SetsTheBarsAnEarlierLevelLeftForItsOwnRoundsOnly) {
    PlusGame game;
    UiManager& ui = *game.fixture.ui;
    ui.CreatRoundHpProgresses(4);
    // 777 is a marker. The level has two rounds, so bars 0 and 1 must lose it while bars 2 and 3
    // must keep it.
    for (int i = 0; i < 4; ++i) ui.InitRoundHpProgresses(i, 1, 777);
    // Keeps the pointers, so bars that were remade in the same number would be noticed too.
    const std::vector<engine::RectTransform*> before = ui.hpProgresses;
    ASSERT_NO_FATAL_FAILURE(game.Start());
    EXPECT_EQ(ui.hpProgresses, before) << "no bar is made";
    const auto number = [&](int i) {
        return Public_Ctrl::GetChild<engine::Text>(ui.hpProgresses[static_cast<std::size_t>(i)]->node(), "HpRate_Text")
            ->text;
    };
    EXPECT_EQ(number(0), std::to_string(game.fixture.Round(0)->roundHp));
    EXPECT_EQ(number(1), std::to_string(game.fixture.Round(1)->roundHp));
    EXPECT_EQ(number(2), "777") << "bars beyond the level's rounds are left as they are";
    EXPECT_EQ(number(3), "777");
}

// The bands and the tap.

TEST(PlusBands, DrawsNarrowGoodBandsAndNeverAPerfectOne) {
    struct Case {
        int gameLevel;
        bool twoBands;  // in one draw of three past level 9
    };
    for (const Case& c : std::vector<Case>{{5, false}, {12, true}}) {
        PlusGame game;
        game.fixture.user->userData.gameLevel = c.gameLevel;
        bool sawTwo = false;
        // With two bands in one draw of three, 40 draws without a pair have a chance of (2/3)^40,
        // about one in eleven million. At level 5 a single pair in the 40 draws fails the test.
        for (int draw = 0; draw < 40; ++draw) {
            // Draws directly, without starting a level, so many draws can be checked in one game.
            game.plus.SetRoundData(Mode_Base::kAnyRoundLevel);
            const ProgressGroup& group = game.fixture.game->progressGroup;
            EXPECT_TRUE(group.GetSameNameProgress("perfect").empty());
            const auto good = group.GetSameNameProgress("good");
            ASSERT_EQ(good.size(), group.progressPacks.size()) << "only good bands";
            ASSERT_GE(good.size(), 1u);
            ASSERT_LE(good.size(), 2u);
            // Bands that come in pairs are narrower: 0.04 to 0.08 wide, against 0.06 to 0.1 for a
            // single one. The 1e-5 in the checks absorbs float rounding from the subtraction.
            const float min = good.size() == 2 ? 0.04f : 0.06f;
            const float max = good.size() == 2 ? 0.08f : 0.1f;
            for (const ProgressPack& band : good) {
                EXPECT_GE(band.maxValue - band.minValue, min - 1e-5f);
                EXPECT_LE(band.maxValue - band.minValue, max + 1e-5f);
                // A band may begin as low as 0.352. Its upper end gets no tolerance, because the
                // meter value is clamped at 1.
                EXPECT_GE(band.minValue, 0.4f - 0.048f - 1e-5f);
                EXPECT_LE(band.maxValue, 1.0f);
            }
            sawTwo = sawTwo || good.size() == 2;
        }
        EXPECT_EQ(sawTwo, c.twoBands) << "level " << c.gameLevel;
    }
}

TEST(PlusTap, AGoodTapAtABandsEdgeClearsTheRoundAndAMissLoses) {
    struct Case {
        float low;  // the band around the judged value
        float high;
        bool good;
    };
    // Both edges belong to the band. At a judged value of 0.7 the bands are 0.7 to 0.76 and 0.64
    // to 0.7, which are good, then 0.701 to 0.761 and 0.639 to 0.699, which miss by a thousandth.
    const std::vector<Case> cases = {
        {0, 0.06f, true}, {-0.06f, 0, true}, {0.001f, 0.061f, false}, {-0.061f, -0.001f, false}};
    for (const Case& c : cases) {
        PlusGame game;
        ASSERT_NO_FATAL_FAILURE(game.Start());
        // Far more than the smallest force could ever break.
        game.SetPlates(0, {3000, 3000, 3000});
        game.KeepPlates();
        // Read before the tap, while nothing is broken. This total includes the 9000 points of the
        // first round as well as those of the second.
        const int level = game.fixture.game->currentLevelData.plateAliveHpCount();
        const int later = game.fixture.Round(1)->aliveHpCount();
        const int experience = game.fixture.user->userData.experience;
        ASSERT_NO_FATAL_FAILURE(game.TapWithBand(c.low, c.high));
        ASSERT_TRUE(game.fixture.fighter->isAttacking) << "every band strikes";
        if (c.good) {
            // A good strike takes its damage from the level's total and not from the fighter's
            // force, so even 3000-point plates break. The surplus does not spill over, as the
            // check on the next round shows.
            EXPECT_EQ(game.fixture.fighter->damage, level) << "the strike carries the level's hit points";
            EXPECT_EQ(game.plus.currentValue, later) << "the meter shows what the next rounds hold";
        } else {
            EXPECT_EQ(game.plus.currentValue, level) << "the meter shows the level's hit points";
        }
        EXPECT_EQ(game.MeterText(), std::to_string(game.plus.currentValue));
        ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
        game.fixture.Step();
        EXPECT_EQ(game.plus.successTimes, c.good ? 1 : 0);
        EXPECT_EQ(game.Hps(0), c.good ? std::vector<int>(3, 0) : std::vector<int>(3, 3000));
        EXPECT_EQ(game.fixture.Round(1)->aliveHpCount(), later) << "the next round is not touched";
        if (c.good) {
            EXPECT_TRUE(game.plus.finishes.empty());
            ASSERT_NO_FATAL_FAILURE(game.AwaitRound(1));
            // A good tap leaves the level running, so the checks of a lost level below do not
            // apply.
            continue;
        }
        // The miss lost the level: no revive without two good taps, and the action stays the chop.
        EXPECT_EQ(game.plus.finishes, std::vector<bool>{false});
        EXPECT_EQ(game.fixture.user->userData.experience, experience) << "a lost level banks no experience";
        EXPECT_TRUE(game.SettleOn("Settlement_Case"));
        EXPECT_FALSE(game.Shown("Settlement_Panel", "Revive_Case"));
        EXPECT_EQ(game.plus.playerActionIndex, 0);
    }
}

// A whole level.

TEST(PlusLevel, IsWonWithOneGoodTapPerRoundOnce) {
    PlusGame game;
    ASSERT_NO_FATAL_FAILURE(game.Start());
    // The level number and index are read before the win, since winning raises the number and the
    // reward is worked out from the index that was played.
    const int gameLevel = game.fixture.user->userData.gameLevel;
    const int levelIndex = game.fixture.game->levelGameData.currentLevelIndex;
    game.KeepPlates();
    ASSERT_NO_FATAL_FAILURE(game.GoodTap());
    ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
    ASSERT_NO_FATAL_FAILURE(game.AwaitRound(1));
    EXPECT_EQ(game.Hps(0), std::vector<int>(3, 0));

    // Starts the count anew, so it covers the last round alone. Several judgements of that round
    // must still give a single level end.
    game.plus.judgements = 0;
    ASSERT_NO_FATAL_FAILURE(game.GoodTap());
    EXPECT_EQ(game.MeterText(), "0") << "nothing stands after the last round";
    ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
    game.fixture.Step();
    EXPECT_EQ(game.Hps(1), std::vector<int>(3, 0));
    EXPECT_GE(game.plus.judgements, 2) << "every broken plate's watcher judges the round";
    EXPECT_EQ(game.plus.finishes, std::vector<bool>{true});
    EXPECT_EQ(game.plus.successTimes, 2);
    EXPECT_EQ(game.plus.playerActionIndex, 1);
    EXPECT_EQ(game.fixture.user->userData.gameLevel, gameLevel + 1);
    EXPECT_EQ(game.fixture.game->getMoney, Formula_Data::GetMoneyByGameLevel(static_cast<float>(levelIndex)));

    // Waits as long as a round change would take, which gives a wrong second finish or a wrong
    // change of round time to show up.
    game.fixture.StepSeconds(Mode_0::kRoundDelay + Mode_0::kRoundSlide);
    EXPECT_EQ(game.plus.finishes.size(), 1u);
    EXPECT_EQ(game.fixture.game->levelGameData.currentRoundIndex, 1) << "no round change after the last round";
    EXPECT_TRUE(game.SettleOn("Settlement_Case"));
}

// The index goes from 0 to 1 with the first win, stays 1 over the loss and reaches 2 with the win
// after the revive. In these levels 0 and 2 play the chop and 1 the head-butt.
TEST(PlusLevel, SwitchesBetweenChopAndHeadButtWithEveryWinAndKeepsTheActionOverALoss) {
    // Three rounds are needed, so that two good taps can come before the miss that earns the
    // revive.
    PlusGame game({"Mode_0_Plus,1,outDoor|Tile,1|Wood,1|Wood,1"});
    ASSERT_NO_FATAL_FAILURE(game.Start());
    ASSERT_NO_FATAL_FAILURE(game.WinLevel());
    ASSERT_TRUE(game.SettleOn("Settlement_Case"));
    game.fixture.game->OnContinue();

    // The next level is a head-butt level, and a loss keeps it one.
    ASSERT_NO_FATAL_FAILURE(game.Start());
    EXPECT_EQ(game.FigureId(), 3);
    EXPECT_EQ(game.FigureState(), "HeadButt") << "the pose follows the \"id\" without the trigger";
    EXPECT_EQ(game.FigurePosition(), kHeadButtPosition);
    for (int round = 0; round < 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(game.AwaitRound(round));
        ASSERT_NO_FATAL_FAILURE(game.GoodTap());
        ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
    }
    ASSERT_NO_FATAL_FAILURE(game.AwaitRound(2));
    ASSERT_NO_FATAL_FAILURE(game.Miss());
    ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
    EXPECT_EQ(game.plus.finishes, (std::vector<bool>{true, false}));
    EXPECT_EQ(game.plus.playerActionIndex, 1);
    ASSERT_TRUE(game.SettleOn("Revive_Case")) << "two good taps earn the revive";

    // The revive plays on in the same round with the head-butt pose.
    game.fixture.game->Revive();
    EXPECT_EQ(game.fixture.game->gameState, GameState::Gaming);
    EXPECT_TRUE(game.fixture.fighter->canAttack);
    EXPECT_EQ(game.fixture.game->levelGameData.currentRoundIndex, 2);
    // The good taps made before the loss still count after the revive.
    EXPECT_EQ(game.plus.successTimes, 2);
    EXPECT_EQ(game.FigureId(), 3);
    EXPECT_EQ(game.FigurePosition(), kHeadButtPosition);
    // The level stands in its last round, so one good tap wins it.
    ASSERT_NO_FATAL_FAILURE(game.WinLevel());
    EXPECT_EQ(game.plus.finishes, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(game.plus.playerActionIndex, 2);
    ASSERT_TRUE(game.SettleOn("Settlement_Case"));
    game.fixture.game->OnContinue();

    ASSERT_NO_FATAL_FAILURE(game.Start());
    EXPECT_EQ(game.FigureId(), 2) << "back to the chop";
    EXPECT_EQ(game.FigureState(), "LowChop");
    EXPECT_EQ(game.FigurePosition(), kChopPosition);
}

// The strikes.

TEST(PlusGood, HeadButtsEachPlateOfAWideStrikeInAHeadButtLevelAndChopsOtherwise) {
    struct Case {
        bool headButtLevel;
        int plates;
        bool headButts;
    };
    // The head-butt needs both a head-butt level and at least three plates. Two plates are chopped
    // even in such a level, and three are chopped in a chop level.
    for (const Case& c : std::vector<Case>{{true, 3, true}, {true, 4, true}, {true, 2, false}, {false, 3, false}}) {
        const std::string row = "Mode_0_Plus,1,outDoor|Wood," + std::to_string(c.plates) + "|Wood,2";
        PlusGame game({row});
        // Set before the start, as the figure takes its pose when the level begins.
        game.plus.playerActionIndex = c.headButtLevel ? 1 : 0;
        ASSERT_NO_FATAL_FAILURE(game.Start());
        game.KeepPlates();

        // A head-butt stops where the plate's top stands in the frame of the low reference, against the box
        // steps under the fighter.
        const test::GameFixture& f = game.fixture;
        const Plate_Ctrl& box = *f.game->sundries.objectTeam.Get<Plate_Ctrl>("Prefab", "Box");
        // The height one box adds, from its bottom to the place where the next thing stands.
        const float step = box.place->position().y - box.bottom->position().y;
        const float low = f.anchors->Low_BottomPoint->localPosition().y;
        const float top = f.anchors->TopPoint->localPosition().y;
        std::vector<float> depths;
        for (const Plate_Ctrl* plate : game.plates[0]) {
            // The depths must be worked out before the tap, because a plate's top depends on its
            // current hit points.
            const float A = plate->GetTopByHp(plate->hp)->position().y;
            const float lift = step * static_cast<float>(f.game->GetStepCountByAltitude(A));
            // The low reference is raised by the boxes, and the plate's height above it is scaled
            // to the span between the two anchors. With low 1, top 3, a step of 0.5, one step and
            // a plate top at 2.5, this gives (2.5 - 1.5) / 2 * 0.32 - 0.01 = 0.15.
            depths.push_back((A - (lift + low)) / (top - low) * 0.32f - 0.01f);
        }

        ASSERT_NO_FATAL_FAILURE(game.GoodTap());
        ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
        EXPECT_EQ(game.Hps(0), std::vector<int>(static_cast<std::size_t>(c.plates), 0)) << row;
        const std::vector<RecordingPlus::Blow>& blows = game.plus.blows;
        // Counted apart from the total, because a plate may take blows that do not break it yet.
        const auto broken = std::count_if(blows.begin(), blows.end(), [](const auto& b) { return b.name == "broken"; });
        EXPECT_EQ(broken, c.plates) << row;
        if (c.headButts) {
            ASSERT_EQ(blows.size(), depths.size()) << "one head-butt per plate";
            // Blows and depths are compared by position, so the plates must also be struck from
            // the top down.
            for (std::size_t i = 0; i < blows.size(); ++i) {
                EXPECT_EQ(blows[i].id, 3) << "the head-butt keeps its state, blow " << i;
                EXPECT_NEAR(blows[i].blend, depths[i], 1e-4f) << "blow " << i;
            }
            EXPECT_EQ(game.FigurePosition(), kHeadButtPosition);
            continue;
        }
        const auto total = static_cast<int>(blows.size());
        // Fewer than three plates take two or three blows each, so two plates give 4 to 6 in
        // total. A wider chop breaks one plate per blow.
        if (c.plates < 3) {
            EXPECT_GE(total, 2 * c.plates) << row;
            EXPECT_LE(total, 3 * c.plates) << row;
        } else {
            EXPECT_EQ(total, c.plates) << row;
        }
        for (const RecordingPlus::Blow& blow : blows) EXPECT_TRUE(blow.id == 1 || blow.id == 2) << "a chop, " << row;
    }
}

TEST(PlusPerfect, AForcedPerfectDealsAMultipleOfTheForceFromTheTopAndStaysInTheRound) {
    struct Case {
        int force;
        int damage;
        std::vector<int> left;
    };
    // The damage is 2.3 times the force: 40 gives 92 and 50 gives 115. It is used up from the top:
    // 92 takes 50 from the first plate and 42 from the second, leaving 0, 8 and 50, while 115
    // breaks two plates and takes 15 from the third, leaving 35.
    for (const Case& c : std::vector<Case>{{40, 92, {0, 8, 50}}, {50, 115, {0, 0, 35}}}) {
        PlusGame game({"Mode_0_Plus,1,outDoor|Wood,3|Wood,2"});
        // Replaces the fixture's force of 40 before the level starts.
        game.fixture.user->userForce = c.force;
        ASSERT_NO_FATAL_FAILURE(game.Start());
        game.SetPlates(0, {50, 50, 50});
        game.KeepPlates();
        game.plus.backEndMode = "perfect";
        const int later = game.fixture.Round(1)->aliveHpCount();
        // The band is placed to miss, so the strike can be perfect just because backEndMode
        // overrides the judged value.
        ASSERT_NO_FATAL_FAILURE(game.Miss());
        ASSERT_TRUE(game.fixture.fighter->isAttacking);
        EXPECT_EQ(game.fixture.fighter->damage, c.damage) << "force " << c.force;
        // The meter leaves out the current round, even though this strike does not clear it.
        EXPECT_EQ(game.plus.currentValue, later);
        ASSERT_NO_FATAL_FAILURE(game.FinishStrike());
        EXPECT_EQ(game.Hps(0), c.left) << "force " << c.force;
        EXPECT_EQ(game.plus.successTimes, 1);
        // Plates are left, so the next tap follows in the same round.
        game.fixture.StepSeconds(Mode_0::kRoundDelay + Mode_0::kRoundSlide);
        EXPECT_EQ(game.fixture.game->levelGameData.currentRoundIndex, 0);
        EXPECT_TRUE(game.fixture.fighter->canAttack);
        EXPECT_TRUE(game.plus.finishes.empty());
    }
}

TEST(PlusEmpty, ARoundWithoutPlatesTakesNoStrikeAndEndsByItself) {
    struct Case {
        std::string row;
        std::string band;  // forced for every tap
        int round;         // where the level stands in the end
        bool won;
    };
    // A round of "Wood,0" exists but holds no plates, while the last row has no rounds at all. An
    // empty round leads on to the next one, and an empty last round wins the level.
    const std::vector<Case> cases = {
        {"Mode_0_Plus,1,outDoor|Wood,0|Wood,2", "good", 1, false},
        {"Mode_0_Plus,1,outDoor|Wood,0|Wood,2", "perfect", 1, false},
        {"Mode_0_Plus,1,outDoor|Wood,0", "perfect", 0, true},
        {"Mode_0_Plus,1,outDoor", "good", 0, true},
    };
    for (const Case& c : cases) {
        PlusGame game({c.row});
        game.plus.backEndMode = c.band;
        // Start would wait for the fighter to be allowed to strike, which need not happen in a
        // level without plates.
        game.fixture.game->StartGame();
        // A finger held all along finds nothing to strike in an empty round.
        game.fixture.TouchDown();
        bool struckEmpty = false;
        // Ends when the level is over or a round with plates can be struck. The 400 frames are a
        // limit for a level that gets stuck.
        for (int frame = 0; frame < 400 && !game.fixture.game->isGameFinish; ++frame) {
            game.fixture.Step();
            const RoundData* round = game.fixture.Round(game.fixture.game->levelGameData.currentRoundIndex);
            // The lookup gives null for a level without rounds, which counts as empty here.
            const bool empty = !round || round->plate_Ctrls.empty();
            if (game.fixture.fighter->isAttacking && empty) struckEmpty = true;
            if (!empty && game.fixture.fighter->canAttack) break;
        }
        EXPECT_FALSE(struckEmpty) << c.row << " " << c.band;
        EXPECT_EQ(game.fixture.game->levelGameData.currentRoundIndex, c.round) << c.row << " " << c.band;
        EXPECT_EQ(game.plus.finishes == std::vector<bool>{true}, c.won) << c.row << " " << c.band;
    }
}

// The shipped game.

TEST(PlusShippedGame, TheBotWinsTheFirstPrecisionLevelOfTheTable) {
    // The store and the random source are declared before the world, which is given pointers to
    // them, so they are destroyed after it. The services built on the world come later and go
    // first.
    engine::MemoryKeyValueStore store;
    engine::Random random(11);
    engine::World world;
    engine::PhysicsWorld physics{world};
    platform::HeadlessAudio audio{world};
    headless::ScriptedInput input{world};
    engine::SceneLoader loader{world};
    // Done before the scene is loaded, so that the loader can find the game's component types.
    RegisterGameComponents();
    world.SetService<engine::KeyValueStore>(&store);
    world.SetRandom(&random);
    // A profile past the tutorial, at the first row of the table that plays this mode.
    UserData profile;
    profile.gameLevel = 4;
    // The profile has to be in the store before the scene loads, or the game would not start from
    // level 4.
    store.SetString("userData", ProfileJson::Write(profile));
    ASSERT_NE(loader.Load("scenes/Main", world.root()), nullptr);

    AutoplayBot::Skill skill;
    // The mode draws no perfect bands, so the bot aims at good ones alone.
    skill.perfectChance = 0;
    skill.goodChance = 1;
    // The bot gives its events as a number of frames ahead, and the callback turns that into an
    // absolute frame for the scripted input.
    AutoplayBot bot(
        world, [&input](int ahead, const engine::InputEvent& event) { input.Add(input.currentFrame() + ahead, event); },
        skill);
    // Allows 3600 frames, one minute of game time at 60 steps a second, to finish one level. The
    // bot acts after each step, so it sees the state that frame left.
    for (int i = 0; i < 60 * 60 && bot.tally().levels < 1; ++i) {
        world.Step(1.0f / 60);
        bot.Tick();
    }
    ASSERT_EQ(bot.tally().levels, 1) << "stuck " << bot.activity();
    EXPECT_EQ(bot.tally().modes.count("Mode_0_Plus"), 1u);
    EXPECT_EQ(bot.tally().won, 1);
    // The win moved the profile on from level 4.
    EXPECT_EQ(User_Ctrl::instance->userData.gameLevel, 5);
}

}  // namespace
