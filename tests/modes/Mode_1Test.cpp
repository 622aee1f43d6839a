/*
 * Plays the two carousel modes, where stacks of plates stand on a turning ring, and checks the
 * ring's layout, the chops, the rewards and how a level ends. CarouselGame builds a world from
 * level rows through the fixture and puts a Recording mode in it, whose finishes the tests compare
 * as a whole list. A chop is aimed by setting the meter phase, from which the ring takes its
 * angle, and then tapping. Start has to come before a chop, since it waits until the fighter can
 * attack. The bot test skips the fixture and plays the main scene instead.
 */
#include "actors/Plate_Ctrl.h"
#include "actors/Unit_Ctrl.h"
#include "app/RegisterGameComponents.h"
#include "devtools/AutoplayBot.h"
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
#include "levels/LevelDataConfig.h"
#include "modes/Mode_1.h"
#include "modes/Mode_1_1.h"
#include "modes/Mode_1_Attack_Ctrl.h"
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
#include <cmath>
#include <string>
#include <vector>

namespace {

// A carousel mode as it plays, recording every level end with its result.
template <class Carousel>
class Recording : public Carousel {
public:
    // Results in the order the level ends came. Tests compare the whole vector, so a level that
    // ends twice fails just as one that ends wrongly.
    std::vector<bool> finishes;

    void GameFinish(bool result) override {
        // Stored before the mode's own handling runs, so the entry is there whatever that handling
        // goes on to change.
        finishes.push_back(result);
        Carousel::GameFinish(result);
    }
};

// A game world playing a recording carousel on the given level rows.
template <class Carousel>
class CarouselGame {
public:
    // The default row gives four rounds of 1, 2, 1 and 2 plates, six in all. The cast is valid
    // because Configure makes the fixture build a Recording<Carousel> as its mode.
    explicit CarouselGame(std::vector<std::string> rows = {"Mode_1,1,outDoor|Wood,1|Wood,2|Wood,1|Wood,2"},
                          std::uint64_t seed = 7)
        : fixture(Configure(std::move(rows), seed)), mode(*static_cast<Recording<Carousel>*>(fixture.mode)) {}

    // Starts the level from the menu and waits for the start wait to end.
    void Start() {
        fixture.game->StartGame();
        // An ASSERT in a void helper leaves only the helper. The calling test runs on after a
        // failure here, so later failures may just follow from this one.
        ASSERT_TRUE(fixture.StepUntil([this] { return fixture.fighter->canAttack; })) << "the start wait never ends";
    }

    int Rounds() const { return fixture.game->currentLevelData.roundCount(); }
    engine::Node* Platform(int round) const {
        // Climbs from the first plate's node to its grandparent, the platform on the ring. The
        // round must hold at least one plate, as front() on an empty vector is undefined.
        return fixture.Round(round)->plate_Ctrls.front()->node()->parent()->parent();
    }
    // The place in front of the fighter that the stacks pass: where the chop zone stands.
    engine::Vector3 Front() const { return mode.attack_Ctrl->node()->position(); }

    // The meter phase at which the ring stands with round `round` in front of the fighter.
    float PhaseFacing(int round) {
        // The phase that takes the ring once round. At 0.32 turns per unit of phase, for example,
        // a full turn needs 1 / 0.32 = 3.125.
        const float turn = 1 / Mode_1::kTurnPerPhase;
        float best = 0;
        float bestDistance = 1e9f;
        // Tries 3600 phases over one turn, a tenth of a degree apart, and keeps the one that
        // brings the platform nearest. The search really turns the ring and leaves it at the last
        // angle tried; the next charging frame sets the angle again from the mode's own phase.
        for (float phase = 0; phase < turn; phase += turn / 3600) {
            mode.centerPoint->SetEulerAngles(engine::Vector3(0, phase * Mode_1::kTurnPerPhase * 360, 0));
            const engine::Vector3 offset = Platform(round)->position() - Front();
            // Only the distance on the ground counts, so a difference in height between platform
            // and chop zone does not shift the result.
            const float distance = std::hypot(offset.x, offset.z);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = phase;
            }
        }
        return best;
    }

