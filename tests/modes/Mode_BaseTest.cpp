/*
 * Exercises the chop mode's round building, band drawing, difficulty factor, turn steps and break
 * watchers against a ChopGame. The layout tests empty the live level, add rounds by hand through
 * CreatePlatform and read the outcome back from the level's round records. The band tests draw
 * repeatedly and check limits, since the bands are random. The tests of NextTime, NextRound and
 * the watchers start a real game instead, so their plates come from the mode itself. Tests that
 * loop over cases on one game have to reset whatever the previous case left in the pool, the level
 * or static counters.
 */
#include "actors/Plate_Ctrl.h"
#include "actors/Unit_Ctrl.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "foundation/Public_Ctrl.h"
#include "levels/Game_Data.h"
#include "levels/LevelData.h"
#include "player/User_Ctrl.h"
#include "tests/modes/ChopTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mode_test::ChopGame;

// Lays rounds out by hand on the live level, as a mode's CreateLevel does.
class LayoutTest : public testing::Test {
protected:
    // Both helpers hand out the shop's own goods objects by reference, so a test can compare a
    // result with the very template that CreatePlatform was given.
    engine::Node& Template(const char* kind) { return *game.fixture.shop->plateGoodsDatas[kind]->goodsObject; }
    engine::Node& Platform() { return *game.fixture.shop->platformGoodsDatas[0]->goodsObject; }

    // Appends rounds up to `index` and lays out round `index`.
    engine::Node* Lay(int index, int count, int roundHp, const char* kind = "Wood",
                      PlateSate sate = PlateSate::Horizontal) {
        // Bound by reference so that the rounds are added to the live level. Rounds that are
        // skipped stay empty: laying round 2 on a level with one round appends two, and only the
        // last of them gets a platform.
        LevelData& level = game.fixture.game->currentLevelData;
        while (level.roundCount() <= index) level.roundPacks.emplace_back();
        return game.chop.CreatePlatform(Template(kind), Platform(), index, count, roundHp, sate);
    }

    // An empty live level at round 0, the pool free. A held round lock keeps the break watchers from judging
    // the hand-made rounds.
    void SetUp() override {
        // Tests that loop over cases call SetUp again, so whatever the case before took from the
        // "Things" pool has to be hidden before the level is emptied.
        game.fixture.tasks->HideClass("Things");
        game.fixture.game->currentLevelData = LevelData{};
        game.fixture.game->levelGameData.currentRoundIndex = 0;
        // Assigning the list, where an append would also hold the lock, keeps it at this one entry
        // however often a test calls SetUp.
        game.chop.roundLocks = {"layout"};
    }

    // Built anew for each test but shared by the cases inside one test, which is why those call
    // SetUp themselves.
    ChopGame game;
};

// The hit points are divided with the remainder dropped, and a plate gets at least 1. Thus 10 over
// 3 plates gives 3 each, and 2 over 3 plates gives 1 each. A count of 0 must yield an empty round
// and not a division by zero.
TEST_F(LayoutTest, SharesTheRoundsHitPointsAmongItsPlates) {
    struct Case {
        int count;
        int roundHp;
        int plateHp;
        // The round has to report what its plates really add up to, not what was asked for: 9 for
        // a request of 10 over 3 plates, and 3 for a request of 2 over 3 plates.
        int builtHp;
    };
    for (const Case& c : std::vector<Case>{{0, 10, 0, 0}, {3, 10, 3, 9}, {3, 2, 1, 3}, {1, 7, 7, 7}}) {
        SetUp();
        // A platform is due even for the case without plates.
        ASSERT_NE(Lay(0, c.count, c.roundHp), nullptr);
        const RoundData& round = *game.fixture.Round(0);
        ASSERT_EQ(static_cast<int>(round.plate_Ctrls.size()), c.count) << c.count << " plates of " << c.roundHp;
        for (const Plate_Ctrl* plate : round.plate_Ctrls) {
            EXPECT_EQ(plate->fullHp, c.plateHp);
            EXPECT_EQ(plate->hp, c.plateHp);
        }
        EXPECT_EQ(round.roundHp, c.builtHp) << c.count << " plates of " << c.roundHp;
    }
}

