/*
 * Drives the in-level interface through simulated frames and compares what its widgets show with
 * worked-out numbers: hit point bars, damage hints, top displays, level progress and round dots. A
 * test builds a fresh InterfaceWorld, calls methods on game.ui, advances the clock with game.Step
 * and then reads fills, texts, sprites, positions or scales from the node tree. Rows of bars and
 * dots have to be created before they are indexed. The literal step counts assume a frame of 0.04
 * s, so that 16 frames make 0.64 s; another kFrame would break them, while counts taken from
 * FramesFor would adapt.
 */
#include "tests/ui/UiManagerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using engine::Color;
using engine::Node;
using engine::Vector2;
using ui_test::InterfaceWorld;
using ui_test::kFrame;

namespace {

// Frames that cover `seconds`, plus one for the rounding of the clock.
int FramesFor(float seconds) { return static_cast<int>(std::ceil(seconds / kFrame)) + 1; }

// Fixture for the bars and the damage hints. The lookups below index hpProgresses without a bounds
// check, so a test must create enough bars before it uses them.
class RoundBars : public testing::Test {
protected:
    RoundBars() {
        // The template bar's parent is the strip that slides. Its width is read once here and
        // serves as the unit for bar spacing and strip positions, so it would go stale if a test
        // resized the strip.
        Node* bar = game.Element("Game_Panel", "Hp_Progress");
        strip = bar->parent()->GetComponent<engine::RectTransform>();
        width = strip->rect().width();
    }

    engine::Image* Main(int index) {
        return Public_Ctrl::GetChild<engine::Image>(game.ui->hpProgresses[index]->node(), "HpProgress_Image");
    }
    // The trailing fill, which keeps showing the lost hit points for a while after the main fill
    // has dropped.
    engine::Image* Vice(int index) {
        return Public_Ctrl::GetChild<engine::Image>(game.ui->hpProgresses[index]->node(), "ViceHpProgress_Image");
    }
    engine::Text* Number(int index) {
        return Public_Ctrl::GetChild<engine::Text>(game.ui->hpProgresses[index]->node(), "HpRate_Text");
    }
    // The active hints in the order they were first made.
    std::vector<engine::Text*> Hints() {
        std::vector<engine::Text*> hints;
        Node* holder = game.Element("Prefab", "Hint_Text")->parent();
        for (int i = 0; i < holder->childCount(); ++i) {
            Node* child = holder->GetChild(i);
            // The template sits under the same parent as its copies, and finished hints are kept
            // for reuse as inactive nodes, so both have to be skipped to count the hints on
            // screen.
            if (child != game.Element("Prefab", "Hint_Text") && child->activeSelf()) {
                hints.push_back(child->GetComponent<engine::Text>());
            }
        }
        return hints;
    }

    InterfaceWorld game;
    engine::RectTransform* strip = nullptr;
    float width = 0;
};

}  // namespace

// ---- Bars ----

