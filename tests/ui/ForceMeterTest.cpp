/*
 * Drives the force meter and the drag indicator through game.ui, then reads the results back from
 * the scene: rotations, texts, fills, scales and positions. Each fixture owns an InterfaceWorld,
 * and time moves on only through Step(), one frame being 0.04 s, so an animation of 0.2 s spans
 * five frames. The usual order is a call, a check of the state it leaves at once, some steps, a
 * check partway, and then steps beyond the end to show that the final value holds. The last test
 * compares an interface lacking the game screen with a complete one.
 */
#include "engine/core/Debug.h"
#include "tests/ui/UiManagerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Color;
using engine::Node;
using engine::Vector2;
using ui_test::InterfaceWorld;
using ui_test::SameRotation;

namespace {

// GoogleTest builds a new fixture for each test, so needle position, label texts and pool counts
// never carry over between tests. Within a test they do, and several tests depend on that.
class ForceMeter : public testing::Test {
protected:
    Node* Needle() { return game.Child("Game_Panel", "Force_Progress", "Arrow_Case"); }
    engine::Text* Score() { return game.ChildAs<engine::Text>("Game_Panel", "Force_Progress", "Score_Text"); }
    engine::Text* MaxLabel() {
        return game.ChildAs<engine::Text>("Game_Panel", "Force_Progress", "Text", "MaxValue_Case");
    }
    Node* ArcTemplate() { return game.Child("Game_Panel", "Force_Progress", "Progress_Image"); }

    // The active arcs in drawing order.
    std::vector<engine::Image*> Arcs() {
        std::vector<engine::Image*> arcs;
        // The arcs are siblings of the template, so its parent is the node to search, and child
        // order gives the drawing order that the tests index by.
        Node* holder = ArcTemplate()->parent();
        for (int i = 0; i < holder->childCount(); ++i) {
            Node* child = holder->GetChild(i);
            // The template is skipped by identity and idle pooled arcs by their inactive state.
            // Without the second check a redraw with fewer bands would still count the leftovers.
            if (child != ArcTemplate() && child->activeSelf()) arcs.push_back(child->GetComponent<engine::Image>());
        }
        return arcs;
    }

    InterfaceWorld game;
};

}  // namespace

// ---- Needle and number ----

TEST_F(ForceMeter, TheNeedleClampsWhileTheNumberShowsTheUnclampedForce) {
    struct Case {
        // The angle is 60 − 120 × value with the value held to 0..1: 0.25 gives 30 and 0.999 gives
        // −59.88, while 1.01 stays at −60.
        float value;
        float angle;
        // The number keeps the value outside 0..1 and drops the fraction instead of rounding:
        // 0.999 shows 99, not 100.
        const char* number;
    };
    const std::vector<Case> cases = {
        {0, 60, "0"},        {0.25f, 30, "25"},  {0.5f, 0, "50"},    {1, -60, "100"},
        {1.01f, -60, "101"}, {-0.01f, 60, "-1"}, {-0.5f, 60, "-50"}, {0.999f, -59.88f, "99"},
    };
    for (const Case& c : cases) {
        // No Step() follows, so with false as the last argument both the needle and the number
        // must be in place when the call returns.
        game.ui->ChargeForceProgress(c.value, 100, false);
        EXPECT_TRUE(SameRotation(Needle()->localRotation(), c.angle)) << c.value;
        EXPECT_EQ(Score()->text, c.number) << c.value;
    }
}

TEST_F(ForceMeter, TheZeroSwingShowsZeroAndTurnsTheNeedleBackOverPointTwoSeconds) {
    game.ui->ChargeForceProgress(1, 100, false);
    // The 0.7 shows up nowhere: the number becomes 0, and the needle starts its swing from −60,
    // where the previous call left it, not from the −24 that 0.7 would give.
    game.ui->ChargeForceProgress(0.7f, 100, true);
    EXPECT_EQ(Score()->text, "0");
    // Normalised interpolation between −60 and +60 degrees about z, at p = frame × 0.04 / 0.2.
    const std::vector<float> angles = {-60, -38.213f, -13.174f, 13.174f, 38.213f, 60};
    // The check comes before the step, so index 0 is the state right after the call. At frame 1, p
    // = 0.2 and the angle is 2 × atan(−0.6 × tan 30°) = −38.213, where a plain linear angle would
    // be −36.
    for (std::size_t frame = 0; frame < angles.size(); ++frame) {
        EXPECT_TRUE(SameRotation(Needle()->localRotation(), angles[frame], 0.05f)) << "frame " << frame;
        game.Step();
    }
    // Steps past the end of the swing, to show that the needle rests at 60 and does not overshoot.
    game.Step(3);
    EXPECT_TRUE(SameRotation(Needle()->localRotation(), 60));
}

