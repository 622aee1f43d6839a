#include "foundation/TaskScheduler.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <array>

TimedTask TimedTask::Wait(float time, int State, VoidEvent Function) {
    TimedTask task;
    task.kind = Kind::Wait;
    task.time = time;
    task.State = State;
    task.Function = std::move(Function);
    return task;
}

TimedTask TimedTask::Countdown(float time, int State, FloatEvent floatEvent, VoidEvent endFunction) {
    TimedTask task;
    task.kind = Kind::Countdown;
    task.time = time;
    task.State = State;
    task.floatEvent = std::move(floatEvent);
    task.endFunction = std::move(endFunction);
    return task;
}

TimedTask TimedTask::Condition(BoolEvent boolEvent) {
    TimedTask task;
    task.kind = Kind::Condition;
    task.boolEvent = std::move(boolEvent);
    return task;
}

std::string_view TaskScheduler::Suffix(ToDoType type) {
    switch (type) {
        case ToDoType::WaitTimeToDo: return "WaitTimeToDo";
        case ToDoType::KeepTimeToDO: return "KeepTimeToDo";
        case ToDoType::KeepTrueToDo: return "KeepTrueToDo";
        case ToDoType::None: break;
    }
    return {};
}

void TaskScheduler::Start(std::string_view key, TimedTask task) {
    // The key is only read before the first step: callbacks may rebuild the scratch buffer it can point into.
    Entry* entry = nullptr;
    if (!key.empty()) {
        auto it = IEPool.find(key);
        if (it == IEPool.end()) it = IEPool.emplace(std::string(key), Entry{}).first;
        entry = &it->second;
        if (entry->task) Halt(*entry->task);
    }
    Running& started = Acquire();
    started.task = std::move(task);
    started.key = entry;
    started.finished = false;
    started.startedFrame = clocks ? clocks->frameCount : 0;
    if (entry) {
        entry->held = true;
        entry->task = &started;
    }
    running.push_back(&started);

    ++stepDepth;
    Step(started);
    --stepDepth;
}

void TaskScheduler::Start(std::string_view Name, std::string_view suffix, TimedTask task) {
    if (Name.empty()) {
        Start(std::string_view(), std::move(task));
        return;
    }
    keyScratch.assign(Name).append(suffix);
    Start(std::string_view(keyScratch), std::move(task));
}

void TaskScheduler::Stop(std::string_view Name, ToDoType type) {
    keyScratch.assign(Name).append(Suffix(type));
    Entry* entry = FindHeld(keyScratch);
    if (entry && entry->task) Halt(*entry->task);
}

void TaskScheduler::StopFirst(std::string_view Name) {
    static constexpr std::array<ToDoType, 4> order = {ToDoType::WaitTimeToDo, ToDoType::KeepTimeToDO,
                                                      ToDoType::KeepTrueToDo, ToDoType::None};
    for (ToDoType type : order) {
        keyScratch.assign(Name).append(Suffix(type));
        Entry* entry = FindHeld(keyScratch);
        if (!entry) continue;
        // A key whose task was stopped by kind is still held: removing it is all there is to do.
        if (entry->task) Halt(*entry->task);
        entry->held = false;
        return;
    }
}

void TaskScheduler::RunPhase() {
    // Tasks started during the phase are appended behind `count`; those started earlier in this frame have had
    // their step for the frame inside the starting call.
    const std::size_t count = running.size();
    const std::int64_t frame = clocks ? clocks->frameCount : 0;
    ++stepDepth;
    for (std::size_t i = 0; i < count; ++i) {
        Running* task = running[i];
        if (!task->finished && task->startedFrame != frame) Step(*task);
    }
    --stepDepth;
    if (stepDepth == 0) Recycle();
}

void TaskScheduler::Clear() {
    running.clear();
    freeList.clear();
    storage.clear();
    IEPool.clear();
    stepDepth = 0;
}

bool TaskScheduler::IsRegistered(std::string_view key) const {
    auto it = IEPool.find(key);
    return it != IEPool.end() && it->second.held;
}

int TaskScheduler::RunningTaskCount() const {
    return static_cast<int>(
        std::count_if(running.begin(), running.end(), [](const Running* task) { return !task->finished; }));
}

TaskScheduler::Running& TaskScheduler::Acquire() {
    if (!freeList.empty()) {
        Running* reused = freeList.back();
        freeList.pop_back();
        return *reused;
    }
    storage.push_back(std::make_unique<Running>());
    // Every record fits in both lists, so neither grows once the number of tasks has peaked.
    running.reserve(storage.size());
    freeList.reserve(storage.size());
    return *storage.back();
}

void TaskScheduler::Step(Running& current) {
    TimedTask& task = current.task;
    switch (task.kind) {
        case TimedTask::Kind::Wait:
            if (task.time > 0) {
                task.time -= Delta(task.State);
                return;
            }
            task.Function.Invoke();
            Finish(current);
            return;

        case TimedTask::Kind::Countdown: {
            const float remaining = task.time;
            task.floatEvent.Invoke(remaining);
            if (remaining > 0) {
                task.time = std::max(0.0f, remaining - Delta(task.State));
                return;
            }
            if (task.endFunction) {
                // A countdown that its own callback stopped never reaches its end callback.
                if (current.finished) return;
                task.endFunction.Invoke();
            }
            Finish(current);
            return;
        }

        case TimedTask::Kind::Condition:
            if (task.boolEvent.Invoke(true)) return;
            Finish(current);
            return;
    }
}

void TaskScheduler::Halt(Running& task) {
    task.finished = true;
    if (task.key && task.key->task == &task) task.key->task = nullptr;
}

void TaskScheduler::Finish(Running& task) {
    task.finished = true;
    if (!task.key) return;
    // The key goes even if it points at a newer task by now, which then runs on unregistered.
    task.key->held = false;
    task.key->task = nullptr;
}

void TaskScheduler::Recycle() {
    auto kept = running.begin();
    for (Running* task : running) {
        if (!task->finished) {
            *kept++ = task;
            continue;
        }
        // Drops the callbacks now so that whatever they hold is released with the task.
        task->task = TimedTask{};
        task->key = nullptr;
        freeList.push_back(task);
    }
    running.erase(kept, running.end());
}

float TaskScheduler::Delta(int State) const {
    if (!clocks) return 0;
    switch (State) {
        case TaskTime::Game: return clocks->deltaTime;
        case TaskTime::GameOrReal: return clocks->timeScale != 0 ? clocks->deltaTime : clocks->unscaledDeltaTime;
        case TaskTime::Real: return clocks->unscaledDeltaTime;
        default: return 0;
    }
}

TaskScheduler::Entry* TaskScheduler::FindHeld(std::string_view key) {
    auto it = IEPool.find(key);
    return it != IEPool.end() && it->second.held ? &it->second : nullptr;
}