TEST_F(RoundBars, AreBuiltFullSideBySideWithTheStripParkedOneBarToTheRight) {
    // With a zero width every bar and strip position would coincide and the comparisons below
    // would prove nothing.
    ASSERT_GT(width, 0);
    game.ui->CreatRoundHpProgresses(3);
    ASSERT_EQ(game.ui->hpProgresses.size(), 3u);
    // Bar i sits at width * i inside the strip, so a strip at +width puts bar 0 one bar to the
    // right, and a strip at -width * i brings bar i to zero.
    EXPECT_EQ(strip->anchoredPosition(), Vector2(width, 0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(game.ui->hpProgresses[i]->anchoredPosition(), Vector2(width * i, 320)) << i;
        EXPECT_TRUE(game.ui->hpProgresses[i]->node()->activeInHierarchy());
        EXPECT_FLOAT_EQ(Main(i)->fillAmount(), 1);
        EXPECT_FLOAT_EQ(Vice(i)->fillAmount(), 1);
    }
    EXPECT_EQ(game.ctrl->PoolCount("Things", "hp_Progress"), 3);

    // A second call replaces the row instead of adding to it: the size becomes 1, not 4.
    game.ui->CreatRoundHpProgresses(1);
    EXPECT_EQ(game.ui->hpProgresses.size(), 1u);
}

TEST_F(RoundBars, TheStripSlidesTheRoundsBarIntoViewOverPointOneSixSeconds) {
    game.ui->CreatRoundHpProgresses(3);
    game.ui->MoveRoundHpProgressCase(0);
    // Starting the slide moves nothing by itself; the position changes with the frames that
    // follow.
    EXPECT_EQ(strip->anchoredPosition(), Vector2(width, 0));
    // Two frames are 0.08 s, half of the 0.16 s slide, so the strip is halfway between width and
    // 0.
    game.Step(2);
    EXPECT_NEAR(strip->anchoredPosition().x, width / 2, 1e-2f);
    // Five frames in total, one more than the four needed, so clock rounding cannot leave the
    // slide short of its end.
    game.Step(3);
    EXPECT_EQ(strip->anchoredPosition(), Vector2(0, 0));

    game.ui->MoveRoundHpProgressCase(2);
    game.Step(5);
    EXPECT_EQ(strip->anchoredPosition(), Vector2(-2 * width, 0));
}

TEST_F(RoundBars, InitSetsBothFillsAndTheNumber) {
    game.ui->CreatRoundHpProgresses(2);
    // The two fills get different values below 1, so the checks fail if Init resets just one of
    // them.
    Main(1)->SetFillAmount(0.2f);
    Vice(1)->SetFillAmount(0.4f);
    // The second argument is the fill and the third the number; the text shows 250 although the
    // fill is 1, so neither is derived from the other.
    game.ui->InitRoundHpProgresses(1, 1, 250);
    EXPECT_FLOAT_EQ(Main(1)->fillAmount(), 1);
    EXPECT_FLOAT_EQ(Vice(1)->fillAmount(), 1);
    EXPECT_EQ(Number(1)->text, "250");
}

TEST_F(RoundBars, AStrikeDropsTheMainFillAtOnceAndTheTrailingFillAfterAPause) {
    game.ui->CreatRoundHpProgresses(2);
    // 75 of 100 hit points give a fill of 0.75. The damage argument of 0 makes no hint, whatever
    // the hit points lost.
    game.ui->SetRoundHpProgresses(1, 100, 75, {0, 0}, 0, "");
    EXPECT_FLOAT_EQ(Main(1)->fillAmount(), 0.75f);
    EXPECT_EQ(Number(1)->text, "75");
    EXPECT_TRUE(Hints().empty());
    // Paused for 0.64 s ...
    for (int frame = 0; frame < 16; ++frame) {
        // The check comes before the step, so it covers 0 to 15 elapsed frames; the sixteenth step
        // completes the pause.
        EXPECT_FLOAT_EQ(Vice(1)->fillAmount(), 1) << frame;
        game.Step();
    }
    // ... then one whole bar per second: 0.25 in 0.25 s.
    game.Step(3);
    EXPECT_GT(Vice(1)->fillAmount(), 0.75f);
    EXPECT_LT(Vice(1)->fillAmount(), 1);
    // Three frames of draining are 0.12 s, so about 0.88 is left. The tolerance of 0.041 is
    // roughly one frame of drain, which allows the drain to start a frame earlier or later.
    EXPECT_NEAR(Vice(1)->fillAmount(), 1 - 0.25f * 0.5f, 0.041f);
    game.Step(FramesFor(0.25f));
    EXPECT_FLOAT_EQ(Vice(1)->fillAmount(), 0.75f);
    EXPECT_FLOAT_EQ(Vice(0)->fillAmount(), 1);
}

TEST_F(RoundBars, AStrikeWithinThePauseRestartsIt) {
    game.ui->CreatRoundHpProgresses(1);
    game.ui->SetRoundHpProgresses(0, 100, 75, {0, 0}, 0, "");
    game.Step(10);
    game.ui->SetRoundHpProgresses(0, 100, 50, {0, 0}, 0, "");
    // 25 frames have passed since the first strike, well beyond its 16-frame pause, but just 15
    // since the second. A fill still at 1 shows that the pause was counted anew.
    game.Step(15);
    EXPECT_FLOAT_EQ(Vice(0)->fillAmount(), 1);
    // Two frames finish the pause with one to spare, then the drain from 1 to 0.5 takes 0.5 s.
    game.Step(2 + FramesFor(0.5f));
    EXPECT_FLOAT_EQ(Vice(0)->fillAmount(), 0.5f);
}

TEST_F(RoundBars, AllRoundsShareOneDrainSoANewDrainStopsAnOlderOne) {
    game.ui->CreatRoundHpProgresses(2);
    game.ui->SetRoundHpProgresses(0, 100, 0, {0, 0}, 0, "");
    // The second strike lands while the first is still paused, at frame 5 of 16.
    game.Step(5);
    game.ui->SetRoundHpProgresses(1, 100, 90, {0, 0}, 0, "");
    // Covers the second pause of 0.64 s and a drain of 0.1 s with room to spare. Bar 0 starts
    // draining at frame 16 and is halted when bar 1's drain begins near frame 21, so it loses
    // about 5 × 0.04 = 0.2.
    game.Step(FramesFor(0.64f + 0.2f) + 5);
    const float stopped = Vice(0)->fillAmount();
    // Below 1 shows that the older drain had begun, so a new strike does not cancel it at once;
    // above 0.5 shows that it was cut off on its way to 0.
    EXPECT_GT(stopped, 0.5f);
    EXPECT_LT(stopped, 1);
    EXPECT_FLOAT_EQ(Vice(1)->fillAmount(), 0.9f);
    // 40 frames are 1.6 s, longer than the rest of bar 0's drain would need, so a drain that was
    // still running would show.
    game.Step(40);
    EXPECT_FLOAT_EQ(Vice(0)->fillAmount(), stopped);
}

TEST_F(RoundBars, HitPointsAreClampedAndUnknownRoundsIgnored) {
    game.ui->CreatRoundHpProgresses(2);
    // The fill is clamped to the range 0 to 1, but the number shows the value as passed: 130 here
    // and -5 for the other bar.
    game.ui->SetRoundHpProgresses(0, 100, 130, {0, 0}, 0, "");
    EXPECT_FLOAT_EQ(Main(0)->fillAmount(), 1);
    EXPECT_EQ(Number(0)->text, "130");
    game.ui->SetRoundHpProgresses(1, 100, -5, {0, 0}, 0, "");
    EXPECT_FLOAT_EQ(Main(1)->fillAmount(), 0);

    // Rounds 2 and -1 lie just outside a row of two. The damage of 5 would produce a hint if
    // either call were accepted.
    game.ui->SetRoundHpProgresses(2, 100, 10, {0, 0}, 5, "good");
    game.ui->SetRoundHpProgresses(-1, 100, 10, {0, 0}, 5, "good");
    game.ui->InitRoundHpProgresses(7, 1, 10);
    EXPECT_TRUE(Hints().empty());
    EXPECT_EQ(Number(1)->text, "-5");
}

TEST_F(RoundBars, BarsFreedWithTheLevelsThingsAreNoLongerTouched) {
    game.ui->CreatRoundHpProgresses(2);
    // Frees the bars behind the interface's back. From here on the test looks at hints alone,
    // because Main, Vice and Number would reach for bars that are gone.
    game.ctrl->DestroyClass("Things");
    game.ui->SetRoundHpProgresses(0, 100, 50, {0, 0}, 10, "perfect");
    game.ui->InitRoundHpProgresses(1, 1, 10);
    // 30 frames are 1.2 s, more than the 0.64 s pause plus the 0.5 s a drain to half would take,
    // so a drain started on a freed bar would have run within the test.
    game.Step(30);
    EXPECT_TRUE(Hints().empty());
}

// ---- Damage hints ----

TEST_F(RoundBars, TheDamageHintTakesItsSizeColourAndRiseFromTheJudgement) {
    // A colour with some transparency, to see the hint turn opaque at the end.
    game.ui->sundries.colorGroup.colorPacks.insert(game.ui->sundries.colorGroup.colorPacks.begin(),
                                                   ColorPack{"red", {1, 0, 0, 0.5f}});
    struct Case {
        const char* state;
        int size;
        Color colour;
        float shift;
        // Inclusive bounds for the full rise, which varies from hint to hint; equal bounds of 0
        // mean that the hint stays in place.
        int lowestRise, highestRise;
    };
    const std::vector<Case> cases = {
        {"perfect", 84, {1, 0, 0, 0.5f}, 64, 80, 119},
        {"good", 52, {1, 0, 0, 0.5f}, 32, 60, 79},
        {"fail", 48, Color::White(), 0, 0, 0},
        {"", 48, Color::White(), 0, 0, 0},
    };
    game.ui->CreatRoundHpProgresses(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Refills the bar, so each judgement starts from the same state.
        game.ui->InitRoundHpProgresses(0, 1, 100);
        // The screen position passed in does not move the hint.
        game.ui->SetRoundHpProgresses(0, 100, 63, {999, -999}, 37, c.state);
        std::vector<engine::Text*> hints = Hints();
        // Exactly one also proves that the hint of the previous case has been put away.
        ASSERT_EQ(hints.size(), 1u);
        engine::Text* hint = hints[0];
        const float w = Main(0)->rectTransform()->rect().width();
        // The start is the end of the remaining fill, measured from the bar's centre, less the
        // judgement's shift. With a width of 400 and "perfect" that is -200 + 252 - 64 = -12.
        const Vector2 start(-0.5f * w + 0.63f * w - c.shift, 330);
        EXPECT_EQ(hint->text, "-37");
        EXPECT_EQ(hint->fontSize, c.size);
        EXPECT_EQ(hint->color, c.colour);
        EXPECT_NEAR(glm::distance(hint->rectTransform()->anchoredPosition(), start), 0, 1e-3f);
        EXPECT_EQ(hint->rectTransform()->sizeDelta(),
                  Vector2(static_cast<float>(Public_Ctrl::GetTextWidth(*hint)), static_cast<float>(c.size + 10)));

        game.Step(10);
        // Ten frames are half of the 20-frame rise, so doubling the height gained gives the full
        // rise. A full rise of 90 reads 375 here, and 2 × 45 = 90. The next check requires a whole
        // number.
        const float rise = 2 * (hint->rectTransform()->anchoredPosition().y - 330);
        EXPECT_NEAR(rise, std::round(rise), 1e-2f);
        EXPECT_GE(std::round(rise), c.lowestRise);
        EXPECT_LE(std::round(rise), c.highestRise);
        EXPECT_FLOAT_EQ(hint->rectTransform()->anchoredPosition().x, start.x);
        EXPECT_EQ(hint->color, c.colour);
        // The last 0.32 s move the colour to full opacity.
        game.Step(6);
        // Frame 16 is 0.64 s, halfway through the change from 0.48 s to 0.8 s: an alpha of 0.5 has
        // become 0.75, while white stays at 1.
        EXPECT_NEAR(hint->color.a, c.colour.a + (1 - c.colour.a) * 0.5f, 1e-3f);
        EXPECT_EQ(hint->color.r, c.colour.r);
        // Frame 20 ends the rise, and the height must match the one predicted at the halfway
        // point.
        game.Step(4);
        EXPECT_NEAR(hint->rectTransform()->anchoredPosition().y, 330 + std::round(rise), 1e-2f);
        // Two more frames give the finished hint time to be deactivated before the next case
        // begins.
        game.Step(2);
        EXPECT_TRUE(Hints().empty());
    }
    // One hint at a time: the pool kept a single text.
    EXPECT_EQ(game.ctrl->PoolCount("Scene", "Hint"), 1);
}

TEST_F(RoundBars, SeveralHintsRiseAtOnce) {
    game.ui->CreatRoundHpProgresses(1);
    game.ui->SetRoundHpProgresses(0, 100, 80, {0, 0}, 20, "good");
    // After 0.2 s the first hint is still rising, so the second strike cannot reuse its text and
    // the pool has to grow to two.
    game.Step(5);
    game.ui->SetRoundHpProgresses(0, 100, 60, {0, 0}, 20, "good");
    EXPECT_EQ(Hints().size(), 2u);
    EXPECT_EQ(game.ctrl->PoolCount("Scene", "Hint"), 2);
}

TEST_F(RoundBars, AHintIsSizedForItsTextAndPlaced) {
    engine::Text* hint = game.ui->CreateHint("+12", 40, {10, 20});
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text, "+12");
    EXPECT_EQ(hint->fontSize, 40);
    EXPECT_EQ(hint->rectTransform()->anchoredPosition(), Vector2(10, 20));
    const float textWidth = static_cast<float>(Public_Ctrl::GetTextWidth(*hint));
    EXPECT_GT(textWidth, 0);
    // A hint made directly is 10 wider than its text, whereas one made by a strike has the bare
    // text width. The height is the font size plus 10 in both.
    EXPECT_EQ(hint->rectTransform()->sizeDelta(), Vector2(10 + textWidth, 50));
    EXPECT_EQ(hint->node()->parent(), game.Element("Prefab", "Hint_Text")->parent());
}

