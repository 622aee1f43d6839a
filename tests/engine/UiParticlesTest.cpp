/*
 * Checks that particles of a system on a UI element come out in screen pixels, following the
 * canvas layout. The test builds a canvas with an anchored element, runs one frame, emits by hand
 * and converts the result through the canvas's screen mapping. The expected pixels rest on a scale
 * factor of 0.5, so that is asserted before anything is emitted.
 */
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiParticles.h"
#include "platform/headless/ScriptedInput.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A particle of an element at three quarters up and a quarter across a 1080 x 1920 layout, on a 540 x 960 screen.
TEST(UiParticles, ParticlesLandWhereTheirElementIsOnTheScreenAtTheCanvasScale) {
    test::TestWorld scene;
    headless::ScriptedInput input(scene.world(), {540, 960});
    engine::Node* canvasNode = scene.root()->CreateChild("Canvas");
    canvasNode->AddComponent<engine::CanvasScaler>();
    auto* canvas = canvasNode->AddComponent<engine::Canvas>();
    engine::Node* element = canvasNode->CreateChild("Burst");
    auto* rect = element->AddComponent<engine::RectTransform>();
    rect->SetAnchorMin({0.25f, 0.75f});
    rect->SetAnchorMax({0.25f, 0.75f});
    rect->SetSizeDelta({0, 0});
    auto* system = element->AddComponent<engine::ParticleSystem>();
    // Keeps the frame stepped below from starting emission, so the particles come from the two
    // Emit calls.
    system->playOnAwake = false;
    system->shape.type = engine::ParticleShapeType::Box;
    system->shape.boxSize = {0, 0, 0};
    system->startSpeed = {0, 0};
    system->startSize = {40, 40};
    system->startRotation = {45, 45};
    system->startColor = {{1, 0, 0, 1}, {1, 0, 0, 1}};
    auto material = std::make_shared<engine::Material>("Half");
    material->color = {1, 1, 1, 0.5f};
    system->material = material;
    scene.Step();
    ASSERT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);

    system->Emit(1);
    // A particle keeps the size it was emitted with: this change reaches the second one, while the
    // first stays at 40.
    system->startSize = {0, 0};
    system->Emit(1);
    std::vector<engine::ScreenParticle> placed;
    engine::PlaceParticlesOnScreen(*system, engine::ScreenFromWorld(*canvas), placed);

    // The particle of no size is left out; the other is 40 canvas units across, 20 pixels.
    ASSERT_EQ(placed.size(), 1u);
    // The anchor gives the centre: 0.25 * 540 = 135 and 0.75 * 960 = 720.
    EXPECT_NEAR(placed[0].center.x, 135, 1e-3f);
    EXPECT_NEAR(placed[0].center.y, 720, 1e-3f);
    EXPECT_NEAR(placed[0].size, 20, 1e-4f);
    EXPECT_FLOAT_EQ(placed[0].rotation, 45);
    // The start colour is multiplied by the material's, so the alpha is 1 * 0.5.
    EXPECT_EQ(placed[0].color, (engine::Color{1, 0, 0, 0.5f}));
}

}  // namespace
