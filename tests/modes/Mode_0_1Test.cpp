/*
 * Plays the kick mode in a headless game world and checks how its levels are laid out, how a tap
 * is judged, how series, charges and double kicks land, and what winning, losing and reviving
 * leave behind. KickGame builds a fixture from one level row with a RecordingKick as its mode,
 * which notes blows, damages and level ends as they pass through. A typical test starts the level,
 * clears earlier rounds if needed, waits out the tap lock, sets a band, taps, and steps until the
 * recorded state changes. Forced bands and recordings persist within a game, so tests clear or
 * snapshot them before the strike they measure.
 */
#include "modes/Mode_0_1.h"

#include "actors/Plate_Ctrl.h"
#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "app/RegisterGameComponents.h"
#include "devtools/AutoplayBot.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Light.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "levels/LevelData.h"
#include "levels/LevelDataConfig.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/ScriptedInput.h"
#include "player/Formula_Data.h"
#include "player/ProfileJson.h"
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

// The kick mode as it plays, recording what the tests look at. A forced band replaces the judgement of a tap
// (the drawn choice between a series and a charge included), so that a test can pick the strike it plays.
class RecordingKick : public Mode_0_1 {
public:
    // Empty hands the tap back to the base judgement, so a test that wants a forced miss has to
    // name something that is no band, such as "none", instead of clearing this.
    std::string forcedBand;
    std::vector<std::string> blows;
    // The fighter's damage as each blow arrives.
    std::vector<int> damages;
    // The hit points of `watched` after each blow.
    std::vector<Plate_Ctrl*> watched;
    // Gets one entry per blow, an empty one when nothing is watched, so an index here matches the
    // same index in `blows` as long as neither list is cleared on its own.
    std::vector<std::vector<int>> hpsAfterBlow;
    std::vector<bool> finishes;
    int strikesEnded = 0;

    // The result is noted before the base class handles it, so the entry already exists during
    // whatever that call sets off.
    void GameFinish(bool result) override {
        finishes.push_back(result);
        Mode_0_1::GameFinish(result);
    }

protected:
    std::string JudgeTap(float value) override { return forcedBand.empty() ? Mode_0_1::JudgeTap(value) : forcedBand; }
    void OnAttackBottom(const Strike& strike, const std::string& name,
                        const std::vector<std::string>& values) override {
        // The name and the damage are taken before the base class handles the blow, the hit points
        // after it. Moving the base call would make the two recordings describe different moments.
        blows.push_back(name);
        damages.push_back(Player_Data::instance->player_Ctrl->damage);
        Mode_0_1::OnAttackBottom(strike, name, values);
        std::vector<int> hps;
        for (const Plate_Ctrl* plate : watched) hps.push_back(plate->hp);
        hpsAfterBlow.push_back(hps);
    }
    void OnAttackFinish(const Strike& strike) override {
        ++strikesEnded;
        Mode_0_1::OnAttackFinish(strike);
    }
};

// A game world playing the recording kick mode on one level row.
class KickGame {
public:
    // The default row gives rounds of 3, 8 and 3 plates. The cast holds because Configure installs
    // a factory that creates a RecordingKick. A different seed changes the random draws, such as
    // the one between a series and a charge.
    explicit KickGame(std::string row = "Mode_0_1,1,outDoor|Wood,3|Wood,8|Wood,3", std::uint64_t seed = 7)
        : fixture(Configure(std::move(row), seed)), kick(*static_cast<RecordingKick*>(fixture.mode)) {}

