#pragma once

#include "foundation/Events.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
struct Time;
}

// The kind of a named task; the key of a named task is its caller's name followed by the kind's suffix.
enum class ToDoType { None = 0, WaitTimeToDo = 1, KeepTimeToDO = 2, KeepTrueToDo = 3 };

// The clock a timed task counts (its `State`); any other value counts nothing.
namespace TaskTime {
// Scaled game time: stands still while the time scale is 0.
inline constexpr int Game = 0;
// Scaled game time, or real time while the time scale is 0.
inline constexpr int GameOrReal = 1;
// Real time, whatever the time scale.
inline constexpr int Real = 2;
}  // namespace TaskTime

// One timed task as its starter describes it. Its state is fixed when it starts; from then on the scheduler
// owns it until it ends by itself or is stopped. `State` is one of the TaskTime clocks.
struct TimedTask {
    enum class Kind { Wait, Countdown, Condition };

    // Calls `Function` once, in the first step that finds the remaining time at or below 0.
    static TimedTask Wait(float time, int State, VoidEvent Function);
    // Calls `floatEvent` with the remaining time every step, from `time` down to exactly 0, then `endFunction`
    // (which may be unbound) in the same step as the 0.
    static TimedTask Countdown(float time, int State, FloatEvent floatEvent, VoidEvent endFunction = {});
    // Calls `boolEvent(true)` every step for as long as it returns true.
    static TimedTask Condition(BoolEvent boolEvent);

    Kind kind = Kind::Wait;
    float time = 0;
    int State = 0;
    VoidEvent Function;
    FloatEvent floatEvent;
    VoidEvent endFunction;
    BoolEvent boolEvent;
};

// Runs timed tasks once per frame and keeps `IEPool`, the registry of named tasks, for as long as the scheduler
// (and so its owning Public_Ctrl) lives.
//
// - A task's first step runs inside the call that starts it and its next step in the next frame's phase:
//   `RunPhase` steps every task that was running when the phase began, except those started during this frame
//   (in an Update, or in the phase itself), which already had their step for the frame.
// - Callbacks may start and stop tasks re-entrantly, their own included. A stopped or replaced task never calls
//   back again, even when it is stopped before its turn in the phase that is running.
// - A named task's key leaves the registry after its last callback returns, whatever the key points at by then:
//   a task that the last callback starts under that very key keeps running unregistered.
// - No heap allocation per frame: finished tasks are recycled at the end of the phase, and keys are interned
//   once, so a start under a key seen before allocates nothing either.
class TaskScheduler {
public:
    TaskScheduler() = default;
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // The clocks that steps read; the scheduler does not own them. Without clocks no time passes.
    void SetClock(const engine::Time* frameClocks) { clocks = frameClocks; }

    // Starts `task` under `key`, silently stopping a task registered there; an empty key starts an unnamed task,
    // which nothing can stop or replace.
    void Start(std::string_view key, TimedTask task);
    // Starts `task` under `Name` + `suffix`; an empty Name starts an unnamed task.
    void Start(std::string_view Name, std::string_view suffix, TimedTask task);
    // Stops the task under `Name` + the suffix of `type`; the key stays registered.
    void Stop(std::string_view Name, ToDoType type);
    // Stops and unregisters the first registered of Name + "WaitTimeToDo", + "KeepTimeToDo", + "KeepTrueToDo"
    // and Name itself; at most one.
    void StopFirst(std::string_view Name);

    // The task phase of a frame.
    void RunPhase();
    // Forgets every task and key. Not to be called from a callback.
    void Clear();

    bool IsRegistered(std::string_view key) const;
    int RunningTaskCount() const;

    // "WaitTimeToDo", "KeepTimeToDo", "KeepTrueToDo", or nothing for None and any other value.
    static std::string_view Suffix(ToDoType type);

private:
    struct Entry;
    struct Running {
        TimedTask task;
        Entry* key = nullptr;  // the registry entry named after this task; nullptr for an unnamed task
        std::int64_t startedFrame = -1;
        bool finished = false;
    };
    // Entries are never erased, so a key seen before costs no allocation when it is used again.
    struct Entry {
        bool held = false;        // the key is in the registry
        Running* task = nullptr;  // the task registered under it; nullptr once that task was stopped by kind
    };

    Running& Acquire();
    void Step(Running& running);
    // Stopped from outside: no further step, no callback.
    void Halt(Running& running);
    // Ended by itself, after its last callback returned.
    void Finish(Running& running);
    void Recycle();
    float Delta(int State) const;
    Entry* FindHeld(std::string_view key);

    std::map<std::string, Entry, std::less<>> IEPool;
    std::vector<std::unique_ptr<Running>> storage;
    std::vector<Running*> running;  // in start order; finished ones stay until the phase recycles them
    std::vector<Running*> freeList;
    std::string keyScratch;
    const engine::Time* clocks = nullptr;
    int stepDepth = 0;  // steps on the call stack: records are recycled only when none is
};
