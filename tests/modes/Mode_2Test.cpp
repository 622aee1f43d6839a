/*
 * Plays the mode in which the length of a finger drag sets the force of a strike, and checks the
 * touch handling, the wobble, the strikes, and winning, losing and reviving. DragGame builds the
 * world, schedules finger events one frame ahead and turns a wanted strike value into a drag
 * length. RecordingDrag notes blows and level ends as the mode reports them. Most tests start with
 * the wobble off, set the plates' hit points by hand and then strike. Starting comes first, since
 * a release is only acted on once the fighter can attack.
 */
#include "actors/Camera_Ctrl.h"
#include "actors/Plate_Ctrl.h"
#include "actors/Unit_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "foundation/Touch_Ctrl.h"
#include "foundation/WholePart.h"
#include "levels/Game_Data.h"
#include "levels/LevelData.h"
#include "modes/Mode_2.h"
#include "player/Formula_Data.h"
#include "player/User_Ctrl.h"
#include "tests/support/GameFixture.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The drag force mode as it plays, recording the name of every blow that landed, every level end with its
// result, and how many of the lying coins and diamonds a level end sent melting.
class RecordingDrag : public Mode_2 {
public:
    std::vector<std::string> blows;
    std::vector<bool> finishes;
    // Taken at each level end and overwritten by the next, so after a revive they describe the
    // latest end only.
    std::size_t coinsAtEnd = 0, diamondsAtEnd = 0, meltedCoins = 0, meltedDiamonds = 0;

    void GameFinish(bool result) override {
        finishes.push_back(result);
        GameManager& game = *GameManager::instance;
        // The counts of lying items are taken before the mode's own handling and the melting ones
        // after it, because that handling is what picks the items to melt.
        coinsAtEnd = game.coins.size();
        diamondsAtEnd = game.diamonds.size();
        Mode_2::GameFinish(result);
        meltedCoins = game.meltCoins.size();
        meltedDiamonds = game.meltDiamonds.size();
    }

protected:
    void OnAttackBottom(const Strike& strike, const std::string& name,
                        const std::vector<std::string>& values) override {
        // The name tells the kinds of blow apart. Tests look for "fail", the empty blow, as the
        // last entry.
        blows.push_back(name);
        Mode_2::OnAttackBottom(strike, name, values);
    }
};

// A game world playing the recording drag mode on the given level rows, with a finger that drags straight down
// from the middle of the screen.
class DragGame {
public:
    // Half of the 1080 pixel width that FullDrag uses, so the drag starts centred and has room to
    // go straight down.
    static constexpr engine::Vector2 kStart{540, 960};

    // With a player force of 200 a full drag deals 200, so tests that need a bigger strike raise
    // userForce first.
    explicit DragGame(std::vector<std::string> rows = {"Mode_2,1,outDoor|Wood,3|Wood,2"}, int userForce = 200)
        : fixture(Configure(std::move(rows), userForce)), drag(*static_cast<RecordingDrag*>(fixture.mode)) {}

    // Starts the level from the menu and waits for the first slide. With `steady` the wobble is switched off, so
    // that the real force is the dragged force.
    void Start(bool steady = true) {
        // Waits for the fighter to be ready, which happens only after the slide to the first
        // round. Tests about that slide call StartGame themselves.
        fixture.game->StartGame();
        ASSERT_TRUE(fixture.StepUntil([this] { return fixture.fighter->canAttack; })) << "the first slide never ends";
        if (steady) drag.forceDiffer = 0;
    }

    // The mode states a full drag as a share of the screen width; multiplying by 1080 gives
    // pixels.
    static float FullDrag() { return Mode_2::kFullDrag * 1080; }
    // The drag length whose force, times the player's force, is the strike value `value`.
    float LengthFor(int value) const {
        // The added half aims at the middle of a whole value, so small rounding errors cannot tip
        // the strike to its neighbour. For 80 at force 200 this is 80.5 / 200 = 0.4025, and 0.4025
        // x 200 = 80.5 still counts as 80.
        const float force = (static_cast<float>(value) + 0.5f) / static_cast<float>(fixture.user->userForce);
        // The first pixels of a drag give no force, so the slack is added on top of the length the
        // force needs.
        return Mode_2::kDragSlack + force * FullDrag();
    }
    // Screen y grows upwards here, so dragging down means subtracting the length.
    static engine::Vector2 At(float length) { return kStart - engine::Vector2(0, length); }