    // One chop with the ring at meter phase `phase`, waited out until the next chop may start or the level ends.
    void ChopAtPhase(float phase) {
        // The wait comes before the phase is set. Frames stepped afterwards would advance the
        // phase and turn the ring away from its target.
        ASSERT_TRUE(fixture.StepUntil([this] { return fixture.fighter->canAttack; }));
        mode.forceTime = phase;
        // Finger down, one frame, finger up: the whole tap is over within a single step, so the
        // ring has no further frames in which to move on.
        fixture.TouchDown();
        fixture.Step();
        fixture.TouchUp();
        ASSERT_TRUE(fixture.fighter->isAttacking) << "a tap starts the chop in its own frame";
        // Ends on isAttacking rather than canAttack, because after the chop that finishes the
        // level the fighter need not be allowed to attack again.
        ASSERT_TRUE(fixture.StepUntil([this] { return !fixture.fighter->isAttacking; })) << "the chop never ends";
    }
    // The round needs a plate, since PhaseFacing finds its platform through one. A round whose
    // plates are already destroyed can still be looked up as long as its plate list is kept.
    void ChopAt(int round) { ChopAtPhase(PhaseFacing(round)); }
    // At phase 0 the front lies halfway between the first and the last round, out of reach of both on a ring of
    // four or fewer.
    void Miss() { ChopAtPhase(0); }

    int AliveIn(int round) const { return fixture.Round(round)->plateAliveCount(); }
    bool SettlementShown() const {
        engine::Node* card = fixture.ui->Element("Settlement_Panel", "Settlement_Case");
        // A card that is not found counts as not shown. Checking the whole hierarchy means a card
        // that is active itself but sits under a hidden parent is not shown either.
        return card && card->activeInHierarchy();
    }
    bool ReviveShown() const {
        engine::Node* card = fixture.ui->Element("Settlement_Panel", "Revive_Case");
        return card && card->activeInHierarchy();
    }

    // Must stay declared above mode: members are initialised in declaration order, and mode is
    // bound to an object the fixture owns.
    test::GameFixture fixture;
    Recording<Carousel>& mode;

private:
    static test::GameFixture::Options Configure(std::vector<std::string> rows, std::uint64_t seed) {
        test::GameFixture::Options options;
        options.levelRows = std::move(rows);
        options.seed = seed;
        // The fixture calls this to put the mode on a node. It has to add exactly the Recording
        // type, because the constructor casts the fixture's mode to it without a check.
        options.makeMode = [](engine::Node& node) -> Mode_Base* { return node.AddComponent<Recording<Carousel>>(); };
        return options;
    }
};

using Carousel = CarouselGame<Mode_1>;
using MissCarousel = CarouselGame<Mode_1_1>;

// The rewards a hit may add to a multiplier.
bool IsStep(float grown, const std::vector<float>& steps) {
    // Growth is the difference of two floats, so it can miss the step by a rounding error. The
    // tolerance of 0.00001 is far below the gap between neighbouring steps, the smallest being
    // 0.06.
    return std::any_of(steps.begin(), steps.end(), [grown](float step) { return std::fabs(grown - step) < 1e-5f; });
}
// The two lists share the value 0.42, so a step alone does not tell which multiplier was paid.
// ExpectOneReward therefore looks at both growths together.
const std::vector<float> kMoneySteps = {0.16f, 0.24f, 0.32f, 0.42f};
const std::vector<float> kDiamondSteps = {0.3f, 0.42f, 0.56f, 0.64f};

// The ring.

