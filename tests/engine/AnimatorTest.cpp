/*
 * Drives the animator through small simulated worlds and checks node positions, parameters, the
 * current state and raised events after a known number of frames. The fixtures build a figure,
 * give it a probe and an animator, and hand the animator a controller; a test then sets
 * parameters, steps frames and compares. Parameters take effect when a frame runs, so expected
 * values are counted in whole frames. Events reach the probe by operation name, and the probe
 * reads their details back from the animator while the event is being raised. Further tests load
 * faulty and inline controllers and check the spring motion of a hanging chain.
 */
#include "bench/AllocationCounter.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/RegisterAnimComponents.h"
#include "engine/anim/SecondaryMotion.h"
#include "engine/core/Debug.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLoader.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// When no file of this program installs the counting allocator, the allocation test skips instead of passing
// unmeasured.

using engine::Animator;
using engine::AnimatorController;
using engine::Node;
using engine::Vector3;

namespace {

// Receives animation events the way the fighter's event component does: through named operations.
class EventProbe : public engine::Component {
public:
    // One method serves every registered operation name, so it learns which event arrived by
    // asking the animator on its own node. Without an animator there, or when no event is being
    // raised, it returns and counts nothing.
    void Record() {
        const Animator* animator = node()->GetComponent<Animator>();
        const engine::AnimationEvent* event = animator ? animator->CurrentEvent() : nullptr;
        if (!event) return;
        ++count;
        // The allocation test needs this early return: the vector and string writes below could
        // allocate and would then be charged to the animator.
        if (countOnly) return;
        log.push_back(event->operation);
        lastInt = event->intParameter;
        lastFloat = event->floatParameter;
        lastString = event->stringParameter;
        // Runs last, so a callback that inspects the probe finds this event already in the log and
        // its arguments stored.
        if (onEvent) onEvent(event->operation);
    }

    // When set, the probe raises count and leaves the log, the last arguments and onEvent
    // untouched.
    bool countOnly = false;
    int count = 0;
    std::vector<std::string> log;
    int lastInt = 0;
    float lastFloat = 0;
    std::string lastString;
    // Optional hook that lets a test act in the middle of event delivery, for example to disable
    // the animator or change its speed. An empty function is skipped.
    std::function<void(const std::string&)> onEvent;
};

// Each fixture constructor calls this, so registering the same component type and operations
// repeatedly has to be harmless. It also registers the animation components, which the scene
// loader test relies on to resolve "Animator" by name.
void RegisterProbe() {
    engine::RegisterAnimComponents();
    engine::ComponentType& type = engine::ComponentRegistry::Instance().Register<EventProbe>("AnimatorTestProbe");
    // Binds the operation names used by the test controller and by the fighter's kick to the same
    // method. An event whose operation is not listed here would not reach the probe.
    for (const char* operation : {"Start", "A", "B", "End", "L", "AttackReadyEvent", "AttackTopEvent",
                                  "AttackFallEvent", "AttackBottomEvent", "AttackFinishEvent"})
        type.Method(operation, &EventProbe::Record);
}

// "Arm" rests at (0, 1, 0). Idle holds x at 0; Slide moves x from 0 to 4 over its second; Pose blends y from 0
// (Blend 0) to 2 (Blend 1); Timed and Loop carry events.
constexpr const char* kController = R"({
  "parameters": [
    {"name": "id", "type": "int", "default": 0},
    {"name": "Blend", "type": "float", "default": 0},
    {"name": "go", "type": "trigger"},
    {"name": "flag", "type": "bool"}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "clip": "Still"},
    {"name": "Slide", "clip": "Slide"},
    {"name": "Pose", "blend": {"parameter": "Blend",
                               "children": [{"threshold": 1, "clip": "High"}, {"threshold": 0, "clip": "Low"}]}},
    {"name": "Timed", "clip": "Timed"},
    {"name": "Loop", "clip": "Loop"},
    {"name": "Flagged", "clip": "Still"}
  ],
  "transitions": [
    {"from": "Idle", "to": "Slide", "conditions": [{"parameter": "id", "mode": "equals", "value": 1}]},
    {"from": "Idle", "to": "Pose", "conditions": [{"parameter": "id", "mode": "equals", "value": 2}]},
    {"from": "Idle", "to": "Timed", "conditions": [{"parameter": "id", "mode": "equals", "value": 3}]},
    {"from": "Idle", "to": "Loop", "conditions": [{"parameter": "id", "mode": "equals", "value": 4}]},
    {"from": "Idle", "to": "Flagged", "conditions": [{"parameter": "flag", "mode": "true"},
                                                     {"parameter": "Blend", "mode": "greater", "value": 0.5}]}
  ],
  "anyStateTransitions": [
    {"to": "Timed", "canTransitionToSelf": true,
     "conditions": [{"parameter": "go", "mode": "trigger"}, {"parameter": "id", "mode": "equals", "value": 3}]},
    {"to": "Idle", "duration": 0.5, "conditions": [{"parameter": "id", "mode": "equals", "value": 0}]}
  ],
  "clips": {
    "Still": {"length": 1, "loop": true, "tracks": [{"path": "Arm", "position": {"x": 0}}]},
    "Slide": {"length": 1, "tracks": [{"path": "Arm", "position": {"x": {"keys": [[0, 0, 4, 4], [1, 4, 4, 4]]}}}]},
    "Low": {"tracks": [{"path": "Arm", "position": {"y": 0}}]},
    "High": {"tracks": [{"path": "Arm", "position": {"y": 2}}]},
    "Timed": {"length": 1, "events": [
      {"time": 0, "operation": "Start"}, {"time": 0.2, "operation": "A"}, {"time": 0.3, "operation": "B"},
      {"time": 1, "operation": "End", "int": 7, "float": 0.5, "string": "done"}]},
    "Loop": {"length": 0.5, "loop": true, "events": [{"time": 0.25, "operation": "L"}]}
  }
})";

// Parsed once and then shared by every animator that asks for it, so parameters and playback time
// must live in the animator and not in the controller. The transitions out of Idle pick a state by
// "id", while the any-state transition leads back to Idle when "id" is 0; a test that wants
// another state therefore goes through Idle first.
const engine::AnimatorControllerRef& TestController() {
    static const engine::AnimatorControllerRef controller =
        AnimatorController::FromText(kController, "test/Controller");
    // A function-local static is built on the first call, which puts the parsing inside a running
    // test instead of in static initialisation.
    return controller;
}

// A figure with one animated child, stepped 8 frames per second so that times stay exact.
class AnimatorTest : public testing::Test {
protected:
    // 0.125 is a power of two, so sums of frames carry no rounding error. The arm exists before
    // the controller that names it is set, and its rest height of 1 differs from 0, which lets
    // tests tell "left at rest" from "written as zero".
    AnimatorTest() : frames(0.125f) {
        RegisterProbe();
        figure = frames.world().CreateNode("Figure");
        arm = figure->CreateChild("Arm");
        arm->SetLocalPosition({0, 1, 0});
        probe = figure->AddComponent<EventProbe>();
        animator = figure->AddComponent<Animator>();
        animator->SetController(TestController());
    }