    // A fatal assertion in a helper leaves only that helper, so callers wrap these calls in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void Start() {
        fixture.game->StartGame();
        ASSERT_TRUE(fixture.StepUntil([this] { return fixture.fighter->canAttack; })) << "the first slide never ends";
    }
    void SetBands(std::vector<ProgressPack> bands) { fixture.game->progressGroup.progressPacks = std::move(bands); }
    // Sets full and current hit points alike, so the plates count as undamaged. The totals of the
    // round and the level are stored values, not computed on demand, and have to be rewritten
    // after the plates change.
    void SetPlates(int round, const std::vector<int>& hps) {
        RoundData& data = *fixture.Round(round);
        ASSERT_EQ(data.plate_Ctrls.size(), hps.size());
        for (std::size_t i = 0; i < hps.size(); ++i) data.plate_Ctrls[i]->fullHp = data.plate_Ctrls[i]->hp = hps[i];
        data.roundHp = data.hpCount();
        fixture.game->currentLevelData.hpCount = fixture.game->currentLevelData.plateHpCount();
    }
    int Round() const { return fixture.game->levelGameData.currentRoundIndex; }
    int FigureId() const { return fixture.fighter->figure_An->GetInteger("id"); }

    // Waits for three things together: the fighter may strike, no strike is running, and the meter
    // has run for at least the tap lock. Bands set after this call and before the tap are the ones
    // the tap meets.
    void ChargePastLock() {
        ASSERT_TRUE(fixture.StepUntil([this] {
            return fixture.fighter->canAttack && !fixture.fighter->isAttacking && kick.forceTime >= Mode_0::kTapLock;
        })) << "the meter never passes the tap lock";
    }
    // Press and release each get a frame of their own, so a tap takes two frames and the strike
    // may already have begun when this returns.
    void Tap() {
        fixture.TouchDown();
        fixture.Step();
        fixture.TouchUp();
        fixture.Step();
    }
    // Taps with the given band and waits until the strike has ended.
    void Strike(const std::string& band) {
        kick.forcedBand = band;
        ASSERT_NO_FATAL_FAILURE(ChargePastLock());
        // Both counters run on through the whole game, so the wait below compares with their
        // values before the tap instead of with zero.
        const int ended = kick.strikesEnded;
        const std::size_t finished = kick.finishes.size();
        Tap();
        // A strike may report its end or finish the level first, as a miss does, so either one
        // ends the wait.
        ASSERT_TRUE(
            fixture.StepUntil([&] { return kick.strikesEnded > ended || kick.finishes.size() > finished; }, 1200))
            << "the strike never ends";
        // The recorded end does not by itself say that the fighter has stopped attacking; the next
        // strike needs that too.
        ASSERT_TRUE(fixture.StepUntil([this] { return !fixture.fighter->isAttacking; }));
    }
    // Clears the current round with a series and waits until the next one has slid in.
    void ClearRound() {
        // Read before the strike, because the round index moves on while the strike and the slide
        // play out.
        const int next = Round() + 1;
        ASSERT_NO_FATAL_FAILURE(Strike("good"));
        ASSERT_TRUE(fixture.StepUntil([&] { return Round() == next && fixture.fighter->canAttack; }, 600))
            << "round " << next << " never starts";
    }
    // Steps the world while it looks, so time passes during the call. Gives false when the item
    // has not shown up within the limit.
    bool SettlementShows(const char* item) {
        return fixture.StepUntil([&] { return fixture.ui->Element("Settlement_Panel", item)->activeSelf(); }, 900);
    }

    // The fixture has to be declared before the reference: members are initialised in this order,
    // and `kick` is bound to the mode the fixture holds.
    test::GameFixture fixture;
    RecordingKick& kick;

private:
    // Static because it runs in the constructor's initialiser list, before the object has a
    // fixture to work with.
    static test::GameFixture::Options Configure(std::string row, std::uint64_t seed) {
        test::GameFixture::Options options;
        options.levelRows = {std::move(row)};
        options.seed = seed;
        options.makeMode = [](engine::Node& node) -> Mode_Base* { return node.AddComponent<RecordingKick>(); };
        return options;
    }
};

// Spans the meter from 0 to 1, so the moment of the tap does not decide the outcome.
const std::vector<ProgressPack> kAllPerfect = {{"perfect", 0, 1}};

// Laying out and starting a level.

