/*
 * Steps a small world frame by frame and compares the callback counts, passed values and
 * registered keys that the scheduler behind Public_Ctrl produces. A start call takes a task's
 * first step itself, and later steps come one per frame in a phase between Update and LateUpdate.
 * The kind-specific starts register a task under its name plus a suffix for its kind, while
 * StartIE uses the bare name. Stopping by kind silences a task but keeps its key, and stopping by
 * base name also removes the key. Many callbacks reach the scheduler through the global
 * Public_Ctrl::Instance, so the tests keep one Scene alive at a time.
 */
#include "foundation/Public_Ctrl.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// A quarter second per frame keeps every remaining time an exact binary fraction.
constexpr float kFrame = 0.25f;

// A world with the scheduler that has run one frame at `timeScale`, so that the clocks hold a frame's delta as
// they do when game code starts a task.
struct Scene {
    explicit Scene(float timeScale = 1, float frame = kFrame) : world(frame) {
        ctrl = world.world().CreateNode("Public")->AddComponent<Public_Ctrl>();
        // The scale has to be set before the step, because the starting call of a later task
        // already uses the delta that this frame leaves behind. At scale 0.5 that is 0.125 s of
        // game time, and with the default it would be 0.25.
        world.world().SetTimeScale(timeScale);
        world.Step();
    }
    test::TestWorld world;
    Public_Ctrl* ctrl = nullptr;
};

// Runs game code inside a frame, before and after the task phase.
class FrameHook : public engine::Component {
public:
    std::function<void()> onUpdate;
    std::function<void()> onLateUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override {
        if (onLateUpdate) onLateUpdate();
    }
};

// The returned callback holds a reference, so the counter must stay alive for as long as the world
// can still step the task. Since it never returns false, such a task ends only by being stopped,
// replaced or destroyed with its world.
BoolEvent CountForever(int& calls) {
    return [&calls](bool) {
        ++calls;
        return true;
    };
}

// Waits and their time modes.

struct WaitCase {
    const char* label;
    float time;
    // As the cases show, 0 counts scaled game time, 1 counts game time but switches to real time
    // at time scale 0, and 2 counts real time throughout. The other values tried here, such as 3
    // and -1, do not count at all.
    int State;
    float timeScale;
    int fireFrame;  // 0: inside the starting call; -1: never
};

// A step first looks at the time left and fires if there is none; otherwise it subtracts the
// frame's delta. With a wait of 0.5 the starting call leaves 0.25, frame 1 leaves 0 and frame 2
// fires. At half speed each step takes 0.125, so the same wait reaches 0 in frame 3 and fires in
// frame 4.
TEST(SchedulerWaitTest, FiresOnTheFirstStepThatFindsNoTimeLeft) {
    const WaitCase cases[] = {
        {"a wait of 0 fires inside the starting call", 0, 0, 1, 0},
        {"a negative wait fires inside the starting call", -1, 0, 1, 0},
        {"a wait of 0 fires even in a mode without a clock", 0, 5, 1, 0},
        {"the starting call already counts one frame", 0.25f, 0, 1, 1},
        {"two frames of game time", 0.5f, 0, 1, 2},
        {"mode 0 at half speed", 0.5f, 0, 0.5f, 4},
        {"mode 0 stands still at time scale 0", 0.5f, 0, 0, -1},
        {"mode 1 counts game time while the game runs", 0.5f, 1, 0.5f, 4},
        {"mode 1 counts real time while the game is stopped", 0.5f, 1, 0, 2},
        {"mode 2 counts real time at time scale 0", 0.5f, 2, 0, 2},
        {"mode 2 counts real time at half speed", 0.5f, 2, 0.5f, 2},
        {"mode 3 never counts", 0.5f, 3, 1, -1},
        {"mode -1 never counts", 0.5f, -1, 1, -1},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.label);
        Scene scene(c.timeScale);
        int calls = 0;
        scene.ctrl->WaitTimeToDo(c.time, c.State, "Delay", [&calls] { ++calls; });
        // Two frames past the expected one show that the wait does not fire again. A case that
        // must never fire is watched for ten frames, well beyond the two that its 0.5 s would need
        // at full speed.
        const int lastFrame = (c.fireFrame < 0 ? 8 : c.fireFrame) + 2;
        for (int frame = 0; frame <= lastFrame; ++frame) {
            // Frame 0 checks the state straight after the starting call, before the world has
            // moved on.
            if (frame > 0) scene.world.Step();
            const bool fired = c.fireFrame >= 0 && frame >= c.fireFrame;
            ASSERT_EQ(calls, fired ? 1 : 0) << "after frame " << frame;
            // The key has to disappear in the same step as the callback, and a wait that fires
            // inside the starting call leaves no key behind.
            EXPECT_EQ(scene.ctrl->IsRegistered("DelayWaitTimeToDo"), !fired) << "after frame " << frame;
        }
    }
}