// The position follows the round index, not the number of platforms built so far: round 1 is
// skipped, and round 2 still stands at x = 1 + 5 * 2 = 11. On z the platform sits one unit below
// its row, 1 for a row at 2.
TEST_F(LayoutTest, PlacesOnePlatformPerRoundAlongTheRow) {
    engine::Node* row = game.fixture.anchors->platform_Case;
    // Moved off the origin so that a platform placed from the world's origin, and not from the
    // row, would show.
    row->SetPosition({1, 0, 2});
    for (int index : {0, 2}) {
        engine::Node* platform = Lay(index, 0, 0);
        ASSERT_NE(platform, nullptr);
        const engine::Vector3 at = platform->position();
        EXPECT_FLOAT_EQ(at.x, 1 + 5.0f * static_cast<float>(index));
        EXPECT_FLOAT_EQ(at.y, 0);
        EXPECT_FLOAT_EQ(at.z, 1);
        EXPECT_EQ(platform->parent(), row);
        EXPECT_EQ(game.fixture.Round(index)->plateform, &Platform()) << "the round records its platform template";
    }
}

// Index 0 is the top of the stack. With four plates the bottoms stand 3, 2, 1 and 0 steps above
// the platform's "Top_Point" for indices 0 to 3.
TEST_F(LayoutTest, StacksTheFirstPlateOnTopAndTheLastOnThePlatform) {
    engine::Node* platform = Lay(0, 4, 40);
    ASSERT_NE(platform, nullptr);
    const std::vector<Plate_Ctrl*>& plates = game.fixture.Round(0)->plate_Ctrls;
    ASSERT_EQ(plates.size(), 4u);
    const float surface = Public_Ctrl::GetChild(platform, "Top_Point")->position().y;
    const Plate_Ctrl& wood = *Template("Wood").GetComponent<Plate_Ctrl>();
    // One step is the distance from a plate's bottom marker up to its place marker. It is read off
    // the template, so the test follows the model when its height changes.
    const float step = wood.place->position().y - wood.bottom->position().y;
    for (std::size_t i = 0; i < plates.size(); ++i) {
        const float expected = surface + step * static_cast<float>(plates.size() - 1 - i);
        EXPECT_NEAR(plates[i]->bottom->position().y, expected, 1e-5f) << "plate " << i;
        EXPECT_EQ(plates[i]->node()->name(), "Box");
        EXPECT_EQ(plates[i]->round, 0);
    }
}

// A vertical layout is a request that depends on the template: without a left marker the plates
// are stacked just as in a horizontal round.
TEST_F(LayoutTest, StandsVerticalPlatesSideBySideOnlyWhenTheyHaveALeftPoint) {
    struct Case {
        const char* kind;
        bool turned;
    };
    for (const Case& c : std::vector<Case>{{"Wood", true}, {"Brick", false}}) {
        SetUp();
        // Checks the premise on the template first, so that a changed model fails here and not
        // with puzzling positions further down.
        ASSERT_EQ(Template(c.kind).GetComponent<Plate_Ctrl>()->left != nullptr, c.turned) << c.kind;
        ASSERT_NE(Lay(0, 3, 30, c.kind, PlateSate::Vertical), nullptr);
        const std::vector<Plate_Ctrl*>& plates = game.fixture.Round(0)->plate_Ctrls;
        ASSERT_EQ(plates.size(), 3u);
        for (std::size_t i = 1; i < plates.size(); ++i) {
            const engine::Vector3 before = plates[i - 1]->bottom->position();
            const engine::Vector3 after = plates[i]->bottom->position();
            // Turned plates are rotated 90 degrees about z, share one height and have an x that
            // rises with the index. Plates that are not turned share one x and get lower with the
            // index.
            if (c.turned) {
                EXPECT_NEAR(plates[i]->node()->eulerAngles().z, 90, 1e-3f) << c.kind;
                EXPECT_NEAR(before.y, after.y, 1e-5f) << "side by side";
                EXPECT_LT(before.x, after.x) << "the first plate stands farthest along the row";
            } else {
                EXPECT_NEAR(before.x, after.x, 1e-5f) << "stacked";
                EXPECT_GT(before.y, after.y) << "top first";
            }
        }
    }
}