TEST_F(ForceMeter, ChargingDuringTheSwingStopsItAndPlacesTheNeedle) {
    game.ui->ChargeForceProgress(1, 100, false);
    game.ui->ChargeForceProgress(0, 100, true);
    game.Step(2);
    game.ui->ChargeForceProgress(0.5f, 100, false);
    // Three of the five swing frames were left, so six steps outlast them. A swing still running
    // would carry the needle on to 60 instead of leaving it at 0.
    game.Step(6);
    EXPECT_TRUE(SameRotation(Needle()->localRotation(), 0));
    EXPECT_EQ(Score()->text, "50");
}

TEST_F(ForceMeter, TheDamageNumberIsAWholeNumberAndPulsesWhenAsked) {
    // The fraction is cut towards zero, so 37.9 shows 37 and, further down, −3.7 shows −3 rather
    // than −4.
    game.ui->ChargeForceProgressText(37.9f, false);
    EXPECT_EQ(Score()->text, "37");
    // Ten frames is where a pulse would peak at 2.6, so a scale of 1 here shows that none was
    // started.
    game.Step(10);
    EXPECT_FLOAT_EQ(Score()->node()->localScale().x, 1);

    game.ui->ChargeForceProgressText(-3.7f, true);
    EXPECT_EQ(Score()->text, "-3");
    // 1 + 1.6 × (1 − (2x − 1)²) with x = remaining / 0.8.
    struct Step {
        int frame;
        float scale;
    };
    // The pulse lasts 20 frames. At frame 5, 0.6 s remain, so x = 0.75 and the scale is 1 + 1.6 ×
    // 0.75 = 2.2; at frame 10, x = 0.5 gives the peak of 2.6.
    const std::vector<Step> steps = {{0, 1}, {5, 2.2f}, {10, 2.6f}, {15, 2.2f}};
    int at = 0;
    for (const Step& step : steps) {
        // The frames in the table count from the start of the pulse, so only the difference from
        // the last checked frame is stepped.
        game.Step(step.frame - at);
        at = step.frame;
        const engine::Vector3 scale = Score()->node()->localScale();
        EXPECT_NEAR(scale.x, step.scale, 1e-3f) << "frame " << step.frame;
        EXPECT_EQ(scale.x, scale.y);
        EXPECT_EQ(scale.x, scale.z);
    }
    // Brings the total to 23 frames, past the end at 20, where the scale must be back at exactly
    // 1.
    game.Step(8);
    EXPECT_EQ(Score()->node()->localScale(), engine::Vector3(1, 1, 1));
}

// ---- Band arcs ----

TEST_F(ForceMeter, EachBandIsAnArcTurnedByItsStartAndFilledByItsWidth) {
    // Five packs give three arcs: "none" draws nothing, and neither does "Good", because band
    // names are case-sensitive. The packs are listed in the reverse of the expected drawing order,
    // so the order cannot come from the input.
    const std::vector<ProgressPack> packs = {
        {"perfect", 0.48f, 0.52f}, {"good", 0.4f, 0.6f}, {"fail", 0, 1}, {"none", 0.2f, 0.3f}, {"Good", 0, 1}};
    game.ui->RefreshForceProgress(100, packs, false);
    const std::vector<engine::Image*> arcs = Arcs();
    struct Expected {
        const char* colour;
        // The angle is −120 × start and the fill is 0.6666 × (end − start). For good, 0.4 to 0.6
        // gives −48 and 0.13332.
        float angle;
        float fill;
    };
    // Fail first, good above it, perfect on top.
    const std::vector<Expected> expected = {{"red", 0, 0.6666f}, {"green", -48, 0.13332f}, {"blue", -57.6f, 0.026664f}};
    ASSERT_EQ(arcs.size(), expected.size());
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        EXPECT_EQ(arcs[i]->color, game.ui->Colour(expected[i].colour)) << i;
        EXPECT_TRUE(SameRotation(arcs[i]->node()->localRotation(), expected[i].angle)) << i;
        EXPECT_NEAR(arcs[i]->fillAmount(), expected[i].fill, 1e-6f) << i;
        EXPECT_EQ(arcs[i]->rectTransform()->anchoredPosition(), Vector2(0, 0));
        EXPECT_EQ(arcs[i]->rectTransform()->sizeDelta(), Vector2(0, 0));
        EXPECT_EQ(arcs[i]->node()->parent(), ArcTemplate()->parent());
    }
    // The loop compares arcs with Colour() itself and would pass for any palette; this pins the
    // actual red.
    EXPECT_EQ(game.ui->Colour("red"), (Color{0xE5 / 255.0f, 0x39 / 255.0f, 0x35 / 255.0f, 1}));
}