TEST(CarouselRing, StandsEveryRoundOnTheRingFacingTheCentreWithItsHitPointsShared) {
    Carousel game({"Mode_1,1.5,outDoor|Wood,1|Wood,2|Wood,1|Wood,3"});
    game.Start();
    ASSERT_EQ(game.Rounds(), 4);
    // Integer division: the level's hit points are split evenly over the four rounds first and
    // over each round's plates later, dropping the fraction both times.
    const int share = LevelDataConfig::GetLevelHp(1, game.fixture.user->userData.userLevel) / 4;
    const engine::Vector3 centre = game.mode.centerPoint->position();
    const std::vector<int> counts = {1, 2, 1, 3};
    for (int i = 0; i < 4; ++i) {
        const RoundData& round = *game.fixture.Round(i);
        engine::Node* platform = game.Platform(i);
        EXPECT_TRUE(platform->IsChildOf(*game.mode.centerPoint)) << i;
        const engine::Vector3 out = platform->position() - centre;
        EXPECT_NEAR(std::hypot(out.x, out.z), Mode_1::kRingRadius, 1e-4f) << i;
        // Seen from the centre the rounds lie an eighth, three eighths, … of a turn from the front.
        const engine::Vector3 front = -game.mode.centerPoint->forward();
        // Dot product of two directions over the radius, which is the cosine of the angle between
        // them. Round 0 of four should stand at 0.5 / 4 of a turn, 45 degrees, giving 0.7071;
        // round 1 at 135 degrees gives -0.7071.
        const float cosine = (out.x * front.x + out.z * front.z) / Mode_1::kRingRadius;
        EXPECT_NEAR(cosine, std::cos((static_cast<float>(i) + 0.5f) / 4 * 2 * 3.14159265f), 1e-4f) << i;
        const engine::Vector3 facing = platform->forward();
        // The platform's forward against the direction back to the centre: a value of 1 means it
        // looks straight at the centre, -1 would mean straight away.
        EXPECT_NEAR((facing.x * -out.x + facing.z * -out.z) / Mode_1::kRingRadius, 1, 1e-4f) << i;
        ASSERT_EQ(round.plateCount(), counts[static_cast<std::size_t>(i)]);
        for (const Plate_Ctrl* plate : round.plate_Ctrls) {
            EXPECT_TRUE(plate->active) << "every stack takes damage from the start";
            EXPECT_EQ(plate->round, i);
            // A plate gets at least one hit point even when the share is smaller than the number
            // of plates. A share of 10 over three plates gives 3 each.
            EXPECT_EQ(plate->hp, std::max(1, share / counts[static_cast<std::size_t>(i)]));
        }
        EXPECT_EQ(round.plateform, round.plate_Ctrls.back()->node()) << "the round records its last plate";
    }
    // The row's second column sets both the starting and the full speed, so a ring built from such
    // a row does not speed up unless a test changes one of them.
    EXPECT_FLOAT_EQ(game.mode.initSpeed, 1.5f);
    EXPECT_FLOAT_EQ(game.mode.fullSpeed, 1.5f);
    // One chop is granted per round, whatever number of plates the rounds hold: four here for
    // seven plates.
    EXPECT_EQ(game.mode.fullAttackCount, 4);
}

TEST(CarouselRing, MarksOneBandPerStandingRoundTheLastRoundLowest) {
    Carousel game;
    game.Start();
    // Reads the bands afresh on each call and checks name and width on the way, so the same checks
    // hold before and after a round is destroyed.
    const auto centres = [&] {
        std::vector<float> found;
        for (const ProgressPack& band : game.fixture.game->progressGroup.progressPacks) {
            EXPECT_EQ(band.name, "good");
            EXPECT_NEAR(band.maxValue - band.minValue, Mode_1::kBandSection, 1e-6f);
            found.push_back((band.minValue + band.maxValue) / 2);
        }
        return found;
    };
    const std::vector<float> all = centres();
    ASSERT_EQ(all.size(), 4u);
    // Four rounds split the meter into quarters with a band in the middle of each: 0.125, 0.375,
    // 0.625 and 0.875. Round 3 owns the first and round 0 the last.
    for (std::size_t j = 0; j < 4; ++j) EXPECT_NEAR(all[j], 0.125f + 0.25f * static_cast<float>(j), 1e-6f);

    // Round 2 gone: the band at 0.375 (second from the bottom) goes with it.
    game.ChopAt(2);
    ASSERT_EQ(game.AliveIn(2), 0);
    const std::vector<float> left = centres();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_NEAR(left[0], 0.125f, 1e-6f);
    EXPECT_NEAR(left[1], 0.625f, 1e-6f);
    EXPECT_NEAR(left[2], 0.875f, 1e-6f);
}