    // The finger goes down in the next frame, is pulled out to `length` over the frames after, and stays.
    void Press(float length) {
        // Events are booked for the next frame and then that frame is stepped, so each one is
        // handled before the helper goes on.
        fixture.input().TouchDown(fixture.frame() + 1, 0, kStart);
        fixture.Step();
        // Four moves of a quarter each, for example 50, 100, 150 and 200 pixels. The force comes
        // from reported moves, so jumping straight to the lift would leave it at zero.
        for (int i = 1; i <= 4; ++i) {
            fixture.input().TouchMove(fixture.frame() + 1, 0, At(length * static_cast<float>(i) / 4));
            fixture.Step();
        }
    }
    // The finger lifts where it is, in the next frame.
    void Release(float length) {
        // Pass the same length as to Press; another one would lift the finger at a different place
        // from where it was held.
        fixture.input().TouchUp(fixture.frame() + 1, 0, At(length));
        fixture.Step();
    }
    void Drag(float length) {
        Press(length);
        Release(length);
    }
    // Drags for the strike value `value`, lets go and waits until the strike has ended.
    void Strike(int value) {
        // The fighter must be able to attack when this is called. Otherwise the release stays
        // pending, and the wait below could be met before the strike has even begun.
        Drag(LengthFor(value));
        ASSERT_TRUE(fixture.StepUntil([this] { return !fixture.fighter->isAttacking; })) << "the strike never ends";
    }

    // The plates of a round (top first) get these full and live hit points.
    void SetPlates(int round, const std::vector<int>& full, const std::vector<int>& live) {
        RoundData& data = *fixture.Round(round);
        // Both lists must name each plate of the round. The loop indexes live by the size of full,
        // so the two also need the same length.
        ASSERT_EQ(data.plate_Ctrls.size(), full.size());
        for (std::size_t i = 0; i < full.size(); ++i) {
            data.plate_Ctrls[i]->fullHp = full[i];
            data.plate_Ctrls[i]->hp = live[i];
        }
        // The round and level totals are stored apart from the plates. They are worked out again
        // after the plates change, or the mode would judge a strike by the old hit points.
        data.roundHp = data.hpCount();
        fixture.game->currentLevelData.hpCount = fixture.game->currentLevelData.plateHpCount();
    }

    const engine::Image& Ring() const { return *fixture.ui->handCircleProgress; }
    bool RingShown() const { return fixture.ui->handCircleCase->activeSelf(); }

    // Declared above drag because the reference is taken from the fixture's mode, which exists
    // only once the fixture has been built.
    test::GameFixture fixture;
    RecordingDrag& drag;

private:
    static test::GameFixture::Options Configure(std::vector<std::string> rows, int userForce) {
        test::GameFixture::Options options;
        options.levelRows = std::move(rows);
        options.userForce = userForce;
        options.makeMode = [](engine::Node& node) -> Mode_Base* {
            auto* mode = node.AddComponent<RecordingDrag>();
            // The mode gets a material made just for it, so the tests can read the warning colour
            // from it and no other object shares the change.
            mode->badBoxMaterial = std::make_shared<engine::Material>("BadBox");
            return mode;
        };
        return options;
    }
};

// Compares red, green and blue and leaves alpha out. The tolerance can be widened where a colour
// is caught while it is fading.
void ExpectColour(const engine::Color& actual, const engine::Color& expected, const std::string& what,
                  float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}

// Starting a level.