TEST_F(ForceMeter, ARedrawLeavesOneArcPerBandAndReusesThePool) {
    game.ui->RefreshForceProgress(100, {{"good", 0.1f, 0.2f}, {"good", 0.7f, 0.8f}, {"fail", 0, 1}}, false);
    ASSERT_EQ(Arcs().size(), 3u);
    // One of the two good arcs goes idle in the next redraw, yet the count must stay at 2: it
    // covers idle arcs as well as shown ones, and a redraw takes from them before creating more.
    EXPECT_EQ(game.ctrl->PoolCount("gameProgress", "good"), 2);

    game.ui->RefreshForceProgress(100, {{"fail", 0, 1}, {"good", 0.3f, 0.5f}}, false);
    const std::vector<engine::Image*> arcs = Arcs();
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[0]->color, game.ui->Colour("red"));
    EXPECT_EQ(arcs[1]->color, game.ui->Colour("green"));
    EXPECT_TRUE(SameRotation(arcs[1]->node()->localRotation(), -36));
    EXPECT_EQ(game.ctrl->PoolCount("gameProgress", "good"), 2);
    EXPECT_EQ(game.ctrl->PoolCount("gameProgress", "fail"), 1);

    // A redraw with nothing to draw must still hide the arcs of the previous one, and the template
    // itself stays hidden.
    game.ui->RefreshForceProgress(100, {{"none", 0, 1}}, false);
    EXPECT_TRUE(Arcs().empty());
    EXPECT_FALSE(ArcTemplate()->activeSelf());
}

TEST_F(ForceMeter, WithPerformanceEveryArcTurnsAndFillsIntoPlaceOverPointThreeTwoSeconds) {
    game.ui->RefreshForceProgress(100, {{"good", 0.4f, 0.6f}, {"perfect", 0.5f, 0.6f}}, true);
    const std::vector<engine::Image*> arcs = Arcs();
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_FLOAT_EQ(arcs[0]->fillAmount(), 0);
    EXPECT_TRUE(SameRotation(arcs[0]->node()->localRotation(), 0));
    // The move takes 0.32 s, which is eight frames, so four frames are exactly half. The six
    // further steps below run past the end.
    game.Step(4);
    // Halfway: half the fill, and half the turn (the interpolation is symmetric at its middle).
    EXPECT_NEAR(arcs[0]->fillAmount(), 0.13332f / 2, 1e-4f);
    EXPECT_TRUE(SameRotation(arcs[0]->node()->localRotation(), -24, 0.05f));
    EXPECT_NEAR(arcs[1]->fillAmount(), 0.06666f / 2, 1e-4f);
    EXPECT_TRUE(SameRotation(arcs[1]->node()->localRotation(), -30, 0.05f));
    game.Step(6);
    EXPECT_NEAR(arcs[0]->fillAmount(), 0.13332f, 1e-6f);
    EXPECT_TRUE(SameRotation(arcs[0]->node()->localRotation(), -48));
    EXPECT_NEAR(arcs[1]->fillAmount(), 0.06666f, 1e-6f);
    EXPECT_TRUE(SameRotation(arcs[1]->node()->localRotation(), -60));
}

// ---- Maximum-force label ----

TEST_F(ForceMeter, TheMaximumLabelRollsFromWhatItShowsToTheNewValue) {
    struct Case {
        const char* shown;
        int target;
        const char* start;  // what the label reads as its old value
        // The value is start + (target − start) × p, with the fraction dropped. With p ≈ 0.508,
        // 200 to 50 gives 123.8 and shows 123.
        int halfway;        // after 13 frames: p = 1 − 0.504 / 1.024
    };
    const std::vector<Case> cases = {
        {"0", 200, "0", 101}, {"200", 50, "200", 123}, {"abc", 100, "0", 50}, {"", 10, "0", 5}};
    for (const Case& c : cases) {
        // The roll takes its start from the label's current text, so writing the text sets the old
        // value. Text that is not a number, such as "abc", counts as 0.
        MaxLabel()->text = c.shown;
        game.ui->RefreshForceProgress(c.target, {}, false);
        EXPECT_EQ(MaxLabel()->text, c.start) << c.shown;
        game.Step(13);
        EXPECT_EQ(MaxLabel()->text, std::to_string(c.halfway)) << c.shown;
        // 27 frames make 1.08 s, past the 1.024 s of the roll, so it has finished before the next
        // case reuses the label.
        game.Step(14);
        EXPECT_EQ(MaxLabel()->text, std::to_string(c.target)) << c.shown;
    }
}