TEST(KickStart, LaysOutFortyHitPointsPerRoundAndOneCentredBand) {
    KickGame game("Mode_0_1,1,outDoor|Wood,3|Wood,2|Wood,3");
    // Set before the level is started, so a layout that depended on the player's level would show
    // up in the numbers below.
    game.fixture.user->userData.gameLevel = 25;
    game.fixture.game->StartGame();
    const test::GameFixture& f = game.fixture;
    // Whatever the level: 40 hit points shared among the plates of each round.
    struct Layout {
        std::size_t plates;
        int hp;
    };
    // Integer division shares out the 40 points: 40 / 3 gives 13 per plate and a round of 39,
    // while 40 / 2 gives 20 per plate and a full 40. The lost remainder is why later tests count
    // with 39.
    const std::vector<Layout> layouts = {{3, 13}, {2, 20}, {3, 13}};
    for (int i = 0; i < 3; ++i) {
        const RoundData& round = *f.Round(i);
        const Layout& expected = layouts[static_cast<std::size_t>(i)];
        ASSERT_EQ(round.plate_Ctrls.size(), expected.plates);
        for (const Plate_Ctrl* plate : round.plate_Ctrls) EXPECT_EQ(plate->hp, expected.hp);
        EXPECT_EQ(round.roundHp, static_cast<int>(expected.plates) * expected.hp);
    }
    // The kicked plates stand on edge, side by side, on the rack of the platform catalogue.
    const RoundData& kicked = *f.Round(2);
    EXPECT_EQ(kicked.plateform, f.shop->platformGoodsDatas[2]->goodsObject);
    EXPECT_EQ(f.Round(0)->plateform, f.shop->platformGoodsDatas[0]->goodsObject);
    EXPECT_NEAR(kicked.plate_Ctrls[0]->node()->eulerAngles().z, 90, 1e-3f);
    EXPECT_NEAR(kicked.plate_Ctrls[0]->node()->position().y, kicked.plate_Ctrls[2]->node()->position().y, 1e-4f);
    EXPECT_GT(std::fabs(kicked.plate_Ctrls[0]->node()->position().x - kicked.plate_Ctrls[2]->node()->position().x),
              0.1f);

    // One "perfect" band around the middle, no "good" band, whatever is drawn.
    for (int draw = 0; draw < 20; ++draw) {
        // The first pass looks at the band drawn by the level start, the later ones at those drawn
        // by NextTime at the end of the loop.
        const auto& bands = f.game->progressGroup.progressPacks;
        ASSERT_EQ(bands.size(), 1u);
        EXPECT_EQ(bands[0].name, "perfect");
        const float width = bands[0].maxValue - bands[0].minValue;
        EXPECT_GE(width, Mode_0_1::kBandMin - 1e-5f);
        EXPECT_LE(width, Mode_0_1::kBandMax + 1e-5f);
        // The centre may be off by at most half the width, which means that the band still
        // contains 0.5. A band 0.2 wide, for example, may have its centre between 0.4 and 0.6.
        EXPECT_LE(std::fabs((bands[0].minValue + bands[0].maxValue) / 2 - 0.5f), width / 2 + 1e-5f);
        game.kick.NextTime();
    }
    // The meter shows without its start and maximum labels.
    engine::Node* meter = f.ui->Element("Game_Panel", "Force_Progress");
    EXPECT_TRUE(meter->activeSelf());
    EXPECT_FALSE(f.ui->Child("Game_Panel", "Force_Progress", "MaxValue_Case")->activeSelf());
}

// Judging a tap.

TEST(KickTap, AnyTapInTheBandSucceedsAndAnyOtherLoses) {
    struct Case {
        std::vector<ProgressPack> bands;
        engine::KeyCode key;
        std::string backEndMode;
        bool success;
    };
    // Space leaves the verdict to the bands. Keypad1 turns a fully covered meter into a miss and
    // Keypad3 turns an empty one into a success, so the keys outrank the bands. The last case
    // shows that `backEndMode` does not rescue a tap in this mode.
    const std::vector<Case> cases = {
        {kAllPerfect, engine::KeyCode::Space, "", true}, {{{"good", 0, 1}}, engine::KeyCode::Space, "", true},
        {{}, engine::KeyCode::Space, "", false},         {kAllPerfect, engine::KeyCode::Keypad1, "", false},
        {{}, engine::KeyCode::Keypad3, "", true},        {{}, engine::KeyCode::Space, "perfect", false},
    };
    for (const Case& c : cases) {
        KickGame game("Mode_0_1,1,outDoor|Wood,3|Wood,3|Wood,3");
        ASSERT_NO_FATAL_FAILURE(game.Start());
        game.kick.backEndMode = c.backEndMode;
        const std::vector<Plate_Ctrl*> plates = game.fixture.Round(0)->plate_Ctrls;
        const int experience = game.fixture.user->userData.experience;
        ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
        // The bands go in only after the wait, so that none drawn at the start of the level can
        // replace them. `forcedBand` stays empty here, which lets the real judgement run.
        game.SetBands(c.bands);
        game.fixture.PressKey(c.key);
        game.Tap();
        ASSERT_TRUE(game.fixture.fighter->isAttacking) << "every band strikes";
        ASSERT_TRUE(
            game.fixture.StepUntil([&] { return game.kick.strikesEnded > 0 || !game.kick.finishes.empty(); }, 600));
        EXPECT_EQ(game.kick.successTimes, c.success ? 1 : 0);
        EXPECT_EQ(game.kick.finishes, c.success ? std::vector<bool>{} : std::vector<bool>{false});
        int left = 0;
        // Counts a broken plate as 0. A plate pushed below zero would otherwise cancel out points
        // that another plate still has.
        for (const Plate_Ctrl* plate : plates) left += std::max(plate->hp, 0);
        EXPECT_EQ(left, c.success ? 0 : 39) << "a success clears the round, a loss leaves it untouched";
        if (!c.success) {
            EXPECT_EQ(game.FigureId(), -4) << "HandFail";
            EXPECT_EQ(game.fixture.user->userData.experience, experience) << "a lost level banks no experience";
        }
    }
}

