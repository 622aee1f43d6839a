/*
 * Drives Touch_Ctrl inside a real world with scripted input and checks the sequence of reports it
 * makes. In the table tests a case lists events by frame. RunCases queues them in a new
 * TouchWorld, steps the frames and folds the logged reports into text such as "Began@0 Move@1-2
 * Finished@3", so a missing, extra or late report changes the string. Tests that need positions, a
 * swapped handler or the component's own fields use TouchWorld directly.
 */
#include "foundation/Touch_Ctrl.h"

#include "engine/scene/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "foundation/RegisterFoundationComponents.h"
#include "platform/headless/ScriptedInput.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

using engine::InputEvent;
using engine::Vector2;
using engine::Vector3;
using Kind = engine::InputEvent::Kind;

namespace {

// The screen is 1080 x 1920; the button covers x 440..640, y 910..1010.
const Vector2 kOnButton(540, 960);
// Both points lie outside the button: x 200 is left of 440, and (800, 1500) is past 640 and 1010.
// Having two lets a finger move, or a second one land, without touching the interface.
const Vector2 kOff(200, 300);
const Vector2 kOffToo(800, 1500);

// Several lines may share a frame: a Down and an Up both at frame 0 make a tap that begins and
// ends between two frames.
struct Line {
    int frame;
    InputEvent event;
};

Line Down(int frame, int finger, Vector2 at) { return {frame, {Kind::TouchDown, finger, at}}; }
Line Move(int frame, int finger, Vector2 at) { return {frame, {Kind::TouchMove, finger, at}}; }
Line Up(int frame, int finger, Vector2 at) { return {frame, {Kind::TouchUp, finger, at}}; }
Line Cancel(int frame, int finger) { return {frame, {Kind::TouchCancel, finger, {}}}; }
Line Point(int frame, Vector2 at) { return {frame, {Kind::MouseMove, 0, at}}; }
// The event's second field holds the button here, not a finger. The position is left at its
// default, so a mouse case places the pointer with Point before pressing.
Line Press(int frame, int button = 0) { return {frame, {Kind::MouseDown, button, {}}}; }
Line Release(int frame, int button = 0) { return {frame, {Kind::MouseUp, button, {}}}; }

struct Report {
    int frame;
    int index;
    TouchBaseType type;
    Vector3 position;
    float value;
};

const char* TypeName(TouchBaseType type) {
    switch (type) {
        case TouchBaseType::TouchBegan: return "Began";
        case TouchBaseType::TouchMove: return "Move";
        case TouchBaseType::TouchFinished: return "Finished";
    }
    // Reached only by a value outside the three kinds, which then shows as "?" in the compared
    // text.
    return "?";
}

// Runs of one kind in consecutive frames: "Began@0 Move@1-59 Finished@60".
std::string Summarize(const std::vector<Report>& reports) {
    std::string text;
    // No increment here: the end of the body moves i past the whole run. An empty log gives an
    // empty string, which is what cases expecting no report compare against.
    for (std::size_t i = 0; i < reports.size();) {
        std::size_t j = i;
        // A run grows only while the kind stays the same and the frame is exactly one later, so
        // gaps stay visible: moves in frames 1, 2, 6, 7 and 8 become "Move@1-2 Move@6-8".
        while (j + 1 < reports.size() && reports[j + 1].type == reports[i].type &&
               reports[j + 1].frame == reports[j].frame + 1)
            ++j;
        if (!text.empty()) text += ' ';
        text += fmt::format("{}@{}", TypeName(reports[i].type), reports[i].frame);
        if (j > i) text += fmt::format("-{}", reports[j].frame);
        i = j + 1;
    }
    return text;
}

// A real world with scripted input, an interface with one button and the touch component reporting into a log.
class TouchWorld {
public:
    explicit TouchWorld(bool withInterface = true) : script(world.world()) {
        if (withInterface) {
            world.root()->CreateChild("EventSystem")->AddComponent<engine::EventSystem>();
            engine::Node* canvas = world.root()->CreateChild("Canvas");
            canvas->AddComponent<engine::CanvasScaler>();
            canvas->AddComponent<engine::Canvas>();
            engine::Node* button = canvas->CreateChild("Button");
            // 200 x 100 around the screen centre (540, 960) gives x 440..640 and y 910..1010. A
            // change of size must keep kOnButton inside and the two other points outside.
            button->AddComponent<engine::RectTransform>()->SetSizeDelta({200, 100});
            button->AddComponent<engine::Graphic>();
        }
        touch = world.root()->CreateChild("Touch")->AddComponent<Touch_Ctrl>();
        // The handler receives no frame number, so it is read from the script at the time of the
        // call. It captures this, so a TouchWorld has to stay where it was built.
        touch->onTouched = [this](int index, TouchBaseType type, Vector3 position, float value) {
            reports.push_back({script.currentFrame(), index, type, position, value});
        };
    }