// ---- Top displays ----

TEST(TopPanel, ShowsExactlyTheDisplaysOfTheMode) {
    InterfaceWorld game;
    Node* single = game.Element("Game_Panel", "RoundLevel_Case");
    Node* segments = game.Element("Game_Panel", "RoundLevel_Case_1");
    Node* meter = game.Element("Game_Panel", "Force_Progress");
    Node* initLabel = game.Child("Game_Panel", "Force_Progress", "InitValue_Case");
    Node* maxLabel = game.Child("Game_Panel", "Force_Progress", "MaxValue_Case");
    // Unchanged means that the two labels keep the states set before the call, which matters for
    // modes that hide the meter holding them.
    enum Label { Hidden, Shown, Unchanged };
    struct Case {
        const char* name;
        bool single, segments, meter;
        Label labels;
    };
    // Names are matched whole and with their case: "mode_0" and the empty name show none of the
    // three displays.
    const std::vector<Case> cases = {
        {"Mode_0", true, false, true, Shown},       {"Mode_0_1", false, true, true, Hidden},
        {"Mode_0_2", true, false, true, Shown},     {"Plus", true, false, true, Hidden},
        {"Mode_1", true, false, false, Unchanged},  {"Mode_0_Plus", false, false, false, Unchanged},
        {"mode_0", false, false, false, Unchanged}, {"", false, false, false, Unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        single->SetActive(true);
        segments->SetActive(true);
        meter->SetActive(true);
        // The labels start in opposite states so that the outcomes can be told apart: Hidden turns
        // the first off, Shown turns the second on, and Unchanged leaves one on and one off.
        initLabel->SetActive(true);
        maxLabel->SetActive(false);
        game.ui->RefreshHandCircleCase({0, 0}, {10, 10}, 100, -1, Color::Clear());
        game.ui->SetTopPanel(c.name);
        EXPECT_EQ(single->activeSelf(), c.single);
        EXPECT_EQ(segments->activeSelf(), c.segments);
        EXPECT_EQ(meter->activeSelf(), c.meter);
        EXPECT_FALSE(game.ui->handCircleCase->activeSelf());
        EXPECT_EQ(initLabel->activeSelf(), c.labels == Shown || c.labels == Unchanged);
        EXPECT_EQ(maxLabel->activeSelf(), c.labels == Shown);
    }
}

// ---- Single-bar level progress ----

class LevelProgress : public testing::Test {
protected:
    engine::Text* Label(const char* point) {
        return Public_Ctrl::GetChild<engine::Text>(game.Child("Game_Panel", "RoundLevel_Case", point), "Text");
    }
    engine::Image* Next() {
        return game.ChildAs<engine::Image>("Game_Panel", "RoundLevel_Case", "NextRoundPoint_Case");
    }
    engine::Image* Bar() { return game.ChildAs<engine::Image>("Game_Panel", "RoundLevel_Case", "Progress_Image"); }
    // A missing sprite reads as an empty name, which equals neither look, so a check fails cleanly
    // instead of dereferencing null.
    std::string NextLook() { return Next()->sprite ? Next()->sprite->name : std::string(); }

    InterfaceWorld game;
    const std::string on = "ui/sprites/point_on";
    const std::string off = "ui/sprites/point_off";
};

TEST_F(LevelProgress, ShowsBothLevelsWithTwoDigitsTheFillAndTheNextPoint) {
    struct Case {
        int level;
        float fill;
        const char* current;
        const char* next;
        bool lit;
    };
    // Two digits are a minimum width, so 7 becomes "07" and 123 stays "123". The next point lights
    // at a fill of exactly 1; 0.999 is not enough.
    const std::vector<Case> cases = {
        {7, 0.5f, "07", "08", false},   {10, 1, "10", "11", true}, {123, 0, "123", "124", false},
        {0, 0.999f, "00", "01", false}, {9, 1, "09", "10", true},
    };
    for (const Case& c : cases) {
        game.ui->RefreshRoundLevelCase(c.level, c.fill);
        EXPECT_EQ(Label("CurrentRoundPoint_Case")->text, c.current);
        EXPECT_EQ(Label("NextRoundPoint_Case")->text, c.next);
        EXPECT_FLOAT_EQ(Bar()->fillAmount(), c.fill);
        EXPECT_EQ(NextLook(), c.lit ? on : off) << c.level;
    }
}

TEST_F(LevelProgress, FillingToTheEndTakesTheDifferenceInSecondsThenLightsAndPulsesTheNextPoint) {
    game.ui->RefreshRoundLevelCase(3, 0.6f);
    game.ui->ChangeRoundLevelProgressPerformance(1);
    // Growing from 0.6 to 1 takes 0.4 s, so after 0.2 s the fill is at 0.8 and the next point is
    // still off.
    game.Step(5);
    EXPECT_NEAR(Bar()->fillAmount(), 0.8f, 1e-3f);
    EXPECT_EQ(NextLook(), off);
    // Eleven frames in total, one beyond the ten that the fill needs.
    game.Step(6);
    EXPECT_FLOAT_EQ(Bar()->fillAmount(), 1);
    EXPECT_EQ(NextLook(), on);
    // 1 + 0.32 × (1 − cos 6x): about 1.64 near the middle of the 0.48 s pulse.
    game.Step(5);
    EXPECT_GT(Next()->node()->localScale().x, 1.57f);
    // The peak is 1 + 0.32 × 2 = 1.64, so the upper bound leaves room for rounding and nothing
    // else.
    EXPECT_LT(Next()->node()->localScale().x, 1.641f);
    // Runs past the end of the pulse; the scale must return to exactly 1, not just close to it.
    game.Step(8);
    EXPECT_EQ(Next()->node()->localScale(), engine::Vector3(1, 1, 1));
}

TEST_F(LevelProgress, ANonGrowingFillSettlesAtOnce) {
    game.ui->RefreshRoundLevelCase(3, 0.6f);
    // A target below the present fill is applied within the call, so no frame is stepped before
    // the checks.
    game.ui->ChangeRoundLevelProgressPerformance(0.3f);
    EXPECT_FLOAT_EQ(Bar()->fillAmount(), 0.3f);
    EXPECT_EQ(NextLook(), off);

    game.ui->RefreshRoundLevelCase(3, 1);
    // The refresh has already lit the point, so its sprite is removed to prove that the second
    // call sets it, even when the target equals the present fill.
    Next()->sprite = nullptr;
    game.ui->ChangeRoundLevelProgressPerformance(1);
    EXPECT_EQ(NextLook(), on);
}

// ---- Three-segment level progress ----

class SegmentProgress : public testing::Test {
protected:
    // Segments count from 0 but points from 1, so segment k ends at point k + 1.
    engine::Image* Segment(int k) {
        return game.ChildAs<engine::Image>("Game_Panel", "RoundLevel_Case_1", "Progress_Image",
                                           "Round_Progress_" + std::to_string(k));
    }
    engine::Image* Point(int k) {
        return game.ChildAs<engine::Image>("Game_Panel", "RoundLevel_Case_1",
                                           "RoundPoint_" + std::to_string(k) + "_Case");
    }
    bool Lit(int k) { return Point(k)->sprite && Point(k)->sprite->name == "ui/sprites/point_on"; }

    InterfaceWorld game;
};

TEST_F(SegmentProgress, RefreshSetsTheSegmentsAndLightsPointsByTheirOwnTest) {
    struct Case {
        float fill;
        // Each segment covers 0.3333 of the level. A fill of 0.5 gives 1 for the first, (0.5 -
        // 0.3333) / 0.3333 = 0.50015 for the second and 0 for the third.
        float segments[3];
        // Lighting does not wait for a full segment. At 0.2 the first point is lit because 0.2 <
        // 0.60006; at 0.8 the third is not, because 0.8 > 0.40024.
        bool lit[3];
    };
    // A point is lit when F is below its own segment's fill before clamping.
    const std::vector<Case> cases = {
        {0, {0, 0, 0}, {false, false, false}},
        {0.2f, {0.60006f, 0, 0}, {true, false, false}},
        {0.5f, {1, 0.50015f, 0}, {true, true, false}},
        {0.8f, {1, 1, 0.40024f}, {true, true, false}},
        {1, {1, 1, 1}, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        // Enlarges one point beforehand, as an interrupted pulse might, so the scale check proves
        // that a refresh resets it.
        Point(2)->node()->SetLocalScale(engine::Vector3(2, 2, 2));
        game.ui->RefreshRoundLevelCase_1(4, c.fill);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(Segment(k)->fillAmount(), c.segments[k], 1e-4f) << k;
            EXPECT_EQ(Lit(k + 1), c.lit[k]) << k + 1;
            EXPECT_EQ(Point(k + 1)->node()->localScale(), engine::Vector3(1, 1, 1));
        }
        // The last point carries the number of the next level, 4 + 1.
        EXPECT_EQ(game.ChildAs<engine::Text>("Game_Panel", "RoundLevel_Case_1", "Text", "RoundPoint_3_Case")->text,
                  "5");
    }
}

TEST_F(SegmentProgress, AnimatesSegmentAfterSegment) {
    game.ui->RefreshRoundLevelCase_1(1, 0);
    game.ui->ChangeRoundLevel_1ProgressPerformance(1, 0.5f);
    // Segment 0 runs to 1 over 0.333 s.
    game.Step(4);
    // Four frames are 0.16 s of the 0.333 s run, so the first segment is a little under half full
    // and the second has not started.
    EXPECT_NEAR(Segment(0)->fillAmount(), 0.16f / 0.333f, 1e-3f);
    EXPECT_FLOAT_EQ(Segment(1)->fillAmount(), 0);
    // Nine frames are 0.36 s, just past the end of the first segment, early enough to catch its
    // point while it is still enlarged.
    game.Step(5);
    EXPECT_FLOAT_EQ(Segment(0)->fillAmount(), 1);
    EXPECT_TRUE(Lit(1));
    EXPECT_GT(Point(1)->node()->localScale().x, 1);
    // Then segment 1 to (0.5 − 0.333) / 0.333 over that share of 0.3333 s; segment 2 settles at 0.
    game.Step(FramesFor(0.5015f * 0.3333f) + 12);
    EXPECT_NEAR(Segment(1)->fillAmount(), 0.167f / 0.333f, 1e-5f);
    // When animated, a partly filled segment leaves its point off. A plain refresh at the same 0.5
    // would light point 2, so the two paths must not be expected to agree.
    EXPECT_FALSE(Lit(2));
    EXPECT_FLOAT_EQ(Segment(2)->fillAmount(), 0);
    EXPECT_FALSE(Lit(3));
    EXPECT_EQ(Point(1)->node()->localScale(), engine::Vector3(1, 1, 1));
}

TEST_F(SegmentProgress, LaterSegmentsRunOnlyPastTheirThresholds) {
    struct Case {
        int state;
        float fill;
        float segments[3];
        bool lit[3];
    };
    // With state 0 the first segment stops at 0.2 / 0.333 = 0.6006. With state 2 it runs to full
    // even at 0.1, and at 0.4 the second fills completely although its plain share would be about
    // 0.2.
    const std::vector<Case> cases = {
        {0, 0.2f, {0.6006f, 0, 0}, {false, false, false}},
        // A second round marks segment 1 as full, but it only runs above a third of the level.
        {2, 0.1f, {1, 0, 0}, {true, false, false}},
        {2, 0.4f, {1, 1, 0}, {true, true, false}},
        {3, 1, {1, 1, 1}, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.fill);
        // Empties all three segments, because a target not above the present fill would settle
        // without running.
        game.ui->RefreshRoundLevelCase_1(1, 0);
        game.ui->ChangeRoundLevel_1ProgressPerformance(c.state, c.fill);
        // Three segments take a third of a second each, and the 12 extra frames add 0.48 s for
        // whatever is still finishing.
        game.Step(FramesFor(1.0f) + 12);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(Segment(k)->fillAmount(), c.segments[k], 1e-3f) << k;
            EXPECT_EQ(Lit(k + 1), c.lit[k]) << k + 1;
        }
    }
}