TEST(DragStart, ViewsFromTheLeftOverOneBandAndTheWarningBlocks) {
    DragGame game;
    // Started with the wobble left on, since the amplitude drawn for the level is part of what is
    // checked below.
    ASSERT_NO_FATAL_FAILURE(game.Start(false));
    const test::GameFixture& f = game.fixture;
    const std::vector<ProgressPack>& bands = f.game->progressGroup.progressPacks;
    ASSERT_EQ(bands.size(), 1u) << "one good band over the whole meter";
    EXPECT_EQ(bands[0].name, "good");
    EXPECT_EQ(bands[0].minValue, 0);
    EXPECT_EQ(bands[0].maxValue, 1);

    ASSERT_NE(f.shop->platformGoodsDatas[3], nullptr);
    const engine::Node* block = f.shop->platformGoodsDatas[3]->goodsObject;
    ASSERT_NE(block, nullptr);
    // Both rounds point at the same goods object, so the warning block is chosen for the level as
    // a whole and not per round.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(f.Round(i)->plateform, block) << "round " << i;
    const engine::Vector3 euler = f.camera->node()->eulerAngles();
    EXPECT_NEAR(euler.x, 8, 1e-3f);
    EXPECT_NEAR(euler.y, 64, 1e-3f);
    // Camera stands are offsets from the fighter, so the expected place has to be worked out from
    // where the fighter is now.
    const engine::Vector3 stand = f.fighter->node()->position() + f.camera->cameraStands["GamingLeft"];
    EXPECT_NEAR(f.camera->pos.x, stand.x, 1e-5f);
    EXPECT_NEAR(f.camera->pos.z, stand.z, 1e-5f);
    // The amplitude carries the sign of the wobble's direction, so only its size is held against
    // the limits.
    EXPECT_GE(std::fabs(game.drag.forceDiffer), Mode_2::kMinWobble);
    EXPECT_LE(std::fabs(game.drag.forceDiffer), Mode_2::kMaxWobble);
    ExpectColour(game.drag.badBoxMaterial->color, f.ui->Colour("red"), "the warning box");
}

TEST(DragBands, ArePlacedWithoutChance) {
    struct Case {
        int goodCount;
        float goodMin, goodMax, goodEnd;
        int perfectCount;
        float perfectMin, perfectMax, perfectEnd;
        std::vector<ProgressPack> bands;
    };
    const std::vector<Case> cases = {
        {1, 0, 1, 0, 0, 0, 0, 0, {{"good", 0, 1}}},
        // Good bands reaching past 1 - end move down by it; a perfect band that stays below keeps its place.
        {2,
         0.2f,
         0.95f,
         0.1f,
         1,
         0.3f,
         0.4f,
         0.05f,
         {{"good", 0.1f, 0.85f}, {"good", 0.1f, 0.85f}, {"perfect", 0.3f, 0.4f}}},
        {0, 0, 0, 0, 1, 0.9f, 1, 0.04f, {{"perfect", 0.86f, 0.96f}}},
    };
    // One game serves all the cases without being started. The size check in the loop shows that
    // each call replaces the earlier bands instead of adding to them.
    DragGame game;
    for (const Case& c : cases) {
        game.drag.RandomRoundData(0.7f, c.goodCount, c.goodMin, c.goodMax, c.goodEnd, 0.7f, c.perfectCount,
                                  c.perfectMin, c.perfectMax, c.perfectEnd);
        const std::vector<ProgressPack>& bands = game.fixture.game->progressGroup.progressPacks;
        ASSERT_EQ(bands.size(), c.bands.size());
        for (std::size_t i = 0; i < bands.size(); ++i) {
            EXPECT_EQ(bands[i].name, c.bands[i].name);
            EXPECT_NEAR(bands[i].minValue, c.bands[i].minValue, 1e-6f);
            EXPECT_NEAR(bands[i].maxValue, c.bands[i].maxValue, 1e-6f);
        }
    }
}

// The drag and the release.