// Tells the two displays apart by the blows landed after one second: none means a charge, three or
// more a series. One or two blows would count as neither, and the total of 8 at the end would
// catch that. Fixed seeds keep the outcome repeatable.
TEST(KickTap, ShowsASuccessAsASeriesOrAsAChargeByChance) {
    int series = 0;
    int charges = 0;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        KickGame game("Mode_0_1,1,outDoor|Wood,3|Wood,3|Wood,3", seed);
        ASSERT_NO_FATAL_FAILURE(game.Start());
        ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
        game.SetBands(kAllPerfect);
        game.Tap();
        // A charge holds its wind-up and judges one blow; a series is under way at once.
        game.fixture.StepSeconds(1);
        if (game.kick.blows.empty()) ++charges;
        else if (game.kick.blows.size() >= 3) ++series;
    }
    EXPECT_GT(series, 0);
    EXPECT_GT(charges, 0);
    EXPECT_EQ(series + charges, 8);
}

// The strikes of the rounds of hand and head.

TEST(KickSeries, ClearsTheRoundInThreeOrFourBlowsPerPlate) {
    // Each round gets a new game, and round 1 is reached by clearing round 0. The bounds therefore
    // cover 9 to 12 blows for three plates and 24 to 32 for eight.
    for (int round : {0, 1}) {
        KickGame game;
        ASSERT_NO_FATAL_FAILURE(game.Start());
        if (round == 1) {
            ASSERT_NO_FATAL_FAILURE(game.ClearRound());
        }
        const std::vector<Plate_Ctrl*> plates = game.fixture.Round(round)->plate_Ctrls;
        game.kick.forcedBand = "good";
        ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
        // Drops the blows of the round cleared on the way here, which would distort the counts
        // below.
        game.kick.blows.clear();
        game.Tap();
        EXPECT_EQ(game.kick.currentValue, 0) << "an untouched round leaves nothing to show";
        EXPECT_EQ(game.fixture.ui->ChildAs<engine::Text>("Game_Panel", "Force_Progress", "Score_Text")->text, "0");
        EXPECT_EQ(game.fixture.fighter->damage, game.fixture.Round(round)->roundHp);
        // Unlike `blows`, this counter was not reset: round 0 needs a count of 1, round 1 a count
        // of 2 because the strike that cleared round 0 is included.
        ASSERT_TRUE(game.fixture.StepUntil([&] { return game.kick.strikesEnded > round; }, 600));
        for (const Plate_Ctrl* plate : plates) EXPECT_LE(plate->hp, 0) << "round " << round;
        const auto broken = std::count(game.kick.blows.begin(), game.kick.blows.end(), "broken");
        EXPECT_EQ(broken, static_cast<long>(plates.size()));
        EXPECT_GE(game.kick.blows.size(), 3 * plates.size());
        EXPECT_LE(game.kick.blows.size(), 4 * plates.size());
        if (round == 1) {
            EXPECT_EQ(game.fixture.fighter->figure_An->node()->localPosition(), engine::Vector3(-0.16f, 0, 0))
                << "the head-butt leans forward";
        }
        // The round is judged at once and the next one slides in after the delay.
        game.fixture.StepSeconds(Mode_0::kRoundDelay + 2 * test::GameFixture::kFrame);
        EXPECT_EQ(game.Round(), round + 1);
    }
}

