#pragma once

#include "engine/RegisterEngineComponents.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/Public_Ctrl.h"
#include "platform/headless/ScriptedInput.h"
#include "tests/support/TestWorld.h"
#include "ui/RegisterUiGameComponents.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ui_test {

// Frames of 0.04 s: the interface's durations (0.16, 0.2, 0.32, 0.48, 0.8 s) are whole numbers of frames.
constexpr float kFrame = 0.04f;

// The interface as the game builds it: a canvas carrying the manager, the shipped "Game_Panel" and "Top_Panel"
// prefabs under it, and their table fragments merged when the manager wakes. The scheduler and pool live on
// their own node, as in the game's scene.
class InterfaceWorld {
public:
    explicit InterfaceWorld(engine::Vector2 screen = {1080, 1920},
                            const std::vector<std::string>& panels = {"Game_Panel", "Top_Panel"})
        : scene(kFrame), input(scene.world(), screen) {
        engine::RegisterEngineComponents();
        RegisterUiGameComponents();
        ctrl = world().CreateNode("Public")->AddComponent<Public_Ctrl>();
        root = world().CreateNode("Interface");
        root->SetActive(false);
        root->AddComponent<engine::RectTransform>();
        root->AddComponent<engine::Canvas>();
        root->AddComponent<engine::CanvasScaler>();
        ui = root->AddComponent<UiManager>();
        engine::SceneLoader loader(world());
        for (const std::string& panel : panels) {
            if (!loader.Load("ui/panels/" + panel, root)) ADD_FAILURE() << "panel " << panel << " did not load";
            ui->tableFragments.push_back("ui/tables/" + panel);
        }
        root->SetActive(true);
        // A first frame, so that tasks started from the test count this frame's delta like the game's do.
        scene.Step();
    }

    engine::World& world() { return scene.world(); }
    void Step(int frames = 1) { scene.Step(frames); }

    engine::Node* Element(std::string_view group, std::string_view item) const { return ui->Element(group, item); }
    engine::Node* Child(std::string_view group, std::string_view item, std::string_view child,
                        std::string_view father = {}) const {
        return ui->Child(group, item, child, father);
    }
    template <class T>
    T* ChildAs(std::string_view group, std::string_view item, std::string_view child,
               std::string_view father = {}) const {
        return ui->ChildAs<T>(group, item, child, father);
    }

    test::TestWorld scene;
    headless::ScriptedInput input;
    Public_Ctrl* ctrl = nullptr;
    engine::Node* root = nullptr;
    UiManager* ui = nullptr;
};

inline float AngleZ(const engine::Quaternion& rotation) {
    // The signed turn about z, for rotations about z alone.
    return 2 * std::atan2(rotation.z, rotation.w) * engine::kRad2Deg;
}

inline ::testing::AssertionResult SameRotation(const engine::Quaternion& actual, float expectedDegreesAboutZ,
                                               float toleranceDegrees = 0.01f) {
    float apart = std::fmod(AngleZ(actual) - expectedDegreesAboutZ, 360.0f);
    if (apart > 180) apart -= 360;
    if (apart < -180) apart += 360;
    const bool aboutZ = std::abs(actual.x) < 1e-5f && std::abs(actual.y) < 1e-5f;
    if (aboutZ && std::abs(apart) <= toleranceDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "turned " << AngleZ(actual) << " degrees about z, expected "
                                         << expectedDegreesAboutZ;
}

}  // namespace ui_test