    // Sets "id" and runs the frame in which the state it selects starts.
    void Enter(int id) {
        // The frame that selects the state also plays it, so 0.125 s have already passed when this
        // returns. Enter followed by Step(3) therefore means four frames, or 0.5 s of play at
        // speed 1.
        animator->SetInteger("id", id);
        frames.Step();
    }

    // The world comes first among the members, so it is built before the nodes the constructor
    // creates in it. The pointers below refer to nodes and components of that world, and the tests
    // do not delete them.
    test::TestWorld frames;
    Node* figure = nullptr;
    Node* arm = nullptr;
    EventProbe* probe = nullptr;
    Animator* animator = nullptr;
};

using Log = std::vector<std::string>;

}  // namespace

// ---- Parameters ----

TEST_F(AnimatorTest, ParametersStartAtTheirDefaultsAndKeepWhatIsSet) {
    EXPECT_EQ(animator->GetInteger("id"), 0);
    EXPECT_EQ(animator->GetFloat("Blend"), 0);
    EXPECT_FALSE(animator->GetBool("flag"));
    // A trigger can be read as a bool: true while it is set and waiting, false once it is reset or
    // consumed.
    EXPECT_FALSE(animator->GetBool("go"));

    animator->SetInteger("id", -4);
    animator->SetFloat("Blend", 0.75f);
    animator->SetBool("flag", true);
    animator->SetTrigger("go");
    EXPECT_EQ(animator->GetInteger("id"), -4);
    EXPECT_EQ(animator->GetFloat("Blend"), 0.75f);
    EXPECT_TRUE(animator->GetBool("flag"));
    EXPECT_TRUE(animator->GetBool("go"));
    animator->ResetTrigger("go");
    EXPECT_FALSE(animator->GetBool("go"));
}

TEST_F(AnimatorTest, UnknownNamesAndWrongTypesAreIgnoredWithOneLineEach) {
    engine::Debug::Capture capture;
    animator->SetInteger("nope", 3);
    // The repeated call and the read on the next line use the same unknown name, yet the count
    // below expects a single warning for the three of them.
    animator->SetInteger("nope", 4);
    EXPECT_EQ(animator->GetInteger("nope"), 0);
    // An int parameter refuses a float instead of rounding it, so "id" must still read 0
    // afterwards and not 2 or 3.
    animator->SetFloat("id", 2.5f);
    animator->SetTrigger("Blend");
    EXPECT_EQ(animator->GetInteger("id"), 0);
    EXPECT_EQ(animator->GetFloat("Blend"), 0);
    EXPECT_EQ(capture.Count("\"nope\"", engine::Debug::Level::Warning), 1);
    EXPECT_EQ(capture.Count("\"id\" is an int parameter", engine::Debug::Level::Warning), 1);
    EXPECT_EQ(capture.Count("\"Blend\" is a float parameter", engine::Debug::Level::Warning), 1);
    EXPECT_FALSE(animator->HasParameter("nope"));
    EXPECT_TRUE(animator->HasParameter("go"));
}

// A parameter found by name is kept with its place, for the next call with the same name; names taking turns, and
// a new controller whose parameters lie in another order, each reach their own.
TEST_F(AnimatorTest, ParametersSetByNameReachTheirOwnAcrossNamesAndControllers) {
    animator->SetFloat("Blend", 0.75f);
    animator->SetInteger("id", 3);
    animator->SetFloat("Blend", 0.5f);
    EXPECT_EQ(animator->GetInteger("id"), 3);
    EXPECT_EQ(animator->GetFloat("Blend"), 0.5f);

    const auto reordered = AnimatorController::FromText(R"({
      "parameters": [{"name": "other", "type": "float", "default": 0}, {"name": "id", "type": "float", "default": 9},
                     {"name": "Blend", "type": "int", "default": 0}],
      "states": [{"name": "Idle", "clip": "Still"}],
      "clips": {"Still": {"length": 1, "tracks": []}}
    })",
                                                        "test/Reordered");
    // In the first controller "Blend" is the second parameter, and here the second is "id". A
    // place remembered across this call would send a write for "Blend" to "id", so it must be
    // dropped or checked again when the controller changes.
    animator->SetController(reordered);
    engine::Debug::Capture capture;
    animator->SetInteger("Blend", 2);
    animator->SetFloat("id", 0.25f);
    EXPECT_EQ(animator->GetFloat("id"), 0.25f);
    EXPECT_EQ(animator->GetInteger("Blend"), 2);
    EXPECT_EQ(animator->GetFloat("other"), 0);
    // The types of "id" and "Blend" are swapped as well, so reaching the wrong parameter would
    // show up as a type warning even if the values happened to match.
    EXPECT_EQ(capture.Count("parameter", engine::Debug::Level::Warning), 0);
}

// The parameter just found answers the next call for it at once, but only when asked for as the type it is.
TEST_F(AnimatorTest, AParameterJustSetIsStillRefusedAsAnotherType) {
    // Primes the remembered lookup with "Blend" as a float, so the calls below hit the quick path
    // with the wrong type.
    animator->SetFloat("Blend", 0.75f);
    engine::Debug::Capture capture;
    animator->SetInteger("Blend", 3);
    animator->SetBool("Blend", true);
    EXPECT_EQ(animator->GetInteger("Blend"), 0);
    EXPECT_FALSE(animator->GetBool("Blend"));
    EXPECT_EQ(animator->GetFloat("Blend"), 0.75f);
    // Two writes and two reads of the wrong type are refused above, and together they leave one
    // line in the log.
    EXPECT_EQ(capture.Count("\"Blend\" is a float parameter", engine::Debug::Level::Warning), 1);
}

// ---- Transitions, frame by frame ----

TEST_F(AnimatorTest, IntConditionSwitchesStateOnTheNextFrame) {
    // Settles the animator in its default state first, so the later switch is caused by the
    // parameter alone.
    frames.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    animator->SetInteger("id", 1);
    EXPECT_EQ(animator->CurrentStateName(), "Idle") << "not before the animator runs";
    frames.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Slide");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.125f) << "the new state plays in the frame it starts";
    // Slide runs from 0 to 4 in one second along a straight line, so after 0.125 s x is 4 × 0.125
    // = 0.5.
    EXPECT_FLOAT_EQ(arm->localPosition().x, 0.5f);
}