TEST_F(LayoutTest, ActivatesOnlyThePlatesOfTheCurrentRound) {
    // Round 1 is made current before anything is laid out, so that there is an earlier and a later
    // round whose plates must both stay inactive.
    game.fixture.game->levelGameData.currentRoundIndex = 1;
    for (int index = 0; index < 3; ++index) ASSERT_NE(Lay(index, 2, 20), nullptr);
    for (int index = 0; index < 3; ++index) {
        for (const Plate_Ctrl* plate : game.fixture.Round(index)->plate_Ctrls)
            EXPECT_EQ(plate->active, index == 1) << "round " << index;
    }
}

TEST_F(LayoutTest, ShowsEachBreakEffectForItsTime) {
    struct Case {
        int damage;
        const char* effect;
        float lifetime;
    };
    // A Wood plate of 30 hit points in three states: 5 is a tiny hit, 10 reaches a new state, 30 breaks it.
    for (const Case& c : std::vector<Case>{{5, "Hit_Puff", 4}, {10, "Wood_Broken", 4}, {30, "Finish_Burst", 2}}) {
        // Gives the case a fresh plate at full health, since the hit of the case before has
        // already worn its plate down.
        SetUp();
        ASSERT_NE(Lay(0, 1, 30), nullptr);
        Plate_Ctrl& plate = *game.fixture.Round(0)->plate_Ctrls.front();
        plate.JudgeAttack(c.damage, 4, 1, plate.node(), 1);
        engine::Node* effect = game.fixture.tasks->GetPool("Things", c.effect);
        // GetPool answers only with a free object, so null could also mean that no effect was
        // made. The count of one rules that out, and it starts from nothing in each case because
        // the three cases use different effects.
        ASSERT_EQ(effect, nullptr) << "a shown effect is in use, so the pool has no free one";
        ASSERT_EQ(game.fixture.tasks->PoolCount("Things", c.effect), 1) << c.effect;
        // Looks two frames before the lifetime ends and, after four more frames, two frames past
        // it. The margin absorbs rounding in the number of frames stepped.
        game.fixture.StepSeconds(c.lifetime - 2 * test::GameFixture::kFrame);
        EXPECT_EQ(game.fixture.tasks->GetPool("Things", c.effect), nullptr) << c.effect << " still shown";
        game.fixture.StepSeconds(4 * test::GameFixture::kFrame);
        EXPECT_NE(game.fixture.tasks->GetPool("Things", c.effect), nullptr) << c.effect << " hidden after its time";
    }
}

TEST_F(LayoutTest, ScalesTheParticlesOfTheBreakEffect) {
    ASSERT_NE(Lay(0, 1, 30), nullptr);
    Plate_Ctrl& plate = *game.fixture.Round(0)->plate_Ctrls.front();
    // Any size but 1 would do; at 1 an effect that ignored brokenSize would still pass.
    plate.brokenSize = 3;
    // Read before the strike, for the health the strike will leave: 30 - 10 = 20.
    const engine::Vector3 top = plate.GetTopByHp(20)->position();
    plate.JudgeAttack(10, 4, 1, plate.node(), 1);
    // Hiding the group frees the effect, since GetPool would not return one still in use. Its
    // position and scale are then read as the strike left them.
    game.fixture.tasks->HideGroup("Things", "Wood_Broken");
    engine::Node* effect = game.fixture.tasks->GetPool("Things", "Wood_Broken");
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(effect->position().y, top.y, 1e-5f) << "shown at the plate's new top";
    int particles = 0;
    // The systems may sit on child nodes, so the whole tree is walked. A failed ASSERT in here
    // leaves only the lambda, and the walk goes on to the next node.
    effect->ForEachInTree([&](engine::Node& part) {
        auto* system = part.GetComponent<engine::ParticleSystem>();
        if (!system) return;
        ++particles;
        EXPECT_FLOAT_EQ(part.localScale().x, 3);
        ASSERT_FALSE(system->collision.planes.empty());
        EXPECT_EQ(system->collision.planes.front(), game.fixture.game->node());
    });
    // Without this count an effect that had no particle system at all would pass, as the checks in
    // the walk would not run.
    EXPECT_GT(particles, 0) << "the shipped break effect carries particle systems";
}