TEST(KickSeries, ABlowThatWouldFinishItsPlateTakesOneHitPoint) {
    KickGame game;
    ASSERT_NO_FATAL_FAILURE(game.Start());
    // The total stays at 39, as in the built layout, and only its distribution changes. The front
    // plate becomes weaker than a single stage of the series.
    game.SetPlates(0, {3, 30, 6});
    game.kick.watched = {game.fixture.Round(0)->plate_Ctrls.front()};
    ASSERT_NO_FATAL_FAILURE(game.Strike("good"));
    // The stages (39 over 9 to 12 blows) exceed the top plate's 3 hit points: each blow takes 1, never the last.
    ASSERT_GE(game.kick.hpsAfterBlow.size(), 3u);
    EXPECT_EQ(game.kick.hpsAfterBlow[0], std::vector<int>{2});
    EXPECT_EQ(game.kick.hpsAfterBlow[1], std::vector<int>{1});
    // Index of the blow that breaks the first plate. The hit points go 3, 2, 1 and then stay at 1
    // up to this blow, so with three blows on the plate the loop below has nothing to check, and
    // with four it checks one entry.
    const auto last = std::find(game.kick.blows.begin(), game.kick.blows.end(), "broken") - game.kick.blows.begin();
    for (long i = 2; i < last; ++i) EXPECT_EQ(game.kick.hpsAfterBlow[static_cast<std::size_t>(i)], std::vector<int>{1});
    EXPECT_LE(game.kick.hpsAfterBlow[static_cast<std::size_t>(last)][0], 0) << "the last blow breaks it";
    int left = 0;
    for (const Plate_Ctrl* plate : game.fixture.Round(0)->plate_Ctrls) left += std::max(plate->hp, 0);
    EXPECT_EQ(left, 0);
}

TEST(KickCharge, DimsTheLightShowsTheEnergyAndBreaksTheRoundInOneBlow) {
    for (int round : {0, 1}) {
        KickGame game;
        ASSERT_NO_FATAL_FAILURE(game.Start());
        if (round == 1) {
            ASSERT_NO_FATAL_FAILURE(game.ClearRound());
        }
        const std::vector<Plate_Ctrl*> plates = game.fixture.Round(round)->plate_Ctrls;
        game.kick.forcedBand = "perfect";
        ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
        game.kick.blows.clear();
        game.Tap();
        const engine::Light& light = *game.fixture.game->mainLight;
        engine::Node* focus = game.fixture.game->sundries.objectTeam.Get("Game", "FocusEnergy");
        engine::Node* release = game.fixture.game->sundries.objectTeam.Get("Game", "ReleaseEnergy");
        // Starts at full intensity, so the minimum can only come from frames in which the light
        // was really dimmed.
        float darkest = 1;
        bool focused = false;
        bool released = false;
        // The dimming and both energy effects come and go during the strike, so they are sampled
        // in each frame; a look after the end would miss them.
        while (game.fixture.fighter->isAttacking) {
            game.fixture.Step();
            darkest = std::min(darkest, light.intensity);
            focused = focused || focus->activeSelf();
            released = released || release->activeSelf();
            if (game.kick.blows.empty()) {
                EXPECT_FALSE(release->activeSelf()) << "the burst comes with the blow";
            }
        }
        EXPECT_NEAR(darkest, 0.3f, 0.02f);
        EXPECT_NEAR(light.intensity, 1, 1e-5f) << "back to full when the blow falls";
        EXPECT_TRUE(focused);
        EXPECT_TRUE(released);
        EXPECT_EQ(game.kick.blows, std::vector<std::string>{"broken"});
        for (const Plate_Ctrl* plate : plates) EXPECT_LE(plate->hp, 0) << "round " << round;
        // Clearing round 0 on the way to round 1 counts as a success too, hence one more than the
        // round index.
        EXPECT_EQ(game.kick.successTimes, round + 1);
    }
}

// The kicks.

