/*
 * Tests the money and diamond counters, the level label and the two experience bars of the
 * interface against the shipped panels. Each test builds a `GameUiWorld`, calls a `UiManager`
 * method, steps frames of 0.04 s and reads the texts, fills, icons and events that result.
 * Durations are turned into frame numbers by `FrameOf`, so the expected values follow from the
 * frame length. Setting the time scale to 0 or a small value separates what runs in real time from
 * what runs in game time. A table of counter descriptions lets the same checks run for both
 * counters.
 */
#include "engine/render/ParticleSystem.h"
#include "engine/resources/Resources.h"
#include "modes/Mode_0.h"
#include "tests/ui/GameUiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using engine::Image;
using engine::Node;
using engine::RectTransform;
using engine::Text;
using ui_test::GameUiWorld;
using ui_test::kFrame;
using ui_test::Shown;

namespace {

// The frame, counted from the call, in which something due `seconds` after it happens.
int FrameOf(float seconds) { return static_cast<int>(std::ceil(seconds / kFrame - 1e-3f)); }

// Steps until `done` holds, at most `limit` frames; the number of frames stepped, or -1.
int FramesUntil(GameUiWorld& ui, const std::function<bool()>& done, int limit = 400) {
    // The condition is tested before the first step, so a result of 0 means it held already.
    for (int frame = 0; frame <= limit; ++frame) {
        if (done()) return frame;
        ui.Step();
    }
    return -1;
}

// The chop mode stands for the mode being played.
Mode_Base& PlayingMode(GameUiWorld& ui) {
    // The component belongs to the world, so the reference is good as long as `ui` lives. Tests
    // use it to plant entries in `roundLocks` and watch which of them the interface removes.
    Mode_0* chop = ui.world().CreateNode("Mode")->AddComponent<Mode_0>();
    ui.game->mode = chop;
    return *chop;
}

// `std::stoi` reads leading digits and throws on text without any, so use this once a counter has
// written its number. A missing element gives -1, which no tested counter value equals.
int TextNumber(const Text* text) { return text ? std::stoi(text->text) : -1; }

// Describes one counter: the names of its elements, the name its running roll has in the
// scheduler, and calls that set, roll and burst it.
struct CounterElements {
    const char* caseName;
    const char* textName;
    const char* task;
    std::function<void(UiManager&, int)> set;
    std::function<void(UiManager&, int, float)> roll;
    std::function<void(UiManager&)> burst;
};

const std::vector<CounterElements>& Counters() {
    // Built once and kept for the whole run, so tests can hold references to its entries.
    static const std::vector<CounterElements> counters = {
        {"Money_Case", "Money_Text", "ChangeMoneyKeepTimeToDo", [](UiManager& ui, int v) { ui.ChangeMoneyCase(v); },
         [](UiManager& ui, int v, float t) { ui.ChangeMoneyPerformance(v, t); },
         [](UiManager& ui) { ui.PlayCoinParticle(); }},
        {"Diamond_Case", "Diamond_Text", "ChangeDiamondKeepTimeToDo",
         [](UiManager& ui, int v) { ui.ChangeDiamondCase(v); },
         [](UiManager& ui, int v, float t) { ui.ChangeDiamondPerformance(v, t); },
         [](UiManager& ui) { ui.PlayDiamondParticle(); }},
    };
    return counters;
}

}  // namespace

// ---- The panels' contract with the code ----