TEST_F(SegmentProgress, TargetsNotAboveTheFillsSettleAtOnce) {
    game.ui->RefreshRoundLevelCase_1(1, 1);
    // Every target equals its present fill, so the results are read without stepping a frame.
    game.ui->ChangeRoundLevel_1ProgressPerformance(3, 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(Segment(k)->fillAmount(), 1) << k;
        EXPECT_TRUE(Lit(k + 1)) << k + 1;
        // Nothing grew, so nothing pulses.
        EXPECT_EQ(Point(k + 1)->node()->localScale(), engine::Vector3(1, 1, 1));
    }
}

// ---- Round dots ----

class RoundDots : public testing::Test {
protected:
    // A dot is lit when its first child is active; the dot's own node stays visible either way.
    bool Lit(int i) { return game.ui->roundPoints[i]->node()->GetChild(0)->activeSelf(); }
    Node* Burst() { return game.Child("Game_Panel", "Round_Case", "RoundPoint_Particle"); }

    InterfaceWorld game;
};

TEST_F(RoundDots, OneDotPerRoundPlusOneCentredWithTheFirstLit) {
    game.ui->SetRoundPointCount(3);
    ASSERT_EQ(game.ui->roundPoints.size(), 4u);
    // Three rounds give four dots spaced 64 apart and centred on 0, so the first is at -64 × 3 / 2
    // = -96. The two end dots are larger than those between them.
    const std::vector<float> xs = {-96, -32, 32, 96};
    const std::vector<float> sides = {40, 32, 32, 40};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(game.ui->roundPoints[i]->anchoredPosition(), Vector2(xs[i], 0)) << i;
        EXPECT_EQ(game.ui->roundPoints[i]->sizeDelta(), Vector2(sides[i], sides[i])) << i;
        EXPECT_EQ(Lit(i), i == 0) << i;
        EXPECT_EQ(game.ui->roundPoints[i]->node()->parent(), game.Element("Prefab", "RoundPoint_Case")->parent());
    }
}

