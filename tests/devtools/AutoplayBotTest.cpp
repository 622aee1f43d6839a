/*
 * Runs the autoplay bot against a fixture world and against the shipped main scene, and checks
 * what it taps, when and where. After each frame the bot looks at the world and hands out touch
 * events with a delay in frames; the callback given to it records them or passes them on to the
 * scripted input, which delivers them in a later frame. The fixture tests replace the operations
 * of buttons with recorders, so a screen stays as it is unless the recorder itself changes it. The
 * last tests load the main scene with the real buttons and let the bot finish whole levels.
 */
#include "devtools/AutoplayBot.h"

#include "actors/Unit_Ctrl.h"
#include "app/RegisterGameComponents.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "flow/CityVisit.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "modes/Mode_0.h"
#include "modes/Mode_2.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/ScriptedInput.h"
#include "player/Formula_Data.h"
#include "player/UserData.h"
#include "player/User_Ctrl.h"
#include "tests/support/GameFixture.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Kind = engine::InputEvent::Kind;

// The chop mode, recording the band of every tap it judged.
class BandRecordingChop : public Mode_0 {
public:
    std::vector<std::string> bands;

protected:
    std::string JudgeTap(float value) override {
        // The base class judges the tap and its answer is returned unchanged, so recording does
        // not alter the play.
        bands.push_back(Mode_0::JudgeTap(value));
        return bands.back();
    }
};

struct Queued {
    // Frames from the moment of queueing to the delivery of the event. The press and the lift of
    // one tap both count from there, so their difference is the length of the hold.
    int ahead;
    engine::InputEvent event;
    // Queued during play, and where the interface would take it at that moment.
    bool inPlay;
    bool overInterface;
};

// A fixture world with an event system (so the interface takes touches) and a bot playing it.
class BotGame {
public:
    // The cast to the recording mode holds because `Configure` gives the fixture a `makeMode` that
    // creates this type. The fixture is declared before the mode reference and the bot, as both
    // need it to exist.
    explicit BotGame(AutoplayBot::Skill skill, std::vector<std::string> rows = {"Mode_0,1,outDoor|Wood,3|Wood,3"})
        : fixture(Configure(std::move(rows))),
          chop(*static_cast<BandRecordingChop*>(fixture.mode)),
          bot(
              fixture.world(), [this](int ahead, const engine::InputEvent& event) { Queue(ahead, event); }, skill) {
        events = fixture.world().CreateNode("EventSystem")->AddComponent<engine::EventSystem>();
    }

    // The frame runs first and the bot looks at its result. A touch it queues with `ahead` 1
    // therefore lands in the very next frame.
    void Step() {
        fixture.Step();
        bot.Tick();
    }
    // The condition is tested before each step, so one that already holds costs no frame. It is
    // asked once more after the last step, so a condition met by that step still counts.
    bool StepUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) Step();
        return done();
    }

    // A click of the element's button runs `click` instead of the operations bound in the assets.
    engine::Button* Intercept(engine::Node* element, std::function<void()> click) {
        // A missing element and an element without a button both give null, which `Watch` turns
        // into a test failure.
        auto* button = element ? element->GetComponent<engine::Button>() : nullptr;
        if (!button) return nullptr;
        // The calls bound in the assets have to go first, otherwise the press would also run the
        // real operation and change the screen under the test.
        button->onClick.persistentCalls.clear();
        button->onClick.AddListener(std::move(click));
        return button;
    }

    std::vector<Queued> queued;
    test::GameFixture fixture;
    BandRecordingChop& chop;
    AutoplayBot bot;
    engine::EventSystem* events = nullptr;

private:
    // Static because it runs in the initializer of `fixture`, before the rest of the object
    // exists.
    static test::GameFixture::Options Configure(std::vector<std::string> rows) {
        test::GameFixture::Options options;
        options.levelRows = std::move(rows);
        options.makeMode = [](engine::Node& node) -> Mode_Base* { return node.AddComponent<BandRecordingChop>(); };
        return options;
    }

    void Queue(int ahead, const engine::InputEvent& event) {
        // Both facts are taken now and not when the touch lands, since the game may have changed
        // its state or its panels by then.
        const bool inPlay = fixture.game->gameState == GameState::Gaming;
        queued.push_back({ahead, event, inPlay, events && events->Raycast(event.position) != nullptr});
        fixture.input().Add(fixture.frame() + ahead, event);
    }
};