TEST(CounterAssets, EveryElementTheCountersAndTheExperienceBarAskForIsThere) {
    GameUiWorld ui;
    for (const char* counter : {"Money_Case", "Diamond_Case"}) {
        EXPECT_NE(ui.ui->ElementAs<RectTransform>("Public_Panel", counter), nullptr) << counter;
        EXPECT_NE(ui.ChildAs<engine::ParticleSystem>("Public_Panel", counter, "Coin_Particle"), nullptr) << counter;
    }
    EXPECT_NE(ui.ChildAs<Text>("Public_Panel", "Money_Case", "Money_Text"), nullptr);
    EXPECT_NE(ui.ChildAs<Text>("Public_Panel", "Diamond_Case", "Diamond_Text"), nullptr);
    EXPECT_NE(ui.ui->ElementAs<Image>("Public_Panel", "ClickHand_Image"), nullptr);
    // The hand has to exist, but it must start out hidden.
    EXPECT_FALSE(Shown(ui.Element("Public_Panel", "ClickHand_Image")));
    for (const char* child : {"Exp_Progress", "Exp_Vice_Progress"})
        EXPECT_NE(ui.ChildAs<Image>("Game_Panel", "Exp_Case", child), nullptr) << child;
    for (const char* child : {"Exp_Text", "Level_Text"})
        EXPECT_NE(ui.ChildAs<Text>("Game_Panel", "Exp_Case", child), nullptr) << child;
    EXPECT_NE(ui.ChildAs<engine::ParticleSystem>("Game_Panel", "Exp_Case", "ExpLogo_Particle"), nullptr);
    EXPECT_NE(ui.Child("Game_Panel", "Force_Progress", "ExpLogo_Image"), nullptr);
    EXPECT_NE(ui.Element("Prefab", "ExpLogo_Image"), nullptr);
}

TEST(CounterAssets, ThePicturesOfThePublicPanelAreShipped) {
    GameUiWorld ui;
    std::vector<Image*> images;
    // Going up from a counter to its parent takes in the images around both counters and not just
    // those of one.
    ui.Element("Public_Panel", "Money_Case")->parent()->GetComponentsInChildren<Image>(images, true);
    // Guards against a search that finds nothing, with which the loop would pass unseen.
    ASSERT_FALSE(images.empty());
    for (const Image* image : images) {
        // An image without a sprite names no texture, so there is no file to look for.
        if (!image->sprite) continue;
        EXPECT_TRUE(engine::Resources::Resolve(image->sprite->texture, {".png"})) << image->sprite->texture;
    }
}

// ---- Counters ----

TEST(Counters, ShowAValueAtOnceAndFitTheirWidthToTheText) {
    for (const CounterElements& counter : Counters()) {
        GameUiWorld ui;
        auto* text = ui.ChildAs<Text>("Public_Panel", counter.caseName, counter.textName);
        auto* rect = ui.ui->ElementAs<RectTransform>("Public_Panel", counter.caseName);
        // Taken before any change, since fitting the text may alter the width but not the height.
        const float height = rect->sizeDelta().y;
        for (int value : {0, 7, 1234, 99999999}) {
            counter.set(*ui.ui, value);
            EXPECT_EQ(text->text, std::to_string(value));
            // The element is as wide as its text plus a fixed 80, so the width has to be worked
            // out again for each value, from one digit to eight.
            EXPECT_FLOAT_EQ(rect->sizeDelta().x, static_cast<float>(Public_Ctrl::GetTextWidth(*text) + 80));
            EXPECT_FLOAT_EQ(rect->sizeDelta().y, height);
        }
        // A measured width of 0 would satisfy the comparison above with a constant 80, so this
        // makes sure the text is really measured.
        EXPECT_GT(Public_Ctrl::GetTextWidth(*text), 0);
    }
}