TEST(CarouselRing, TurnsWithTheMeterFasterAsPlatesGo) {
    Carousel game;
    game.Start();
    Mode_1& mode = game.mode;
    // The row set both speeds to 1. Raising the full speed after the start gives the ring
    // something to speed up towards.
    mode.fullSpeed = 3;
    // Each charging frame shows the meter and turns the ring from the phase it starts with, then advances it.
    const auto advance = [&] {
        const float before = mode.forceTime;
        game.fixture.Step();
        EXPECT_NEAR(game.fixture.fighter->chargeForce, Public_Ctrl::SinFunctionGetY(before, 0, 0.5f, 1, 0.501f), 1e-6f);
        // The angle is wrapped to one turn. A phase of 4 gives 4 x 0.32 x 360 = 460.8 degrees,
        // which has to read as 100.8.
        EXPECT_NEAR(mode.centerPoint->eulerAngles().y, std::fmod(before * 0.32f * 360, 360.0f), 1e-2f);
        return mode.forceTime - before;
    };
    EXPECT_NEAR(advance(), 2 * test::GameFixture::kFrame * mode.initSpeed, 1e-6f);

    // Four of the six plates destroyed: the speed is two thirds of the way to the full speed.
    game.ChopAt(1);
    game.ChopAt(3);
    ASSERT_EQ(game.fixture.game->currentLevelData.plateAliveCount(), 2);
    // Rounds 1 and 3 held two plates each, so 4 of 6 are gone. From 1 towards 3 that makes 1 + 2 x
    // 4 / 6 = 2.33, and the phase gains twice the frame time multiplied by that.
    EXPECT_NEAR(advance(), 2 * test::GameFixture::kFrame * (mode.initSpeed + (3 - mode.initSpeed) * 4.0f / 6), 1e-5f);
}

// The chop.

// What one chop changed: the multipliers' growth and the standing plates of each round.
struct ChopResult {
    float money = 0;
    float diamonds = 0;
    std::vector<int> alive;
};

template <class Game>
ChopResult Chop(Game& game, float phase) {
    // Both multipliers are read before the chop, since they add up over the level and only the
    // difference shows what this chop paid.
    const float money = game.mode.moneyMultiple;
    const float diamonds = game.mode.diamondMultiple;
    game.ChopAtPhase(phase);
    ChopResult result{game.mode.moneyMultiple - money, game.mode.diamondMultiple - diamonds, {}};
    for (int i = 0; i < game.Rounds(); ++i) result.alive.push_back(game.AliveIn(i));
    return result;
}

// Exactly one reward: one multiplier grew by one of its steps, the other did not move.
void ExpectOneReward(const ChopResult& chop) {
    // The exact comparison with 0 is intended: a multiplier that was not touched minus itself is
    // exactly 0, so the smallest stray growth fails the check.
    const bool money = IsStep(chop.money, kMoneySteps) && chop.diamonds == 0;
    const bool diamonds = IsStep(chop.diamonds, kDiamondSteps) && chop.money == 0;
    EXPECT_TRUE(money || diamonds) << "money grew by " << chop.money << ", diamonds by " << chop.diamonds;
}

TEST(CarouselChop, DestroysTheWholeStackInFrontAndPaysOneReward) {
    Carousel game;
    game.Start();
    const ChopResult chop = Chop(game, game.PhaseFacing(1));
    EXPECT_EQ(chop.alive, (std::vector<int>{1, 0, 1, 2}));
    ExpectOneReward(chop);
    EXPECT_TRUE(game.mode.attack_Ctrl->currentPlates.empty()) << "the zone forgets its plates after the chop";
    EXPECT_FALSE(game.mode.attack_Ctrl->ZoneEnabled()) << "the zone is off between chops";
}

TEST(CarouselChop, TouchingTwoStacksDestroysBothAndPaysOnce) {
    // On a ring of eight the front lies between the first and the last round, within reach of both.
    Carousel game({"Mode_1,1,outDoor|Wood,1|Wood,1|Wood,1|Wood,1|Wood,1|Wood,1|Wood,1|Wood,2"});
    game.Start();
    // At phase 0 the first and last of eight rounds stand half a gap from the front, 22.5 degrees
    // each side. On a ring of four it would be 45 degrees, which is out of reach.
    const ChopResult chop = Chop(game, 0);
    EXPECT_EQ(chop.alive, (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 0}));
    ExpectOneReward(chop);
}