AutoplayBot::Skill Aiming(float perfect, float good) {
    AutoplayBot::Skill skill;
    skill.perfectChance = perfect;
    skill.goodChance = good;
    return skill;
}

// Aiming at the meter.

struct AimCase {
    const char* name;
    float perfect;
    float good;
    // The verdicts allowed for each tap. A miss has two, because a tap may be judged "fail" or
    // "none".
    std::set<std::string> bands;
};

class BotAims : public ::testing::TestWithParam<AimCase> {};

TEST_P(BotAims, LandsItsTapsInTheBandItAimsAt) {
    const AimCase& c = GetParam();
    BotGame game(Aiming(c.perfect, c.good), {"Mode_0,1,outDoor|Wood,3|Wood,3|Wood,3|Wood,3"});
    game.chop.GameStart();
    // Four taps are asked for when the bot aims well. A miss loses the level, so a bot that misses
    // on purpose gives only one tap to judge.
    const std::size_t wanted = c.bands.count("perfect") || c.bands.count("good") ? 4 : 1;
    ASSERT_TRUE(
        game.StepUntil([&] { return game.chop.bands.size() >= wanted || game.fixture.game->isGameFinish; }, 12000));
    // The wait above also ends with the level, so it may return true with too few taps. This check
    // catches that case.
    ASSERT_GE(game.chop.bands.size(), wanted) << "the level ended after " << game.chop.bands.size() << " taps";
    for (const std::string& band : game.chop.bands) EXPECT_TRUE(c.bands.count(band)) << c.name << ": " << band;
}

// The last argument names each case after its first field, so a failing run shows "perfect" or
// "miss" in place of an index. GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Skills, BotAims,
                         ::testing::Values(AimCase{"perfect", 1, 0, {"perfect"}}, AimCase{"good", 0, 1, {"good"}},
                                           AimCase{"miss", 0, 0, {"fail", "none"}}),
                         [](const ::testing::TestParamInfo<AimCase>& param) { return std::string(param.param.name); });

TEST(BotAims, AMissLosesTheLevel) {
    BotGame game(Aiming(0, 0));
    game.chop.GameStart();
    ASSERT_TRUE(game.StepUntil([&] { return game.fixture.game->isGameFinish; }, 3000));
    // One deliberate miss has to be enough to end the level. Needing a second one would raise the
    // tally to 2.
    EXPECT_EQ(game.bot.tally().missAims, 1);
    EXPECT_EQ(game.fixture.user->userData.gameLevel, 1) << "a lost level does not advance";
}

TEST(BotAims, TapsAMeterThatStandsStillWhereItStands) {
    BotGame game(Aiming(1, 0));
    game.chop.GameStart();
    Unit_Ctrl& fighter = *game.fixture.fighter;
    // The meter is stopped only after the fighter can attack and `forceTime` has passed 2, so it
    // is already under way when it freezes.
    ASSERT_TRUE(game.StepUntil([&] { return fighter.canAttack && game.chop.forceTime > 2; }, 600));
    // The tutorial holds the meter this way: the fighter counts as attacking, so the meter does not move.
    fighter.isAttacking = true;
    // A recorded band proves that the tap arrived and was judged, not merely that the bot queued
    // it.
    ASSERT_TRUE(game.StepUntil([&] { return !game.chop.bands.empty(); }, 60)) << "the bot never tapped the still meter";
}

// The drag force mode.

struct DragCase {
    const char* name;
    float goodChance;  // the rest aims past the allowed overshoot
    bool won;
};

class BotDrags : public ::testing::TestWithParam<DragCase> {};