TEST(KickRound, ASeriesKicksTwiceFromTheGroundAndWinsTheLevel) {
    KickGame game;
    ASSERT_NO_FATAL_FAILURE(game.Start());
    ASSERT_NO_FATAL_FAILURE(game.ClearRound());
    EXPECT_GT(game.fixture.fighter->node()->position().y, 0) << "on box steps before the tall stack of round 1";
    ASSERT_NO_FATAL_FAILURE(game.ClearRound());
    ASSERT_EQ(game.Round(), 2);
    EXPECT_FLOAT_EQ(game.fixture.fighter->node()->position().y, 0) << "the kicks stand on the ground";
    // Taken before the kicks, because winning the level pays out money.
    const int money = game.fixture.user->userData.money;
    const std::vector<Plate_Ctrl*> plates = game.fixture.Round(2)->plate_Ctrls;
    for (std::size_t i = 1; i < plates.size(); ++i)
        EXPECT_LT(plates[i - 1]->node()->position().x, plates[i]->node()->position().x) << "taken along x";

    game.kick.forcedBand = "good";
    game.kick.blows.clear();
    game.kick.damages.clear();
    ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
    game.Tap();
    EXPECT_EQ(game.FigureId(), 5) << "Kick";
    EXPECT_FALSE(game.fixture.fighter->canAttack);
    // Held by reference, so the later searches see the current locks and not those at the time of
    // the tap.
    const std::vector<std::string>& locks = game.fixture.game->settlementLocks;
    EXPECT_NE(std::find(locks.begin(), locks.end(), "DoubleKick"), locks.end());
    // Not yet: the second kick starts kDoubleKickGap s after the first.
    float turned = 0;
    const int start = game.fixture.frame();
    // Turns the gap into frames at 64 per second and stops two frames early, so that what follows
    // is checked while only the first kick has landed.
    while (game.fixture.frame() - start < static_cast<int>(Mode_0_1::kDoubleKickGap * 64) - 2) {
        game.fixture.Step();
        // This is the y component of a quaternion, not an angle: a turn of 90 degrees about y
        // gives sin(45°), about 0.707. The largest value is kept because the turn need not last
        // until the loop ends.
        turned = std::max(turned, std::fabs(game.fixture.fighter->node()->rotation().y));
    }
    ASSERT_EQ(game.kick.blows, std::vector<std::string>{"broken"});
    // Half of 39 is 19.5 and is rounded up to 20, which leaves the 19 points checked below.
    EXPECT_EQ(game.kick.damages, std::vector<int>{20}) << "the first kick carries half the round's 39";
    int left = 0;
    for (const Plate_Ctrl* plate : plates) left += std::max(plate->hp, 0);
    EXPECT_EQ(left, 19);
    EXPECT_NEAR(turned, std::sin(45 * engine::kDeg2Rad), 1e-3f) << "turned a quarter about y to face the rack";
    EXPECT_NE(std::find(locks.begin(), locks.end(), "DoubleKick"), locks.end());
    EXPECT_TRUE(game.kick.finishes.empty());

    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.kick.blows.size() == 2; }, 120));
    // The damage is again the full total of the round, although only 19 points are left, so the
    // second kick is sure to clear the rack.
    EXPECT_EQ(game.kick.damages.back(), 39) << "the second kick carries all of it";
    EXPECT_EQ(std::find(locks.begin(), locks.end(), "DoubleKick"), locks.end());
    for (const Plate_Ctrl* plate : plates) EXPECT_LE(plate->hp, 0);
    ASSERT_TRUE(game.fixture.StepUntil([&] { return !game.kick.finishes.empty(); }, 10));
    // One more second would expose a second level end; the list must still hold a single win.
    game.fixture.StepSeconds(1);
    EXPECT_EQ(game.kick.finishes, std::vector<bool>{true});
    // The chop's and the head-butt's ends, and the second kick's, which comes before the win pose; the first
    // kick's end is cut by the second kick.
    EXPECT_EQ(game.kick.strikesEnded, 3);
    EXPECT_EQ(game.fixture.user->userData.gameLevel, 2);
    // The reward belongs to level 1, the one just played, not to level 2, to which the profile has
    // already moved on.
    EXPECT_EQ(game.fixture.game->getMoney, Formula_Data::GetMoneyByGameLevel(1));
    EXPECT_GE(game.fixture.user->userData.money, money + game.fixture.game->getMoney);
    EXPECT_TRUE(game.SettlementShows("Settlement_Case"));
}

