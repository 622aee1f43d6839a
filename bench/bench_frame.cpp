// The whole window frame of a busy scene on this machine's GL (Mesa's software driver on SDL's offscreen video
// when there is no display): events, game step, drawing and the interface. A frame far past the 60 fps budget
// means something draws wastefully (uploads every frame, draws what it should cull).

#include "bench/BusyScene.h"

#include "engine/scene/World.h"
#include "platform/sdl/SdlApp.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kWarmUpFrames = 60;

void BM_BusyFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::World world;
    bench::BuildBusyScene(world);
    platform::SdlOptions options;
    options.allowOffscreen = true;
    options.vsync = false;
    options.maxFramesPerSecond = 0;
    options.developerPanel = false;
    platform::SdlApp app(world, options);
    if (app.Open() != platform::SdlApp::OpenResult::Ok) {
        state.SkipWithError("no window could be opened");
        return;
    }
    bench::BusySwing move(world);
    const auto step = [&move] { move(); };
    for (int i = 0; i < kWarmUpFrames; ++i) app.RunFrame(step);
    double work = 0;
    for (auto _ : state) {
        app.RunFrame(step);
        work += app.lastWorkSeconds();
    }
    state.counters["work_ms"] =
        benchmark::Counter(work * 1000.0 / static_cast<double>(state.iterations()), benchmark::Counter::kDefaults);
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace

BENCHMARK_MAIN();
