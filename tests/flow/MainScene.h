#pragma once

// The shipped main scene in a test world, for end-to-end runs of the game: the real engine with headless sound
// and scripted touches; the frames are 1/64 s long.

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "actors/Camera_Ctrl.h"
#include "actors/Player_Data.h"
#include "actors/RegisterActorComponents.h"
#include "actors/Unit_Ctrl.h"
#include "app/RegisterGameComponents.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/resources/Resources.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/services/NativeBridge.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "flow/ZelkorAds.h"
#include "foundation/CSVReader.h"
#include "foundation/Public_Ctrl.h"
#include "levels/LevelDataConfig.h"
#include "modes/Mode_0.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/ScriptedInput.h"
#include "player/ProfileJson.h"
#include "player/User_Ctrl.h"
#include "tests/support/TestWorld.h"
#include "ui/Localization_Ctrl.h"
#include "ui/RegisterUiGameComponents.h"
#include "ui/UiManager.h"

constexpr float kFrame = 1.0f / 64;

struct SceneSetup {
    // The stored profile; none for a first-time player.
    std::optional<UserData> profile;
    // Replaces the shipped level table, in the table's own form.
    std::optional<std::vector<std::string>> levelRows;
    std::uint64_t seed = 5;
};

inline UserData Player(int gameLevel) {
    UserData data;
    data.gameLevel = gameLevel;
    data.money = 100;
    return data;
}

// A player who has won `gameLevel` levels, with the shipped level table or, given rows, a table of their own.
inline SceneSetup Returning(int gameLevel, std::vector<std::string> levelRows = {}) {
    SceneSetup setup;
    setup.profile = Player(gameLevel);
    if (!levelRows.empty()) setup.levelRows = std::move(levelRows);
    return setup;
}

// The first row of the shipped level table that plays `mode`.
inline std::string ShippedRowOf(const std::string& mode) {
    std::ifstream table(engine::Resources::AssetRoot() / "LevelData/data_0.csv");
    std::string line;
    while (std::getline(table, line)) {
        if (line.rfind(mode + ",", 0) == 0) return line;
    }
    ADD_FAILURE() << "the shipped level table has no row of " << mode;
    return mode + ",1,outDoor|Wood,3";
}

// The shipped main scene in a test world. The interface comes as the scene's prefab "ui/Interface"; while that
// file is not assembled yet, the same root is built here from the shipped panels and table fragments.
class MainScene {
public:
    explicit MainScene(const SceneSetup& setup) : random(setup.seed) {
        RegisterGameComponents();
        User_Ctrl::continuePlayCount = 0;
        Localization_Ctrl::SetCommandLineLanguage(LanguageType::English);
        engine::World& scene = world();
        scene.SetRandom(&random);
        scene.SetService<engine::KeyValueStore>(&store);
        scene.SetService<engine::NativeBridge>(&bridge);
        if (setup.profile) store.SetString("userData", ProfileJson::Write(*setup.profile));

        root = loader.Load("scenes/Main", nullptr);
        if (!root) {
            ADD_FAILURE() << "the shipped scene scenes/Main does not load";
            return;
        }
        if (!UiManager::instance) BuildInterface();
        if (setup.levelRows) {
            std::string table;
            for (const std::string& row : *setup.levelRows) table += row + "\n";
            LevelDataConfig::instance->levelDatas = LevelDataConfig::ReadLevelTable(CSVReader::ReadCSVData(table, 0));
        }
        // The start-up runs in the first frame.
        Step();
    }

    ~MainScene() { Localization_Ctrl::SetCommandLineLanguage(LanguageType::Auto); }
    MainScene(const MainScene&) = delete;
    MainScene& operator=(const MainScene&) = delete;

    engine::World& world() { return testWorld.world(); }
    void Step(int frames = 1) { testWorld.Step(frames); }
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    GameManager& game() { return *GameManager::instance; }
    User_Ctrl& user() { return *User_Ctrl::instance; }
    Unit_Ctrl& fighter() { return *Player_Data::instance->player_Ctrl; }
    UiManager* ui() { return UiManager::instance; }
    Mode_0* chop() { return dynamic_cast<Mode_0*>(game().mode); }