TEST(KickRound, AChargedKickHoldsItsWindUpWhileTheEnergyGathers) {
    KickGame game;
    ASSERT_NO_FATAL_FAILURE(game.Start());
    ASSERT_NO_FATAL_FAILURE(game.ClearRound());
    ASSERT_NO_FATAL_FAILURE(game.ClearRound());
    const std::vector<Plate_Ctrl*> plates = game.fixture.Round(2)->plate_Ctrls;
    game.kick.forcedBand = "perfect";
    game.kick.blows.clear();
    ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
    game.Tap();
    engine::Animator& figure = *game.fixture.fighter->figure_An;
    engine::Node* focus = game.fixture.game->sundries.objectTeam.Get("Game", "FocusEnergy");
    // The animator's speed is the sign to watch: 0 while the wind-up is held, 1 once the kick goes
    // on.
    ASSERT_TRUE(game.fixture.StepUntil([&] { return figure.speed == 0; }, 10)) << "the wind-up freezes";
    game.fixture.StepSeconds(0.5f);
    EXPECT_TRUE(focus->activeSelf());
    EXPECT_GT(std::fabs(focus->position().z - game.fixture.fighter->foot()->position().z), 0.5f)
        << "the energy shows in front of the foot, toward the camera";
    // Still frozen until the 5 s wait of the kick's ready key frame has passed.
    game.fixture.StepSeconds(4.2f);
    // By now 0.5 s and 4.2 s have passed since the freeze was seen, 4.7 s in all and so just short
    // of the 5 s wait.
    EXPECT_EQ(figure.speed, 0);
    EXPECT_TRUE(game.kick.blows.empty());
    ASSERT_TRUE(game.fixture.StepUntil([&] { return figure.speed == 1; }, 60));
    EXPECT_FALSE(focus->activeSelf());
    ASSERT_TRUE(game.fixture.StepUntil([&] { return !game.kick.finishes.empty(); }, 120));
    EXPECT_EQ(game.kick.blows, std::vector<std::string>{"broken"});
    for (const Plate_Ctrl* plate : plates) EXPECT_LE(plate->hp, 0);
    EXPECT_EQ(game.kick.finishes, std::vector<bool>{true});
}

// Losing and reviving.

TEST(KickRevive, AMissedKickLosesAndTheReviveRestartsTheKickPose) {
    KickGame game;
    ASSERT_NO_FATAL_FAILURE(game.Start());
    ASSERT_NO_FATAL_FAILURE(game.ClearRound());
    ASSERT_NO_FATAL_FAILURE(game.ClearRound());
    const std::vector<Plate_Ctrl*> plates = game.fixture.Round(2)->plate_Ctrls;
    // The name matches no band, so the tap is a miss. The two rounds cleared before it are what
    // later earns the offer to revive.
    ASSERT_NO_FATAL_FAILURE(game.Strike("none"));
    ASSERT_EQ(game.kick.finishes, std::vector<bool>{false});
    EXPECT_EQ(game.FigureId(), -1) << "Fail";
    EXPECT_EQ(game.fixture.fighter->node()->rotation(), engine::Quaternion(1, 0, 0, 0));
    for (const Plate_Ctrl* plate : plates) EXPECT_EQ(plate->hp, 13);
    ASSERT_TRUE(game.SettlementShows("Revive_Case")) << "two successful taps earn the offer";

    // Called directly, without going through the panel. It has to put back the pose, the game
    // state, the right to strike and a fresh band, while the count of successes is kept.
    game.kick.Revive();
    EXPECT_EQ(game.FigureId(), 5) << "Kick";
    EXPECT_EQ(game.fixture.game->gameState, GameState::Gaming);
    EXPECT_TRUE(game.fixture.fighter->canAttack);
    EXPECT_EQ(game.kick.successTimes, 2);
    ASSERT_EQ(game.fixture.game->progressGroup.progressPacks.size(), 1u);
    EXPECT_EQ(game.fixture.game->progressGroup.progressPacks[0].name, "perfect");
    // The pose raises nothing of the lost strike, and the level can still be won.
    game.fixture.StepSeconds(1.5f);
    EXPECT_EQ(game.kick.finishes, std::vector<bool>{false});
    // Replaces the forced miss, which would otherwise still apply to this tap.
    ASSERT_NO_FATAL_FAILURE(game.Strike("good"));
    ASSERT_TRUE(game.fixture.StepUntil([&] { return game.kick.finishes.size() == 2; }, 120));
    EXPECT_EQ(game.kick.finishes, (std::vector<bool>{false, true}));
}