TEST_P(BotDrags, PullsTheFingerOutToTheForceItAimsAtAndLetsGo) {
    const DragCase& c = GetParam();
    // Sets up its own fixture instead of a `BotGame`, whose mode is fixed to the chop mode. The
    // loop below keeps the same order, a frame first and then the bot.
    test::GameFixture::Options options;
    options.levelRows = {"Mode_2,1,outDoor|Wood,3"};
    // Strong enough that one drag can pass the round's allowance.
    options.userForce = 1000;
    options.makeMode = [](engine::Node& node) -> Mode_Base* { return node.AddComponent<Mode_2>(); };
    test::GameFixture fixture(options);
    std::vector<Queued> queued;
    AutoplayBot bot(
        fixture.world(),
        [&](int ahead, const engine::InputEvent& event) {
            // Nothing in this test reads the last two fields, so they get fixed values. Only the
            // kind and the position of the events matter here.
            queued.push_back({ahead, event, true, false});
            fixture.input().Add(fixture.frame() + ahead, event);
        },
        Aiming(0, c.goodChance));
    fixture.mode->GameStart();
    for (int i = 0; i < 3000 && !fixture.game->isGameFinish; ++i) {
        fixture.Step();
        bot.Tick();
    }
    ASSERT_TRUE(fixture.game->isGameFinish) << "stuck " << bot.activity();
    // The fixture starts at game level 1. A win moves it on to 2 and a loss leaves it there.
    EXPECT_EQ(fixture.user->userData.gameLevel, c.won ? 2 : 1) << c.name;

    // Every drag: a press, the finger pulled out over several frames past the length that counts, a lift there.
    ASSERT_GE(queued.size(), 3u);
    std::size_t i = 0;
    // Each round of this loop eats one whole drag and leaves `i` on the press of the next. An
    // event out of order, such as a lift without its press, stops the test at a fatal check.
    while (i < queued.size()) {
        ASSERT_EQ(queued[i].event.kind, Kind::TouchDown);
        const engine::Vector2 start = queued[i].event.position;
        std::size_t moves = 0;
        // The loop first steps past the press and then counts the moves up to the first event of
        // another kind.
        for (++i; i < queued.size() && queued[i].event.kind == Kind::TouchMove; ++i) ++moves;
        EXPECT_GE(moves, 3u);
        // Guards the reads below: a recording that ends while the finger is still down fails here
        // and is not read past its end.
        ASSERT_LT(i, queued.size());
        ASSERT_EQ(queued[i].event.kind, Kind::TouchUp);
        // Measured in a straight line from the press to the lift. A pull shorter than `kDeadZone`
        // would not count as a drag.
        EXPECT_GE(glm::length(queued[i].event.position - start), Mode_2::kDeadZone);
        ++i;
    }
}

INSTANTIATE_TEST_SUITE_P(Aims, BotDrags,
                         ::testing::Values(DragCase{"clears", 1, true}, DragCase{"overshoots", 0, false}),
                         [](const ::testing::TestParamInfo<DragCase>& param) { return std::string(param.param.name); });

// Touches.

struct TouchCase {
    const char* name;
    // All four are in frames and inclusive. The reaction runs from queueing to the press, the hold
    // from the press to the lift.
    int minReaction, maxReaction, minHold, maxHold;
};

class BotTouches : public ::testing::TestWithParam<TouchCase> {};