// The rows fail on the float, on the bool, and then on the limit itself: "greater" is strict, so a
// Blend of 0.5 does not pass 0.5. The row that does fire stands last because "id" is still 0, and
// the any-state transition would match in the following frame and lead back to Idle.
TEST_F(AnimatorTest, BoolAndFloatConditionsMustAllHold) {
    const struct {
        bool flag;
        float blend;
        const char* state;
    } cases[] = {{true, 0.4f, "Idle"}, {false, 0.9f, "Idle"}, {true, 0.5f, "Idle"}, {true, 0.6f, "Flagged"}};
    for (const auto& c : cases) {
        animator->SetBool("flag", c.flag);
        animator->SetFloat("Blend", c.blend);
        frames.Step();
        EXPECT_EQ(animator->CurrentStateName(), c.state) << c.flag << " " << c.blend;
    }
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFires) {
    // Two frames of Timed are played before the table starts, so its first row continues from
    // 0.25.
    Enter(3);
    frames.Step();
    ASSERT_EQ(animator->CurrentStateName(), "Timed");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.25f);

    // Frame by frame: the value of "id" set before the frame, whether the trigger is set, and what follows.
    const struct {
        int id;
        bool setTrigger;
        bool triggerAfter;
        float normalizedAfter;
    } frameTable[] = {
        {5, true, true, 0.375f},                              // no transition wants id 5: the trigger waits
        {5, false, true, 0.5f},   {3, false, false, 0.125f},  // now it restarts the state, once
        {3, false, false, 0.25f}, {3, true, false, 0.125f},   // set again, restarts again
    };
    // The trigger needs "id" equal to 3 as well. With "id" 5 it stays set while time runs on from
    // 0.375 to 0.5; as soon as 3 returns, the state restarts and shows one frame, 0.125. The next
    // frame reaches 0.25, which shows that the trigger was used up and did not restart the state
    // again.
    for (const auto& row : frameTable) {
        animator->SetInteger("id", row.id);
        if (row.setTrigger) animator->SetTrigger("go");
        frames.Step();
        EXPECT_EQ(animator->GetBool("go"), row.triggerAfter) << "id " << row.id;
        EXPECT_FLOAT_EQ(animator->NormalizedTime(), row.normalizedAfter) << "id " << row.id;
    }
}

TEST_F(AnimatorTest, CrossFadeBlendsFromTheHeldPoseOverTheDuration) {
    Enter(1);
    frames.Step(3);
    // Four frames of Slide are 0.5 s, hence 4 × 0.5 = 2. This is the pose the fade starts from.
    ASSERT_FLOAT_EQ(arm->localPosition().x, 2.0f);

    animator->SetInteger("id", 0);  // back to Idle (x = 0) over 0.5 s
    // Four frames of 0.125 s fill the fade, so the old pose keeps 75, 50, 25 and 0 percent of its
    // weight: 2 × 0.75 = 1.5, then 1, 0.5 and 0. The old pose is held still. If Slide went on
    // playing, the first value would be 2.5 × 0.75 = 1.875. The fifth row checks that the end of
    // the fade is stable.
    const struct {
        float x;
        bool inTransition;
    } fade[] = {{1.5f, true}, {1.0f, true}, {0.5f, true}, {0.0f, false}, {0.0f, false}};
    for (const auto& frame : fade) {
        frames.Step();
        EXPECT_EQ(animator->CurrentStateName(), "Idle");
        EXPECT_NEAR(arm->localPosition().x, frame.x, 1e-5f);
        EXPECT_EQ(animator->IsInTransition(), frame.inTransition);
        EXPECT_FLOAT_EQ(arm->localPosition().y, 1.0f) << "y is keyed by no clip of these states: it stays at rest";
    }
}

// ---- Blend tree ----

TEST_F(AnimatorTest, BlendTreeFollowsTheFloatAndClampsAtItsEnds) {
    Enter(2);
    // Between the thresholds y is 2 × Blend, so 0.25 gives 0.5; -1 and 3 stop at the end clips.
    // The controller lists the child with threshold 1 before the one with 0, so the result must
    // not depend on the order in the file. The last row returns from the clamped end to the
    // middle.
    const float cases[][2] = {{-1, 0}, {0, 0}, {0.25f, 0.5f}, {0.5f, 1}, {1, 2}, {3, 2}, {0.1f, 0.2f}};
    for (const auto& c : cases) {
        animator->SetFloat("Blend", c[0]);
        frames.Step();
        EXPECT_NEAR(arm->localPosition().y, c[1], 1e-5f) << "Blend " << c[0];
        EXPECT_FLOAT_EQ(arm->localPosition().x, 0) << "x is keyed elsewhere only: back to rest";
    }
}

// ---- Speed ----

TEST_F(AnimatorTest, SpeedScalesPlaybackFrameByFrame) {
    Enter(1);  // Slide: x = 4 × its time
    // Each row: the speed for one frame and the arm's x after it.
    const float rows[][2] = {{1, 1.0f}, {0, 1.0f}, {0, 1.0f}, {2, 2.0f}, {-3, 2.0f}, {0.5f, 2.25f}, {1, 2.75f}};
    // At speed s one frame adds 4 × 0.125 × s to x, starting from the 0.5 that Enter left. Speed 2
    // adds 1 and takes x from 1 to 2. The row with -3 leaves x alone: a negative speed stands
    // still and does not play backwards.
    for (const auto& row : rows) {
        animator->speed = row[0];
        frames.Step();
        EXPECT_NEAR(arm->localPosition().x, row[1], 1e-5f) << "speed " << row[0];
    }
}

TEST_F(AnimatorTest, SpeedZeroFreezesEventsAndTheWorldTimeScaleApplies) {
    // Set before Enter, so that Timed starts without any time passing. Its event at time 0 then
    // has to wait until playback really moves.
    animator->speed = 0;
    Enter(3);
    frames.Step(10);
    EXPECT_EQ(animator->CurrentStateName(), "Timed") << "transitions are still chosen";
    EXPECT_TRUE(probe->log.empty());
    EXPECT_EQ(animator->NormalizedTime(), 0);

    animator->speed = 2;
    frames.world().SetTimeScale(0.5f);
    frames.Step();
    // The two factors multiply: 0.125 s × 0.5 world scale × 2 speed = 0.125 s of clip, which is
    // enough to raise "Start" and not yet "A" at 0.2.
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.125f);
    EXPECT_EQ(probe->log, (Log{"Start"}));
}

// ---- Events ----

TEST_F(AnimatorTest, EventsAreRaisedOnceWhenPlaybackPassesThem) {
    Enter(3);
    // The frame (8 per second) on which each event arrives; nothing arrives twice or after the end.
    const std::vector<std::pair<int, Log>> expected = {{1, {"Start"}},
                                                       {2, {"Start", "A"}},
                                                       {3, {"Start", "A", "B"}},
                                                       {7, {"Start", "A", "B"}},
                                                       {8, {"Start", "A", "B", "End"}},
                                                       {20, {"Start", "A", "B", "End"}}};
    // Enter has already run frame 1, so the first row is checked without stepping. An event
    // belongs to the frame whose end reaches its time: "A" at 0.2 s comes in frame 2 (0.25 s), "B"
    // at 0.3 s in frame 3 (0.375 s), and "End" at 1 s in frame 8.
    int frame = 1;
    for (const auto& [until, seen] : expected) {
        while (frame < until) {
            frames.Step();
            ++frame;
        }
        EXPECT_EQ(probe->log, seen) << "after frame " << until;
    }
    // Time keeps counting after the clip's end: 20 frames of 0.125 s give 2.5, with no further
    // events.
    EXPECT_GT(animator->NormalizedTime(), 1) << "a clip that does not loop holds past its end";
}