// Bands.

class BandTest : public testing::Test {
protected:
    // A reference to the live list, so after each draw it shows the new bands. A ProgressPack
    // taken from it must not be kept across a draw.
    const std::vector<ProgressPack>& Bands() const { return game.fixture.game->progressGroup.progressPacks; }
    ChopGame game;
};

TEST_F(BandTest, CentredBandsOfNoSizeLeaveEveryTapInNoBand) {
    game.chop.MiddleRandomRoundData(0, 0, 0, 0);
    EXPECT_TRUE(Bands().empty());
    // Both ends of the range are tried as well as the middle, since a band of zero width left at
    // an edge could still match a tap there.
    for (float value : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(game.fixture.game->JudgeSection(value), "none") << value;
}

TEST_F(BandTest, CentredBandsLieAroundTheMiddle) {
    for (int draw = 0; draw < 20; ++draw) {
        // The first pair limits the width of the good band, the second that of the perfect one. A
        // draw replaces the list and does not add to it, so the size stays 2 over all twenty
        // draws.
        game.chop.MiddleRandomRoundData(0.3f, 0.34f, 0.04f, 0.05f);
        ASSERT_EQ(Bands().size(), 2u);
        const ProgressPack& perfect = Bands()[0];
        const ProgressPack& good = Bands()[1];
        EXPECT_EQ(perfect.name, "perfect");
        EXPECT_EQ(good.name, "good");
        const float s = perfect.maxValue - perfect.minValue;
        EXPECT_GE(s, 0.04f - 1e-6f);
        EXPECT_LE(s, 0.05f + 1e-6f);
        // The centre may be off 0.5 by up to half the width, which means that 0.5 itself lies
        // inside the band. A band 0.04 wide can therefore be centred between 0.48 and 0.52.
        EXPECT_LE(std::abs((perfect.minValue + perfect.maxValue) / 2 - 0.5f), s / 2 + 1e-6f);
        const float g = good.maxValue - good.minValue;
        EXPECT_GE(g, 0.3f - 1e-6f);
        EXPECT_LE(g, 0.34f + 1e-6f);
        EXPECT_LE(std::abs((good.minValue + good.maxValue) / 2 - 0.5f), g / 2 + 1e-6f);
    }
}

TEST_F(BandTest, SpreadBandsEachKeepToTheirSlice) {
    struct Slice {
        float start;
        float end;
    };
    // The stretch from 0.4 to 1 is cut into one equal slice for each of the two good bands, 0.3
    // wide each.
    const std::vector<Slice> slices = {{0.4f, 0.7f}, {0.7f, 1.0f}};
    constexpr float kEnd = 0.016f;
    for (int draw = 0; draw < 30; ++draw) {
        // The first five numbers describe the good bands: start, count, smallest and largest
        // width, end distance. The other five do the same for the perfect bands and have no effect
        // here, because their count is 0.
        game.chop.RandomRoundData(0.4f, 2, 0.16f, 0.3f, kEnd, 0.65f, 0, 0.04f, 0.05f, 0.032f);
        ASSERT_EQ(Bands().size(), 2u) << "no perfect band with a perfect count of 0";
        for (std::size_t i = 0; i < slices.size(); ++i) {
            const ProgressPack& band = Bands()[i];
            EXPECT_EQ(band.name, "good");
            const float width = band.maxValue - band.minValue;
            EXPECT_GE(width, 0.16f - 1e-5f);
            EXPECT_LE(width, 0.3f + 1e-5f);
            // The band starts in its slice, or did before it was moved down by the end distance as a whole.
            const auto startsInSlice = [&](float lo) {
                // The latest start leaves room for the smallest width of 0.16, so the first band
                // starts between 0.4 and 0.54 and the second between 0.7 and 0.84.
                return lo >= slices[i].start - 1e-5f && lo <= slices[i].end - 0.16f + 1e-5f;
            };
            EXPECT_TRUE(startsInSlice(band.minValue) || startsInSlice(band.minValue + kEnd))
                << "band " << i << " from " << band.minValue;
            // A band ending at 1 is the extreme case: moved down by 0.016 it ends at 0.984,
            // exactly the limit.
            EXPECT_LE(band.maxValue, 1 - kEnd + 1e-5f) << "band " << i;
        }
    }
}

TEST_F(BandTest, SpreadBandMovesDownByTheEndDistanceOrReachesPastANarrowSlice) {
    struct Case {
        float init;
        float size;
        float end;
        // These bound the whole band after any move. In the first case it starts between 0.9 and
        // 0.95, and the move by 0.1 brings it to between 0.8 and 0.85, so it ends at 0.9 at most.
        // In the last case the bounds are one band width apart, which pins the band to 0.9 up to
        // 1.
        float lowest;
        float highest;
    };
    // Slice [0.9, 1] with bands 0.05 wide: with an end distance of 0.1 every band passes 0.9 and moves down;
    // a slice [0.95, 1] is narrower than a band 0.1 wide, so the band starts below its slice.
    for (const Case& c :
         std::vector<Case>{{0.9f, 0.05f, 0.1f, 0.8f, 0.9f}, {0.9f, 0.05f, 0, 0.9f, 1}, {0.95f, 0.1f, 0, 0.9f, 1}}) {
        for (int draw = 0; draw < 10; ++draw) {
            // A good count of 0 leaves the perfect band alone, and giving one size as both limits
            // fixes its width, so only its position is random.
            game.chop.RandomRoundData(0, 0, 0, 0, 0, c.init, 1, c.size, c.size, c.end);
            ASSERT_EQ(Bands().size(), 1u);
            const ProgressPack& band = Bands()[0];
            EXPECT_EQ(band.name, "perfect");
            EXPECT_NEAR(band.maxValue - band.minValue, c.size, 1e-5f);
            EXPECT_GE(band.minValue, c.lowest - 1e-5f) << c.init << " end " << c.end;
            EXPECT_LE(band.maxValue, c.highest + 1e-5f) << c.init << " end " << c.end;
        }
    }
}

// From 1.5 the factor grows by 0.015 for each win, so 10 wins give 1.65, and it stops at 1.8 from
// 20 wins on. Level 30 still follows the wins, while level 31 gives 1.8 even with none.
TEST(GetHardLevel, RisesWithLevelsWonSinceStartUpAndTopsOutPastLevel30) {
    struct Case {
        int gameLevel;
        int wins;
        float factor;
    };
    ChopGame game;
    for (const Case& c :
         std::vector<Case>{{0, 0, 1.5f}, {5, 10, 1.65f}, {0, 20, 1.8f}, {0, 25, 1.8f}, {30, 0, 1.5f}, {31, 0, 1.8f}}) {
        game.fixture.user->userData.gameLevel = c.gameLevel;
        User_Ctrl::continuePlayCount = c.wins;
        EXPECT_NEAR(game.chop.GetHardLevel(), c.factor, 1e-6f) << "level " << c.gameLevel << ", " << c.wins << " wins";
    }
    // The counter is static and would carry the last case's wins into later tests of the same
    // process.
    User_Ctrl::continuePlayCount = 0;
}

// The step between strikes and rounds.

TEST(NextTime, LetsTheFighterStrikeOnlyWhileTheRoundHasPlatesLeft) {
    for (bool platesLeft : {true, false}) {
        ChopGame game;
        ASSERT_NO_FATAL_FAILURE(game.Start());
        int calls = 0;
        game.chop.nextTimeEvent = [&calls] { ++calls; };
        if (!platesLeft) {
            // Setting the hit points directly goes around the strike, and no frame is stepped
            // afterwards, so only NextTime's own look at the plates decides.
            for (Plate_Ctrl* plate : game.fixture.Round(0)->plate_Ctrls) plate->hp = 0;
        }
        // The bands are cleared and the fighter is held beforehand, so that what is found
        // afterwards must be the work of NextTime. The event and the new bands are due in both
        // cases; only canAttack depends on the plates.
        game.fixture.game->progressGroup.progressPacks.clear();
        game.fixture.fighter->canAttack = false;
        game.chop.NextTime();
        EXPECT_EQ(game.fixture.fighter->canAttack, platesLeft);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(game.fixture.game->progressGroup.progressPacks.empty()) << "new bands for the next strike";
    }
}

TEST(NextRound, AdvancesTheRoundAndHoldsTheFighter) {
    ChopGame game;
    ASSERT_NO_FATAL_FAILURE(game.Start());
    int calls = 0;
    game.chop.nextRoundEvent = [&] {
        ++calls;
        EXPECT_EQ(game.fixture.game->levelGameData.currentRoundIndex, 1) << "called after the index moved on";
    };
    game.chop.NextRound();
    // The fighter stays held although the plates of the new round are active already.
    EXPECT_FALSE(game.fixture.fighter->canAttack);
    EXPECT_EQ(calls, 1);
    for (const Plate_Ctrl* plate : game.fixture.Round(1)->plate_Ctrls) EXPECT_TRUE(plate->active);
}

// The break watchers.

TEST(BreakWatcher, JudgesTheRoundOncePerBrokenPlateInTheFrameAfterTheStrike) {
    ChopGame game;
    ASSERT_NO_FATAL_FAILURE(game.Start());
    // One band over the whole range makes the tap perfect wherever the charge stands.
    game.SetBands({{"perfect", 0, 1}});
    ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
    game.Tap();
    ASSERT_TRUE(game.fixture.fighter->isAttacking);
    // Three plates break during the strike, but the round waits for the strike to end.
    std::int64_t ended = -1;
    ASSERT_TRUE(game.fixture.StepUntil([&] {
        // Keeps the first frame in which the fighter is no longer attacking; -1 means that it has
        // not come yet.
        if (!game.fixture.fighter->isAttacking && ended < 0) ended = game.fixture.world().time().frameCount;
        return ended >= 0;
    }));
    for (int hp : game.Hps(0)) EXPECT_LE(hp, 0);
    EXPECT_TRUE(game.chop.judgeRoundFrames.empty()) << "no judgement while the fighter still attacks";
    game.fixture.Step();
    // One judgement for each of the three plates, all in the single frame after the strike ended.
    ASSERT_EQ(game.chop.judgeRoundFrames.size(), 3u);
    for (std::int64_t frame : game.chop.judgeRoundFrames) EXPECT_EQ(frame, ended + 1);

    // The three judgements restart one wait: the round advances once.
    game.fixture.StepSeconds(Mode_0::kRoundDelay + Mode_0::kRoundSlide + 0.5f);
    // If each judgement had started a wait of its own, the index would have moved past 1.
    EXPECT_EQ(game.fixture.game->levelGameData.currentRoundIndex, 1);
    EXPECT_EQ(game.chop.judgeRoundFrames.size(), 3u);
}

TEST(BreakWatcher, WaitsWhileARoundLockIsHeld) {
    ChopGame game;
    ASSERT_NO_FATAL_FAILURE(game.Start());
    game.chop.roundLocks.push_back("GetViceExperience");
    Plate_Ctrl& top = *game.fixture.Round(0)->plate_Ctrls.front();
    // A strike worth all the hit points left breaks the plate at once. Ten frames then pass where
    // one would be enough without the lock.
    top.JudgeAttack(top.hp, 4, 1, top.node(), 1);
    game.fixture.Step(10);
    EXPECT_TRUE(game.chop.judgeRoundFrames.empty());
    game.chop.roundLocks.clear();
    game.fixture.Step();
    // The break is put off, not forgotten: the first frame without a lock judges it.
    EXPECT_EQ(game.chop.judgeRoundFrames.size(), 1u);
}

}  // namespace
