// The whole frame of a busy scene: that it draws everything it holds, and that drawing allocates nothing once
// warm (bench_frame times it). This file holds the suite's counting allocator (bench/CountingAllocator.h defines
// operator new).
#include "bench/CountingAllocator.h"

#include "bench/BusyScene.h"
#include "tests/sdl/SdlTestSupport.h"

#include "engine/scene/World.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/UiRenderer.h"
#include "platform/sdl/SdlApp.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr int kWarmUpFrames = 60;
constexpr int kMeasuredFrames = 120;

TEST(SdlFrame, ABusySceneDrawsEverythingAndAllocatesNothingOnceWarm) {
    sdltest::KeepGlDriverLoaded();
    engine::World world;
    bench::BuildBusyScene(world);
    platform::SdlOptions options = sdltest::OffscreenOptions();
    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    ASSERT_EQ(app.drawableWidth(), 540);
    ASSERT_EQ(app.drawableHeight(), 960);

    bench::BusySwing move(world);
    for (int i = 0; i < kWarmUpFrames + kMeasuredFrames; ++i) app.RunFrame([&move] { move(); });
    const platform::GlRenderer::Stats& drawn = app.renderer()->stats();
    std::printf("[ frame ] %d meshes drawn, %d culled, %d shadows, %d particles at %dx%d\n", drawn.meshes, drawn.culled,
                drawn.shadows, drawn.particles, app.drawableWidth(), app.drawableHeight());
    EXPECT_GE(drawn.meshes + drawn.culled, bench::kBusyMeshes);
    EXPECT_GT(drawn.particles, 200);
    EXPECT_GT(drawn.shadows, 50);
    EXPECT_EQ(app.interfaceRenderer()->stats().texts, 6);
    app.SaveScreenshot(sdltest::ScreenshotFolder() / "sdl_busy.png");

    // Steps may allocate (game code); the drawing between them must not.
    std::int64_t drawingAllocations = 0;
    for (int i = 0; i < 10; ++i) {
        move();
        world.Step(1.0f / 60.0f);
        const bench::AllocationScope scope;
        app.renderer()->Render(world, app.drawableWidth(), app.drawableHeight());
        app.interfaceRenderer()->Render(world, app.drawableWidth(), app.drawableHeight());
        drawingAllocations += scope.Count();
    }
    EXPECT_EQ(drawingAllocations, 0);
}

}  // namespace