TEST(Counters, RollUpFromTheValueTheirTextShowsInRealTime) {
    struct Case {
        const char* shown;
        int target;
        int from;  // the value the roll starts from
    };
    // Text that isn't a number as a whole counts as 0: "7x" starts from 0 and not from 7.
    const std::vector<Case> cases = {{"100", 150, 100}, {"0", 40, 0}, {"abc", 30, 0}, {"", 12, 0}, {"7x", 20, 0}};
    for (const CounterElements& counter : Counters()) {
        for (const Case& c : cases) {
            GameUiWorld ui;
            // A paused game does not hold the counters back.
            ui.world().SetTimeScale(0);
            auto* text = ui.ChildAs<Text>("Public_Panel", counter.caseName, counter.textName);
            text->text = c.shown;
            counter.roll(*ui.ui, c.target, 0.4f);
            // The call itself already rewrites the text to the starting value, which also makes it
            // readable for `TextNumber` when it was "abc" or empty.
            EXPECT_EQ(TextNumber(text), c.from) << counter.caseName << " " << c.shown;
            std::vector<int> seen = {TextNumber(text)};
            // The entry at index 0 is the value right after the call, so the index in `seen`
            // equals the number of frames stepped. One extra frame leaves room for the closing
            // step.
            for (int frame = 1; frame <= FrameOf(0.4f) + 1; ++frame) {
                ui.Step();
                seen.push_back(TextNumber(text));
            }
            // p grows by a tenth per frame of 0.04 s.
            for (int frame = 1; frame < FrameOf(0.4f); ++frame) {
                // Rolling from 100 to 150, frame 3 should show 100 + 50 * 3 / 10 = 115. The
                // tolerance of 1 allows for the text holding whole numbers.
                const float expected =
                    static_cast<float>(c.from) + static_cast<float>((c.target - c.from) * frame) / 10.0f;
                EXPECT_NEAR(seen[static_cast<std::size_t>(frame)], expected, 1.0)
                    << counter.caseName << " frame " << frame;
                // The target itself must not show before the time is up.
                EXPECT_LT(seen[static_cast<std::size_t>(frame)], c.target) << counter.caseName << " frame " << frame;
            }
            EXPECT_EQ(seen.back(), c.target) << counter.caseName;
            const auto* rect = ui.ui->ElementAs<RectTransform>("Public_Panel", counter.caseName);
            EXPECT_FLOAT_EQ(rect->sizeDelta().x, static_cast<float>(Public_Ctrl::GetTextWidth(*text) + 80));
        }
    }
}

TEST(Counters, NeverRollDownwards) {
    for (const CounterElements& counter : Counters()) {
        // One target is lower than the value shown and one is equal to it. Both have to appear at
        // once, without leaving a roll in the scheduler.
        for (int target : {150, 200}) {
            GameUiWorld ui;
            auto* text = ui.ChildAs<Text>("Public_Panel", counter.caseName, counter.textName);
            text->text = "200";
            counter.roll(*ui.ui, target, 0.5f);
            EXPECT_EQ(text->text, std::to_string(target)) << counter.caseName;
            EXPECT_FALSE(ui.ctrl->IsRegistered(counter.task)) << counter.caseName;
        }
    }
}

TEST(Counters, ANewRollReplacesTheOneRunningFromTheValueReached) {
    GameUiWorld ui;
    auto* text = ui.ChildAs<Text>("Public_Panel", "Money_Case", "Money_Text");
    text->text = "0";
    ui.ui->ChangeMoneyPerformance(100, 0.4f);
    // Half of the ten frames, so about 50 of 100 is reached.
    ui.Step(5);
    const int reached = TextNumber(text);
    EXPECT_NEAR(reached, 50, 1);
    ui.ui->ChangeMoneyPerformance(60, 0.4f);
    // The second roll takes over from the number on screen, so there is no jump back to 0 or ahead
    // to the first target.
    EXPECT_EQ(TextNumber(text), reached);
    ui.Step(FrameOf(0.4f) + 1);
    // If the first roll were still running, it would go on writing towards 100.
    EXPECT_EQ(text->text, "60");
}

TEST(Counters, EachBurstPlaysOnItsOwnCounter) {
    for (std::size_t played = 0; played < Counters().size(); ++played) {
        // A new world for each burst, so that particles of the previous one can't still be
        // playing.
        GameUiWorld ui;
        Counters()[played].burst(*ui.ui);
        for (std::size_t other = 0; other < Counters().size(); ++other) {
            // Both counters call their particle child "Coin_Particle", so the parent's name is
            // what tells them apart.
            auto* particle =
                ui.ChildAs<engine::ParticleSystem>("Public_Panel", Counters()[other].caseName, "Coin_Particle");
            EXPECT_EQ(particle->isPlaying(), other == played) << Counters()[other].caseName;
        }
    }
}

// ---- Level label ----

