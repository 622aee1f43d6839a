// One frame of the task scheduler with 100 running tasks: its time, and its heap allocations, which must be 0
// once the tasks are running.

#include "bench/CountingAllocator.h"
#include "engine/scene/World.h"
#include "foundation/Public_Ctrl.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTasks = 100;
constexpr int kRestartsPerFrame = 10;
// Long enough that no task ends while the benchmark runs, short enough that a frame still changes the value.
constexpr float kLongTime = 100000.0f;
constexpr int kWarmUpFrames = 120;

// What the callbacks write, so that their work cannot be optimised away.
struct Sink {
    float remaining = 0;
    int calls = 0;
};

struct SchedulerScene {
    SchedulerScene() {
        ctrl = world.CreateNode("Public")->AddComponent<Public_Ctrl>();
        for (int i = 0; i < kTasks; ++i) names.push_back("Task" + std::to_string(i));
        // A third each of waits, countdowns and conditions, over the three time modes.
        for (int i = 0; i < kTasks; ++i) {
            const int State = i % 3;
            switch (i % 3) {
                case 0: ctrl->WaitTimeToDo(kLongTime, State, names[i], [this] { ++sink.calls; }); break;
                case 1: StartCountdown(i); break;
                default:
                    ctrl->KeepTrueDoing(names[i], [this](bool) {
                        ++sink.calls;
                        return true;
                    });
                    break;
            }
        }
    }

    void StartCountdown(int i) {
        ctrl->KeepTimeDoing(
            kLongTime, i % 3, names[i], [this](float number) { sink.remaining = number; }, [this] { ++sink.calls; });
    }

    void Report(benchmark::State& state, std::int64_t allocations) {
        state.counters["allocs_per_frame"] =
            benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
        state.counters["tasks"] = ctrl->RunningTaskCount();
        benchmark::DoNotOptimize(sink);
    }

    engine::World world;
    Public_Ctrl* ctrl = nullptr;
    std::vector<std::string> names;
    Sink sink;
};

// World::Step with 100 running tasks and nothing else in the scene.
void BM_SchedulerFrame(benchmark::State& state) {
    SchedulerScene scene;
    for (int i = 0; i < kWarmUpFrames; ++i) scene.world.Step(kFrame);
    std::int64_t allocations = 0;
    for (auto _ : state) {
        const bench::AllocationScope frame;
        scene.world.Step(kFrame);
        allocations += frame.Count();
    }
    scene.Report(state, allocations);
}
BENCHMARK(BM_SchedulerFrame);

// The same frame, with ten countdowns restarted under their running keys and one wait of 0 started and ended,
// as camera glides and counters do: replacement and keys seen before must not allocate either.
void BM_SchedulerFrameWithRestarts(benchmark::State& state) {
    SchedulerScene scene;
    auto frame = [&scene] {
        for (int r = 0; r < kRestartsPerFrame; ++r) scene.StartCountdown(1 + 3 * r);
        scene.ctrl->WaitTimeToDo(0, TaskTime::Real, "Instant", [&scene] { ++scene.sink.calls; });
        scene.world.Step(kFrame);
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    std::int64_t allocations = 0;
    for (auto _ : state) {
        const bench::AllocationScope counted;
        frame();
        allocations += counted.Count();
    }
    scene.Report(state, allocations);
}
BENCHMARK(BM_SchedulerFrameWithRestarts);

}  // namespace

BENCHMARK_MAIN();