TEST_F(AnimatorTest, AFrameThatJumpsOverEventsRaisesThemAllInOrder) {
    animator->speed = 3;  // 0.375 s of clip in the first frame
    Enter(3);
    EXPECT_EQ(probe->log, (Log{"Start", "A", "B"}));
    // The clip time goes 0.75, 1.125, 1.5. "End" at 1 lies inside the second of these steps and
    // must not be raised again in the third.
    frames.Step(3);
    EXPECT_EQ(probe->log, (Log{"Start", "A", "B", "End"}));
}

TEST_F(AnimatorTest, LoopingClipRaisesItsEventsOnEveryLoop) {
    Enter(4);  // a 0.5 s loop with an event at 0.25
    // Sixteen frames in total are 2 s, or four loops, with the event at 0.25, 0.75, 1.25 and 1.75
    // s.
    frames.Step(15);
    EXPECT_EQ(probe->count, 4) << "2 s of play";

    probe->count = 0;
    // One frame now covers 8 × 0.125 = 1 s, so the event is due twice within it. Normalized time
    // counts loops and does not wrap: 4 from before plus 2 makes 6.
    animator->speed = 8;  // two loops in one frame
    frames.Step();
    EXPECT_EQ(probe->count, 2);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 6.0f);
}

TEST_F(AnimatorTest, EventReceiversReadTheArgumentsWhileTheyRun) {
    Enter(3);
    // Eight frames with Enter, which ends exactly on the "End" event at 1 s, the one that carries
    // arguments.
    frames.Step(7);
    ASSERT_EQ(probe->log.back(), "End");
    EXPECT_EQ(probe->lastInt, 7);
    EXPECT_FLOAT_EQ(probe->lastFloat, 0.5f);
    EXPECT_EQ(probe->lastString, "done");
    // The event is available during delivery only. A receiver that needs its values later has to
    // copy them, as the probe does.
    EXPECT_EQ(animator->CurrentEvent(), nullptr);
}

TEST_F(AnimatorTest, EveryComponentOfTheNodeReceivesTheEventAndOnlyThose) {
    // A second component of the same type on the same node, so delivery must not stop at the first
    // receiver it finds.
    auto* second = figure->AddComponent<EventProbe>();
    auto* onChild = arm->AddComponent<EventProbe>();
    Enter(3);
    EXPECT_EQ(probe->log, (Log{"Start"}));
    EXPECT_EQ(second->log, (Log{"Start"}));
    EXPECT_TRUE(onChild->log.empty());
}

TEST_F(AnimatorTest, RestartingAStateEndsTheEventsOfItsFirstPlay) {
    Enter(3);
    frames.Step(3);  // at 0.5 s: Start, A and B are behind, End is not
    animator->SetTrigger("go");
    // The restart frame plays 0.125 s and raises "Start" again, and ten frames reach 1.25 s, past
    // the end of the second play. The single "End" in the log belongs to that play; the first one
    // was cut off at 0.5 s.
    frames.Step(10);
    EXPECT_EQ(probe->log, (Log{"Start", "A", "B", "Start", "A", "B", "End"}));
}

TEST_F(AnimatorTest, AReceiverThatSwitchesTheAnimatorOffEndsTheFramesEvents) {
    animator->speed = 3;
    // At speed 3 the first frame owes "Start", "A" and "B" together. Disabling the animator inside
    // "A" must drop "B", so the animator has to check its own state again between receivers'
    // events instead of finishing a prepared list.
    probe->onEvent = [this](const std::string& operation) {
        if (operation == "A") animator->SetEnabled(false);
    };
    Enter(3);
    EXPECT_EQ(probe->log, (Log{"Start", "A"}));
}

TEST_F(AnimatorTest, AnEventWithoutReceiverIsReportedOnce) {
    Node* lonely = frames.world().CreateNode("Lonely");
    auto* silent = lonely->AddComponent<Animator>();
    silent->SetController(TestController());
    engine::Debug::Capture capture;
    silent->SetInteger("id", 3);
    // Two frames reach 0.25 s and raise "Start" and "A"; the trigger then restarts the state and
    // raises both again. Each operation comes up twice, yet is reported once.
    frames.Step(2);
    silent->SetTrigger("go");
    frames.Step(2);
    EXPECT_EQ(capture.Count("operation \"A\"", engine::Debug::Level::Warning), 1);
    EXPECT_EQ(capture.Count("operation \"Start\"", engine::Debug::Level::Warning), 1);
}

// ---- Pose and binding ----

TEST_F(AnimatorTest, PropertiesNoClipKeysAreLeftToTheGame) {
    figure->SetLocalPosition({-0.16f, 0, 0});
    // A turn of the arm, which the clips leave unkeyed although they move the same node. Writing x
    // must not reset the arm's rotation.
    arm->SetLocalEulerAngles({0, 0, 30});
    Enter(1);
    frames.Step(2);
    EXPECT_FLOAT_EQ(figure->localPosition().x, -0.16f);
    EXPECT_NEAR(arm->localEulerAngles().z, 30, 1e-3f);
    // Three frames are 0.375 s, and 4 × 0.375 = 1.5, so the animated property still moves beside
    // the untouched ones.
    EXPECT_FLOAT_EQ(arm->localPosition().x, 1.5f);
}

TEST_F(AnimatorTest, AMissingNodeSkipsItsTrackWithOneLine) {
    const auto controller = AnimatorController::FromText(R"({
      "states": [{"name": "S", "clip": "C"}],
      "clips": {"C": {"tracks": [{"path": "Ghost", "position": {"x": 5}}, {"path": "Arm", "position": {"x": 3}}]}}
    })",
                                                         "test/Ghost");
    // The capture opens before the controller is set, so a warning given while nodes are bound is
    // counted whether binding happens at once or in the first frame.
    engine::Debug::Capture capture;
    animator->SetController(controller);
    frames.Step(3);
    EXPECT_EQ(capture.Count("\"Ghost\"", engine::Debug::Level::Warning), 1);
    // The track for the missing node comes first in the clip, so this also shows that the tracks
    // after it are still applied. The controller names no default state and starts in its first
    // one.
    EXPECT_FLOAT_EQ(arm->localPosition().x, 3);
}

