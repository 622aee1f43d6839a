#pragma once

#include "actors/Camera_Ctrl.h"
#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "app/RegisterGameComponents.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "engine/ui/Canvas.h"
#include "flow/GameManager.h"
#include "flow/RegisterFlowComponents.h"
#include "flow/Shop_Ctrl.h"
#include "foundation/Public_Ctrl.h"
#include "platform/headless/ScriptedInput.h"
#include "player/User_Ctrl.h"
#include "tests/support/SceneParts.h"
#include "tests/support/TestWorld.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace flow_test {

// The stage of the rewards, box steps and upgrades: the game manager with the shipped "Prefab" objects (box
// step, coin, diamond, break effects), the shipped materials of coins and diamonds, a "CoinRotate" curve and a
// burst effect "Game"/"ChangeFigure_Particle"; the scheduler and pool; the sound manager; the scene's
// lighting; seeded draws; physics with the ground at y = 0; the profile on a memory store; the shop with the
// shipped outfit catalogue; the shipped fighter wearing the outfit of the profile's levels; the game camera with
// every stand; the interface with the shipped screens and tables.
//
// The game manager's own start-up and per-frame work are left out (its component is disabled before its first
// frame), so that only the operations a test calls run. Frames are kFrame long, so the times are exact in
// binary; one frame has run when the constructor returns.
class FlowWorld {
public:
    static constexpr float kFrame = 1.0f / 64;

    explicit FlowWorld(std::uint64_t seed = 11) : random(seed) {
        RegisterGameComponents();
        RegisterFlowComponents();
        physics = std::make_unique<engine::PhysicsWorld>(world());
        world().SetRandom(&random);
        world().SetService<engine::KeyValueStore>(&store);
        tasks = world().CreateNode("Public_Ctrl")->AddComponent<Public_Ctrl>();
        test::AddAudioManager(world());
        test::AddRenderSettings(world());
        user = world().CreateNode("User_Ctrl")->AddComponent<User_Ctrl>();
        user->Init();
        BuildShop();
        BuildGameManager();
        BuildFighter();
        BuildCamera();
        BuildInterface();
        Step();
    }
    ~FlowWorld() { world().SetService<engine::KeyValueStore>(nullptr); }
    FlowWorld(const FlowWorld&) = delete;
    FlowWorld& operator=(const FlowWorld&) = delete;

    engine::World& world() { return scene.world(); }
    void Step(int frames = 1) { scene.Step(frames); }

    // The stored profile text.
    std::string Stored() { return store.GetString("userData").value_or(""); }

    engine::Random random;
    Public_Ctrl* tasks = nullptr;
    User_Ctrl* user = nullptr;
    Shop_Ctrl* shop = nullptr;
    GameManager* game = nullptr;
    Unit_Ctrl* fighter = nullptr;
    Camera_Ctrl* camera = nullptr;
    UiManager* ui = nullptr;
    engine::Node* burstTemplate = nullptr;

private:
    // A shipped JSON asset read into `apply`, with its prefab references resolved.
    template <class Apply>
    void ReadAsset(const std::string& path, Apply apply) {
        const std::optional<std::string> text = engine::Resources::LoadText(path);
        ASSERT_TRUE(text.has_value()) << "the shipped asset " << path << " is missing";
        const nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << "the shipped asset " << path << " is not JSON";
        engine::LoadContext context;
        context.world = &world();
        context.file = path;
        context.loadPrefab = [this](const std::string& prefab) { return loader.Prefab(prefab); };
        engine::JsonFieldReader reader(document, context);
        apply(reader);
        for (auto& resolve : context.pendingReferences) resolve();
    }

    void BuildShop() {
        shop = world().CreateNode("Shop_Ctrl")->AddComponent<Shop_Ctrl>();
        ReadAsset("catalogue/outfit.json", [this](engine::JsonFieldReader& reader) { shop->Fields(reader); });
    }

    void BuildGameManager() {
        engine::Node* holder = world().CreateNode("GameManager");
        game = holder->AddComponent<GameManager>();
        game->SetEnabled(false);
        ReadAsset("tables/prefabs.json",
                  [this](engine::JsonFieldReader& reader) { reader("objectTeam", game->sundries.objectTeam); });
        game->coinMaterial = engine::Material::Load("Coin");
        game->diamondMaterial = engine::Material::Load("Diamond");
        game->blackMaterial = std::make_shared<engine::Material>("Black");
        game->things_Case = world().CreateNode("Things_Case");
        // The spin of a rising coin: full speed at the start of the rise, slowing to a third.
        game->curveGroup.curvePacks.push_back({"CoinRotate", engine::AnimationCurve::Linear(0, 1, 1, 0.33f)});

        burstTemplate = world().CreateNode("ChangeFigure_Particle");
        burstTemplate->SetActive(false);
        game->sundries.objectTeam.objectGroups.push_back(
            ObjectGroup{"Game", {ObjectPack("ChangeFigure_Particle", burstTemplate)}});
    }

    void BuildFighter() {
        engine::Node* body = loader.Load("prefabs/Fighter", nullptr);
        ASSERT_NE(body, nullptr) << "the shipped fighter does not load";
        fighter = body->GetComponent<Unit_Ctrl>();
        ASSERT_NE(Player_Data::instance, nullptr);
        Player_Data::instance->player_Ctrl = fighter;
        game->SetPlayerFigure(user->userData.userLevel);
        game->SetPlayerHelmet(user->userData.helmetLevel);
        game->SetPlayerGlove(user->userData.gloveLevel);
    }

    void BuildCamera() {
        engine::Node* lens = world().CreateNode("GameCamera");
        lens->SetTag("MainCamera");
        lens->SetActive(false);
        lens->AddComponent<engine::Camera>();
        camera = lens->AddComponent<Camera_Ctrl>();
        camera->cameraStands.vectorPacks = {{"Menu", {0, 1.6f, -6}},           {"Gaming", {0.4f, 1.4f, -4}},
                                            {"GamingFar", {0, 3, -8}},         {"GamingLeft", {-1, 1.4f, -4}},
                                            {"FigureLevelUp", {0, 1.2f, -3}},  {"HelmetLevelUp", {0, 1.8f, -2}},
                                            {"GloveLevelUp", {0.6f, 1.2f, -2}}};
        lens->SetActive(true);
        camera->pos = {0, 1.6f, -6};
    }

    void BuildInterface() {
        engine::Node* root = world().CreateNode("Interface");
        root->SetActive(false);
        root->AddComponent<engine::Canvas>();
        root->AddComponent<engine::CanvasScaler>();
        ui = root->AddComponent<UiManager>();
        const std::filesystem::path tables = engine::Resources::AssetRoot() / "ui/tables";
        for (const auto& entry : std::filesystem::directory_iterator(tables)) {
            if (entry.path().extension() != ".json") continue;
            ui->tableFragments.push_back("ui/tables/" + entry.path().stem().string());
        }
        std::sort(ui->tableFragments.begin(), ui->tableFragments.end());
        for (const char* panel : {"Game_Panel", "Top_Panel", "Public_Panel", "Settlement_Panel", "Popup_Panel",
                                  "Menu_Panel", "City_Panel"}) {
            EXPECT_NE(loader.Load(std::string("ui/panels/") + panel, root), nullptr) << panel << " does not load";
        }
        root->SetActive(true);
    }

    test::TestWorld scene{kFrame};
    engine::SceneLoader loader{scene.world()};
    headless::ScriptedInput input{scene.world()};
    std::unique_ptr<engine::PhysicsWorld> physics;
    engine::MemoryKeyValueStore store;
};

}  // namespace flow_test