TEST(DragTouch, TheDragLengthSetsTheForceAndALongEnoughReleaseStrikes) {
    struct Case {
        float length;
        float force;  // 0: no force set
        bool strikes;
    };
    const float full = DragGame::FullDrag();
    // From the top: too short to count, just long enough, half the full drag after 8 pixels of
    // slack, and twice the full drag, where the force stops at 1.
    const std::vector<Case> cases = {
        {31, 0, false},
        {40, (40 - 8) / full, true},
        {8 + 0.5f * full, 0.5f, true},
        {2 * full, 1, true},
    };
    for (const Case& c : cases) {
        // A new game per case, so no pending release, damage or force from one drag reaches the
        // next.
        DragGame game;
        ASSERT_NO_FATAL_FAILURE(game.Start());
        game.Press(c.length);
        EXPECT_NEAR(game.drag.force, c.force, 1e-5f) << c.length << " px";
        // The ring appears with the finger even for a drag too short to give a force; it is then
        // simply empty.
        EXPECT_TRUE(game.RingShown());
        EXPECT_NEAR(game.Ring().fillAmount(), c.force, 1e-5f) << "the ring fills with the real force";
        EXPECT_FALSE(game.fixture.fighter->isAttacking) << "nothing strikes while the finger is down";
        game.Release(c.length);
        EXPECT_FALSE(game.RingShown()) << "the ring goes with the finger";
        EXPECT_EQ(game.fixture.fighter->isAttacking, c.strikes) << c.length << " px";
        if (!c.strikes) {
            // Waits on for a while, because a release that was merely held back would strike in
            // one of the later frames.
            game.fixture.Step(30);
            EXPECT_FALSE(game.fixture.fighter->isAttacking) << "a short drag never strikes";
            continue;
        }
        // The pending release is used up when the strike starts. If it stayed set, the fighter
        // would strike again as soon as this strike ended.
        EXPECT_FALSE(game.fixture.game->isTap) << "one release, one strike";
    }
}

TEST(DragTouch, AReleaseWaitsForAForceAndForTheFighter) {
    DragGame game;
    game.fixture.game->StartGame();
    // Released during the first slide: the release stays pending and strikes once the fighter may.
    game.Drag(200);
    EXPECT_TRUE(game.fixture.game->isTap);
    EXPECT_FALSE(game.fixture.fighter->isAttacking);
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.fixture.fighter->isAttacking; }, 60));
    EXPECT_FALSE(game.fixture.game->isTap);
    ASSERT_TRUE(game.fixture.StepUntil([&] { return !game.fixture.fighter->isAttacking; }));
    game.fixture.Step(30);
    EXPECT_EQ(game.drag.successTimes, 1) << "the release struck once";

    // A finger that jumps far and lifts without a reported move has dragged no force: nothing strikes until the
    // next touch begins and clears the pending release.
    DragGame jump;
    ASSERT_NO_FATAL_FAILURE(jump.Start());
    // Down and up are booked for neighbouring frames before either is stepped, with no move in
    // between. The finger lifts 300 pixels away, yet the force stays at 0.
    jump.fixture.input().TouchDown(jump.fixture.frame() + 1, 0, DragGame::kStart);
    jump.fixture.input().TouchUp(jump.fixture.frame() + 2, 0, DragGame::At(300));
    jump.fixture.Step(10);
    EXPECT_EQ(jump.drag.force, 0);
    // The release is kept although it cannot strike without a force. Pressing again clears it, so
    // the new drag is not struck by the old release while the finger is still down.
    EXPECT_TRUE(jump.fixture.game->isTap);
    EXPECT_FALSE(jump.fixture.fighter->isAttacking);
    jump.Press(300);
    EXPECT_FALSE(jump.fixture.game->isTap);
}

TEST(DragTouch, TheRingTurnsGreenTowardsTheRoundAndRedPastTheAllowedShare) {
    // A round with 100 of its 120 hit points left, a player of force 200: 100 + 0.25 x 120 = 130 is the most that
    // may be dealt. Below it the ring goes from white towards green (#43C047, 67 192 71 of 255) by dealt / 130:
    // 50 of 130 is 5/13 of the way, so red = 1 - (1 - 67/255) x 5/13 = 0.7164. From 130 on it is red (#E53935).
    struct Case {
        float realForce;
        engine::Color colour;
    };
    const engine::Color red{229.0f / 255, 57.0f / 255, 53.0f / 255, 1};
    const std::vector<Case> cases = {
        {0.25f, {0.7164f, 0.9050f, 0.7225f, 1}},  // 50 dealt: 5/13 of the way
        {0.5f, {0.4329f, 0.8100f, 0.4449f, 1}},   // 100: 10/13
        {0.6f, {0.3195f, 0.7719f, 0.3339f, 1}},   // 120: 12/13
        {0.6501f, red},                           // 130.02
        {0.9f, red},
    };
    for (const Case& c : cases) {
        DragGame game({"Mode_2,1,outDoor|Wood,3"});
        ASSERT_NO_FATAL_FAILURE(game.Start());
        game.SetPlates(0, {40, 40, 40}, {20, 40, 40});
        // Turns the wanted force into pixels: 8 of slack plus that share of a full drag. With the
        // wobble off the real force equals the dragged one.
        game.Press(8 + c.realForce * DragGame::FullDrag());
        ExpectColour(game.Ring().color, c.colour, "real force " + std::to_string(c.realForce));
    }
}