TEST_F(AnimatorTest, DisablingRestartsWithDefaultsOrWithWhatWasSetMeanwhile) {
    Enter(1);
    frames.Step(2);
    animator->SetEnabled(false);
    frames.Step(2);
    EXPECT_FLOAT_EQ(arm->localPosition().x, 1.5f) << "switched off: the pose stays";

    animator->SetEnabled(true);
    // The "id" of 1 from before the switch-off is gone: a disabled animator comes back with its
    // parameters at their defaults.
    EXPECT_EQ(animator->GetInteger("id"), 0);
    frames.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Idle");

    animator->SetEnabled(false);
    // Written while the animator is off, and still there after it is enabled. Enabling therefore
    // must not simply reset the parameters, or this value would be lost.
    animator->SetInteger("id", 1);
    animator->SetEnabled(true);
    frames.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Slide");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.125f);
}

TEST_F(AnimatorTest, CopiesAnimateTheirOwnNodes) {
    // The original is placed under the world's templates and the copies are made from it, so each
    // copy has to bind its tracks to its own "Arm" and keep its own parameters. With "id" set on
    // the left copy alone, two frames move that arm to 4 × 0.25 = 1 while the others stay at 0.
    Node* original = frames.world().CreateNode("Template", frames.world().templates());
    Node* originalArm = original->CreateChild("Arm");
    original->AddComponent<Animator>()->SetController(TestController());

    Node* left = frames.world().Instantiate(*original);
    Node* right = frames.world().Instantiate(*original);
    left->GetComponent<Animator>()->SetInteger("id", 1);
    frames.Step(2);
    EXPECT_FLOAT_EQ(left->Find("Arm")->localPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(right->Find("Arm")->localPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(originalArm->localPosition().x, 0.0f);
    EXPECT_EQ(right->GetComponent<Animator>()->CurrentStateName(), "Idle");
}

// ---- Allocation ----

TEST_F(AnimatorTest, FramesAllocateNothingAfterWarmUp) {
    probe->countOnly = true;
    const auto playEverything = [this] {
        // Steps through plain states, the blend tree, a trigger restart and a loop. The returns to
        // "id" 0 last five frames, one more than the 0.5 s fade needs, so the next entry starts
        // from a settled Idle. The last step is such a return too, which gives the second run the
        // same starting point as the first.
        const struct {
            int id;
            float blend;
            bool trigger;
            int frameCount;
        } script[] = {{1, 0, false, 4}, {0, 0, false, 5}, {2, 0.3f, false, 2}, {2, 0.8f, false, 2}, {0, 0, false, 5},
                      {3, 0, false, 4}, {3, 0, true, 9},  {0, 0, false, 5},    {4, 0, false, 8},    {0, 0, false, 5}};
        for (const auto& step : script) {
            animator->SetInteger("id", step.id);
            animator->SetFloat("Blend", step.blend);
            if (step.trigger) animator->SetTrigger("go");
            frames.Step(step.frameCount);
        }
    };
    // The warm-up run may allocate, for buffers that grow to their final size. It raises the same
    // kinds of events and fades as the measured run, so nothing is met there for the first time.
    playEverything();
    const int eventsInWarmUp = probe->count;
    // Built before the measurement starts, because constructing a curve from a key list may
    // allocate while evaluating it must not.
    const engine::AnimationCurve curve({{0, 0, 0, 1}, {1, 1, 1, 0}, {2, 0, 0, 0}});

    const std::int64_t probeStart = bench::allocationCounter.load();
    // One deliberate allocation tells whether the counter is connected at all: if it does not
    // move, a result of zero would prove nothing. The baseline below is read afterwards, so this
    // allocation is not counted.
    auto probeAllocation = std::make_unique<int>(1);
    if (bench::allocationCounter.load() == probeStart) GTEST_SKIP() << "no counting allocator in this program";

    const std::int64_t before = bench::allocationCounter.load();
    playEverything();
    float sum = 0;
    // Samples from 0 to 2.97, which runs past the last key at 2 and covers the clamped end as well
    // as both segments.
    for (int i = 0; i < 100; ++i) sum += curve.Evaluate(static_cast<float>(i) * 0.03f);
    const std::int64_t allocations = bench::allocationCounter.load() - before;

    EXPECT_GT(eventsInWarmUp, 0);
    // An equal event count shows that the measured run did the same work, so zero allocations
    // cannot come from an animator that stood still.
    EXPECT_EQ(probe->count, 2 * eventsInWarmUp) << "the second run raised the same events";
    EXPECT_GT(sum, 0);
    EXPECT_EQ(allocations, 0);
}

// ---- Controller assets with errors ----

TEST(AnimatorControllerAsset, ProblemsAreLoggedAndDropOnlyTheirEntry) {
    engine::Debug::Capture capture;
    const auto controller = AnimatorController::FromText(R"({
      "parameters": [{"name": "id", "type": "int"}, {"name": "id", "type": "float"}, {"name": "v", "type": "vector"},
                     {"type": "int"}, {"name": "f", "type": "float", "default": "high"}],
      "clips": {"Bad": {"length": -1,
                        "tracks": [{"rotation": {"x": 1}}, {"path": "Arm", "position": {"x": "far", "y": 2}}],
                        "events": [{"time": 5, "operation": "Late"}, {"time": 0.5}, {"time": 0, "operation": "Go"}]}},
      "states": [{"name": "A", "clip": "Missing"}, {"name": "A"}, {"clip": "Bad"}, {"name": "B", "clip": "Bad"},
                 {"name": "C", "speed": -2, "blend": {"parameter": "id", "children": []}}],
      "defaultState": "Nope",
      "transitions": [
        {"from": "A", "to": "Nowhere", "conditions": [{"parameter": "id", "mode": "equals", "value": 1}]},
        {"from": "A", "to": "B"},
        {"from": "A", "to": "B", "conditions": [{"parameter": "id", "mode": "trigger"}]},
        {"from": "A", "to": "B", "conditions": [{"parameter": "ghost", "mode": "equals", "value": 1}]},
        {"from": "A", "to": "C", "duration": -1, "conditions": [{"parameter": "id", "mode": "equals", "value": 2}]},
        {"from": "A", "to": "B", "conditions": [{"parameter": "id", "mode": "equals", "value": 1}]}
      ]
    })",
                                                         "test/Broken");

    // Five entries leave two: the second "id", the unknown type and the nameless entry are
    // dropped, while "f" survives with 0 in place of its unusable default.
    ASSERT_EQ(controller->parameters.size(), 2u);
    EXPECT_EQ(controller->parameters[0].type, engine::AnimatorParameterType::Int);
    EXPECT_EQ(controller->parameters[1].floatValue, 0);
    // The duplicate "A" and the nameless state go; A, B and C remain. A keeps its place without a
    // clip (-1), so it can still be the start of transitions.
    ASSERT_EQ(controller->states.size(), 3u);
    // An unknown default state falls back to the first state.
    EXPECT_EQ(controller->defaultState, 0);
    EXPECT_EQ(controller->states[0].clip, -1);
    // A negative speed in the file is replaced by 1, and a blend parameter that is an int and not
    // a float is treated as absent.
    EXPECT_EQ(controller->states[2].speed, 1);
    EXPECT_EQ(controller->states[2].blendParameter, -1);
    // Four of A's six transitions fail: an unknown target, no conditions, a trigger test on an
    // int, and an unknown parameter. The negative duration does not drop its transition, since
    // "id" 2 still reaches C further down.
    EXPECT_EQ(controller->states[0].transitions.size(), 2u);
    ASSERT_EQ(controller->clips.size(), 1u);
    const engine::AnimationClip& bad = controller->clips[0];
    ASSERT_EQ(bad.tracks.size(), 1u);
    // Errors are contained within a track too: the unreadable x curve is empty while y of the same
    // track keeps its value.
    EXPECT_TRUE(bad.tracks[0].x.empty());
    EXPECT_EQ(bad.tracks[0].y.Evaluate(0), 2);
    // The negative length becomes 0, which puts the event at time 5 outside the clip. "Go" at 0
    // still fits, and the event without an operation is dropped.
    EXPECT_EQ(bad.length, 0);
    ASSERT_EQ(bad.events.size(), 1u);
    EXPECT_EQ(bad.events[0].operation, "Go");

    // Every dropped or defaulted entry said so, each naming the file.
    EXPECT_GE(capture.Count("test/Broken", engine::Debug::Level::Warning), 18);

    // What is left plays.
    test::TestWorld frames(0.125f);
    Node* figure = frames.world().CreateNode("Figure");
    figure->CreateChild("Arm");
    auto* animator = figure->AddComponent<Animator>();
    animator->SetController(controller);
    animator->SetInteger("id", 2);
    frames.Step();
    EXPECT_EQ(animator->CurrentStateName(), "C");
}