    // Steps frames 0 .. frames - 1, switching `active` where `switches` says, before the frame runs.
    void Run(int frames, const std::vector<std::pair<int, bool>>& switches = {}) {
        // `frames` is an absolute end, not a number of steps: Run(2) followed by Run(4) steps
        // frames 0, 1 and then 2, 3. An end that is already reached steps nothing.
        for (int f = script.currentFrame() + 1; f < frames; ++f) {
            for (const auto& [at, value] : switches) {
                // Matched by exact frame, so an entry for a frame that has already run has no
                // effect.
                if (at == f) touch->active = value;
            }
            world.Step();
        }
    }

    // Must stay declared before script, which is constructed from it; members are built in
    // declaration order.
    test::TestWorld world;
    headless::ScriptedInput script;
    Touch_Ctrl* touch = nullptr;
    std::vector<Report> reports;
};

// The last two fields have defaults so that most cases can stop at `expected`. Initialization goes
// by position, so a case that sets only withInterface still writes {} for the switches.
struct Case {
    const char* name;
    std::vector<Line> script;
    int frames;
    const char* expected;
    std::vector<std::pair<int, bool>> switches = {};
    bool withInterface = true;
};

// A new world per case keeps fingers and reports from leaking into the next one. EXPECT lets the
// remaining cases run after a mismatch, and the trace names the one that failed.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchWorld world(c.withInterface);
        for (const Line& line : c.script) world.script.Add(line.frame, line.event);
        world.Run(c.frames, c.switches);
        EXPECT_EQ(Summarize(world.reports), c.expected);
    }
}

}  // namespace

// Where a touch begins decides whether it is reported at all; after that, frames over the
// interface give no Move, but lifting there still gives Finished. Move comes in each frame the
// finger is held off the interface, even when it stays still. In the case about becoming first,
// finger 0 lifts at frame 6 and finger 1 stays down until 10, yet nothing follows Finished@6,
// because finger 1 began while it was being ignored.
TEST(Touch_CtrlFinger, ReportsTheFirstFingerOffTheInterface) {
    RunCases({
        {"a tap on a button gives nothing", {Down(0, 0, kOnButton), Up(1, 0, kOnButton)}, 4, ""},
        {"a tap off the interface", {Down(0, 0, kOff), Up(1, 0, kOff)}, 4, "Began@0 Finished@1"},
        {"a finger held still for one second",
         {Down(0, 0, kOff), Up(60, 0, kOff)},
         64,
         "Began@0 Move@1-59 Finished@60"},
        {"a tap between two frames", {Down(0, 0, kOff), Up(0, 0, kOff)}, 4, "Began@0 Finished@1"},
        {"a cancelled touch finishes", {Down(0, 0, kOff), Cancel(3, 0)}, 6, "Began@0 Move@1-2 Finished@3"},
        {"a moving finger",
         {Down(0, 0, kOff), Move(1, 0, kOffToo), Up(3, 0, kOffToo)},
         5,
         "Began@0 Move@1-2 Finished@3"},
        {"a second finger is ignored",
         {Down(0, 0, kOff), Down(5, 1, kOffToo), Up(10, 0, kOff), Up(20, 1, kOffToo)},
         24,
         "Began@0 Move@1-9 Finished@10"},
        {"a second finger is ignored even when it begins between the first one's frames",
         {Down(0, 0, kOff), Down(0, 1, kOffToo), Up(2, 1, kOffToo), Up(4, 0, kOff)},
         6,
         "Began@0 Move@1-3 Finished@4"},
        {"a first finger on a button hides a second one off it",
         {Down(0, 0, kOnButton), Down(2, 1, kOff), Up(5, 1, kOff), Up(8, 0, kOnButton)},
         10,
         ""},
        {"a touch that began on a button is not reported after it slides off",
         {Down(0, 0, kOnButton), Move(2, 0, kOff), Up(5, 0, kOff)},
         8,
         ""},
        {"a finger that slides onto the interface is skipped while over it",
         {Down(0, 0, kOff), Move(3, 0, kOnButton), Move(6, 0, kOffToo), Up(9, 0, kOffToo)},
         12,
         "Began@0 Move@1-2 Move@6-8 Finished@9"},
        {"a finger that lifts over the interface still finishes its touch",
         {Down(0, 0, kOff), Move(2, 0, kOnButton), Up(4, 0, kOnButton), Down(8, 0, kOff), Up(9, 0, kOff)},
         12,
         "Began@0 Move@1 Finished@4 Began@8 Finished@9"},
        {"the finger that becomes first without a reported begin is never reported",
         {Down(0, 0, kOff), Down(2, 1, kOffToo), Move(4, 0, kOnButton), Up(6, 0, kOnButton), Up(10, 1, kOffToo)},
         12,
         "Began@0 Move@1-3 Finished@6"},
        {"with no event system there is no interface",
         {Down(0, 0, kOnButton), Up(1, 0, kOnButton)},
         3,
         "Began@0 Finished@1",
         {},
         false},
    });
}

