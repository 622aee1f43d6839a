// The whole frame of a busy scene: how long it takes on this machine's GL, and that drawing allocates nothing
// once warm. This file holds the suite's counting allocator (bench/CountingAllocator.h defines operator new).
#include "bench/CountingAllocator.h"

#include "tests/sdl/SdlTestSupport.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/gl/GlRenderer.h"
#include "platform/sdl/SdlApp.h"
#include "platform/gl/UiRenderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

using engine::Color;
using engine::Node;
using engine::Vector2;
using engine::Vector3;

constexpr int kMeshes = 200;
constexpr int kWarmUpFrames = 60;
constexpr int kMeasuredFrames = 120;

// A level's worth of things: a ground, 200 meshes in rows (some see-through, some dissolving), two looping
// particle systems with a few hundred particles between them, a swinging trail and an interface.
void BuildBusyScene(engine::World& world) {
    Node* eye = world.CreateNode("Main Camera");
    eye->SetTag("MainCamera");
    eye->SetPosition({0, 9, -16});
    eye->LookAt({0, 1, 4});
    eye->AddComponent<engine::Camera>()->clearFlags = engine::CameraClearFlags::Skybox;
    Node* sun = world.CreateNode("Sun");
    sun->SetEulerAngles({50, -30, 0});
    sun->AddComponent<engine::Light>()->shadows = engine::LightShadows::Soft;
    auto* settings = world.CreateNode("Settings")->AddComponent<engine::RenderSettings>();
    settings->ambientMode = engine::AmbientMode::Gradient;
    settings->skybox = std::make_shared<engine::Material>("Sky");
    settings->skybox->color = {0.3f, 0.5f, 0.9f, 1};
    settings->skybox->SetFloat("_Blend", 0.3f);
    settings->fog = true;

    auto ground = std::make_shared<engine::Material>("Ground");
    ground->color = {0.55f, 0.6f, 0.5f, 1};
    Node* floor = world.CreateNode("Ground");
    floor->SetLocalScale({3, 1, 3});
    auto* floorRenderer = floor->AddComponent<engine::MeshRenderer>();
    floorRenderer->mesh = engine::Mesh::Primitive(engine::PrimitiveType::Plane);
    floorRenderer->sharedMaterial = ground;

    std::vector<engine::MaterialRef> materials;
    for (int i = 0; i < 6; ++i) {
        auto material = std::make_shared<engine::Material>("Thing");
        material->color = {0.2f + 0.13f * static_cast<float>(i), 0.8f - 0.1f * static_cast<float>(i), 0.4f, i == 4 ? 0.6f : 1.0f};
        if (i == 5) material->SetFloat("_Threshold", 0.4f);
        materials.push_back(material);
    }
    const engine::PrimitiveType shapes[] = {engine::PrimitiveType::Cube, engine::PrimitiveType::Sphere,
                                            engine::PrimitiveType::Cylinder, engine::PrimitiveType::Capsule};
    for (int i = 0; i < kMeshes; ++i) {
        Node* node = world.CreateNode("Thing");
        node->SetPosition({-12 + static_cast<float>(i % 20) * 1.25f, 0.5f + static_cast<float>(i % 3) * 0.4f,
                           -4 + static_cast<float>(i / 20) * 1.6f});
        node->SetLocalScale({0.7f, 0.7f, 0.7f});
        node->SetEulerAngles({0, static_cast<float>(i) * 17.0f, 0});
        auto* renderer = node->AddComponent<engine::MeshRenderer>();
        renderer->mesh = engine::Mesh::Primitive(shapes[i % 4]);
        renderer->sharedMaterial = materials[static_cast<std::size_t>(i) % materials.size()];
    }

    for (int s = 0; s < 2; ++s) {
        Node* node = world.CreateNode("Sparks");
        node->SetActive(false);
        node->SetPosition({s == 0 ? -4.0f : 4.0f, 1, 0});
        auto* particles = node->AddComponent<engine::ParticleSystem>();
        particles->rateOverTime = 200;
        particles->startLifetime = {0.8f, 1.2f};
        particles->startSpeed = {1, 3};
        particles->startSize = {0.1f, 0.25f};
        particles->startColor = {{1, 0.8f, 0.2f, 1}, {1, 0.3f, 0.1f, 1}};
        particles->gravityModifier = 0.3f;
        particles->maxParticles = 400;
        particles->randomSeed = static_cast<std::uint32_t>(7 + s);
        node->SetActive(true);
    }

    Node* limb = world.CreateNode("Limb");
    auto* trail = limb->AddComponent<engine::TrailRenderer>();
    trail->time = 0.5f;
    trail->startWidth = 0.4f;
    trail->startColor = {1, 1, 1, 0.8f};

    Node* canvas = world.CreateNode("Canvas");
    canvas->SetActive(false);
    canvas->AddComponent<engine::CanvasScaler>();
    canvas->AddComponent<engine::Canvas>();
    canvas->SetActive(true);
    for (int i = 0; i < 12; ++i) {
        Node* element = world.CreateNode("Element", canvas);
        auto* shape = element->AddComponent<engine::RectTransform>();
        shape->SetSizeDelta({220, 90});
        shape->SetAnchoredPosition({-380 + static_cast<float>(i % 4) * 250, 800 - static_cast<float>(i / 4) * 120});
        if (i % 2 == 0) {
            auto* image = element->AddComponent<engine::Image>();
            image->color = {0.1f, 0.1f, 0.1f, 0.7f};
            image->type = engine::ImageType::Filled;
            image->fillMethod = engine::FillMethod::Radial360;
            image->SetFillAmount(0.3f + 0.05f * static_cast<float>(i));
        } else {
            auto* text = element->AddComponent<engine::Text>();
            text->text = "Level " + std::to_string(i);
            text->fontSize = 48;
        }
    }
}