TEST(CarouselChop, AChopBetweenStacksTouchesNothingAndPaysNothing) {
    Carousel game;
    game.Start();
    const ChopResult chop = Chop(game, 0);
    EXPECT_EQ(chop.alive, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(chop.money, 0);
    EXPECT_EQ(chop.diamonds, 0);
    EXPECT_EQ(game.mode.attackCount, 1) << "a miss still uses up a chop";
}

TEST(CarouselChop, PaysDiamondsOnceFourMoneyHitsArePaid) {
    Carousel game({"Mode_1,1,outDoor|Wood,1|Wood,1|Wood,1|Wood,1"});
    game.Start();
    // Setting the counter to its limit stands in for four paid money hits, so each hit that
    // follows has to pay diamonds whatever the random draw says.
    game.mode.moneyMiltipleTimes = Mode_1::kMoneyHits;
    for (int round : {0, 2}) {
        const ChopResult chop = Chop(game, game.PhaseFacing(round));
        EXPECT_EQ(chop.money, 0) << round;
        EXPECT_TRUE(IsStep(chop.diamonds, kDiamondSteps)) << round << ": " << chop.diamonds;
    }
    // Diamond hits leave the counter alone, so it stays at the limit rather than growing past it.
    EXPECT_EQ(game.mode.moneyMiltipleTimes, Mode_1::kMoneyHits);
}

TEST(CarouselChop, MoneyHitsAreCountedUpToFour) {
    Carousel game({"Mode_1,1,outDoor|Wood,1|Wood,1|Wood,1|Wood,1|Wood,1|Wood,1|Wood,1|Wood,1"}, 3);
    game.Start();
    int moneyHits = 0;
    // Stops early if the level ends, because a chop after that would wait for a fighter who may no
    // longer attack.
    for (int round = 0; round < 8 && !game.fixture.game->isGameFinish; ++round) {
        const ChopResult chop = Chop(game, game.PhaseFacing(round));
        ExpectOneReward(chop);
        // Counted from what was actually paid and not from the mode's counter, so the comparison
        // below sets two separate counts against each other.
        if (chop.money > 0) ++moneyHits;
    }
    EXPECT_EQ(game.mode.moneyMiltipleTimes, moneyHits);
    EXPECT_LE(moneyHits, Mode_1::kMoneyHits);
}

// Levels.

// What a level end paid, given the multipliers it ended with.
void ExpectPaid(const GameManager& game, float money, float diamonds, bool won) {
    const int level = game.levelGameData.currentLevelIndex;
    // A lost level counts as 0 here. The minimums below then apply, so a loss still pays
    // kLeastMoney and one diamond.
    const int expectedMoney =
        won ? WholePart(money * static_cast<float>(Formula_Data::GetMoneyByGameLevel(static_cast<float>(level)))) : 0;
    const int expectedDiamonds =
        won ? WholePart(diamonds * static_cast<float>(Formula_Data::GetDiamondByGameLevel_1())) : 0;
    EXPECT_EQ(game.getMoney, std::max(expectedMoney, Mode_1::kLeastMoney));
    EXPECT_EQ(game.getDiamond, std::max(expectedDiamonds, 1));
}

TEST(CarouselLevel, EndsAsWonOnceTheChopsAreUsedEvenWithPlatesLeft) {
    Carousel game;
    game.Start();
    const int gameLevel = game.fixture.user->userData.gameLevel;
    const int money = game.fixture.user->userData.money;
    game.ChopAt(0);
    for (int i = 0; i < 2; ++i) game.Miss();
    EXPECT_TRUE(game.mode.finishes.empty()) << "three chops of four";
    // Read before the last chop. That chop is a miss and adds nothing, so these are also the
    // values the level ends with.
    const float moneyMultiple = game.mode.moneyMultiple;
    const float diamondMultiple = game.mode.diamondMultiple;
    game.Miss();
    EXPECT_EQ(game.mode.finishes, std::vector<bool>{true});
    EXPECT_GT(game.fixture.game->currentLevelData.plateAliveCount(), 0);
    EXPECT_EQ(game.fixture.user->userData.gameLevel, gameLevel + 1);
    ExpectPaid(*game.fixture.game, moneyMultiple, diamondMultiple, true);
    EXPECT_EQ(game.fixture.user->userData.money, money + game.fixture.game->getMoney);
    EXPECT_TRUE(game.fixture.StepUntil([&] { return game.SettlementShown(); }, 2000));
    EXPECT_FALSE(game.ReviveShown());
}

TEST(CarouselLevel, EndsAsWonAsSoonAsNoPlateIsLeft) {
    // The second and third rounds are empty, so chopping the first leaves no plate standing while
    // two of the three chops are unused. The win must come from the plates, not from the chop
    // count.
    Carousel game({"Mode_1,1,outDoor|Wood,2|Wood,0|Wood,0"});
    game.Start();
    game.ChopAt(0);
    EXPECT_EQ(game.mode.finishes, std::vector<bool>{true});
    EXPECT_EQ(game.mode.attackCount, 1);
}

TEST(CarouselLevel, ARowWithoutPlatesIsWonWhenPlayStarts) {
    // Two ways to have no plates: no rounds at all, and rounds that hold zero plates. Both
    // carousels must end such a level by themselves, as there is nothing to chop.
    for (const char* row : {"Mode_1,1,outDoor", "Mode_1,1,outDoor|Wood,0|Wood,0"}) {
        Carousel game({row});
        game.Start();
        game.fixture.Step();
        EXPECT_EQ(game.mode.finishes, std::vector<bool>{true}) << row;
        EXPECT_TRUE(game.fixture.StepUntil([&] { return game.SettlementShown(); }, 2000)) << row;
        MissCarousel missing({row});
        missing.Start();
        missing.fixture.Step();
        EXPECT_EQ(missing.mode.finishes, std::vector<bool>{true}) << row;
    }
}

TEST(CarouselLevel, ALevelFinishedAsLostOffersTheReviveWhichLeavesTheSettlement) {
    Carousel game;
    game.Start();
    const int experience = game.fixture.user->userData.experience;
    // Called directly, as the tests of this carousel show it ending as won even after misses. This
    // is how its lost path is reached.
    game.mode.GameFinish(false);
    ExpectPaid(*game.fixture.game, 0, 0, false);
    EXPECT_EQ(game.fixture.user->userData.experience, experience) << "a lost level banks no experience";
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.ReviveShown(); }, 2000));
    // The mode has no revive of its own: taking the offer ends on the settlement card, out of play.
    game.fixture.game->Revive();
    EXPECT_TRUE(game.SettlementShown());
    EXPECT_EQ(game.fixture.game->gameState, GameState::None);
}