// Switching off drops the touch without a Finished: off at frame 3 leaves "Began@0 Move@1-2" and
// no more. A listener therefore can't count on a Finished after each Began. Switching back on at 6
// with the finger still down until 9 reports nothing; it takes a new touch, as with the one that
// begins at 8.
TEST(Touch_CtrlActive, SwitchedOffItReportsNothingAndResumesNothing) {
    RunCases({
        {"off from the start", {Down(0, 0, kOff), Up(5, 0, kOff), Press(7), Release(9)}, 12, "", {{0, false}}},
        {"off during a touch that ends while off",
         {Down(0, 0, kOff), Up(5, 0, kOff)},
         10,
         "Began@0 Move@1-2",
         {{3, false}, {7, true}}},
        {"off during a touch that is still down when switched back on",
         {Down(0, 0, kOff), Up(9, 0, kOff)},
         12,
         "Began@0 Move@1-2",
         {{3, false}, {6, true}}},
        {"a new touch after switching back on is reported",
         {Down(0, 0, kOff), Up(4, 0, kOff), Down(8, 0, kOff), Up(10, 0, kOff)},
         12,
         "Began@0 Move@1 Began@8 Move@9 Finished@10",
         {{2, false}, {6, true}}},
        {"a mouse press held across the switch is not resumed",
         {Point(0, kOff), Press(0), Release(9)},
         12,
         "Began@0 Move@1-2",
         {{3, false}, {6, true}}},
    });
}

TEST(Touch_CtrlActive, ADisabledComponentDropsTheTouchInProgressToo) {
    TouchWorld world;
    world.script.TouchDown(0, 0, kOff);
    world.script.TouchUp(8, 0, kOff);
    world.Run(2);
    // Uses the component's own enabled state instead of its active field. It is off for frames 2
    // and 3 and on again from 4, while the finger stays down until 8, so neither the later moves
    // nor the lift may be reported.
    world.touch->SetEnabled(false);
    world.Run(4);
    world.touch->SetEnabled(true);
    world.Run(10);
    EXPECT_EQ(Summarize(world.reports), "Began@0 Move@1");
}

// Unlike a finger, a mouse released over the interface finishes late: released on the button at
// frame 4, it gives Finished@6, when the pointer has left. In the last case the finger landing at
// 2 starts a touch of its own with a second Began, and the mouse release at 6 then gives no second
// Finished.
TEST(Touch_CtrlMouse, TheLeftButtonStandsInForAFingerWhenNoneIsDown) {
    RunCases({
        {"a click off the interface", {Point(0, kOff), Press(0), Release(3)}, 6, "Began@0 Move@1-2 Finished@3"},
        {"a click on a button gives nothing", {Point(0, kOnButton), Press(0), Release(3)}, 6, ""},
        {"a click between two frames", {Point(0, kOff), Press(0), Release(0)}, 4, "Began@0 Finished@1"},
        {"a release over the interface finishes once the pointer leaves it",
         {Point(0, kOff), Press(0), Point(2, kOnButton), Release(4), Point(6, kOff)},
         9,
         "Began@0 Move@1 Finished@6"},
        {"a press that began on a button is not reported after it slides off",
         {Point(0, kOnButton), Press(0), Point(2, kOff), Release(4)},
         7,
         ""},
        {"the right button is not a touch", {Point(0, kOff), Press(0, 1), Release(3, 1)}, 6, ""},
        {"a mouse release does not finish a finger's touch",
         {Down(0, 0, kOff), Point(0, kOff), Press(1), Release(2), Move(3, 0, kOnButton), Up(4, 0, kOnButton)},
         8,
         "Began@0 Move@1-2 Finished@4"},
        {"a finger's frames take precedence over the mouse",
         {Point(0, kOff), Press(0), Down(2, 0, kOffToo), Up(4, 0, kOffToo), Release(6)},
         9,
         "Began@0 Move@1 Began@2 Move@3 Finished@4"},
    });
}