TEST(AnimatorControllerAsset, AnUnusableFileGivesAnEmptyControllerThatDoesNothing) {
    // Holds the load as a function so that it runs inside the loop, after the capture for that
    // case has been opened. A controller loaded while the table is built would log its warnings
    // too early to be counted.
    struct Case {
        const char* name;
        std::function<engine::AnimatorControllerRef()> load;
    };
    const Case cases[] = {
        {"not JSON", [] { return AnimatorController::FromText("{ states: nope", "test/NotJson"); }},
        {"not an object", [] { return AnimatorController::FromText("[1, 2]", "test/Array"); }},
        {"no states", [] { return AnimatorController::FromText(R"({"parameters": []})", "test/Empty"); }},
        {"missing file", [] { return AnimatorController::Load("animation/NoSuchController"); }},
        {"path outside the assets", [] { return AnimatorController::Load("../secrets"); }},
    };
    for (const Case& c : cases) {
        engine::Debug::Capture capture;
        const engine::AnimatorControllerRef controller = c.load();
        // A failed load yields an empty controller and not null, so callers can pass the result on
        // without a check.
        ASSERT_NE(controller, nullptr) << c.name;
        EXPECT_TRUE(controller->states.empty()) << c.name;
        EXPECT_GE(capture.Count("", engine::Debug::Level::Warning), 1) << c.name;

        test::TestWorld frames;
        auto* animator = frames.world().CreateNode("Figure")->AddComponent<Animator>();
        animator->SetController(controller);
        animator->SetInteger("id", 1);
        frames.Step(3);
        EXPECT_EQ(animator->CurrentStateName(), "") << c.name;
        // The empty controller has no parameters, so the write above has nowhere to go and the
        // read gives 0.
        EXPECT_EQ(animator->GetInteger("id"), 0) << c.name;
        EXPECT_EQ(animator->NormalizedTime(), 0) << c.name;
    }
}

TEST(AnimatorControllerAsset, SceneFilesNameTheControllerOrHoldItInline) {
    // Makes the component names known before the loader has to create an "Animator" from text.
    RegisterProbe();
    test::TestWorld frames(0.125f);
    engine::SceneLoader loader(frames.world());
    Node* loaded = loader.LoadFromText(R"({
      "name": "Figure",
      "components": [{"type": "Animator", "fields": {"speed": 2, "controller": {
        "states": [{"name": "Only", "clip": "Move"}],
        "clips": {"Move": {"length": 1,
                           "tracks": [{"path": "Arm", "position": {"z": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}}}]}}
      }}}],
      "children": [{"name": "Arm"}]
    })",
                                       "scenes/InlineAnimator", nullptr);
    ASSERT_NE(loaded, nullptr);
    auto* animator = loaded->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->speed, 2);
    frames.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Only");
    // The inline field "speed" applies from the first frame: 0.125 s × 2 = 0.25 s, and z follows a
    // line of slope 1.
    EXPECT_FLOAT_EQ(loaded->Find("Arm")->localPosition().z, 0.25f);

    Node* fighter = loader.LoadFromText(
        R"({"name": "Figure", "components": [{"type": "Animator", "fields": {"controller": "animation/Fighter"}}]})",
        "scenes/FighterFigure", nullptr);
    ASSERT_NE(fighter, nullptr);
    const engine::AnimatorControllerRef& controller = fighter->GetComponent<Animator>()->controller();
    ASSERT_NE(controller, nullptr);
    // The same field also accepts a string naming a controller asset. Twelve matches the number of
    // rows in the fighter's state table further down.
    EXPECT_EQ(controller->states.size(), 12u);
}

// ---- Secondary motion ----

namespace {

// A body with a two-link tail hanging below it: Tail (secondary motion) → T1 → T2, one unit apart.
struct TailRig {
    explicit TailRig(test::TestWorld& frames) {
        body = frames.world().CreateNode("Body");
        Node* tail = body->CreateChild("Tail");
        Node* t1 = tail->CreateChild("T1");
        t1->SetLocalPosition({0, -1, 0});
        tip = t1->CreateChild("T2");
        tip->SetLocalPosition({0, -1, 0});
        // Added after the whole chain exists below Tail, so the component finds its links when it
        // starts.
        motion = tail->AddComponent<engine::SecondaryMotion>();
    }
    Node* body = nullptr;
    Node* tip = nullptr;
    // Kept so that tests can tune or switch off the motion. Like the nodes, it belongs to the
    // world passed in, so the rig must not be used after that world is gone.
    engine::SecondaryMotion* motion = nullptr;
};

}  // namespace

TEST(SecondaryMotion, AStillChainKeepsItsPose) {
    test::TestWorld frames;
    TailRig rig(frames);
    // A second without movement must not let the chain sag or drift: the tip stays at -1 - 1 = -2.
    frames.Step(60);
    EXPECT_NEAR(rig.tip->position().x, 0, 1e-4f);
    EXPECT_NEAR(rig.tip->position().y, -2, 1e-4f);
}