// Countdowns.

struct CountdownCase {
    const char* label;
    float time;
    int State;
    float timeScale;
    std::vector<std::pair<int, float>> calls;  // (frame, remaining time); frame 0 is the starting call
    int endFrame;                              // -1: no end within the frames stepped
};

// Unlike a wait, a countdown reports its value at once and subtracts before each later call. One
// second therefore gives 1, 0.75, 0.5, 0.25 and 0 in frames 0 to 4. A remainder smaller than the
// frame is clamped: 0.375 drops to 0.125, and then to 0 instead of -0.125.
TEST(SchedulerCountdownTest, CountsDownToExactlyZeroAndEndsInTheSameStep) {
    const CountdownCase cases[] = {
        {"one second of game time", 1, 0, 1, {{0, 1}, {1, 0.75f}, {2, 0.5f}, {3, 0.25f}, {4, 0}}, 4},
        {"half speed", 0.5f, 0, 0.5f, {{0, 0.5f}, {1, 0.375f}, {2, 0.25f}, {3, 0.125f}, {4, 0}}, 4},
        {"the last frame is clamped to 0", 0.375f, 2, 1, {{0, 0.375f}, {1, 0.125f}, {2, 0}}, 2},
        {"a countdown of 0 calls and ends inside the starting call", 0, 0, 1, {{0, 0}}, 0},
        {"a negative countdown passes its value once", -1, 0, 1, {{0, -1}}, 0},
        {"mode 1 counts real time while the game is stopped", 0.5f, 1, 0, {{0, 0.5f}, {1, 0.25f}, {2, 0}}, 2},
        {"mode 0 holds its value at time scale 0", 0.5f, 0, 0, {{0, 0.5f}, {1, 0.5f}, {2, 0.5f}, {3, 0.5f}}, -1},
        {"mode 4 holds its value", 0.5f, 4, 1, {{0, 0.5f}, {1, 0.5f}, {2, 0.5f}}, -1},
    };
    for (const CountdownCase& c : cases) {
        SCOPED_TRACE(c.label);
        Scene scene(c.timeScale);
        // The callback reads this variable by reference, and the stepping loop below advances the
        // same one. It must be 0 during the starting call for the first entry to be recorded as
        // frame 0.
        int frame = 0;
        std::vector<std::pair<int, float>> calls;
        // Each entry is the number of value calls made before an end callback ran, so this one
        // list shows both how often the end came and whether it came after the last value.
        std::vector<std::size_t> endsAfterCall;
        scene.ctrl->KeepTimeDoing(
            c.time, c.State, "Glide", [&](float number) { calls.emplace_back(frame, number); },
            [&] { endsAfterCall.push_back(calls.size()); });
        // One frame more than the last call, to see that nothing follows the end.
        const int frames = c.endFrame < 0 ? c.calls.back().first : c.endFrame + 1;
        for (frame = 1; frame <= frames; ++frame) scene.world.Step();

        // Exact comparison of floats works here because the times and deltas in the table are sums
        // of powers of two, so the subtractions do not round.
        EXPECT_EQ(calls, c.calls);
        if (c.endFrame < 0) {
            EXPECT_TRUE(endsAfterCall.empty());
            EXPECT_TRUE(scene.ctrl->IsRegistered("GlideKeepTimeToDo"));
        } else {
            // Exactly once, right after the call with 0 and in the same step.
            EXPECT_EQ(endsAfterCall, std::vector<std::size_t>{c.calls.size()});
            EXPECT_FALSE(scene.ctrl->IsRegistered("GlideKeepTimeToDo"));
        }
    }
}

// A sixtieth of a second has no exact binary form, so this test checks that the values fall and
// where they end, not each intermediate value. Nine frames use up 0.15 s and leave about 0.01,
// which is less than the next frame, so the tenth step is clamped to 0. Time scale 0 proves that
// mode 2 ignores game time.
TEST(SchedulerCountdownTest, ShortRealTimeCountdownAtSixtyFramesIgnoresTheTimeScale) {
    Scene scene(0, 1.0f / 60.0f);
    int frame = 0;
    std::vector<float> values;
    std::vector<int> frames;
    int endFrame = -1;
    std::size_t endAfter = 0;
    scene.ctrl->KeepTimeDoing(
        0.16f, 2, "HideHandCircleCase",
        [&](float number) {
            values.push_back(number);
            frames.push_back(frame);
        },
        [&] {
            endFrame = frame;
            endAfter = values.size();
        });
    ASSERT_EQ(values, std::vector<float>{0.16f});
    // Twelve steps are two more than the countdown needs, so an extra call after the end would
    // change the size checked below.
    for (frame = 1; frame <= 12; ++frame) scene.world.Step();

    // 0.16 s is 9.6 frames: ten steps of decreasing values after the first, the tenth clamped to 0.
    ASSERT_EQ(values.size(), 11u);
    for (std::size_t i = 1; i < values.size(); ++i) {
        EXPECT_LT(values[i], values[i - 1]) << "call " << i;
        EXPECT_EQ(frames[i], static_cast<int>(i)) << "one call per frame";
    }
    EXPECT_EQ(values.back(), 0.0f);
    EXPECT_EQ(endFrame, 10);
    EXPECT_EQ(endAfter, values.size());
}