TEST(DragTouch, ARoundOutsideTheLevelShowsAnEmptyWhiteRingAndTakesNoRelease) {
    DragGame game({"Mode_2,1,outDoor|Wood,3"});
    ASSERT_NO_FATAL_FAILURE(game.Start());
    // As on the menu after a longer level: the round index points past the live level.
    game.fixture.game->levelGameData.currentRoundIndex = 3;
    game.Press(300);
    EXPECT_EQ(game.drag.roundData, nullptr);
    EXPECT_EQ(game.drag.force, 0);
    EXPECT_EQ(game.Ring().fillAmount(), 0);
    ExpectColour(game.Ring().color, engine::Color::White(), "the ring without a round");
    game.Release(300);
    // Unlike a release that comes too early, this one is dropped. Left pending, it could strike
    // once a round is there again.
    EXPECT_FALSE(game.fixture.game->isTap);
}

TEST(DragWobble, FlipsOnlyAtTheBottomOfItsSwingAndDrawsANewAmplitude) {
    DragGame game({"Mode_2,1,outDoor|Wood,3"});
    ASSERT_NO_FATAL_FAILURE(game.Start(false));
    game.Press(250);
    // The finger is held down for the whole test, so this dragged force stays the fixed middle
    // around which the real force swings.
    const float force = game.drag.force;
    int flips = 0;
    // Values of the frame before. A flip shows only as a change of direction between two frames,
    // and the falling check needs the earlier height too.
    float previousT = game.drag.foreceT;
    int direction = game.drag.forceDirection;
    float amplitude = game.drag.forceDiffer;
    for (int frame = 0; frame < 600; ++frame) {
        game.fixture.Step();
        const Mode_2& d = game.drag;
        // Checked on each frame, flips included: the force that would be struck never strays from
        // the dragged one by more than the largest amplitude.
        EXPECT_LE(std::fabs(d.realForce() - force), Mode_2::kMaxWobble + 1e-6f);
        if (d.forceDirection != direction) {
            ++flips;
            EXPECT_LT(d.foreceT, previousT) << "the wobble was falling";
            EXPECT_LE(d.foreceT, Mode_2::kWobbleBottom) << "and at its bottom";
            EXPECT_LT(d.forceTime, 0.1f) << "the phase restarts";
            // A positive product means both have the same sign, whichever way the wobble now goes.
            EXPECT_GT(d.forceDiffer * static_cast<float>(d.forceDirection), 0) << "the sign follows the direction";
            EXPECT_GE(std::fabs(d.forceDiffer), Mode_2::kMinWobble);
            EXPECT_LE(std::fabs(d.forceDiffer), Mode_2::kMaxWobble);
        } else {
            // Exact equality is right here, because between flips the amplitude should not be
            // written at all. A change in mid swing would make the force jump.
            EXPECT_EQ(d.forceDiffer, amplitude) << "no new amplitude between flips";
        }
        previousT = d.foreceT;
        direction = d.forceDirection;
        amplitude = d.forceDiffer;
    }
    // Without this the test would pass even if the wobble never turned, since most checks run only
    // on a flip.
    EXPECT_GE(flips, 2);
}

// The strikes.