TEST(KickRound, ARoundWithoutPlatesEndsByItself) {
    // `round` is the index at which the level comes to rest: the first round that has plates, or
    // the last one if none has. With no rounds at all the index stays at 0.
    struct Case {
        std::string row;
        int round;
        bool won;
    };
    const std::vector<Case> cases = {
        {"Mode_0_1,1,outDoor|Wood,0|Wood,3|Wood,3", 1, false},
        {"Mode_0_1,1,outDoor|Wood,0|Wood,0|Wood,0", 2, true},
        {"Mode_0_1,1,outDoor", 0, true},
    };
    for (const Case& c : cases) {
        KickGame game(c.row);
        game.fixture.game->StartGame();
        // The touch is held through the whole loop, so a round without plates that accepted a
        // strike would be caught.
        game.fixture.TouchDown();
        bool struckEmpty = false;
        for (int frame = 0; frame < 400 && !game.fixture.game->isGameFinish; ++frame) {
            game.fixture.Step();
            // Null when the level has no rounds, as in the last case, so the pointer is tested
            // before the plates are read.
            const RoundData* round = game.fixture.Round(game.Round());
            const bool empty = !round || round->plate_Ctrls.empty();
            if (game.fixture.fighter->isAttacking && empty) struckEmpty = true;
            if (!empty && game.fixture.fighter->canAttack) break;
        }
        EXPECT_FALSE(struckEmpty) << c.row;
        EXPECT_EQ(game.Round(), c.round) << c.row;
        // In the first case the list is still empty because the loop stopped at a playable round,
        // so the comparison gives false, just as `won` expects.
        EXPECT_EQ(game.kick.finishes == std::vector<bool>{true}, c.won) << c.row;
    }
}

// The shipped game, played by the bot from the menu.

TEST(KickBot, WinsAKickLevelOfTheShippedGame) {
    // The store and the random source are declared before the world that is given pointers to
    // them; locals are destroyed in reverse order, so both outlive it.
    engine::MemoryKeyValueStore store;
    engine::Random random(11);
    engine::World world;
    engine::PhysicsWorld physics{world};
    platform::HeadlessAudio audio{world};
    headless::ScriptedInput input{world};
    engine::SceneLoader loader{world};
    RegisterGameComponents();
    // A returning player whose next row of the shipped table is a kick level.
    UserData profile;
    profile.gameLevel = 7;
    // The profile has to be in the store before the scene is loaded, so that the game starts as a
    // returning player.
    store.SetString("userData", ProfileJson::Write(profile));
    world.SetService<engine::KeyValueStore>(&store);
    world.SetRandom(&random);
    ASSERT_NE(loader.Load("scenes/Main", world.root()), nullptr);
    // Checks the assumption about the table first. If its rows are rearranged, the test fails here
    // and not with a puzzling bot result.
    ASSERT_EQ(LevelDataConfig::instance->levelDatas.at(7).modeName, "Mode_0_1");

    AutoplayBot::Skill skill;
    skill.perfectChance = 1;
    // The bot asks for input a number of frames ahead; adding the current frame turns that into
    // the absolute frame the script expects.
    AutoplayBot bot(
        world, [&input](int ahead, const engine::InputEvent& event) { input.Add(input.currentFrame() + ahead, event); },
        skill);
    // At 60 steps per second the limit is 7200 frames, or two minutes of play. A bot that gets
    // stuck then fails the test instead of hanging it.
    for (int i = 0; i < 60 * 120 && bot.tally().levels < 1; ++i) {
        world.Step(1.0f / 60);
        bot.Tick();
    }
    ASSERT_EQ(bot.tally().levels, 1) << "stuck " << bot.activity();
    EXPECT_EQ(bot.tally().modes.at("Mode_0_1"), 1);
    EXPECT_EQ(bot.tally().won, 1);
    EXPECT_EQ(User_Ctrl::instance->userData.gameLevel, 8);
}

}  // namespace