// The end callback is optional, and leaving it out must not leave the key or the task behind. The
// countdown is over after one frame, and the other two steps would expose a further call.
TEST(SchedulerCountdownTest, WithoutEndCallbackUnregistersAfterTheLastCall) {
    Scene scene;
    std::vector<float> values;
    scene.ctrl->KeepTimeDoing(0.25f, 0, "Roll", [&](float number) { values.push_back(number); });
    EXPECT_TRUE(scene.ctrl->IsRegistered("RollKeepTimeToDo"));
    scene.world.Step(3);
    EXPECT_EQ(values, (std::vector<float>{0.25f, 0}));
    EXPECT_FALSE(scene.ctrl->IsRegistered("RollKeepTimeToDo"));
    EXPECT_EQ(scene.ctrl->RunningTaskCount(), 0);
}

// Conditions.

TEST(SchedulerConditionTest, CallsWithTrueOncePerFrameUntilItReturnsFalse) {
    const int trueCalls[] = {0, 1, 3};
    for (const int n : trueCalls) {
        SCOPED_TRACE(n);
        Scene scene;
        int frame = 0;
        std::vector<int> callFrames;
        bool allTrue = true;
        scene.ctrl->KeepTrueDoing("GameSettlement", [&](bool _switch) {
            allTrue = allTrue && _switch;
            callFrames.push_back(frame);
            // The size already includes the current call, so this gives n true answers and then
            // one false. With n = 3 the calls fall in frames 0, 1, 2 and 3, and the last of them
            // ends the task.
            return static_cast<int>(callFrames.size()) <= n;
        });
        // With n = 0 the callback returns false inside the starting call, so the key must already
        // be gone when that call returns.
        EXPECT_EQ(scene.ctrl->IsRegistered("GameSettlementKeepTrueToDo"), n > 0);
        for (frame = 1; frame <= n + 2; ++frame) scene.world.Step();

        std::vector<int> expected;
        for (int f = 0; f <= n; ++f) expected.push_back(f);
        EXPECT_EQ(callFrames, expected);
        EXPECT_TRUE(allTrue);
        EXPECT_FALSE(scene.ctrl->IsRegistered("GameSettlementKeepTrueToDo"));
    }
}

// Replacement under a key that is already running.

TEST(SchedulerReplaceTest, ACountdownUnderTheSameNameStopsTheEarlierOneWithoutItsEnd) {
    Scene scene;
    std::vector<std::string> log;
    // The name is captured by value because the parameter refers to a temporary string that is
    // gone once this lambda returns, while the callbacks run in later frames.
    auto start = [&](const std::string& who) {
        scene.ctrl->KeepTimeDoing(
            0.5f, 2, "CameraMove", [&log, who](float number) { log.push_back(who + std::to_string(number)); },
            [&log, who] { log.push_back(who + " end"); });
    };
    start("A");
    // One step lets A report 0.5 and 0.25 before B takes over its key. B starts again from its own
    // 0.5, and neither A's 0 nor "A end" may appear in the log.
    scene.world.Step();
    start("B");
    scene.world.Step(4);
    const std::vector<std::string> expected = {"A0.500000", "A0.250000", "B0.500000",
                                               "B0.250000", "B0.000000", "B end"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(scene.ctrl->IsRegistered("CameraMoveKeepTimeToDo"));
}

struct ReplaceCase {
    const char* label;
    bool runsOn;  // the replacement is still running after six frames
    // Starts a task under the key that adds to `calls` on each callback.
    std::function<void(Public_Ctrl&, int& calls)> start;
};

// The second start comes while the first task is still running, whatever its kind. The old wait,
// for instance, has used up its 0.5 s after the start and one frame and would fire in the very
// next step if it were not replaced.
TEST(SchedulerReplaceTest, TheReplacedTaskOfAnyKindNeverCallsBack) {
    const ReplaceCase cases[] = {
        {"wait", false,
         [](Public_Ctrl& ctrl, int& calls) { ctrl.WaitTimeToDo(0.5f, TaskTime::Game, "Job", [&calls] { ++calls; }); }},
        {"countdown", false,
         [](Public_Ctrl& ctrl, int& calls) {
             ctrl.KeepTimeDoing(
                 1, 0, "Job", [&calls](float) { ++calls; }, [&calls] { ++calls; });
         }},
        {"condition", true, [](Public_Ctrl& ctrl, int& calls) { ctrl.KeepTrueDoing("Job", CountForever(calls)); }},
        {"bare key", true,
         [](Public_Ctrl& ctrl, int& calls) { ctrl.StartIE("Job", TimedTask::Condition(CountForever(calls))); }},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.label);
        Scene scene;
        int oldCalls = 0;
        int newCalls = 0;
        c.start(*scene.ctrl, oldCalls);
        scene.world.Step();
        // Calls made before the replacement are legitimate: the countdown, for example, has
        // reported 1 and 0.75 by now. Only growth beyond this number would mean that the replaced
        // task still runs.
        const int before = oldCalls;
        c.start(*scene.ctrl, newCalls);
        // Six frames are enough for the replacing wait, which fires in frame 2, and for the
        // one-second countdown, which ends in frame 4. After that only the two condition tasks are
        // still counted as running.
        scene.world.Step(6);
        EXPECT_EQ(oldCalls, before);
        EXPECT_GT(newCalls, 0);
        EXPECT_EQ(scene.ctrl->RunningTaskCount(), c.runsOn ? 1 : 0);
    }
}