// The carousel whose miss loses.

TEST(MissCarouselLevel, TheFirstMissLosesAndPaysTheLeast) {
    MissCarousel game;
    game.Start();
    const int gameLevel = game.fixture.user->userData.gameLevel;
    const int experience = game.fixture.user->userData.experience;
    game.ChopAt(3);
    EXPECT_EQ(game.mode.attackCount, 1) << "a hit counts";
    // The stack chopped just before does not soften the miss: the level is lost at once, with
    // chops and plates left.
    game.Miss();
    EXPECT_EQ(game.mode.finishes, std::vector<bool>{false});
    EXPECT_EQ(game.fixture.user->userData.gameLevel, gameLevel);
    EXPECT_EQ(game.fixture.user->userData.experience, experience) << "a lost level banks no experience";
    ExpectPaid(*game.fixture.game, 0, 0, false);
    EXPECT_TRUE(game.fixture.StepUntil([&] { return game.SettlementShown(); }, 2000))
        << "one hit is not enough for the revive";
    EXPECT_FALSE(game.ReviveShown());
}

TEST(MissCarouselLevel, AfterTwoHitsAMissOffersTheReviveAndTheRingStaysForTheWin) {
    MissCarousel game;
    game.Start();
    game.ChopAt(0);
    game.ChopAt(2);
    game.Miss();
    EXPECT_EQ(game.mode.finishes, std::vector<bool>{false});
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.ReviveShown(); }, 2000));
    EXPECT_FALSE(game.SettlementShown());

    game.fixture.game->Revive();
    EXPECT_EQ(game.fixture.game->gameState, GameState::Gaming);
    EXPECT_EQ(game.mode.attackCount, 2) << "the hits so far stay";
    // Each of the two hits paid a reward step, yet both multipliers read exactly 0.5 after the
    // revive, so that growth is not carried on.
    EXPECT_FLOAT_EQ(game.mode.moneyMultiple, 0.5f);
    EXPECT_FLOAT_EQ(game.mode.diamondMultiple, 0.5f);
    EXPECT_EQ(game.AliveIn(0) + game.AliveIn(2), 0);
    EXPECT_EQ(game.AliveIn(1) + game.AliveIn(3), 4) << "the ring keeps its plates";

    game.ChopAt(1);
    game.ChopAt(3);
    // The two hits after the revive join the two kept from before, which uses the four chops and
    // clears the last plates together. The earlier loss stays in the list ahead of the win.
    EXPECT_EQ(game.mode.finishes, (std::vector<bool>{false, true}));
    EXPECT_TRUE(game.fixture.StepUntil([&] { return game.SettlementShown(); }, 2000));
}