TEST(DragStrike, ClearsTheRoundAndLosesOnlyByOvershootingTheLast) {
    // 100 of 120 hit points left: 130 is exactly the allowed overshoot, 131 is more.
    struct Case {
        int value;
        bool overshoot;
    };
    // The limit is 100 left plus a quarter of the full 120, so 130. The three values cover too
    // little, exactly the limit, and one past it.
    for (const Case& c : std::vector<Case>{{90, false}, {130, false}, {131, true}}) {
        DragGame game({"Mode_2,1,outDoor|Wood,3"});
        ASSERT_NO_FATAL_FAILURE(game.Start());
        game.SetPlates(0, {40, 40, 40}, {20, 40, 40});
        ASSERT_NO_FATAL_FAILURE(game.Strike(c.value));
        game.fixture.Step();
        // 90 against 100 hit points leaves -10, 130 leaves 30 and 131 leaves 31: negative means
        // plates are still standing.
        EXPECT_EQ(game.drag.currentValue, c.value - 100) << "the meter shows what the plates left over";
        EXPECT_EQ(game.drag.isOverRoundHpALot, c.overshoot) << c.value;
        const bool emptyBlow = !game.drag.blows.empty() && game.drag.blows.back() == "fail";
        EXPECT_EQ(emptyBlow, c.overshoot) << "an overshoot ends on an empty blow";
        if (c.value < 100) {
            EXPECT_EQ(game.fixture.Round(0)->aliveHpCount(), 10);
            EXPECT_TRUE(game.drag.finishes.empty());
            continue;
        }
        // Clearing the only round ends the level either way. Only the size of the overshoot
        // decides between won and lost.
        EXPECT_EQ(game.drag.finishes, std::vector<bool>{!c.overshoot}) << c.value;
        EXPECT_EQ(game.fixture.user->userData.gameLevel, c.overshoot ? 1 : 2);
    }
}

TEST(DragStrike, AnOvershootBeforeTheLastRoundFlashesTheBoxAndPlaysOn) {
    DragGame game({"Mode_2,1,outDoor|Wood,2|Wood,2"});
    ASSERT_NO_FATAL_FAILURE(game.Start());
    game.SetPlates(0, {20, 20}, {20, 20});
    const engine::Color red = game.fixture.ui->Colour("red");
    // 40 hit points allow 40 + 10 = 50, so 190 is far over. Drag is used instead of Strike because
    // the colour must be checked at the empty blow, while the strike is still running.
    game.Drag(game.LengthFor(190));
    ASSERT_TRUE(game.fixture.StepUntil([&] { return !game.drag.blows.empty() && game.drag.blows.back() == "fail"; }));
    ExpectColour(game.drag.badBoxMaterial->color, engine::Color::White(), "flashed at the empty blow", 0.05f);
    game.fixture.StepSeconds(Mode_2::kBadBoxFlash / 2);
    EXPECT_GT(game.drag.badBoxMaterial->color.g, red.g + 0.1f) << "still fading";
    // The second half of the fade and two spare frames, so that rounding in the step count cannot
    // stop just short of its end.
    game.fixture.StepSeconds(Mode_2::kBadBoxFlash / 2 + 2 * test::GameFixture::kFrame);
    ExpectColour(game.drag.badBoxMaterial->color, red, "back to red");
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.fixture.fighter->canAttack; }, 300));
    EXPECT_EQ(game.fixture.game->levelGameData.currentRoundIndex, 1) << "the next round follows as usual";
    EXPECT_TRUE(game.drag.finishes.empty());
}

TEST(DragStrike, TheBlowsDrainTheForceByTheirShareOfTheRelease) {
    DragGame game({"Mode_2,1,outDoor|Wood,1"});
    ASSERT_NO_FATAL_FAILURE(game.Start());
    // One plate with far more hit points than the strike deals, so it cannot break and the damage
    // can be read straight off it.
    game.SetPlates(0, {500}, {500});
    game.Press(game.LengthFor(80));
    // Kept from before the release, as the blows lower the mode's force while the strike runs.
    const float released = game.drag.force;
    game.Release(game.LengthFor(80));
    ASSERT_TRUE(game.fixture.fighter->isAttacking);
    ASSERT_TRUE(game.fixture.StepUntil([&] { return !game.fixture.fighter->isAttacking; }));
    const int dealt = 500 - game.fixture.Round(0)->plate_Ctrls[0]->hp;
    EXPECT_EQ(dealt, 80) << "a plate that holds takes the whole release";
    // Each blow drains its damage over the released 80; the intermediate ones are capped by what is left.
    EXPECT_LE(game.drag.force, released - 1 + 1e-5f);
    EXPECT_GE(game.drag.force, released - 1.02f);
}

// The end of a level.

