#pragma once

#include "actors/Camera_Ctrl.h"
#include "app/RegisterGameComponents.h"
#include "city/CityCamera_Ctrl.h"
#include "city/CityMode_Manager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneLoader.h"
#include "engine/services/NativeBridge.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "engine/ui/EventSystem.h"
#include "flow/GameManager.h"
#include "foundation/Public_Ctrl.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/ScriptedInput.h"
#include "player/ProfileJson.h"
#include "player/User_Ctrl.h"
#include "tests/support/TestWorld.h"
#include "ui/Localization_Ctrl.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

namespace city_test {

// A returning player (past the first level, so no tutorial) with these diamonds and city level.
inline UserData Player(int diamond, int cityLevel) {
    UserData data;
    data.gameLevel = 3;
    data.money = 100;
    data.diamond = diamond;
    data.cityLevel = cityLevel;
    return data;
}

// The shipped main scene in a test world, started (one frame run) with the profile stored before it loads. Frames
// are 1/64 s long, so the times of a test are exact in binary.
class CityWorld {
public:
    static constexpr float kFrame = 1.0f / 64;

    explicit CityWorld(const UserData& profile) {
        RegisterGameComponents();
        Localization_Ctrl::SetCommandLineLanguage(LanguageType::English);
        engine::World& scene = world();
        scene.SetService<engine::KeyValueStore>(&store);
        scene.SetService<engine::NativeBridge>(&bridge);
        store.SetString("userData", ProfileJson::Write(profile));
        if (!loader.Load("scenes/Main", nullptr)) ADD_FAILURE() << "the shipped scene scenes/Main does not load";
        input.SetScreenSize(0, 1080, 1920);
        Step();
        city = CityMode_Manager::instance;
        rig = CityCamera_Ctrl::instance;
        if (!city || !rig || !UiManager::instance || !GameManager::instance) ADD_FAILURE() << "the scene has no city";
    }
    ~CityWorld() { Localization_Ctrl::SetCommandLineLanguage(LanguageType::Auto); }
    CityWorld(const CityWorld&) = delete;
    CityWorld& operator=(const CityWorld&) = delete;

    engine::World& world() { return testWorld.world(); }
    void Step(int frames = 1) { testWorld.Step(frames); }
    void StepSeconds(float seconds) { testWorld.StepSeconds(seconds); }

    GameManager& game() { return *GameManager::instance; }
    UserData& profile() { return User_Ctrl::instance->userData; }
    UiManager& ui() { return *UiManager::instance; }
    // The stored profile.
    UserData Stored() {
        return ProfileJson::Read(store.GetString("userData").value_or("")).record.value_or(UserData{});
    }

    // Calls an operation the way a control of the interface does (no target: the singleton of that type).
    void Press(std::string_view type, std::string_view operation) {
        const engine::ComponentType* found = engine::ComponentRegistry::Instance().Find(std::string(type));
        ASSERT_NE(found, nullptr);
        ASSERT_TRUE(found->singleton && found->singleton());
        EXPECT_TRUE(found->Invoke(*found->singleton(), operation)) << operation;
    }

    bool Shown(std::string_view group, std::string_view item) {
        engine::Node* element = ui().Element(group, item);
        return element && element->activeInHierarchy();
    }
    // What the game played, and what plays now.
    platform::HeadlessAudio& sound() { return audio; }
    bool CityOpen() { return city->main_Camara && city->main_Camara->node()->activeInHierarchy(); }
    int Sent(std::string_view text) const {
        return static_cast<int>(std::count_if(bridge.commands().begin(), bridge.commands().end(),
                                              [&](const engine::NativeBridge::Command& c) { return c.text == text; }));
    }

    // A finger drag from `from` by `by` pixels in `steps` moves, one frame apart, lifted in the frame after.
    void Drag(engine::Vector2 from, engine::Vector2 by, int steps = 10) {
        int next = input.currentFrame() + 1;
        input.TouchDown(next, 0, from);
        for (int i = 1; i <= steps; ++i) {
            input.TouchMove(next + i, 0, from + by * (static_cast<float>(i) / static_cast<float>(steps)));
        }
        input.TouchUp(next + steps + 1, 0, from + by);
        Step(steps + 3);
    }

    // A point of the screen that no interface element takes.
    engine::Vector2 FreePoint() {
        engine::EventSystem* events = world().GetService<engine::EventSystem>();
        for (float y : {1000.0f, 1300.0f, 700.0f, 1500.0f}) {
            for (float x : {300.0f, 540.0f, 780.0f}) {
                if (!events || !events->Raycast({x, y})) return {x, y};
            }
        }
        ADD_FAILURE() << "every spot is covered by the interface";
        return {540, 960};
    }

    CityMode_Manager* city = nullptr;
    CityCamera_Ctrl* rig = nullptr;

private:
    // The services outlive the world, whose components may still use them while it is taken down.
    engine::MemoryKeyValueStore store;
    engine::NativeBridge bridge;
    test::TestWorld testWorld{kFrame};
    engine::PhysicsWorld physics{testWorld.world()};
    platform::HeadlessAudio audio{testWorld.world()};

public:
    headless::ScriptedInput input{testWorld.world()};

private:
    engine::SceneLoader loader{testWorld.world()};
};

}  // namespace city_test