TEST_F(RoundDots, NextLightsTheFirstUnlitDotWithABurstThatEndsInRealTime) {
    game.ui->SetRoundPointCount(3);
    // With game time stopped, the burst can end only if it is timed by the real clock.
    game.world().SetTimeScale(0);
    for (int round = 1; round <= 3; ++round) {
        game.ui->NextRoundPoint();
        // Dot 0 is lit from the start, so after call number `round` the dots 0 to `round` are lit.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Lit(i), i <= round) << round << " " << i;
        EXPECT_TRUE(Burst()->activeSelf());
        EXPECT_NEAR(glm::distance(Burst()->position(), game.ui->roundPoints[round]->node()->position()), 0, 1e-3f);
        game.Step(FramesFor(0.8f));
        EXPECT_FALSE(Burst()->activeSelf());
    }
    // All four dots are lit by now, so a further call finds nothing to light and must not start a
    // burst.
    game.ui->NextRoundPoint();
    EXPECT_FALSE(Burst()->activeSelf());
}

TEST_F(RoundDots, ClearingHidesEveryDotAndANewRowReusesThem) {
    game.ui->SetRoundPointCount(3);
    game.ui->NextRoundPoint();
    std::vector<Node*> dots;
    // The nodes are noted first because clearing empties roundPoints, while the hidden dots live
    // on in the pool.
    for (engine::RectTransform* dot : game.ui->roundPoints) dots.push_back(dot->node());
    game.ui->ClearRoundPoint();
    EXPECT_TRUE(game.ui->roundPoints.empty());
    for (Node* dot : dots) EXPECT_FALSE(dot->activeSelf());

    // One round needs two dots, at -32 and 32. Dot 1 was lit in the earlier row, so reuse has to
    // switch it off again.
    game.ui->SetRoundPointCount(1);
    ASSERT_EQ(game.ui->roundPoints.size(), 2u);
    EXPECT_TRUE(Lit(0));
    EXPECT_FALSE(Lit(1));
    EXPECT_EQ(game.ui->roundPoints[1]->anchoredPosition(), Vector2(32, 0));
    // Still four: the shorter row took its dots from the pool and created none.
    EXPECT_EQ(game.ctrl->PoolCount("Ui", "RoundPoint_Case"), 4);
}