TEST(DragWin, TwoRoundsClearedOneByOneWinAndPay) {
    DragGame game({"Mode_2,1,outDoor|Wood,2|Wood,3"});
    ASSERT_NO_FATAL_FAILURE(game.Start());
    game.SetPlates(0, {30, 30}, {30, 30});
    game.SetPlates(1, {20, 20, 20}, {20, 20, 20});
    const int money = game.fixture.user->userData.money;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(game.fixture.StepUntil(
            [&] {
                // Both conditions are needed: right after a strike the fighter or the round index
                // may still belong to the round before.
                return game.fixture.fighter->canAttack && game.fixture.game->levelGameData.currentRoundIndex == round;
            },
            300));
        game.fixture.Step();
        const RoundData& data = *game.fixture.Round(round);
        // Strikes for exactly what is left, 2 x 30 = 60 and then 3 x 20 = 60, so each round is
        // cleared without any overshoot.
        ASSERT_NO_FATAL_FAILURE(game.Strike(data.aliveHpCount()));
        EXPECT_EQ(game.fixture.Round(round)->aliveHpCount(), 0) << "round " << round;
    }
    game.fixture.Step();
    EXPECT_EQ(game.drag.finishes, std::vector<bool>{true});
    EXPECT_EQ(game.drag.successTimes, 2);
    EXPECT_EQ(game.fixture.user->userData.gameLevel, 2);
    EXPECT_EQ(game.fixture.game->getMoney, Formula_Data::GetMoneyByGameLevel(1));
    EXPECT_GE(game.fixture.user->userData.money, money + game.fixture.game->getMoney);
    EXPECT_TRUE(game.fixture.StepUntil(
        [&] { return game.fixture.ui->Element("Settlement_Panel", "Settlement_Case")->activeSelf(); }, 600));
}

TEST(DragWin, ARoundWithoutPlatesEndsByItself) {
    DragGame game({"Mode_2,1,outDoor|Wood,0|Wood,2"});
    // The usual start waits only for a ready fighter. Here the wait also asks for round 1, which
    // must come up without a single strike.
    game.fixture.game->StartGame();
    ASSERT_TRUE(game.fixture.StepUntil(
        [&] { return game.fixture.game->levelGameData.currentRoundIndex == 1 && game.fixture.fighter->canAttack; },
        300));
    EXPECT_TRUE(game.drag.finishes.empty());
}

TEST(DragLoss, AFailedStrikeLosesAndMeltsTwoThirdsOfTheDiamonds) {
    DragGame game({"Mode_2,1,outDoor|Wood,3"});
    ASSERT_NO_FATAL_FAILURE(game.Start());
    // A strike of 40 breaks the two plates of 20 and leaves the one of 500 whole, so coins drop
    // but the level goes on.
    game.SetPlates(0, {20, 20, 500}, {20, 20, 500});
    const int experience = game.fixture.user->userData.experience;
    // A strike that breaks the two top plates leaves coins lying, five diamonds lie beside them; then keypad 1
    // turns a release into a miss.
    ASSERT_NO_FATAL_FAILURE(game.Strike(40));
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.fixture.fighter->canAttack; }));
    for (int i = 0; i < 5; ++i) game.fixture.game->diamonds.push_back(game.fixture.world().CreateNode("Diamond"));
    game.Press(200);
    // Pressed while the finger is still down, so that the release right after it is the one that
    // misses.
    game.fixture.PressKey(engine::KeyCode::Keypad1);
    game.Release(200);
    ASSERT_TRUE(game.fixture.StepUntil([&] { return !game.drag.finishes.empty(); }, 300));
    EXPECT_EQ(game.drag.finishes, std::vector<bool>{false});
    EXPECT_EQ(game.fixture.fighter->figure_An->GetInteger("id"), -4) << "HandFail";
    ASSERT_EQ(game.drag.diamondsAtEnd, 5u);
    // 0.64 x 5 = 3.2, rounded up to 4. Coins go by half instead, also rounded up, so 5 coins would
    // melt 3.
    EXPECT_EQ(game.drag.meltedDiamonds, 4u) << "the first ceil(0.64 x 5)";
    ASSERT_GT(game.drag.coinsAtEnd, 0u);
    EXPECT_EQ(game.drag.meltedCoins, (game.drag.coinsAtEnd + 1) / 2);
    // The fraction is dropped twice and each result is raised to at least 1. A level value of 60
    // gives 19.2, so 19, then 19 x 0.2 = 3.8, so 3 diamonds.
    const int share = WholePart(static_cast<float>(Formula_Data::GetDiamondByGameLevel_1()) * 0.32f);
    const int d = WholePart(static_cast<float>(std::max(1, share)) * 0.2f);
    EXPECT_EQ(game.fixture.game->getDiamond, std::max(1, d));
    EXPECT_GE(game.fixture.game->getMoney, 12);
    EXPECT_EQ(game.fixture.user->userData.gameLevel, 1);
    EXPECT_EQ(game.fixture.user->userData.experience, experience) << "a lost level banks no experience";
}