TEST(LevelLabel, ShowsTheNextLevelNumberWithTheLanguagesPrefix) {
    struct Case {
        LanguageType language;
        int level;
        const char* shown;
    };
    // Levels are stored from 0 and shown from 1. For `INT_MAX` the number shown no longer fits an
    // int, so the addition has to happen in a wider type.
    const std::vector<Case> cases = {
        {LanguageType::English, 0, "LV1"},   {LanguageType::English, 4, "LV5"},
        {LanguageType::Thai, 9, "LV10"},     {LanguageType::Chinese, 0, "等级1"},
        {LanguageType::Chinese, 4, "等级5"}, {LanguageType::English, INT_MAX, "LV2147483648"},
    };
    for (const Case& c : cases) {
        GameUiWorld ui(c.language);
        ui.ui->SetLevel(c.level);
        EXPECT_EQ(ui.ChildAs<Text>("Game_Panel", "Exp_Case", "Level_Text")->text, c.shown);
    }
}

TEST(LevelLabel, RefreshAppliesPendingLevelUpsAndShowsTheRemainder) {
    GameUiWorld ui;
    User_Ctrl& user = *ui.user;
    const int limit0 = user.LevelExperienceLimit(0);
    const int limit1 = user.LevelExperienceLimit(1);
    user.userData.userLevel = 0;
    // Enough for two level-ups with 35 left over. Each limit is subtracted in turn, so the level
    // goes from 0 to 2 and the label reads 3.
    user.userData.experience = limit0 + limit1 + 35;
    ui.ui->RefreshLevelAndExperience();
    EXPECT_EQ(user.userData.userLevel, 2);
    EXPECT_EQ(user.userData.experience, 35);
    const int limit2 = user.LevelExperienceLimit(2);
    EXPECT_EQ(ui.ChildAs<Text>("Game_Panel", "Exp_Case", "Exp_Text")->text, "35/" + std::to_string(limit2));
    EXPECT_FLOAT_EQ(ui.ChildAs<Image>("Game_Panel", "Exp_Case", "Exp_Progress")->fillAmount(),
                    35.0f / static_cast<float>(limit2));
    EXPECT_EQ(ui.ChildAs<Text>("Game_Panel", "Exp_Case", "Level_Text")->text, "LV3");
}

// ---- Main experience fill ----

TEST(ExperienceFill, WithoutTimeIsSetAtOnceAndClamped) {
    struct Case {
        int target;
        float fill;
    };
    // With a limit of 120, 30 fills a quarter. 240 would be 2 and is held at 1, and -10 is held at
    // 0.
    for (const Case& c : std::vector<Case>{{30, 0.25f}, {0, 0}, {240, 1}, {-10, 0}}) {
        GameUiWorld ui;
        ui.ui->ChangeExperience(0, c.target, 120, 0);
        EXPECT_FLOAT_EQ(ui.ChildAs<Image>("Game_Panel", "Exp_Case", "Exp_Progress")->fillAmount(), c.fill) << c.target;
    }
}

