// The core loop of the shipped game, headless: one charging frame of the chop mode (meter, animator, interface)
// beside a bare loop doing the same arithmetic, with the ratio of the two and the heap allocations per frame
// (which must be 0 once the level is running); the whole world frame while the meter charges; and the time to
// simulate one whole level with the autoplay bot, from the menu to the settlement card.

#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "app/RegisterGameComponents.h"
#include "bench/CountingAllocator.h"
#include "devtools/AutoplayBot.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "flow/GameManager.h"
#include "modes/Mode_Base.h"
#include "modes/RegisterModeComponents.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessHaptics.h"
#include "platform/headless/ScriptedInput.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 120;
constexpr std::uint64_t kSeed = 7;
// A player past the tutorial on the menu, so that a level is started by the menu's control.
constexpr const char* kProfile =
    R"({"money":50,"diamond":0,"experience":0,"userLevel":0,"helmetLevel":0,"gloveLevel":0,"unlockItemIndex":0,)"
    R"("gameLevel":3,"cityLevel":0,"haveVoice":true,"haveShake":true,"alreadRate":false,"isDontBackToCity":false})";
// A level that has not ended in this many frames has stalled.
constexpr int kLevelFrameCap = 60 * 600;

// The main scene in a world of its own, with the services the executable gives it.
class ShippedWorld {
public:
    ShippedWorld() : random(kSeed) {
        RegisterGameComponents();
        RegisterModeComponents();
        store.SetString("userData", kProfile);
        world.SetService<engine::KeyValueStore>(&store);
        world.SetRandom(&random);
        loaded = loader.Load("scenes/Main", world.root()) != nullptr;
        if (loaded) world.Step(kFrame);
    }

    // Starts the next level as the menu's control does, and runs until the meter charges.
    bool StartCharging() {
        GameManager* game = GameManager::instance;
        Unit_Ctrl* fighter = Player_Data::instance ? Player_Data::instance->player_Ctrl : nullptr;
        if (!loaded || !game || !fighter) return false;
        game->StartGame();
        for (int i = 0; i < kWarmUpFrames * 10 && !(fighter->canAttack && !fighter->isAttacking); ++i) {
            world.Step(kFrame);
        }
        for (int i = 0; i < kWarmUpFrames; ++i) world.Step(kFrame);
        return game->mode && fighter->canAttack && !fighter->isAttacking;
    }

    engine::MemoryKeyValueStore store;
    engine::Random random;
    engine::World world;
    engine::PhysicsWorld physics{world};
    platform::HeadlessAudio audio{world};
    platform::HeadlessHaptics haptics{world};
    headless::ScriptedInput input{world};
    engine::SceneLoader loader{world};
    bool loaded = false;
};

// What the charging frame computes, written where the optimiser cannot drop it.
struct MeterSink {
    float needleDegrees = 0;
    float blend = 0;
    float charge = 0;
    std::array<char, 16> score{};
};

// The arithmetic of one charging frame with nothing around it: the meter value from the phase, the needle angle,
// the strike value as text, the charge pose, the next phase.
void ReferenceFrame(float& phase, float speed, int maxValue, MeterSink& sink) {
    const float y = 0.5f - 0.51f * std::cos(phase);
    sink.charge = y;
    sink.needleDegrees = 60 - std::clamp(120 * y, 0.0f, 120.0f);
    std::to_chars(sink.score.data(), sink.score.data() + sink.score.size(),
                  static_cast<int>(static_cast<float>(maxValue) * y));
    sink.blend = 0.8f + 0.2f * std::clamp(y, 0.0f, 1.0f);
    phase += kFrame * speed;
}

double ReferenceNanoseconds(std::int64_t frames) {
    MeterSink sink;
    float phase = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < frames; ++i) {
        ReferenceFrame(phase, 1.5f, 100, sink);
        benchmark::DoNotOptimize(sink);
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

void PerFrame(benchmark::State& state, const char* name, double total) {
    state.counters[name] = benchmark::Counter(total / static_cast<double>(state.iterations()));
}

// The bare reference loop on its own.
void BM_ReferenceChargingFrame(benchmark::State& state) {
    MeterSink sink;
    float phase = 0;
    for (auto _ : state) {
        ReferenceFrame(phase, 1.5f, 100, sink);
        benchmark::DoNotOptimize(sink);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReferenceChargingFrame);

// The chop mode's work in one charging frame (GameRun: the meter, its redraw, the charge pose, the fighter's
// update), with the reference loop timed over as many frames right after it.
void BM_ChopChargingFrame(benchmark::State& state) {
    ShippedWorld shipped;
    if (!shipped.StartCharging()) {
        state.SkipWithError("the shipped scene does not start a charging level");
        return;
    }
    LevelMode& mode = *GameManager::instance->mode;
    std::int64_t allocations = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const bench::AllocationScope frame;
        mode.GameRun();
        allocations += frame.Count();
    }
    const double chop = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double reference = ReferenceNanoseconds(state.iterations());
    PerFrame(state, "allocs_per_frame", static_cast<double>(allocations));
    PerFrame(state, "reference_ns", reference);
    state.counters["ratio"] = benchmark::Counter(reference > 0 ? chop / reference : 0);
}
BENCHMARK(BM_ChopChargingFrame);

// The whole world frame while the meter charges: input, physics, every component, tasks, late update.
void BM_ChargingWorldFrame(benchmark::State& state) {
    ShippedWorld shipped;
    if (!shipped.StartCharging()) {
        state.SkipWithError("the shipped scene does not start a charging level");
        return;
    }
    const Unit_Ctrl& fighter = *Player_Data::instance->player_Ctrl;
    std::int64_t allocations = 0;
    for (auto _ : state) {
        const bench::AllocationScope frame;
        shipped.world.Step(kFrame);
        allocations += frame.Count();
    }
    if (!fighter.canAttack || fighter.isAttacking) state.SkipWithError("the meter stopped charging");
    PerFrame(state, "allocs_per_frame", static_cast<double>(allocations));
}
BENCHMARK(BM_ChargingWorldFrame);

// One whole level played by the bot from the menu, headless at 60 frames per simulated second.
void BM_SimulateLevel(benchmark::State& state) {
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shipped = std::make_unique<ShippedWorld>();
        headless::ScriptedInput& input = shipped->input;
        AutoplayBot bot(shipped->world, [&input](int framesAhead, const engine::InputEvent& event) {
            input.Add(input.currentFrame() + framesAhead, event);
        });
        state.ResumeTiming();

        int played = 0;
        while (bot.tally().levels == 0 && played < kLevelFrameCap) {
            shipped->world.Step(kFrame);
            bot.Tick();
            ++played;
        }
        frames += played;

        state.PauseTiming();
        const bool ended = bot.tally().levels > 0;
        shipped.reset();
        state.ResumeTiming();
        if (!ended) {
            state.SkipWithError("the level did not end");
            return;
        }
    }
    PerFrame(state, "frames", static_cast<double>(frames));
    PerFrame(state, "sim_seconds", static_cast<double>(frames) * kFrame);
}
BENCHMARK(BM_SimulateLevel)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // The game's log lines would drown the table.
    engine::Debug::SetConsoleLevel(engine::Debug::Level::Error);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