TEST(SecondaryMotion, TheTipTrailsAMoveAndSettlesBack) {
    test::TestWorld frames;
    TailRig rig(frames);
    frames.Step(5);
    // Moves the body by one unit at once. A rigid chain would carry the tip to x = 1 in the same
    // frame, so a value below 0.9 shows the lag, and the lower bound rules out a swing far to the
    // other side.
    rig.body->SetPosition({1, 0, 0});
    frames.Step();
    const float lagging = rig.tip->position().x;
    EXPECT_LT(lagging, 0.9f) << "the tip is left behind";
    EXPECT_GT(lagging, -0.5f);
    const Node* middle = rig.tip->parent();
    EXPECT_NEAR(glm::length(middle->position() - rig.body->position()), 1, 1e-4f) << "bones keep their length";
    EXPECT_NEAR(glm::length(rig.tip->position() - middle->position()), 1, 1e-4f);
    // Four seconds at 60 frames per second, enough for the swing to die down to the pose it hangs
    // in at rest.
    frames.Step(240);
    EXPECT_NEAR(rig.tip->position().x, 1, 1e-3f);
    EXPECT_NEAR(rig.tip->position().y, -2, 1e-3f);
}

TEST(SecondaryMotion, SwitchingItOffPutsThePoseBack) {
    test::TestWorld frames;
    TailRig rig(frames);
    frames.Step(5);
    rig.body->SetPosition({1, 0, 0});
    frames.Step(3);
    // Makes sure the chain is really displaced, as otherwise the check after switching off would
    // pass without testing anything.
    ASSERT_LT(rig.tip->position().x, 0.99f);
    rig.motion->SetEnabled(false);
    // No frame is stepped in between: switching off has to restore the pose itself, immediately.
    EXPECT_NEAR(rig.tip->position().x, 1, 1e-5f);
    rig.body->SetPosition({3, 0, 0});
    frames.Step(3);
    EXPECT_NEAR(rig.tip->position().x, 3, 1e-5f) << "off: nothing trails";

    rig.motion->SetEnabled(true);
    // The body moved from 1 to 3 while the motion was off. Resuming from old spring positions
    // would show as a jump backwards in this frame.
    frames.Step();
    EXPECT_NEAR(rig.tip->position().x, 3, 1e-4f) << "back on: the springs start at rest";
}

TEST(SecondaryMotion, TheSameFramesGiveTheSameResult) {
    const auto run = [] {
        test::TestWorld frames;
        TailRig rig(frames);
        rig.motion->stiffness = 400;
        rig.motion->damping = 5;
        std::vector<float> trace;
        for (int i = 0; i < 90; ++i) {
            // Mixes long and short frames in a fixed pattern, so the result has to depend on the
            // sequence of frame times alone and not on the wall clock or on anything left over
            // from an earlier run.
            frames.SetFrame(i % 3 == 0 ? 1.0f / 30.0f : 1.0f / 60.0f);
            rig.body->SetPosition({std::sin(static_cast<float>(i) * 0.2f), 0, 0});
            frames.Step();
            trace.push_back(rig.tip->position().x);
        }
        return trace;
    };
    // Compares the floats for exact equality without a tolerance, so even a difference in the last
    // bit fails.
    EXPECT_EQ(run(), run());
}

// ---- The fighter's controller ----

namespace {

// A bone by its path from the figure, with its rest position relative to its parent. Parents must
// come before their children in the table, because the fixture looks the parent up while building.
struct RigBone {
    const char* path;
    Vector3 rest;
};

// The rig every figure model is built on (docs/assets.md, "Fighter rig and animator controller").
const RigBone kFighterRig[] = {
    {"Hips", {0, 0.95f, 0}},
    {"Hips/Spine", {0, 0.12f, 0}},
    {"Hips/Spine/Chest", {0, 0.18f, 0}},
    {"Hips/Spine/Chest/Neck", {0, 0.22f, 0}},
    {"Hips/Spine/Chest/Neck/Head", {0, 0.08f, 0}},
    {"Hips/Spine/Chest/Neck/Head/Forehead", {0, 0.12f, 0.09f}},
    {"Hips/Spine/Chest/UpperArm_R", {0.19f, 0.17f, 0}},
    {"Hips/Spine/Chest/UpperArm_R/LowerArm_R", {0, -0.29f, 0}},
    {"Hips/Spine/Chest/UpperArm_R/LowerArm_R/Hand", {0, -0.26f, 0}},
    {"Hips/Spine/Chest/UpperArm_R/LowerArm_R/Hand/Palm", {0, -0.08f, 0.02f}},
    {"Hips/Spine/Chest/UpperArm_L", {-0.19f, 0.17f, 0}},
    {"Hips/Spine/Chest/UpperArm_L/LowerArm_L", {0, -0.29f, 0}},
    {"Hips/Spine/Chest/UpperArm_L/LowerArm_L/Hand_L", {0, -0.26f, 0}},
    {"Hips/UpperLeg_R", {0.1f, -0.05f, 0}},
    {"Hips/UpperLeg_R/LowerLeg_R", {0, -0.43f, 0}},
    {"Hips/UpperLeg_R/LowerLeg_R/Foot", {0, -0.42f, 0}},
    {"Hips/UpperLeg_L", {-0.1f, -0.05f, 0}},
    {"Hips/UpperLeg_L/LowerLeg_L", {0, -0.43f, 0}},
    {"Hips/UpperLeg_L/LowerLeg_L/Foot_L", {0, -0.42f, 0}},
};

// Builds the rig, loads the fighter's controller and plays one frame, so tests begin in a running
// state with the number of warnings from loading and binding already recorded.
class FighterController : public testing::Test {
protected:
    FighterController() {
        RegisterProbe();
        figure = frames.world().CreateNode("Figure");
        for (const RigBone& bone : kFighterRig) {
            const std::string path = bone.path;
            // Splits the path at its last slash: "Hips/Spine" becomes the parent "Hips" and the
            // child "Spine". "Hips" has no slash, so it hangs directly on the figure.
            const std::size_t slash = path.rfind('/');
            Node* parent = slash == std::string::npos ? figure : figure->Find(path.substr(0, slash));
            parent->CreateChild(path.substr(slash == std::string::npos ? 0 : slash + 1))->SetLocalPosition(bone.rest);
        }
        probe = figure->AddComponent<EventProbe>();
        animator = figure->AddComponent<Animator>();
        // Opened after the rig is built, so that it covers just the controller. The frame is
        // stepped before counting because tracks may be bound only when the animator first runs.
        engine::Debug::Capture capture;
        animator->SetController(AnimatorController::Load("animation/Fighter"));
        frames.Step();
        warnings = capture.Count("", engine::Debug::Level::Warning);
    }

    // What the fighter's ChangeAnime does.
    void ChangeAnime(int id) {
        // Sets both values without stepping, so the change shows in the next frame.
        animator->SetInteger("id", id);
        animator->SetTrigger("changeAnime");
    }
    Node* Bone(const char* name) const {
        Node* found = nullptr;
        figure->ForEachInTree([&](Node& n) {
            // The walk visits the whole tree with no early exit, and the test on found keeps the
            // first match. Names are compared in full, so "Foot" does not match "Foot_L". An
            // unknown name gives null, which the callers here do not expect.
            if (!found && n.name() == name) found = &n;
        });
        return found;
    }