TEST_P(BotTouches, PressOffTheInterfaceAfterTheReactionDelayAndLiftAFewFramesLater) {
    const TouchCase& c = GetParam();
    // The chances add up to 1, so no aim is meant to miss and the level lasts long enough for
    // several taps.
    AutoplayBot::Skill skill = Aiming(0.5f, 0.5f);
    skill.minReaction = c.minReaction;
    skill.maxReaction = c.maxReaction;
    skill.minHold = c.minHold;
    skill.maxHold = c.maxHold;
    BotGame game(skill);
    game.chop.GameStart();
    // Eight events are four taps. A level that ends sooner is accepted too, as long as one whole
    // tap was queued.
    ASSERT_TRUE(game.StepUntil([&] { return game.queued.size() >= 8 || game.fixture.game->isGameFinish; }, 20000));
    ASSERT_TRUE(game.queued.front().inPlay);
    ASSERT_GE(game.queued.size(), 2u);
    // The bot queues a press together with its lift, so the count is even after any whole frame,
    // and the loop can walk through the events in pairs.
    ASSERT_EQ(game.queued.size() % 2, 0u);
    for (std::size_t i = 0; i < game.queued.size(); i += 2) {
        const Queued& down = game.queued[i];
        const Queued& up = game.queued[i + 1];
        EXPECT_EQ(down.event.kind, Kind::TouchDown);
        EXPECT_EQ(up.event.kind, Kind::TouchUp);
        EXPECT_GE(down.ahead, c.minReaction);
        EXPECT_LE(down.ahead, c.maxReaction);
        EXPECT_GE(up.ahead - down.ahead, c.minHold);
        EXPECT_LE(up.ahead - down.ahead, c.maxHold);
        // Outside play the bot presses buttons, which lie on the interface by nature, so only
        // touches queued during play are held to this.
        if (down.inPlay) {
            EXPECT_FALSE(down.overInterface) << "a tap in play landed on the interface";
        }
    }
}

// In "drawn" a lift may come as late as 3 + 4 = 7 frames after queueing. In "fixed" the limits
// coincide, so each press is exactly 3 frames ahead and its lift exactly 5.
INSTANTIATE_TEST_SUITE_P(Timing, BotTouches,
                         ::testing::Values(TouchCase{"drawn", 1, 3, 2, 4}, TouchCase{"fixed", 3, 3, 2, 2}),
                         [](const ::testing::TestParamInfo<TouchCase>& param) {
                             return std::string(param.param.name);
                         });

// Screens and buttons.

// Records the presses of interface buttons, in order.
struct Presses {
    // The two lists grow together: `frames[i]` is the frame in which the press `names[i]` ran.
    std::vector<std::string> names;
    std::vector<std::int64_t> frames;
};

class BotScreens : public ::testing::Test {
protected:
    // Derived fixtures pass the skill in here, because the bot takes it when it is built.
    explicit BotScreens(AutoplayBot::Skill skill = {}) : game(skill) {}

    UiManager& Ui() { return *game.fixture.ui; }
    // `element` records its presses under `name` and then runs `then` instead of its bound operations.
    void Watch(const char* name, engine::Node* element, std::function<void()> then = {}) {
        // A fatal check in a helper leaves only the helper, so the test itself goes on after an
        // element that is no button, already marked as failed.
        ASSERT_NE(game.Intercept(element,
                                 [this, name, then = std::move(then)] {
                                     // The press is written down before `then` runs, so it is on
                                     // record whatever `then` does to the screen.
                                     presses.names.emplace_back(name);
                                     presses.frames.push_back(game.fixture.frame());
                                     if (then) then();
                                 }),
                  nullptr)
            << name << " is not a button";
    }
    // Rounds down to whole frames, so a part of a frame at the end is not run.
    void RunSeconds(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / test::GameFixture::kFrame); ++i) game.Step();
    }

    BotGame game;
    Presses presses;
};

struct ReviveCase {
    const char* name;
    float chance;
    const char* pressed;
};

// `BotScreens` already brings in the GoogleTest base class, so only the parameter interface is
// added. `TestWithParam` would bring that base in a second time.
class BotRevive : public ::testing::WithParamInterface<ReviveCase>, public BotScreens {
protected:
    // GoogleTest sets the parameter before it builds the fixture, so `GetParam` can already be
    // used for the base class.
    BotRevive() : BotScreens(Revives(GetParam().chance)) {}
    static AutoplayBot::Skill Revives(float chance) {
        AutoplayBot::Skill skill;
        skill.reviveChance = chance;
        return skill;
    }
};