TEST_F(ForceMeter, TheSameMaximumStartsNoRoll) {
    MaxLabel()->text = "150";
    game.ui->RefreshForceProgress(150, {}, false);
    // The text alone could not prove this, since a roll from 150 to 150 would show the same
    // number; the missing timer does.
    EXPECT_FALSE(game.ctrl->IsRegistered("maxValue_Case_MoveKeepTimeToDo"));
    game.Step(5);
    EXPECT_EQ(MaxLabel()->text, "150");
}

// ---- Drag indicator ----

class DragIndicator : public testing::Test {
protected:
    // A screen of 720 × 1280 pixels: 1.5 canvas units per pixel.
    DragIndicator() : game({720, 1280}) {}

    Vector2 At(engine::Image* image) { return image->rectTransform()->anchoredPosition(); }

    InterfaceWorld game;
};

TEST_F(DragIndicator, LaysOutTheCircleLineKnobAndRingInCanvasUnits) {
    // The expected positions below are pixels × 1.5, so a different rate would make each of them
    // meaningless; the test stops here in that case.
    ASSERT_FLOAT_EQ(game.ui->canvasRate(), 1.5f);
    struct Case {
        Vector2 from, to;
        // A fill of −1 and a clear colour ask for both to be derived from the drag length. A drag
        // of (60, 80) pixels is 100 long, half of the 200 allowed, which gives a ring of 0.5 and a
        // colour halfway between blue and red.
        float maxDistance, fill;
        Color colour;
        // The circle sits at the start of the drag and the line is centred between circle and
        // knob: (150, 300) and (240, 420) give (195, 360).
        Vector2 circle, knob, line;
        float width, angle, ring;
        Color ringColour;
    };
    const std::vector<Case> cases = {
        // Inside the reach: the knob under the finger, fill and colour from the length.
        {{100, 200},
         {160, 280},
         200,
         -1,
         Color::Clear(),
         {150, 300},
         {240, 420},
         {195, 360},
         150,
         53.1301f,
         0.5f,
         {0.5f, 0, 0.5f, 1}},
        // Twice the reach: the knob stops at the reach, the ring is full and red.
        {{100, 100}, {500, 100}, 200, -1, Color::Clear(), {150, 150}, {450, 150}, {300, 150}, 200, 0, 1, {1, 0, 0, 1}},
        // Downwards and to the left, with a given fill and colour.
        {{300, 300},
         {270, 260},
         100,
         0.25f,
         {0, 1, 0, 1},
         {450, 450},
         {405, 390},
         {427.5f, 420},
         75,
         -126.8699f,
         0.25f,
         {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y);
        game.ui->RefreshHandCircleCase(c.from, c.to, c.maxDistance, c.fill, c.colour);
        EXPECT_TRUE(game.ui->handCircleCase->activeSelf());
        EXPECT_EQ(At(game.ui->handCircleParent), c.circle);
        EXPECT_NEAR(glm::distance(At(game.ui->handCircleHandle), c.knob), 0, 1e-3f);
        EXPECT_NEAR(glm::distance(At(game.ui->handLineCase), c.line), 0, 1e-3f);
        EXPECT_NEAR(game.ui->handLineCase->rectTransform()->sizeDelta().x, c.width, 1e-3f);
        EXPECT_FLOAT_EQ(game.ui->handLineCase->rectTransform()->sizeDelta().y, 24);
        EXPECT_TRUE(SameRotation(game.ui->handLineCase->node()->rotation(), c.angle, 0.01f));
        EXPECT_FLOAT_EQ(game.ui->handCircleProgress->fillAmount(), c.ring);
        EXPECT_EQ(game.ui->handCircleProgress->color, c.ringColour);
    }
}

TEST_F(DragIndicator, SpringsBackInRealTimeAndThenHides) {
    game.ui->RefreshHandCircleCase({100, 200}, {160, 280}, 200, -1, Color::Clear());
    // With game time frozen, the spring-back can only progress on unscaled time.
    game.world().SetTimeScale(0);
    game.ui->HideHandCircleCase(0.2f);
    const Vector2 circle(150, 300), knob(240, 420), line(195, 360);
    // Frames 0 to 4 cover p = 0 to 0.8. Knob and line centre both move linearly to the circle
    // while the line shrinks from 150 to 0, and the indicator stays visible until the move is
    // over.
    for (int frame = 0; frame <= 4; ++frame) {
        const float p = static_cast<float>(frame) * ui_test::kFrame / 0.2f;
        EXPECT_NEAR(glm::distance(At(game.ui->handCircleHandle), knob + (circle - knob) * p), 0, 1e-2f) << frame;
        EXPECT_NEAR(glm::distance(At(game.ui->handLineCase), line + (circle - line) * p), 0, 1e-2f) << frame;
        EXPECT_NEAR(game.ui->handLineCase->rectTransform()->sizeDelta().x, 150 * (1 - p), 1e-2f) << frame;
        EXPECT_TRUE(game.ui->handCircleCase->activeSelf()) << frame;
        game.Step();
    }
    game.Step(2);
    EXPECT_FALSE(game.ui->handCircleCase->activeSelf());
    EXPECT_NEAR(glm::distance(At(game.ui->handCircleHandle), circle), 0, 1e-3f);
}

TEST_F(DragIndicator, HidesAtOnceAndANewDragCancelsAHideUnderWay) {
    game.ui->RefreshHandCircleCase({100, 200}, {160, 280}, 200, -1, Color::Clear());
    // A duration of zero hides the indicator within the call, with no frame stepped.
    game.ui->HideHandCircleCase(0);
    EXPECT_FALSE(game.ui->handCircleCase->activeSelf());

    game.ui->RefreshHandCircleCase({100, 200}, {160, 280}, 200, -1, Color::Clear());
    game.ui->HideHandCircleCase(0.2f);
    game.Step(2);
    game.ui->RefreshHandCircleCase({100, 200}, {100, 300}, 200, -1, Color::Clear());
    // Three frames of the hide were left, so ten steps would let it finish if the new drag had not
    // cancelled it. The knob must also stay at (100, 300) × 1.5 = (150, 450).
    game.Step(10);
    EXPECT_TRUE(game.ui->handCircleCase->activeSelf());
    EXPECT_EQ(At(game.ui->handCircleHandle), Vector2(150, 450));
    EXPECT_FLOAT_EQ(game.ui->handLineCase->rectTransform()->sizeDelta().x, 150);
}

// ---- A scene without the meter ----

// A mode writes the strike's number on the meter at every strike. A scene whose interface lacks the game screen,
// and with it the meter, says so once, naming the call site, however many strikes follow; the complete interface
// says nothing.
TEST(ForceMeterMissing, AnInterfaceWithoutTheMeterReportsItOnceWithItsCallSite) {
    // Only Top_Panel is requested, so Game_Panel and the score text under it do not exist in this
    // world.
    InterfaceWorld withoutMeter({1080, 1920}, {"Top_Panel"});
    InterfaceWorld complete;
    {
        // Each world gets its own capture in its own scope, so the error expected here cannot
        // count against the zero expected of the complete interface.
        engine::Debug::Capture capture;
        for (int frame = 0; frame < 30; ++frame) {
            withoutMeter.ui->ChargeForceProgressText(static_cast<float>(frame), false);
            withoutMeter.Step();
        }
        ASSERT_EQ(capture.Count("Missing scene piece", engine::Debug::Level::Error), 1);
        EXPECT_EQ(capture.Count("`score` is false at", engine::Debug::Level::Error), 1);
        // The match ends at the colon after the file name, so the test does not depend on what
        // follows it.
        EXPECT_EQ(capture.Count("ui/UiManager_Force.cpp:", engine::Debug::Level::Error), 1);
    }
    {
        engine::Debug::Capture capture;
        for (int frame = 0; frame < 30; ++frame) {
            complete.ui->ChargeForceProgressText(static_cast<float>(frame), false);
            complete.Step();
        }
        EXPECT_EQ(capture.Count("Missing scene piece"), 0);
        // Shows that the silent run really wrote the number: 29 is the value of its last frame.
        EXPECT_EQ(complete.ChildAs<engine::Text>("Game_Panel", "Force_Progress", "Score_Text")->text, "29");
    }
}