// A bare key carries no kind, so a wait can push out a condition. The condition is called once, by
// its own starting call, and never again.
TEST(SchedulerReplaceTest, StartUnderABareKeyReplacesATaskOfAnotherKind) {
    Scene scene;
    int conditionCalls = 0;
    int fired = 0;
    scene.ctrl->StartIE("Popup", TimedTask::Condition(CountForever(conditionCalls)));
    scene.ctrl->StartIE("Popup", TimedTask::Wait(0.25f, 2, [&fired] { ++fired; }));
    EXPECT_TRUE(scene.ctrl->IsRegistered("Popup"));
    scene.world.Step(3);
    EXPECT_EQ(conditionCalls, 1);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(scene.ctrl->IsRegistered("Popup"));
}

// Unnamed tasks.

TEST(SchedulerUnnamedTest, RunsUnregisteredAndCannotBeStoppedOrReplaced) {
    Scene scene;
    int fired = 0;
    scene.ctrl->WaitTimeToDo(0.5f, TaskTime::Game, "", [&fired] { ++fired; });
    scene.ctrl->WaitTimeToDo(0.5f, TaskTime::Game, "", [&fired] { ++fired; });
    EXPECT_FALSE(scene.ctrl->IsRegistered("WaitTimeToDo"));
    scene.ctrl->StopIE("");
    scene.ctrl->StopIE("", ToDoType::WaitTimeToDo);
    scene.world.Step(2);
    EXPECT_EQ(fired, 2);
}

// Stopping by kind.

struct KindStopCase {
    const char* label;
    ToDoType startAs;  // None: a countdown under the bare name through StartIE
    ToDoType stopWith;
    bool stops;
};

// Each kind ends up under the name plus the suffix for that kind, and the None branch starts a
// condition under the bare name. Condition and countdown callbacks count from the starting call
// on, whereas the wait adds its single call only in the second frame after the start.
void StartCounting(Public_Ctrl& ctrl, ToDoType kind, std::string_view Name, int& calls) {
    switch (kind) {
        case ToDoType::WaitTimeToDo: ctrl.WaitTimeToDo(0.5f, TaskTime::Game, Name, [&calls] { ++calls; }); return;
        case ToDoType::KeepTimeToDO:
            ctrl.KeepTimeDoing(
                1, 0, Name, [&calls](float) { ++calls; }, [&calls] { ++calls; });
            return;
        case ToDoType::KeepTrueToDo: ctrl.KeepTrueDoing(Name, CountForever(calls)); return;
        case ToDoType::None: ctrl.StartIE(Name, TimedTask::Condition(CountForever(calls))); return;
    }
}

