// The whole frame of a busy scene: that it draws everything it holds, and that drawing allocates nothing once
// warm (bench_frame times it). This file holds the suite's counting allocator (bench/CountingAllocator.h defines
// operator new).
#include "bench/CountingAllocator.h"

#include "bench/BusyScene.h"
#include "tests/sdl/SdlTestSupport.h"

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/GlTextures.h"
#include "platform/gl/TextRasterizer.h"
#include "platform/gl/UiRenderer.h"
#include "platform/sdl/SdlApp.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Draws each character as a 12 x 20 block of white into the bitmap it is given, which keeps its storage: what
// the font library allocates is left out, so what is counted is the interface's own work for a changed text.
class BlockText final : public platform::TextRasterizer {
public:
    bool ready() const override { return true; }
    void Rasterize(const platform::TextLayout& layout, engine::Font&, platform::TextBitmap& out) override {
        out.width = 12 * static_cast<int>(layout.content.size());
        out.height = 20;
        out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
        std::fill(out.rgba.begin(), out.rgba.end(), std::uint8_t{255});
    }
};

// A counter that changes every frame is written again into its place in the atlas: once each of its widths has
// been seen, drawing it allocates nothing.
TEST(SdlFrame, ACounterThatChangesEveryFrameAllocatesNothingOnceItsWidthsWereSeen) {
    sdltest::KeepGlDriverLoaded();
    engine::World world;
    engine::Node* canvas = world.CreateNode("Canvas");
    canvas->SetActive(false);
    canvas->AddComponent<engine::CanvasScaler>()->referenceResolution = engine::Vector2(1080, 1920);
    canvas->AddComponent<engine::Canvas>();
    canvas->SetActive(true);
    engine::Node* node = world.CreateNode("Counter", canvas);
    node->AddComponent<engine::RectTransform>()->SetSizeDelta({400, 100});
    auto* counter = node->AddComponent<engine::Text>();
    counter->color = engine::Color::White();
    platform::SdlApp app(world, sdltest::OffscreenOptions());
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    platform::GlTextureCache textures;
    BlockText blocks;
    platform::UiRenderer interface(textures, blocks);

    const char* const values[] = {"+9", "+10", "+99", "+100", "+1000"};
    for (const char* value : values) {
        counter->text = value;
        interface.Render(world, app.drawableWidth(), app.drawableHeight());
    }
    std::int64_t allocations = 0;
    for (int frame = 0; frame < 40; ++frame) {
        counter->text = values[frame % 5];
        const bench::AllocationScope scope;
        interface.Render(world, app.drawableWidth(), app.drawableHeight());
        allocations += scope.Count();
    }
    EXPECT_EQ(interface.stats().texts, 1);
    EXPECT_EQ(interface.stats().atlasPages, 1);
    EXPECT_EQ(allocations, 0);
}

}  // namespace