TEST(ExperienceFill, RunsInGameTimeFlashingWhiteAndReportsEachStep) {
    GameUiWorld ui;
    auto* fill = ui.ChildAs<Image>("Game_Panel", "Exp_Case", "Exp_Progress");
    const engine::Color rest = fill->color;
    // The flash can be observed only if the bar's normal colour differs from white.
    ASSERT_NE(rest, engine::Color::White());
    std::vector<float> reported;
    int finished = 0;
    // The running event gets the progress of the animation from 0 to 1, not the fill, which ends
    // at 0.5 here.
    ui.ui->experienceRunningEvenet = [&](float p) { reported.push_back(p); };
    ui.ui->experienceFinishEvenet = [&] { ++finished; };

    // 60 of 120 is a fill of 0.5 over ten frames, so 0.05 per frame.
    ui.ui->ChangeExperience(0, 60, 120, 0.4f);
    EXPECT_EQ(fill->color, engine::Color::White());
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0);

    // Held while the game stands still (the starting call took this frame's step already).
    ui.world().SetTimeScale(0);
    ui.Step();
    const float held = fill->fillAmount();
    EXPECT_NEAR(held, 0.05f, 1e-4f);
    ui.Step(5);
    EXPECT_FLOAT_EQ(fill->fillAmount(), held);
    ui.world().SetTimeScale(1);

    // The first frame after the pause adds nothing, so five frames bring four steps: 0.05 + 4 *
    // 0.05 = 0.25. That is half of the run, so the colour is halfway from white back to normal.
    ui.Step(5);
    EXPECT_NEAR(fill->fillAmount(), 0.25f, 1e-4f);
    EXPECT_NEAR(fill->color.r, (1 + rest.r) / 2, 1e-3f);
    // Four more frames reach 0.45, and the one after them completes the bar.
    ui.Step(4);
    EXPECT_LT(fill->fillAmount(), 0.5f);
    ui.Step();
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.5f);
    EXPECT_NEAR(fill->color.r, rest.r, 1e-5f);
    EXPECT_NEAR(fill->color.g, rest.g, 1e-5f);
    EXPECT_NEAR(fill->color.b, rest.b, 1e-5f);
    // One report for the start and one for each of the ten steps.
    ASSERT_GE(reported.size(), 11u);
    EXPECT_FLOAT_EQ(reported.front(), 0);
    EXPECT_FLOAT_EQ(reported.back(), 1);
    // Equal neighbours are allowed, because paused frames may report the same progress again.
    for (std::size_t i = 1; i < reported.size(); ++i) EXPECT_GE(reported[i], reported[i - 1]);

    // The finish event follows 2 s of real time after the bar, also while the game is paused.
    ui.world().SetTimeScale(0);
    EXPECT_EQ(finished, 0);
    const int frames = FramesUntil(ui, [&] { return finished > 0; });
    // Within the rounding of 50 real-time frames and the countdown's closing step.
    EXPECT_NEAR(frames, FrameOf(2), 2);
    // Another 60 frames are longer than the 2 s wait, so a finish event that repeats would show up
    // here.
    ui.Step(60);
    EXPECT_EQ(finished, 1);
}

TEST(ExperienceFill, AFinishHandlerMayRebindTheEventsItIsCalledFrom) {
    GameUiWorld ui;
    int calls = 0;
    ui.ui->experienceFinishEvenet = [&] {
        ++calls;
        // The handler goes on using its captured `ui` after clearing the event, so the event has
        // to keep a running handler alive until it returns.
        ui.ui->experienceFinishEvenet.Clear();
        ui.ui->experienceRunningEvenet = [](float) {};
    };
    ui.ui->ChangeExperience(0, 10, 100, 0.08f);
    // The bar takes 0.08 s and the wait after it 2 s, 52 frames together, with two more to spare.
    ui.Step(FrameOf(2.08f) + 2);
    EXPECT_EQ(calls, 1);
}

// ---- Pending experience fill ----

TEST(ViceExperience, WithoutIconsIsSetAtOnceOrRunsInRealTime) {
    GameUiWorld ui;
    auto* fill = ui.ChildAs<Image>("Game_Panel", "Exp_Case", "Exp_Vice_Progress");
    auto* text = ui.ChildAs<Text>("Game_Panel", "Exp_Case", "Exp_Text");
    // More than the limit reads as a full bar: the rest belongs to the next level.
    ui.ui->ChangeViceExperience(0, 150, 120, false, 0);
    EXPECT_EQ(text->text, "120/120");
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1);

    ui.world().SetTimeScale(0);
    ui.ui->ChangeViceExperience(12, 72, 120, false, 0.4f);
    EXPECT_EQ(text->text, "12/120");
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.1f);
    // Halfway through the ten frames: 12 + 60 / 2 = 42 points, and 42 / 120 = 0.35.
    ui.Step(5);
    EXPECT_NEAR(std::stoi(text->text), 42, 1);
    EXPECT_NEAR(fill->fillAmount(), 0.35f, 0.01f);
    ui.Step(6);
    EXPECT_EQ(text->text, "72/120");
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.6f);
}

TEST(ViceExperience, SendsOneIconPerThreePointsBetweenThreeAndTwenty) {
    struct Case {
        int from;
        int to;
        int icons;
    };
    // A gain of 6 would give 2 icons and is raised to 3, 42 gives 14, and 90 would give 30 and is
    // cut to 20. The gain counts, not the total: 5 to 47 is 42.
    for (const Case& c :
         std::vector<Case>{{10, 16, 3}, {0, 1, 3}, {0, 30, 10}, {5, 47, 14}, {0, 90, 20}, {0, 1000, 20}}) {
        GameUiWorld ui;
        ui.ui->ChangeViceExperience(c.from, c.to, 120, true, 0);
        EXPECT_EQ(ui.ctrl->PoolCount("UiEffect", "ExpLogo_Image"), c.icons) << c.from << " to " << c.to;
    }
}