// The shipped game, played by the bot from the menu.

struct CarouselRow {
    const char* mode;
    // Index into the shipped level table as well as the level stored in the profile. It must point
    // at a row of the named mode, which the test checks before playing.
    int gameLevel;
};

class CarouselBot : public ::testing::TestWithParam<CarouselRow> {};

// The bot taps when a stack comes round in front of the fighter; in the carousel where a miss loses, it must.
TEST_P(CarouselBot, WinsTheFirstLevelOfItsKindInTheShippedGame) {
    // Store and random source are declared before the world, so they are destroyed after it. The
    // world is handed their addresses and must not outlive them.
    engine::MemoryKeyValueStore store;
    engine::Random random(5);
    engine::World world;
    engine::PhysicsWorld physics{world};
    platform::HeadlessAudio audio{world};
    headless::ScriptedInput input{world};
    engine::SceneLoader loader{world};
    RegisterGameComponents();
    // A returning player whose next row of the shipped table is the first of this carousel.
    UserData profile;
    profile.gameLevel = GetParam().gameLevel;
    // The profile has to be in the store before the scene loads, so that the game starts up with
    // this level and not as a new player.
    store.SetString("userData", ProfileJson::Write(profile));
    world.SetService<engine::KeyValueStore>(&store);
    world.SetRandom(&random);
    ASSERT_NE(loader.Load("scenes/Main", world.root()), nullptr);
    ASSERT_EQ(LevelDataConfig::instance->levelDatas.at(static_cast<std::size_t>(GetParam().gameLevel)).modeName,
              GetParam().mode);

    AutoplayBot bot(world, [&input](int ahead, const engine::InputEvent& event) {
        // The bot plans its input in frames from now, while the scripted input takes absolute
        // frame numbers, hence the sum.
        input.Add(input.currentFrame() + ahead, event);
    });
    // At 60 steps a second this allows two minutes of play. The bot acts after each step, so it
    // decides on the state that step produced.
    for (int i = 0; i < 60 * 120 && bot.tally().levels < 1; ++i) {
        world.Step(1.0f / 60);
        bot.Tick();
    }
    ASSERT_EQ(bot.tally().levels, 1) << "stuck " << bot.activity();
    EXPECT_EQ(bot.tally().modes.at(GetParam().mode), 1);
    EXPECT_EQ(bot.tally().won, 1);
    EXPECT_EQ(User_Ctrl::instance->userData.gameLevel, GetParam().gameLevel + 1);
}

INSTANTIATE_TEST_SUITE_P(ShippedRows, CarouselBot,
                         ::testing::Values(CarouselRow{"Mode_1", 14}, CarouselRow{"Mode_1_1", 33}),
                         [](const ::testing::TestParamInfo<CarouselRow>& param) {
                             // Names each case after its mode. Test names may hold only letters,
                             // digits and underscores, which both mode names satisfy.
                             return std::string(param.param.mode);
                         });

}  // namespace