TEST(SchedulerStopTest, ByKindStopsTheTaskAndKeepsItsKey) {
    const KindStopCase cases[] = {
        {"wait", ToDoType::WaitTimeToDo, ToDoType::WaitTimeToDo, true},
        {"countdown", ToDoType::KeepTimeToDO, ToDoType::KeepTimeToDO, true},
        {"condition", ToDoType::KeepTrueToDo, ToDoType::KeepTrueToDo, true},
        {"None stops the bare key", ToDoType::None, ToDoType::None, true},
        {"a kind outside 1..3 stops the bare key", ToDoType::None, static_cast<ToDoType>(7), true},
        {"another kind leaves the task running", ToDoType::KeepTimeToDO, ToDoType::WaitTimeToDo, false},
        {"None does not reach a suffixed key", ToDoType::KeepTrueToDo, ToDoType::None, false},
    };
    for (const KindStopCase& c : cases) {
        SCOPED_TRACE(c.label);
        Scene scene;
        int calls = 0;
        StartCounting(*scene.ctrl, c.startAs, "ChargeForceProgress", calls);
        const std::string key = std::string("ChargeForceProgress") + std::string(TaskScheduler::Suffix(c.startAs));
        const int before = calls;
        scene.ctrl->StopIE("ChargeForceProgress", c.stopWith);
        scene.world.Step(4);
        if (c.stops) {
            EXPECT_EQ(calls, before);
            EXPECT_TRUE(scene.ctrl->IsRegistered(key));
            // The key is still registered although no task runs, so IsRegistered alone does not
            // tell whether something is active.
            EXPECT_EQ(scene.ctrl->RunningTaskCount(), 0);
            // The kept key is replaced by the next start, and the base-name stop removes it.
            int restarted = 0;
            StartCounting(*scene.ctrl, c.startAs, "ChargeForceProgress", restarted);
            // Two steps are the least that works for every kind, because the restarted wait of 0.5
            // s fires exactly in the second one.
            scene.world.Step(2);
            EXPECT_GT(restarted, 0);
            scene.ctrl->StopIE("ChargeForceProgress");
            EXPECT_FALSE(scene.ctrl->IsRegistered(key));
        } else {
            EXPECT_GT(calls, before);
        }
    }
}

// Names are matched whole. "Lign" is only a prefix of the name, and "LigntKeep" with the condition
// suffix gives a key that was never used. The two calls are the starting call and the one frame
// stepped.
TEST(SchedulerStopTest, KeysThatAreNotRegisteredAreIgnored) {
    Scene scene;
    int calls = 0;
    scene.ctrl->KeepTrueDoing("Lignt", CountForever(calls));
    scene.ctrl->StopIE("Lign");
    scene.ctrl->StopIE("LigntKeep", ToDoType::KeepTrueToDo);
    scene.ctrl->StopIE("Missing");
    scene.world.Step();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(scene.ctrl->IsRegistered("LigntKeepTrueToDo"));
}

// Stopping by base name.

TEST(SchedulerStopTest, ByBaseNameStopsOnlyTheWaitOfNextRound) {
    Scene scene;
    int waitCalls = 0;
    int countdownCalls = 0;
    scene.ctrl->WaitTimeToDo(0.5f, TaskTime::Game, "NextRound", [&waitCalls] { ++waitCalls; });
    scene.ctrl->KeepTimeDoing(2, 0, "NextRound", [&countdownCalls](float) { ++countdownCalls; });
    scene.ctrl->StopIE("NextRound");
    EXPECT_FALSE(scene.ctrl->IsRegistered("NextRoundWaitTimeToDo"));
    EXPECT_TRUE(scene.ctrl->IsRegistered("NextRoundKeepTimeToDo"));
    scene.world.Step(3);
    EXPECT_EQ(waitCalls, 0);
    EXPECT_EQ(countdownCalls, 4);
}

// Each round stops the name once and expects exactly one more key to be gone, in the order of the
// array.
TEST(SchedulerStopTest, ByBaseNameTakesTheKeysInWaitCountdownConditionBareOrder) {
    Scene scene;
    const ToDoType order[] = {ToDoType::WaitTimeToDo, ToDoType::KeepTimeToDO, ToDoType::KeepTrueToDo, ToDoType::None};
    int calls[4] = {};
    // Started in reverse so that the order of removal cannot come from the order of starting.
    for (int i = 3; i >= 0; --i) StartCounting(*scene.ctrl, order[i], "Lignt", calls[i]);
    for (int stopped = 1; stopped <= 4; ++stopped) {
        SCOPED_TRACE(stopped);
        scene.ctrl->StopIE("Lignt");
        int before[4];
        std::copy(std::begin(calls), std::end(calls), before);
        // The number of steps is tied to the one-second countdown. After three frames it stands at
        // 0.25 and still holds its key for the second stop. A fourth frame would end it by itself,
        // and that stop would then take the condition instead.
        scene.world.Step(3);
        for (int i = 0; i < 4; ++i) {
            const std::string key = std::string("Lignt") + std::string(TaskScheduler::Suffix(order[i]));
            const bool removed = i < stopped;
            EXPECT_EQ(scene.ctrl->IsRegistered(key), !removed) << key;
            if (removed) {
                EXPECT_EQ(calls[i], before[i]) << key;
            } else if (order[i] != ToDoType::WaitTimeToDo) {
                EXPECT_GT(calls[i], before[i]) << key;
            }
        }
    }
}