TEST(ViceExperience, IconsLeaveATenthApartAndTheFillFollowsTheFirstArrival) {
    GameUiWorld ui;
    std::vector<std::string>& locks = PlayingMode(ui).roundLocks;
    // The second entry is the lock the icons release; "Other" shows that the rest of the list is
    // left alone.
    locks = {"Other", "GetViceExperience"};
    auto* fill = ui.ChildAs<Image>("Game_Panel", "Exp_Case", "Exp_Vice_Progress");
    auto* text = ui.ChildAs<Text>("Game_Panel", "Exp_Case", "Exp_Text");
    Node* burst = ui.Child("Game_Panel", "Exp_Case", "ExpLogo_Particle");
    // Puts the bar at 10 points without icons, so the fill has a known value before the show
    // begins.
    ui.ui->ChangeViceExperience(10, 10, 120, false, 0);
    const float start = fill->fillAmount();

    // Slowed time does not hold the show back.
    ui.world().SetTimeScale(0.1f);
    ui.ui->ChangeViceExperience(10, 16, 120, true, 0);
    ASSERT_EQ(ui.ctrl->PoolCount("UiEffect", "ExpLogo_Image"), 3);
    // The first icon flies 0.5 s and arrives in frame 13. The third leaves 0.2 s later, 5 frames,
    // and arrives in frame 18. The fill starts with the first arrival and needs another 8 frames,
    // up to frame 21.
    const int firstArrival = FrameOf(0.5f);
    const int lastArrival = FrameOf(0.2f) + FrameOf(0.5f);
    const int filled = firstArrival + FrameOf(0.3f);

    std::vector<int> iconsOut;
    std::vector<std::string> texts;
    std::vector<bool> lockHeld;
    std::vector<bool> burstShown;
    // Frame 0 records the state right after the call, so indexes match the frame numbers worked
    // out above. The 12 extra frames reach past the end of the last burst.
    for (int frame = 0; frame <= filled + 12; ++frame) {
        if (frame > 0) ui.Step();
        int out = 0;
        std::vector<Node*> icons;
        ui.Element("Prefab", "ExpLogo_Image")->parent()->ForEachInTree([&](Node& n) {
            // The template has the same name and the same parent as its copies, so it is excluded
            // by address. Inactive copies are icons that have already arrived.
            if (&n != ui.Element("Prefab", "ExpLogo_Image") && n.name() == "ExpLogo_Image" && n.activeSelf()) ++out;
        });
        iconsOut.push_back(out);
        texts.push_back(text->text);
        lockHeld.push_back(locks.size() == 2);
        burstShown.push_back(burst->activeSelf());
    }
    // All three are on their way at once; they arrive one by one.
    EXPECT_EQ(iconsOut[0], 3);
    EXPECT_EQ(iconsOut[static_cast<std::size_t>(firstArrival - 1)], 3);
    EXPECT_EQ(iconsOut[static_cast<std::size_t>(lastArrival)], 0);
    // The text counts only once the first icon is there, and ends at the target.
    for (int frame = 0; frame < firstArrival; ++frame) EXPECT_EQ(texts[static_cast<std::size_t>(frame)], "10/120");
    EXPECT_EQ(texts[static_cast<std::size_t>(filled + 1)], "16/120");
    EXPECT_FLOAT_EQ(fill->fillAmount(), 16.0f / 120);
    EXPECT_FLOAT_EQ(start, 10.0f / 120);
    // The last icon frees the mode, and only that lock.
    EXPECT_TRUE(lockHeld[static_cast<std::size_t>(lastArrival - 1)]);
    EXPECT_FALSE(lockHeld[static_cast<std::size_t>(lastArrival)]);
    EXPECT_EQ(locks, std::vector<std::string>{"Other"});
    // Each arrival bursts; the burst goes away 0.32 s after the last.
    EXPECT_FALSE(burstShown[static_cast<std::size_t>(firstArrival - 1)]);
    EXPECT_TRUE(burstShown[static_cast<std::size_t>(firstArrival)]);
    // Shown up to frame 25 and gone by frame 27. Frame 26 is the boundary itself and is left
    // unchecked.
    EXPECT_TRUE(burstShown[static_cast<std::size_t>(lastArrival + FrameOf(0.32f) - 1)]);
    EXPECT_FALSE(burstShown[static_cast<std::size_t>(lastArrival + FrameOf(0.32f) + 1)]);
}