    test::TestWorld frames;  // 60 frames per second
    Node* figure = nullptr;
    EventProbe* probe = nullptr;
    Animator* animator = nullptr;
    int warnings = 0;
};

// The state expected for each "id". Neighbouring rows name different states, so walking through
// the table forces a change at each step after the first.
const struct {
    int id;
    const char* state;
} kFighterStates[] = {{0, "Idle"},  {1, "HighChop"},    {2, "LowChop"},    {3, "HeadButt"},
                      {4, "Win"},   {5, "Kick"},        {6, "BottomChop"}, {7, "TowerFall"},
                      {-1, "Fail"}, {-2, "HelmetShow"}, {-3, "GloveShow"}, {-4, "HandFail"}};

}  // namespace

TEST_F(FighterController, LoadsAndBindsTheDocumentedRigWithoutAWord) {
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_TRUE(animator->HasParameter("id"));
    EXPECT_TRUE(animator->HasParameter("Blend"));
    EXPECT_TRUE(animator->HasParameter("changeAnime"));
}

TEST_F(FighterController, EveryIdSelectsItsStateWithOrWithoutTheTrigger) {
    // The first pass leaves the trigger alone and the second sets it, since both ways must lead to
    // the same state.
    for (const auto& row : kFighterStates) {
        animator->SetInteger("id", row.id);
        frames.Step();
        EXPECT_EQ(animator->CurrentStateName(), row.state) << "id " << row.id << " alone";
    }
    for (const auto& row : kFighterStates) {
        ChangeAnime(row.id);
        frames.Step();
        EXPECT_EQ(animator->CurrentStateName(), row.state) << "id " << row.id << " with changeAnime";
        EXPECT_FALSE(animator->GetBool("changeAnime")) << "id " << row.id;
        // States without a length are left out, as the share of the clip played says nothing
        // there. For the others a single frame of 1/60 s must stay under a fifth of the clip.
        if (animator->CurrentStateLength() > 0) {
            EXPECT_LT(animator->NormalizedTime(), 0.2f) << "id " << row.id << ": the state starts over";
        }
    }
}

TEST_F(FighterController, BlendOneRaisesAndBlendZeroStrikes) {
    const struct {
        int id;
        const char* bone;
        int axis;          // 1: y, the hand's height; 2: z, the forehead's reach forward
        bool higherAtOne;  // true: larger at Blend 1 (raised); false: larger at Blend 0 (struck forward)
    } cases[] = {{2, "Hand", 1, true}, {1, "Hand", 1, true}, {6, "Hand", 1, true}, {3, "Forehead", 2, false}};
    for (const auto& c : cases) {
        ChangeAnime(c.id);
        animator->SetFloat("Blend", 1);
        // A third of a second lets the change of state settle before the pose is measured.
        frames.Step(20);
        const float atOne = Bone(c.bone)->position()[c.axis];
        animator->SetFloat("Blend", 0);
        frames.Step(20);
        // Only Blend has changed between the two readings, so the difference belongs to the blend
        // tree. The margins, 0.2 for the hand and 0.1 for the forehead, keep small movements from
        // passing as a strike.
        const float atZero = Bone(c.bone)->position()[c.axis];
        if (c.higherAtOne) {
            EXPECT_GT(atOne, atZero + 0.2f) << "id " << c.id;
        } else {
            EXPECT_GT(atZero, atOne + 0.1f) << "id " << c.id;
        }
    }
}

TEST_F(FighterController, TheKickRaisesTheAttackEventsAtItsKeyTimes) {
    int frame = 0;
    std::vector<int> frameOf;
    float footHeightAtBlow = 0;
    // Captures frame by reference, so the loop below gives the number of the frame being run. The
    // foot is measured inside the receiver because the question is where it is when the blow
    // lands; at rest it stands at 0.95 - 0.05 - 0.43 - 0.42 = 0.05.
    probe->onEvent = [&](const std::string& operation) {
        frameOf.push_back(frame);
        if (operation == "AttackBottomEvent") footHeightAtBlow = Bone("Foot")->position().y;
    };
    ChangeAnime(5);
    for (frame = 1; frame <= 60; ++frame) frames.Step();

    const Log order = {"AttackReadyEvent", "AttackTopEvent", "AttackFallEvent", "AttackBottomEvent",
                       "AttackFinishEvent"};
    const float times[] = {0.04f, 0.06f, 0.16f, 0.28f, 0.4f};
    // Must stop the test on a mismatch, because the loop below indexes frameOf by the expected
    // order and would read past its end if events were lacking.
    ASSERT_EQ(probe->log, order);
    for (std::size_t i = 0; i < order.size(); ++i) {
        // An event comes in the first frame that reaches its time, so it may be late by less than
        // one frame. For 0.04 s that is frame 3, at 0.05 s. The small tolerance covers times that
        // fall on a frame boundary, such as 0.4 s at frame 24.
        const float at = static_cast<float>(frameOf[i]) / 60.0f;
        EXPECT_GE(at, times[i] - 1e-4f) << order[i];
        EXPECT_LT(at, times[i] + 1.0f / 60.0f + 1e-4f) << order[i];
    }
    EXPECT_GT(footHeightAtBlow, 0.6f) << "the foot is up at the blow";
}

TEST_F(FighterController, ADoubleKickLandsTwoBlowsAndFinishesOnce) {
    ChangeAnime(5);
    // Nineteen frames are about 0.317 s: past the blow at 0.28 s and before the finish at 0.4 s.
    // The second kick restarts the state there, so the finish of the first is dropped.
    frames.Step(19);
    ChangeAnime(5);  // the second kick, 0.32 s after the first
    frames.Step(90);
    EXPECT_EQ(probe->log,
              (Log{"AttackReadyEvent", "AttackTopEvent", "AttackFallEvent", "AttackBottomEvent", "AttackReadyEvent",
                   "AttackTopEvent", "AttackFallEvent", "AttackBottomEvent", "AttackFinishEvent"}));
}

TEST_F(FighterController, AKickFrozenAtItsReadyEventResumesWhereItStopped) {
    // Stops playback from inside the event. The ready event arrives at 0.05 s, before the next one
    // is due at 0.06 s, so nothing else is owed in that frame and two seconds of stepping add
    // nothing.
    probe->onEvent = [this](const std::string& operation) {
        if (operation == "AttackReadyEvent") animator->speed = 0;
    };
    ChangeAnime(5);
    frames.Step(120);
    EXPECT_EQ(probe->log, (Log{"AttackReadyEvent"}));
    // Playback goes on from the frozen time, so the remaining four events follow and the ready
    // event is not raised a second time.
    animator->speed = 1;
    frames.Step(60);
    EXPECT_EQ(probe->log,
              (Log{"AttackReadyEvent", "AttackTopEvent", "AttackFallEvent", "AttackBottomEvent", "AttackFinishEvent"}));
}