    // Calls an operation the way an interface control does.
    void Press(const char* operation) {
        const engine::ComponentType* type = engine::ComponentRegistry::Instance().Find("GameManager");
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->Invoke(game(), operation)) << operation;
    }

    // A key goes down in the next frame and up in the one after.
    void PressKey(engine::KeyCode key) {
        input.KeyDown(input.currentFrame() + 1, key);
        input.KeyUp(input.currentFrame() + 2, key);
    }

    engine::KeyValueStore& saves() { return store; }
    // What the game played, and what plays now.
    platform::HeadlessAudio& sound() { return audio; }
    headless::ScriptedInput& touches() { return input; }

    // A point of the screen where no interface element takes a touch.
    engine::Vector2 FreePoint() {
        engine::EventSystem* events = world().GetService<engine::EventSystem>();
        for (float y : {700.0f, 900.0f, 1100.0f, 500.0f, 1300.0f}) {
            for (float x : {540.0f, 300.0f, 780.0f}) {
                if (!events || !events->Raycast({x, y})) return {x, y};
            }
        }
        ADD_FAILURE() << "every tapping spot is covered by the interface";
        return {540, 960};
    }

    // A finger goes down in the next frame where no interface element takes it, and lifts two frames later.
    void Tap() {
        const engine::Vector2 at = FreePoint();
        const int next = input.currentFrame() + 1;
        input.TouchDown(next, 0, at);
        input.TouchUp(next + 2, 0, at);
    }

    // Waits until the meter will stand in `band` in the next frame while a tap counts, then taps; true once the
    // strike has started.
    bool TapInBand(std::string_view band, int maxFrames = 2000) {
        Mode_0* mode = chop();
        if (!mode) return false;
        const bool ready = StepUntil(
            [&] {
                if (game().isGameFinish) return true;
                const Unit_Ctrl& unit = fighter();
                if (game().gameState != GameState::Gaming || !unit.canAttack || unit.isAttacking) return false;
                if (mode->forceTime < Mode_0::kTapLock) return false;
                const float next = Public_Ctrl::SinFunctionGetY(mode->forceTime, 0, 0.5f, 1, 0.51f);
                return game().JudgeSection(std::clamp(next, 0.0f, 1.0f)) == band;
            },
            maxFrames);
        if (!ready || game().isGameFinish) return false;
        Tap();
        return StepUntil([&] { return fighter().isAttacking; }, 8);
    }

    // Perfect strikes until the level ends; returns in the frame in which it ended.
    bool PlayToTheEnd() {
        for (int strike = 0; strike < 40 && !game().isGameFinish; ++strike) {
            if (!TapInBand("perfect")) break;
        }
        return StepUntil([&] { return game().isGameFinish; }, 600);
    }

    bool Shown(std::string_view group, std::string_view item) {
        engine::Node* element = ui() ? ui()->Element(group, item) : nullptr;
        return element && element->activeInHierarchy();
    }

    int CommandsWith(std::string_view text) const {
        return static_cast<int>(std::count_if(bridge.commands().begin(), bridge.commands().end(),
                                              [&](const engine::NativeBridge::Command& c) { return c.text == text; }));
    }

    // Declared first: it records the lines of the scene's loading too.
    engine::Debug::Capture log;

private:
    void BuildInterface() {
        engine::Debug::Log("ui/Interface is not assembled yet: the test builds the interface from its panels");
        engine::Node* interface = world().CreateNode("Interface", root);
        interface->SetActive(false);
        interface->AddComponent<engine::Canvas>();
        interface->AddComponent<engine::CanvasScaler>();
        auto* manager = interface->AddComponent<UiManager>();
        const std::filesystem::path assets = engine::Resources::AssetRoot();
        for (const auto& entry : std::filesystem::directory_iterator(assets / "ui/tables")) {
            manager->tableFragments.push_back("ui/tables/" + entry.path().stem().string());
        }
        std::sort(manager->tableFragments.begin(), manager->tableFragments.end());
        for (const char* panel : {"Game_Panel", "Top_Panel", "Public_Panel", "Settlement_Panel", "Popup_Panel",
                                  "Menu_Panel", "City_Panel"}) {
            const std::string path = std::string("ui/panels/") + panel;
            if (std::filesystem::exists(assets / (path + ".json")) && !loader.Load(path, interface))
                ADD_FAILURE() << "the shipped panel " << path << " does not load";
        }
        interface->SetActive(true);
    }

    // The services outlive the world, whose components may still use them while it is taken down.
    engine::Random random;
    engine::MemoryKeyValueStore store;
    engine::NativeBridge bridge;
    test::TestWorld testWorld{kFrame};
    engine::PhysicsWorld physics{testWorld.world()};
    platform::HeadlessAudio audio{testWorld.world()};
    headless::ScriptedInput input{testWorld.world()};
    engine::SceneLoader loader{testWorld.world()};
    engine::Node* root = nullptr;
};