// The stop by kind silences the wait but leaves its key, and the base-name stop that follows is
// spent on removing that key. The countdown is therefore untouched, although it is the only task
// of that name still running.
TEST(SchedulerStopTest, ByBaseNameRemovesAKeyStoppedByKindBeforeTheNextKind) {
    Scene scene;
    int waitCalls = 0;
    int countdownCalls = 0;
    scene.ctrl->WaitTimeToDo(0.5f, TaskTime::Game, "PlayerCanCtrl", [&waitCalls] { ++waitCalls; });
    scene.ctrl->KeepTimeDoing(2, 0, "PlayerCanCtrl", [&countdownCalls](float) { ++countdownCalls; });
    scene.ctrl->StopIE("PlayerCanCtrl", ToDoType::WaitTimeToDo);
    scene.ctrl->StopIE("PlayerCanCtrl");
    EXPECT_FALSE(scene.ctrl->IsRegistered("PlayerCanCtrlWaitTimeToDo"));
    EXPECT_TRUE(scene.ctrl->IsRegistered("PlayerCanCtrlKeepTimeToDo"));
    scene.world.Step();
    EXPECT_EQ(countdownCalls, 2);
}

// Starts and stops from inside callbacks.

TEST(SchedulerReentryTest, ACallbackThatStopsItsOwnTaskEndsItAtOnce) {
    Scene scene;
    int countdownCalls = 0;
    int ends = 0;
    scene.ctrl->KeepTimeDoing(
        1, 0, "Shake",
        [&](float) {
            if (++countdownCalls == 2) Public_Ctrl::Instance->StopIE("Shake", ToDoType::KeepTimeToDO);
        },
        [&ends] { ++ends; });
    int conditionCalls = 0;
    scene.ctrl->KeepTrueDoing("Poll", [&](bool) {
        if (++conditionCalls == 2) Public_Ctrl::Instance->StopIE("Poll");
        return true;
    });
    scene.world.Step(6);
    EXPECT_EQ(countdownCalls, 2);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(scene.ctrl->IsRegistered("ShakeKeepTimeToDo"));
    EXPECT_EQ(conditionCalls, 2);
    EXPECT_FALSE(scene.ctrl->IsRegistered("PollKeepTrueToDo"));
}

// A countdown of 0 makes its only call inside KeepTimeDoing, so the key must already be registered
// while the starting call runs, or the stop would find nothing. The end callback is skipped even
// though the value has reached its last call.
TEST(SchedulerReentryTest, ACountdownStoppedInItsLastCallSkipsItsEnd) {
    Scene scene;
    int ends = 0;
    scene.ctrl->KeepTimeDoing(
        0, 0, "Black", [](float) { Public_Ctrl::Instance->StopIE("Black", ToDoType::KeepTimeToDO); },
        [&ends] { ++ends; });
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(scene.ctrl->IsRegistered("BlackKeepTimeToDo"));
}