TEST_P(BotRevive, TakesOrDeclinesTheOfferByChance) {
    Watch("revive", Ui().Child("Settlement_Panel", "Revive_Case", "Revive_Button"));
    Watch("decline", Ui().Child("Settlement_Panel", "Revive_Case", "Continue_Text"));
    Ui().HideAllPanelExceptTarget({"Settlement_Panel"});
    // Taken before the offer is shown, so the wait measured below starts with the offer.
    const std::int64_t offered = game.fixture.frame();
    Ui().ShowReviveCase(10);
    // Four seconds cover the 2 s before the way to decline appears, and leave time for the bot's
    // reaction.
    RunSeconds(4);
    ASSERT_FALSE(presses.names.empty());
    // Only the first press is compared. The recorders leave the card open, so the bot may go on
    // pressing.
    EXPECT_EQ(presses.names.front(), GetParam().pressed);
    if (presses.names.front() == "decline") {
        EXPECT_GE(static_cast<float>(presses.frames.front() - offered) * test::GameFixture::kFrame, 2.0f)
            << "the way to decline shows only after 2 s";
    }
}

INSTANTIATE_TEST_SUITE_P(Chances, BotRevive,
                         ::testing::Values(ReviveCase{"always", 1, "revive"}, ReviveCase{"never", 0, "decline"}),
                         [](const ::testing::TestParamInfo<ReviveCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(BotScreens, ContinuesAfterTheSettlementCard) {
    Watch("continue", Ui().Child("Settlement_Panel", "Settlement_Case", "Continue_Button"));
    // Watched as well, so that a press on this button would be recorded and spoil the expected
    // first name.
    Watch("triple", Ui().Child("Settlement_Panel", "Settlement_Case", "MultipleMoney_Button"));
    Ui().HideAllPanelExceptTarget({"Settlement_Panel"});
    Ui().ShowSettlementCase(true, 40, 2);
    RunSeconds(1);
    ASSERT_FALSE(presses.names.empty());
    EXPECT_EQ(presses.names.front(), "continue");
}

// The parameter is the bot's pause on the settlement card, in frames.
class BotReadsTheCard : public ::testing::WithParamInterface<int>, public BotScreens {
protected:
    BotReadsTheCard() : BotScreens(Pausing(GetParam())) {}
    static AutoplayBot::Skill Pausing(int frames) {
        AutoplayBot::Skill skill;
        skill.settlementPause = frames;
        return skill;
    }
};

// The continue press lands the bot's pause plus its reaction and the press itself after the card shows.
TEST_P(BotReadsTheCard, ContinuesOnlyAfterItsPause) {
    Watch("continue", Ui().Child("Settlement_Panel", "Settlement_Case", "Continue_Button"));
    Ui().HideAllPanelExceptTarget({"Settlement_Panel"});
    Ui().ShowSettlementCase(true, 40, 2);
    const std::int64_t shown = game.fixture.frame();
    RunSeconds(3);
    ASSERT_FALSE(presses.names.empty());
    const std::int64_t waited = presses.frames.front() - shown;
    // The 12 frames on top leave room for the reaction and the press: a pause of 90 has to end in
    // a press 90 to 102 frames after the card shows.
    EXPECT_GE(waited, GetParam());
    EXPECT_LE(waited, GetParam() + 12);
}

// The pause of 0 is the counterpart: there the press has to come within 12 frames, so a bot that
// waits without being told to fails.
INSTANTIATE_TEST_SUITE_P(Pauses, BotReadsTheCard, ::testing::Values(0, 90));

struct CityCase {
    const char* name;
    int diamonds;
    int cityLevel;
    // The first presses expected, in order. Further presses may follow them.
    std::vector<std::string> presses;
};

// A city of `scenes` scenes, as the world's city service, with nothing to show.
class SceneCountCity : public CityVisit {
public:
    // The count is the one real answer this city gives; the other operations do nothing. A level
    // equal to the count means that there is nothing left to build.
    explicit SceneCountCity(int count) : scenes(count) {}
    void RefreshScene() override {}
    void ChangeToCityScene() override {}
    void SetAutoReturn(bool) override {}
    void HideCityCamera() override {}
    int SceneCount() const override { return scenes; }

private:
    int scenes;
};

class BotCity : public ::testing::WithParamInterface<CityCase>, public BotScreens {
protected:
    // The next city scene costs 10 diamonds; the city has two.
    BotCity() {
        // The table and the service are handed over by address. Both members already exist when
        // this body runs, as members are built before it.
        Formula_Data::SetCityTable(&scenes);
        game.fixture.world().SetService<CityVisit>(&city);
    }
    // Takes both addresses back while the members are still alive, since the body of a destructor
    // runs before its members go. The table is set through a static call, so a pointer left there
    // would reach into later tests.
    ~BotCity() override {
        game.fixture.world().SetService<CityVisit>(nullptr);
        Formula_Data::SetCityTable(nullptr);
    }

    std::vector<CityScenesData> scenes = {{10, 2}, {24, 3}};
    SceneCountCity city{2};
};

// The city's buttons only record their presses here, so the screen stays: after its one build the bot keeps
// tapping the way back.
TEST_P(BotCity, BuildsTheNextSceneOnceWhenItCanPayThenGoesBack) {
    Watch("build", Ui().Element("City_Panel", "Uplevel_Button"));
    Watch("back", Ui().Element("City_Panel", "Menu_Button"));
    Ui().HideAllPanelExceptTarget({"City_Panel"});
    game.fixture.user->userData.diamond = GetParam().diamonds;
    game.fixture.user->userData.cityLevel = GetParam().cityLevel;
    RunSeconds(0.5f);
    // Has to come before the cut below: `resize` on a shorter list would add empty names and blur
    // the failure message.
    ASSERT_GE(presses.names.size(), GetParam().presses.size());
    // Drops the surplus taps on the way back, whose number depends on the bot's timing.
    presses.names.resize(GetParam().presses.size());
    EXPECT_EQ(presses.names, GetParam().presses);
}

// The diamonds sit at the price of 10 and one below it. The last case has money in plenty but
// stands at level 2 of 2 scenes, so only the scene count can stop the bot from building.
INSTANTIATE_TEST_SUITE_P(Diamonds, BotCity,
                         ::testing::Values(CityCase{"enough", 10, 0, {"build", "back", "back"}},
                                           CityCase{"short", 9, 0, {"back", "back"}},
                                           CityCase{"last_scene_to_build", 100, 1, {"build", "back", "back"}},
                                           CityCase{"every_scene_built", 1000000, 2, {"back", "back"}}),
                         [](const ::testing::TestParamInfo<CityCase>& param) { return std::string(param.param.name); });

TEST_F(BotScreens, ClosesTheRatePrompt) {
    engine::Node* prompt = Ui().Element("Popup_Panel", "RatePanel");
    ASSERT_NE(prompt, nullptr);
    // Here the press really hides the prompt, so the exact comparison below also shows that the
    // bot does not press again once it is gone.
    Watch("close", Ui().Child("Popup_Panel", "RatePanel", "Close_Button"), [prompt] { prompt->SetActive(false); });
    // The test interface draws the menu over the popups; the game's does not, and shows no menu here.
    Ui().HideAllPanelExceptTarget({"Settlement_Panel"});
    prompt->SetActive(true);
    RunSeconds(0.5f);
    EXPECT_EQ(presses.names, std::vector<std::string>{"close"});
}

// The menu, with upgrade buttons whose presses buy as the game would when `buys` holds.
class BotMenu : public BotScreens {
protected:
    void ShowMenu(bool buys) {
        User_Ctrl& user = *game.fixture.user;
        Shop_Ctrl& shop = *game.fixture.shop;
        // Makes the click handler of one upgrade button. The pointer to member picks the level to
        // raise, so the three buttons share the same code.
        const auto buy = [&user, &shop, buys](int UserData::*level) {
            return [&user, &shop, buys, level] {
                if (!buys) return;
                // The price is read before the level goes up, because it depends on the levels.
                // `PriceOfNext` adds up the prices in the same order.
                user.userData.money -= shop.AllPrice();
                ++(user.userData.*level);
            };
        };
        Watch("Figure", Ui().Element("Menu_Panel", "Figure_Button"), buy(&UserData::userLevel));
        Watch("Helmet", Ui().Element("Menu_Panel", "Helmet_Button"), buy(&UserData::helmetLevel));
        Watch("Glove", Ui().Element("Menu_Panel", "Glove_Button"), buy(&UserData::gloveLevel));
        // The press only sets a flag and no level starts. The tests step until this flag is set
        // and then read the list of presses.
        Watch("Start", Ui().Element("Menu_Panel", "Start_Button"), [this] { started = true; });
        Ui().HideAllPanelExceptTarget({"Menu_Panel", "Top_Panel"});
    }
    // The money for exactly the next `count` upgrades, one of each kind in turn.
    int PriceOfNext(int count) {
        // Raises the levels in the live profile, because `AllPrice` reads them from there, and
        // puts the saved copy back at the end. The caller sees the profile unchanged.
        UserData& data = game.fixture.user->userData;
        const UserData before = data;
        int total = 0;
        // The same order in which the bot is expected to buy. With another order the total could
        // differ from what the bot really pays.
        int UserData::*levels[] = {&UserData::userLevel, &UserData::helmetLevel, &UserData::gloveLevel};
        for (int i = 0; i < count; ++i) {
            total += game.fixture.shop->AllPrice();
            // The index binds before `.*`, so this picks a member pointer and then raises that
            // level. A count of 4 would raise the body a second time.
            ++(data.*levels[i % 3]);
        }
        data = before;
        return total;
    }
    bool started = false;
};

TEST_F(BotMenu, BuysWhatItCanAffordThenStarts) {
    // The exact sum of three upgrades, which leaves nothing for a fourth, so the bot has to go on
    // to the start button.
    game.fixture.user->userData.money = PriceOfNext(3);
    ShowMenu(true);
    ASSERT_TRUE(game.StepUntil([this] { return started; }, 600));
    EXPECT_EQ(presses.names, (std::vector<std::string>{"Figure", "Helmet", "Glove", "Start"}))
        << "equal prices go to the kind furthest behind, body first";
    EXPECT_EQ(game.bot.tally().upgrades, 3);
}

TEST_F(BotMenu, BuysTheHelmetWhenTheBodyIsAhead) {
    // Won levels raise the body by experience, so at equal prices the helmet is the kind furthest behind.
    UserData& data = game.fixture.user->userData;
    data.userLevel = 2;
    // Read after the body's level has been set, since the level can change the price. The money
    // then pays for one upgrade and no more.
    data.money = game.fixture.shop->AllPrice();
    ShowMenu(true);
    ASSERT_TRUE(game.StepUntil([this] { return started; }, 600));
    EXPECT_EQ(presses.names, (std::vector<std::string>{"Helmet", "Start"}));
    EXPECT_EQ(data.helmetLevel, 1);
    EXPECT_EQ(data.userLevel, 2);
    EXPECT_EQ(game.bot.tally().upgrades, 1);
}

TEST_F(BotMenu, GivesUpABuyThatDoesNothing) {
    game.fixture.user->userData.money = PriceOfNext(1);
    // The money would do for one upgrade, but the press changes neither money nor level. The bot
    // tries the same button twice, then starts the level instead of pressing for ever.
    ShowMenu(false);
    ASSERT_TRUE(game.StepUntil([this] { return started; }, 600));
    EXPECT_EQ(presses.names, (std::vector<std::string>{"Figure", "Figure", "Start"}));
    // The tally counts upgrades that took effect, not presses.
    EXPECT_EQ(game.bot.tally().upgrades, 0);
}

TEST_F(BotMenu, TapsAwayTheFocusViewBeforeStarting) {
    // Without money no upgrade press can come between the backdrop and the start.
    game.fixture.user->userData.money = 0;
    ShowMenu(true);
    // The recorder replaces the button's own operation, so it has to end the focus view itself, or
    // the view would stay open.
    Watch("backdrop", Ui().Element("Menu_Panel", "Black_Image"), [this] { Ui().HelmetBottonHoming(); });
    Ui().HelmetButtonForcus();
    ASSERT_TRUE(game.StepUntil([this] { return started; }, 600));
    EXPECT_EQ(presses.names, (std::vector<std::string>{"backdrop", "Start"}));
}

// The shipped game.

// The main scene in a world of its own, with the services the executable gives it, played by a bot.
class ShippedGame {
public:
    // `profile`, when given, is the stored profile the game starts from.
    explicit ShippedGame(std::uint64_t seed, const std::string& profile = "") : random(seed) {
        // The component types have to be known, and the store and the random source in place,
        // before the scene is loaded, because its components may look for them as they are
        // created.
        RegisterGameComponents();
        if (!profile.empty()) store.SetString("userData", profile);
        world.SetService<engine::KeyValueStore>(&store);
        world.SetRandom(&random);
        loaded = loader.Load("scenes/Main", world.root()) != nullptr;
        // Built last, on the loaded scene and with the default skill. Its touches go straight to
        // the scripted input, counted from the current frame.
        bot = std::make_unique<AutoplayBot>(world, [this](int ahead, const engine::InputEvent& event) {
            input.Add(input.currentFrame() + ahead, event);
        });
    }

    // Steps until the bot has seen `levels` settlement cards; false when that takes more than `maxFrames`.
    bool PlayLevels(int levels, int maxFrames) {
        // `levels` is a total since the start of the game, not a number for this call: a second
        // call with the same number returns at once.
        for (int i = 0; i < maxFrames && bot->tally().levels < levels; ++i) {
            world.Step(1.0f / 60);
            bot->Tick();
        }
        return bot->tally().levels >= levels;
    }

    // The store and the draws outlive the world, whose components may still use them while they shut down.
    engine::MemoryKeyValueStore store;
    engine::Random random;
    // Declared before the parts that are built with a reference to it, and so destroyed after
    // them.
    engine::World world;
    engine::PhysicsWorld physics{world};
    platform::HeadlessAudio audio{world};
    headless::ScriptedInput input{world};
    engine::SceneLoader loader{world};
    std::unique_ptr<AutoplayBot> bot;
    bool loaded = false;
};

TEST(BotPlaysTheShippedGame, ThroughTheTutorialAndOnFromTheMenu) {
    ShippedGame game(5);
    ASSERT_TRUE(game.loaded);
    // 36000 frames of 1/60 s are ten minutes of play. On a timeout the message says what the bot
    // was doing.
    ASSERT_TRUE(game.PlayLevels(3, 60 * 60 * 10)) << "stuck " << game.bot->activity();
    const AutoplayBot::Tally& tally = game.bot->tally();
    EXPECT_EQ(tally.levels, 3);
    EXPECT_EQ(tally.won + tally.lost, 3);
    EXPECT_GE(tally.won, 1);
    EXPECT_EQ(tally.modes.at("Mode_0"), 3);
    // An empty store starts the game at level 0 and a lost level does not advance it, so the
    // stored level equals the number of wins.
    EXPECT_EQ(User_Ctrl::instance->userData.gameLevel, tally.won);
    EXPECT_EQ(game.bot->tapLag(), 0) << "the touch input reads the finger before the game manager's frame";
}

TEST(BotPlaysTheShippedGame, WinsADragForceLevel) {
    // A player who has won twenty levels and bought six upgrades on the way: the next row of the shipped table is
    // the first drag force level.
    ShippedGame game(11, R"({"money":50,"diamond":0,"experience":0,"userLevel":2,"helmetLevel":2,"gloveLevel":2,)"
                         R"("unlockItemIndex":0,"gameLevel":20,"cityLevel":0,"haveVoice":true,"haveShake":true,)"
                         R"("alreadRate":false,"isDontBackToCity":false})");
    ASSERT_TRUE(game.loaded);
    ASSERT_TRUE(game.PlayLevels(1, 60 * 60 * 5)) << "stuck " << game.bot->activity();
    const AutoplayBot::Tally& tally = game.bot->tally();
    // `at` throws when the mode was never played, which GoogleTest reports as a failure, so a
    // changed level table shows up here.
    EXPECT_EQ(tally.modes.at("Mode_2"), 1);
    EXPECT_EQ(tally.won, 1);
    // The win moves the game from level 20 to 21.
    EXPECT_EQ(User_Ctrl::instance->userData.gameLevel, 21);
}

}  // namespace