TEST(ViceExperience, NothingGainedFreesTheLockAndFillsAtOnce) {
    GameUiWorld ui;
    std::vector<std::string>& locks = PlayingMode(ui).roundLocks;
    locks = {"GetViceExperience"};
    ui.ui->ChangeViceExperience(40, 40, 120, true, 0);
    // No icon flies that could release the lock on arrival, so the call has to do it itself, or
    // the round would stay locked.
    EXPECT_TRUE(locks.empty());
    // The minimum of three icons applies to an actual gain, not to a gain of zero.
    EXPECT_EQ(ui.ctrl->PoolCount("UiEffect", "ExpLogo_Image"), 0);
    EXPECT_EQ(ui.ChildAs<Text>("Game_Panel", "Exp_Case", "Exp_Text")->text, "40/120");
    // Without a mode there is no lock to free.
    ui.game->mode = nullptr;
    // Nothing is compared here; the call just has to get by with a null mode.
    ui.ui->ChangeViceExperience(40, 40, 120, true, 0);
}

TEST(ViceExperience, IconsRiseStraightFromTheMeterToTheBarsHeight) {
    // Half the reference width: canvas units are two screen pixels.
    GameUiWorld ui(LanguageType::English, {}, {540, 960});
    ui.ui->ChangeViceExperience(0, 9, 120, true, 0);
    Node* iconTemplate = ui.Element("Prefab", "ExpLogo_Image");
    Node* icon = nullptr;
    iconTemplate->parent()->ForEachInTree([&](Node& n) {
        // Keeps the first active copy found and skips the template, which has the same name.
        if (!icon && &n != iconTemplate && n.name() == "ExpLogo_Image" && n.activeSelf()) icon = &n;
    });
    ASSERT_NE(icon, nullptr);
    // Turns a scene position into canvas units. Adding half the canvas size moves the origin from
    // the centre to the lower-left corner, so the result can be compared with the icon's anchored
    // position.
    const auto canvasPoint = [&](Node* n) {
        return ui.root->InverseTransformPoint(n->position()) +
               engine::Vector3(ui.root->GetComponent<RectTransform>()->rect().size * 0.5f, 0);
    };
    const engine::Vector3 meter = canvasPoint(ui.Child("Game_Panel", "Force_Progress", "ExpLogo_Image"));
    const engine::Vector3 bar = canvasPoint(ui.Child("Game_Panel", "Exp_Case", "Exp_Progress"));
    auto* rect = icon->GetComponent<RectTransform>();
    EXPECT_NEAR(rect->anchoredPosition().x, meter.x, 0.5f);
    EXPECT_NEAR(rect->anchoredPosition().y, meter.y, 0.5f);
    // With meter and bar at nearly the same height, the checks of the rise would pass without any
    // movement.
    ASSERT_GT(std::abs(bar.y - meter.y), 100);
    ui.Step(5);
    // Five frames of 0.04 s into a rise of 0.5 s.
    EXPECT_NEAR(rect->anchoredPosition().x, meter.x, 0.5f);
    EXPECT_NEAR(rect->anchoredPosition().y, meter.y + (bar.y - meter.y) * 0.4f, 0.5f);
    // Completes the 13 frames of the flight. The icon has to end at the bar's height but still at
    // the meter's x, so it goes straight up and doesn't head for the bar's centre.
    ui.Step(FrameOf(0.5f) - 5);
    EXPECT_NEAR(rect->anchoredPosition().x, meter.x, 0.5f);
    EXPECT_NEAR(rect->anchoredPosition().y, bar.y, 0.5f);
}