// "First" was started first and so steps before "Later" in each phase. Its second call, in frame
// 1, acts on "Later" while that task is still due in the same phase. The single call of "Later" is
// the one from its own start.
TEST(SchedulerReentryTest, TasksStoppedOrReplacedBeforeTheirTurnInThePhaseDoNotStep) {
    struct Case {
        const char* label;
        std::function<void(int& replacementCalls)> act;
        int replacementCalls;  // calls of the replacement after the frame that replaced it, or -1
    };
    const Case cases[] = {
        {"stopped by base name", [](int&) { Public_Ctrl::Instance->StopIE("Later"); }, -1},
        {"stopped by kind", [](int&) { Public_Ctrl::Instance->StopIE("Later", ToDoType::KeepTrueToDo); }, -1},
        // The replacement had its first step in the starting call and waits for the next frame.
        {"replaced", [](int& calls) { Public_Ctrl::Instance->KeepTrueDoing("Later", CountForever(calls)); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scene scene;
        int firstCalls = 0;
        int laterCalls = 0;
        int replacementCalls = 0;
        scene.ctrl->KeepTrueDoing("First", [&](bool) {
            if (++firstCalls == 2) c.act(replacementCalls);
            return true;
        });
        scene.ctrl->KeepTrueDoing("Later", CountForever(laterCalls));
        scene.world.Step();
        EXPECT_EQ(laterCalls, 1);
        // The -1 of the stop cases stands for no replacement at all, so it is turned into an
        // expected count of 0.
        EXPECT_EQ(replacementCalls, std::max(c.replacementCalls, 0));
        scene.world.Step();
        EXPECT_EQ(laterCalls, 1);
        EXPECT_EQ(replacementCalls, c.replacementCalls < 0 ? 0 : c.replacementCalls + 1);
    }
}

// When a task's final callback starts another under the same key, the key is free once the outer
// task has ended, yet the inner task keeps running. Code that chains tasks this way can no longer
// stop or replace the inner one by name, and it runs until it finishes by itself.
TEST(SchedulerReentryTest, ATaskThatTheLastCallbackStartsUnderTheSameKeyRunsUnregistered) {
    struct Case {
        const char* label;
        const char* key;
        std::function<void(int& chained)> start;
        int chainedCalls;
    };
    const Case cases[] = {
        {"wait", "ChainWaitTimeToDo",
         [](int& chained) {
             Public_Ctrl::Instance->WaitTimeToDo(0, TaskTime::Game, "Chain", [&chained] {
                 Public_Ctrl::Instance->WaitTimeToDo(0.5f, TaskTime::Game, "Chain", [&chained] { ++chained; });
             });
         },
         1},
        {"countdown end", "ChainKeepTimeToDo",
         [](int& chained) {
             Public_Ctrl::Instance->KeepTimeDoing(
                 0, 0, "Chain", [](float) {},
                 [&chained] {
                     Public_Ctrl::Instance->KeepTimeDoing(0.5f, 0, "Chain", [&chained](float) { ++chained; });
                 });
         },
         3},
        {"countdown without end", "ChainKeepTimeToDo",
         [](int& chained) {
             Public_Ctrl::Instance->KeepTimeDoing(0, 0, "Chain", [&chained](float number) {
                 // The inner countdown has a callback of its own, so this test applies only to the
                 // outer one. It starts the chain from the call with 0, which is the last call
                 // when there is no end callback.
                 if (number == 0 && chained == 0) {
                     Public_Ctrl::Instance->KeepTimeDoing(0.5f, 0, "Chain", [&chained](float) { ++chained; });
                 }
             });
         },
         3},
        {"condition", "ChainKeepTrueToDo",
         [](int& chained) {
             Public_Ctrl::Instance->KeepTrueDoing("Chain", [&chained](bool) {
                 // The inner condition counts 1 in its starting call and 2 and 3 in the next two
                 // frames, where the third answer is false. The inner countdowns also reach 3,
                 // with the values 0.5, 0.25 and 0.
                 Public_Ctrl::Instance->KeepTrueDoing("Chain", [&chained](bool) { return ++chained < 3; });
                 return false;
             });
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scene scene;
        int chained = 0;
        c.start(chained);
        EXPECT_FALSE(scene.ctrl->IsRegistered(c.key));
        EXPECT_EQ(scene.ctrl->RunningTaskCount(), 1);
        // Unregistered, so neither stop reaches it.
        scene.ctrl->StopIE("Chain");
        scene.ctrl->StopIE("Chain", ToDoType::WaitTimeToDo);
        scene.ctrl->StopIE("Chain", ToDoType::KeepTimeToDO);
        scene.ctrl->StopIE("Chain", ToDoType::KeepTrueToDo);
        scene.world.Step(4);
        EXPECT_EQ(chained, c.chainedCalls);
        EXPECT_EQ(scene.ctrl->RunningTaskCount(), 0);
    }
}

// The two kinds have different suffixes, so the wait giving up its key in frame 1 does not touch
// the countdown it has just started. The countdown reports 0.25 in that same frame and 0 in the
// next.
TEST(SchedulerReentryTest, AWaitThatStartsACountdownOfTheSameNameRegistersBothKeysInTurn) {
    Scene scene;
    std::vector<float> values;
    scene.ctrl->WaitTimeToDo(0.25f, TaskTime::Game, "NextRound", [&values] {
        Public_Ctrl::Instance->KeepTimeDoing(0.25f, 0, "NextRound",
                                             [&values](float number) { values.push_back(number); });
    });
    scene.world.Step();
    EXPECT_FALSE(scene.ctrl->IsRegistered("NextRoundWaitTimeToDo"));
    EXPECT_TRUE(scene.ctrl->IsRegistered("NextRoundKeepTimeToDo"));
    scene.world.Step();
    EXPECT_EQ(values, (std::vector<float>{0.25f, 0}));
    EXPECT_FALSE(scene.ctrl->IsRegistered("NextRoundKeepTimeToDo"));
}

TEST(SchedulerReentryTest, ManyStartsFromOneCallbackEachStepOncePerFrame) {
    Scene scene;
    // The size is fixed before any task starts, because the callbacks keep references to single
    // elements and a reallocation would leave them dangling.
    std::vector<int> calls(64, 0);
    scene.ctrl->WaitTimeToDo(0.25f, TaskTime::Game, "Burst", [&calls] {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            Public_Ctrl::Instance->KeepTrueDoing("Burst" + std::to_string(i), CountForever(calls[i]));
        }
    });
    scene.world.Step();
    // The 64 tasks start in the middle of the phase and must not be stepped again in it, so each
    // has only its starting call. The finished wait is not included in the running count.
    EXPECT_EQ(calls, std::vector<int>(64, 1));
    EXPECT_EQ(scene.ctrl->RunningTaskCount(), 64);
    scene.world.Step();
    EXPECT_EQ(calls, std::vector<int>(64, 2));
}

// The task phase within the frame.

TEST(SchedulerPhaseTest, ATaskTakesOneStepPerFrameWhereverItStarted) {
    Scene scene;
    int fromUpdate = 0;
    int fromPhase = 0;
    int fromLateUpdate = 0;
    int updateCallsAtLateUpdate = -1;
    bool started = false;
    auto* hook = scene.world.world().CreateNode("Hook")->AddComponent<FrameHook>();
    hook->onUpdate = [&] {
        // The flag is set in LateUpdate, not here, so that both hooks act in the first frame and
        // neither starts its task again in the second.
        if (!started) Public_Ctrl::Instance->KeepTrueDoing("Update", CountForever(fromUpdate));
    };
    hook->onLateUpdate = [&] {
        if (started) return;
        started = true;
        // Taken after the phase has run: a value of 2 would mean that the phase stepped a task
        // whose starting call had already happened in this frame's Update.
        updateCallsAtLateUpdate = fromUpdate;
        Public_Ctrl::Instance->KeepTrueDoing("LateUpdate", CountForever(fromLateUpdate));
    };
    scene.ctrl->WaitTimeToDo(0.25f, TaskTime::Game, "Phase",
                             [&] { Public_Ctrl::Instance->KeepTrueDoing("Phase", CountForever(fromPhase)); });
    scene.world.Step();
    // Started in Update, in the phase or after it: only the first step in that frame.
    EXPECT_EQ(updateCallsAtLateUpdate, 1);
    EXPECT_EQ(fromPhase, 1);
    EXPECT_EQ(fromLateUpdate, 1);
    scene.world.Step();
    EXPECT_EQ(fromUpdate, 2);
    EXPECT_EQ(fromPhase, 2);
    EXPECT_EQ(fromLateUpdate, 2);
}

// The names are deliberately out of alphabetical order, so stepping by sorted key would give
// "abcabc" and fail.
TEST(SchedulerPhaseTest, TasksStepInTheOrderTheyStarted) {
    Scene scene;
    std::string order;
    for (const char* name : {"c", "a", "b"}) {
        scene.ctrl->KeepTrueDoing(name, [&order, name](bool) {
            order += name;
            return true;
        });
    }
    // Drops the three letters written by the starting calls, leaving only what the phase adds.
    order.clear();
    scene.world.Step(2);
    EXPECT_EQ(order, "cabcab");
}

// Lifecycle.

TEST(SchedulerLifecycleTest, AwakeInstallsAndDestructionClearsInstanceAndPhase) {
    // The second round shows that a new component can install itself after the earlier ones have
    // cleared the global pointer.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        int calls = 0;
        {
            Scene scene;
            EXPECT_EQ(Public_Ctrl::Instance, scene.ctrl);
            EXPECT_TRUE(static_cast<bool>(scene.world.world().hooks().taskPhase));
            scene.ctrl->KeepTrueDoing("Forever", CountForever(calls));
            // Destroying the node must clear the pointer and the phase at once, not at the next
            // step. The pointer held by the Scene is not used after this line, and the world still
            // steps without a task phase.
            scene.world.world().Destroy(scene.ctrl->node());
            EXPECT_EQ(Public_Ctrl::Instance, nullptr);
            EXPECT_FALSE(static_cast<bool>(scene.world.world().hooks().taskPhase));
            scene.world.Step(2);
            EXPECT_EQ(calls, 1);
        }
        {
            Scene scene;
            scene.ctrl->KeepTrueDoing("Forever", CountForever(calls));
        }
        // The world went with its tasks.
        EXPECT_EQ(Public_Ctrl::Instance, nullptr);
        // One call comes from the starting call of each Scene. Tearing down a world with a running
        // task must add none, which the other tests rely on too, since their callbacks refer to
        // locals that are gone before the Scene is.
        EXPECT_EQ(calls, 2);
        calls = 0;
    }
}

}  // namespace