TEST(SdlFrame, ABusySceneDrawsInGoodTimeAndAllocatesNothingOnceWarm) {
    sdltest::KeepGlDriverLoaded();
    engine::World world;
    BuildBusyScene(world);
    platform::SdlOptions options;
    options.allowOffscreen = true;
    options.vsync = false;
    options.maxFramesPerSecond = 0;
    options.developerPanel = false;
    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    ASSERT_EQ(app.drawableWidth(), 540);
    ASSERT_EQ(app.drawableHeight(), 960);

    Node* limb = world.root()->Find("Limb");
    float swing = 0;
    auto move = [&] {
        swing += 0.15f;
        limb->SetPosition({std::sin(swing) * 3, 2, std::cos(swing) * 2});
    };
    for (int i = 0; i < kWarmUpFrames; ++i) app.RunFrame(move);

    double work = 0;
    for (int i = 0; i < kMeasuredFrames; ++i) {
        app.RunFrame(move);
        work += app.lastWorkSeconds();
    }
    const double meanMilliseconds = work * 1000.0 / kMeasuredFrames;
    const platform::GlRenderer::Stats& drawn = app.renderer()->stats();
    std::printf("[ frame ] %d meshes drawn, %d culled, %d shadows, %d particles at %dx%d: %.2f ms per frame\n",
                drawn.meshes, drawn.culled, drawn.shadows, drawn.particles, app.drawableWidth(), app.drawableHeight(),
                meanMilliseconds);
    ::testing::Test::RecordProperty("frame_ms", std::to_string(meanMilliseconds));
    EXPECT_GE(drawn.meshes + drawn.culled, kMeshes);
    EXPECT_GT(drawn.particles, 200);
    EXPECT_GT(drawn.shadows, 50);
    EXPECT_EQ(app.interfaceRenderer()->stats().texts, 6);
    // Software GL on two busy cores under the sanitizers still keeps inside this; a frame past it means something
    // draws wastefully (uploads every frame, draws what it should cull).
    EXPECT_LT(meanMilliseconds, 250.0);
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