TEST(Touch_CtrlReports, CarryTheFingerPositionAndTheStartingPoint) {
    TouchWorld world;
    world.script.TouchDown(0, 7, {100, 200});
    world.script.TouchMove(1, 7, {150, 260});
    world.script.TouchUp(2, 7, {170, 280});
    // Steps frame 0 alone, so touchStarted is read while the finger is still down.
    world.Run(1);
    EXPECT_TRUE(world.touch->touchStarted);
    world.Run(3);
    // Stops the test on a wrong size, because the loop below indexes the log.
    ASSERT_EQ(world.reports.size(), 3u);
    const Vector3 expected[] = {{100, 200, 0}, {150, 260, 0}, {170, 280, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(world.reports[i].index, 0) << "the finger is always reported as 0";
        EXPECT_EQ(world.reports[i].value, 0.0f);
        EXPECT_EQ(world.reports[i].position, expected[i]);
    }
    // The starting point outlives the touch: it is still (100, 200) although the finger lifted at
    // (170, 280).
    EXPECT_EQ(world.touch->initPos, Vector2(100, 200));
    EXPECT_FALSE(world.touch->touchStarted);

    // The mouse finishes at the pointer's position.
    world.script.MouseDown(4, 0, {300, 400});
    world.script.MouseMove(5, {320, 410});
    world.script.MouseUp(6, 0, {330, 420});
    world.Run(8);
    // The log isn't cleared between the two parts, so the mouse's three reports follow the
    // finger's three at indices 3 to 5.
    ASSERT_EQ(world.reports.size(), 6u);
    EXPECT_EQ(world.reports[3].position, Vector3(300, 400, 0));
    EXPECT_EQ(world.reports[4].position, Vector3(320, 410, 0));
    EXPECT_EQ(world.reports[5].position, Vector3(330, 420, 0));
    EXPECT_EQ(world.touch->initPos, Vector2(300, 400));
}

TEST(Touch_CtrlReports, AHandlerMayReplaceItselfAndMayBeAbsent) {
    TouchWorld world;
    std::vector<std::string> seen;
    // The label makes the handler too large to live inside the function object, so a handler that were
    // destroyed while it runs would be caught by the address sanitizer.
    const std::string label = "first handler, which replaces itself:";
    // Replaces the logging handler set by TouchWorld, so this test collects into `seen` and
    // world.reports stays empty. The label is captured by copy and so lives inside the handler.
    world.touch->onTouched = [&world, &seen, label](int, TouchBaseType type, Vector3, float) {
        world.touch->onTouched = [&seen](int, TouchBaseType later, Vector3, float) {
            seen.push_back(std::string("second ") + TypeName(later));
        };
        // Reads the captured label after onTouched has been overwritten, which works only if the
        // component keeps the running handler alive until it returns.
        seen.push_back(label + " " + TypeName(type));
    };
    world.script.TouchDown(0, 0, kOff);
    world.script.TouchUp(1, 0, kOff);
    world.Run(2);
    EXPECT_EQ(seen, (std::vector<std::string>{label + " Began", "second Finished"}));

    // Without a handler the component still has to track the touch, so its fields are checked in
    // place of reports.
    world.touch->onTouched = nullptr;
    world.script.TouchDown(3, 0, kOff);
    world.Run(4);
    EXPECT_TRUE(world.touch->touchStarted);
    EXPECT_EQ(world.touch->initPos, kOff);
}

TEST(Touch_CtrlLifecycle, TheInstanceIsTheLiveComponent) {
    {
        // The inner block ends this world before the next one is built, so the two components
        // never compete for the static instance.
        TouchWorld world;
        EXPECT_EQ(Touch_Ctrl::instance, world.touch);
        world.world.world().Destroy(world.touch->node());
        EXPECT_EQ(Touch_Ctrl::instance, nullptr);
    }
    // Needed before loading, so that the loader can create the component from its type name.
    RegisterFoundationComponents();
    test::TestWorld world;
    engine::SceneLoader loader(world.world());
    engine::Node* node = loader.LoadFromText(R"({"name": "Input", "components": [
        {"type": "Touch_Ctrl", "fields": {"active": false}}]})",
                                             "input.json", nullptr);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(Touch_Ctrl::instance, nullptr);
    EXPECT_EQ(Touch_Ctrl::instance->node(), node);
    // Without the field in the text the component would be active, as the tests above rely on, so
    // false here shows that the loaded value was applied.
    EXPECT_FALSE(Touch_Ctrl::instance->active);
}