TEST(DragRevive, ContinuesTheLevelAndCanStillWinIt) {
    struct Case {
        const char* how;
        bool overshoot;  // lost by overshooting the last round, else by a miss
    };
    for (const Case& c : std::vector<Case>{{"miss", false}, {"overshoot", true}}) {
        DragGame game({"Mode_2,1,outDoor|Wood,3"});
        ASSERT_NO_FATAL_FAILURE(game.Start());
        game.SetPlates(0, {100, 100, 100}, {100, 100, 100});
        for (int strike = 0; strike < 2; ++strike) {
            // Each strike of 30 is weaker than the top plate, which goes from 100 to 70 to 40.
            // Nothing breaks, yet both count as successful strikes and earn the revive offer.
            ASSERT_NO_FATAL_FAILURE(game.Strike(30));
            ASSERT_TRUE(game.fixture.StepUntil([&] { return game.fixture.fighter->canAttack; }));
        }
        if (c.overshoot) {
            // At force 200 no drag could reach 900. After two strikes 240 of 300 are left, so 240
            // + 75 = 315 is the limit this has to pass.
            game.fixture.user->userForce = 1000;
            ASSERT_NO_FATAL_FAILURE(game.Strike(900));
        } else {
            game.Press(200);
            game.fixture.PressKey(engine::KeyCode::Keypad1);
            game.Release(200);
        }
        ASSERT_TRUE(game.fixture.StepUntil([&] { return !game.drag.finishes.empty(); }, 300)) << c.how;
        ASSERT_EQ(game.drag.finishes, std::vector<bool>{false}) << c.how;
        ASSERT_TRUE(game.fixture.StepUntil(
            [&] { return game.fixture.ui->Element("Settlement_Panel", "Revive_Case")->activeSelf(); }, 600))
            << c.how << ": two successful strikes earn the offer";

        // Read before the revive, which must hand the level back with the same damage rather than
        // fresh plates.
        const int alive = game.fixture.Round(0)->aliveHpCount();
        game.drag.Revive();
        game.fixture.Step();
        // An overshoot still breaks the plates and counts as a successful strike although it lost
        // the level; a miss does not count.
        EXPECT_EQ(game.drag.successTimes, c.overshoot ? 3 : 2) << c.how;
        EXPECT_EQ(game.fixture.game->levelGameData.currentRoundIndex, 0);
        if (c.overshoot) {
            // Every plate is broken already: the revived level is won at once, not left without a plate to strike.
            EXPECT_EQ(game.drag.finishes, (std::vector<bool>{false, true}));
            continue;
        }
        EXPECT_EQ(game.fixture.game->gameState, GameState::Gaming);
        EXPECT_TRUE(game.fixture.fighter->canAttack);
        EXPECT_EQ(game.fixture.Round(0)->aliveHpCount(), alive) << "the plates are as they were";
        const engine::Vector3 stand =
            game.fixture.fighter->node()->position() + game.fixture.camera->cameraStands["GamingLeft"];
        // Gives the camera some frames to travel back to its playing stand beside the fighter
        // after the level end.
        game.fixture.Step(20);
        EXPECT_NEAR(game.fixture.camera->pos.z, stand.z, 1e-4f);
        // What is left after two weak strikes is more than the 200 a full drag deals, so the force
        // is raised to clear the round in one go.
        game.fixture.user->userForce = 1000;
        ASSERT_NO_FATAL_FAILURE(game.Strike(alive));
        game.fixture.Step();
        EXPECT_EQ(game.drag.finishes, (std::vector<bool>{false, true})) << c.how;
    }
}

}  // namespace
