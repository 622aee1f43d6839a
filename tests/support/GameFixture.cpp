/*
 * Builds a playable scene in code and drives it frame by frame. The constructor sets up physics,
 * runs the build steps and then two frames, in which the game manager starts up on what was built.
 * The steps depend on their order: services come first, and later steps use the pointers that
 * earlier ones stored, such as `touch`, `levels` and `game`. A scene reload empties the root and
 * runs the same steps again on the same store, random generator and physics world. Problems with
 * shipped assets are recorded as test failures while the build carries on.
 */
#include "tests/support/GameFixture.h"

#include "actors/Camera_Ctrl.h"
#include "actors/Plate_Ctrl.h"
#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "app/RegisterGameComponents.h"
#include "audio/AudioManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/resources/Resources.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Canvas.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "flow/Statistics_Ctrl.h"
#include "foundation/CSVReader.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/Touch_Ctrl.h"
#include "levels/Game_Data.h"
#include "levels/LevelDataConfig.h"
#include "modes/Mode_0.h"
#include "player/User_Ctrl.h"
#include "tests/support/SceneParts.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace test {

namespace {

// The asset names of the JSON files in an asset folder, sorted, without extension ("ui/panels/Game_Panel").
std::vector<std::string> AssetsIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With an error code passed in, a folder that can't be opened yields an iterator equal to the
    // end, so the result is an empty list and not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(engine::Resources::AssetRoot() / folder, error)) {
        if (entry.path().extension() == ".json") names.push_back(folder + "/" + entry.path().stem().string());
    }
    // Directory order is unspecified, so sorting keeps the list the same on every machine.
    std::sort(names.begin(), names.end());
    return names;
}

engine::Node* Anchor(engine::World& world, const char* name, float y) {
    engine::Node* point = world.CreateNode(name);
    point->SetPosition(engine::Vector3(0, y, 0));
    return point;
}

}  // namespace

GameFixture::GameFixture() : GameFixture(Options{}) {}

// `random` is declared before `built`, so the seed is read before `options` is moved away.
// Changing the member order in the header would change that.
GameFixture::GameFixture(Options options) : random(options.seed), built(std::move(options)) {
    RegisterGameComponents();
    User_Ctrl::continuePlayCount = 0;

    physics = std::make_unique<engine::PhysicsWorld>(world());
    Build(true);
    // The loop reads the child count anew on each pass and takes the last child, so it relies on
    // `Destroy` detaching the node at once. The hook captures `this`, which stays valid because
    // the fixture can't be copied.
    world().hooks().reloadScene = [this] {
        engine::Node* scene = world().root();
        while (scene->childCount() > 0) world().Destroy(scene->GetChild(scene->childCount() - 1));
        Build(false);
    };
    // The game manager's start-up runs in the first frame and leaves the game on the menu.
    Step(2);
    // Set after the two frames, since the start-up loads the stored profile and would replace an
    // earlier value. The reload hook doesn't set it again.
    user->userForce = built.userForce;
}

void GameFixture::Build(bool seedProfile) {
    BuildServices();
    BuildProfileAndTables(built, seedProfile);
    BuildGameManager();
    BuildStage();
    if (built.loadInterface) BuildInterface();
    BuildMode(built);
}

// Defined here because the header only forward-declares `PhysicsWorld`, and destroying the
// `unique_ptr` needs the complete type.
GameFixture::~GameFixture() = default;

void GameFixture::BuildServices() {
    // The world gets pointers to members of the fixture, which keeps ownership. A reload registers
    // the same objects again, so the random sequence continues instead of starting over.
    world().SetRandom(&random);
    world().SetService<engine::KeyValueStore>(&store);
    tasks = world().CreateNode("Public_Ctrl")->AddComponent<Public_Ctrl>();

    sound = AddAudioManager(world());

    touch = world().CreateNode("Touch_Ctrl")->AddComponent<Touch_Ctrl>();
    statistics = world().CreateNode("Statistics_Ctrl")->AddComponent<Statistics_Ctrl>();
}

void GameFixture::BuildProfileAndTables(const Options& options, bool seedProfile) {
    // The stored profile, which the game manager's start-up loads.
    user = world().CreateNode("User_Ctrl")->AddComponent<User_Ctrl>();
    // Skipped on a reload, so that whatever the game saved before it is what the new scene loads.
    if (seedProfile) {
        user->Init();
        user->userData.gameLevel = options.gameLevel;
        user->Save();
    }

    levels = world().CreateNode("LevelDataConfig")->AddComponent<LevelDataConfig>();
    std::string table;
    // Each row becomes one line of text, so the rows go through the game's own table parser. This
    // replaces the level list of the component just added.
    for (const std::string& row : options.levelRows) table += row + "\n";
    levels->levelDatas = LevelDataConfig::ReadLevelTable(CSVReader::ReadCSVData(table, 0));

    shop = world().CreateNode("Shop_Ctrl")->AddComponent<Shop_Ctrl>();
    // The same shop reads all three documents in turn, so a field that is absent from one of them
    // has to keep what an earlier one gave it.
    for (const char* catalogue : {"catalogue/plates.json", "catalogue/platforms.json", "catalogue/outfit.json"}) {
        ReadAsset(catalogue, [this](const nlohmann::json& document, engine::LoadContext& context) {
            engine::JsonFieldReader reader(document, context);
            shop->Fields(reader);
        });
    }
}

void GameFixture::BuildGameManager() {
    engine::Node* manager = world().CreateNode("GameManager");
    game = manager->AddComponent<GameManager>();
    ReadAsset("tables/prefabs.json", [this](const nlohmann::json& document, engine::LoadContext& context) {
        engine::JsonFieldReader reader(document, context);
        reader("objectTeam", game->sundries.objectTeam);
    });
    ReadAsset("sounds/voices.json", [this](const nlohmann::json& document, engine::LoadContext& context) {
        engine::JsonFieldReader reader(document, context);
        reader("voiceTeam", game->sundries.voiceTeam);
    });

    // Has to follow the read of the prefab table, because it looks for the "Prefab" group there
    // and makes a new one if it finds none.
    AddRewardTemplates(world(), *game);

    // The charged strike's two effects, hidden until shown.
    ObjectGroup scene{"Game", {}};
    for (const char* item : {"FocusEnergy", "ReleaseEnergy"}) {
        engine::Node* effect = world().CreateNode(item);
        effect->SetActive(false);
        scene.objectPacks.emplace_back(item, effect);
    }
    game->sundries.objectTeam.objectGroups.push_back(std::move(scene));

    game->curveGroup.curvePacks.push_back({"CameraMove", engine::AnimationCurve::Linear(0, 0, 1, 1)});
    AddRenderSettings(world());
    game->mainLight = world().CreateNode("Main_Light")->AddComponent<engine::Light>();
    game->things_Case = world().CreateNode("Things_Case");
    game->touch_Ctrl = touch;
    SceneData& outDoor = game->SceneDataGroup.sceneDatas.emplace_back();
    outDoor.name = "outDoor";
    outDoor.useGravity = true;
    // This points into the container of scene records. Append further records before taking the
    // address, as growing the container may move its elements.
    game->currentSceneData = &outDoor;
}

void GameFixture::BuildStage() {
    engine::Node* data = world().CreateNode("Game_Data");
    // The node stays off until all anchors are assigned, so the component goes live with its
    // fields filled in. The camera and the interface below follow the same pattern.
    data->SetActive(false);
    anchors = data->AddComponent<Game_Data>();
    anchors->TopPoint = Anchor(world(), "TopPoint", kTopY);
    anchors->Height_BottomPoint = Anchor(world(), "Height_BottomPoint", kHighBottomY);
    anchors->Low_BottomPoint = Anchor(world(), "Low_BottomPoint", kLowBottomY);
    anchors->platform_Case = world().CreateNode("Platform_Case");
    data->SetActive(true);

    engine::Node* fighterTemplate = sceneLoader.Prefab("prefabs/Fighter");
    if (!fighterTemplate) {
        ADD_FAILURE() << "the shipped fighter prefabs/Fighter does not load";
    } else {
        // The game plays with a copy under the scene root, where the reload hook finds and
        // destroys it. If the template doesn't load, `fighter` stays null in the first build.
        fighter = world().Instantiate(*fighterTemplate, world().root())->GetComponent<Unit_Ctrl>();
    }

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
}

void GameFixture::BuildInterface() {
    // The screens of the interface; the popups' own layouts are nested inside "Popup_Panel".
    std::vector<std::string> panels;
    for (const char* name :
         {"Game_Panel", "Top_Panel", "Public_Panel", "Settlement_Panel", "Popup_Panel", "Menu_Panel", "City_Panel"}) {
        const std::string path = std::string("ui/panels/") + name;
        // A panel whose file doesn't exist is left out quietly, whereas one that exists but
        // doesn't load is a test failure further down.
        if (std::filesystem::exists(engine::Resources::AssetRoot() / (path + ".json"))) panels.push_back(path);
    }
    // With no panel at all there is no interface node either, and `ui` stays null in the first
    // build.
    if (panels.empty()) return;
    engine::Node* root = world().CreateNode("Interface");
    root->SetActive(false);
    root->AddComponent<engine::Canvas>();
    root->AddComponent<engine::CanvasScaler>();
    ui = root->AddComponent<UiManager>();
    ui->tableFragments = AssetsIn("ui/tables");
    for (const std::string& panel : panels) {
        if (!sceneLoader.Load(panel, root)) ADD_FAILURE() << "the shipped panel " << panel << " does not load";
    }
    // Switched on after all panels are nested below it, so `UiManager` goes live with its elements
    // in place.
    root->SetActive(true);
}

void GameFixture::BuildMode(const Options& options) {
    engine::Node* holder = world().CreateNode("Mode");
    mode = options.makeMode ? options.makeMode(*holder) : holder->AddComponent<Mode_0>();
    // The key is "Mode_0" whatever component `makeMode` returned, so level rows that name "Mode_0"
    // run the test's own mode.
    levels->modeGroup.modePacks.push_back({"Mode_0", mode});
}

bool GameFixture::ReadAsset(const std::string& path,
                            const std::function<void(const nlohmann::json&, engine::LoadContext&)>& apply) {
    const std::optional<std::string> text = engine::Resources::LoadText(path);
    if (!text) {
        ADD_FAILURE() << "the shipped asset " << path << " is missing";
        return false;
    }
    // The last argument turns exceptions off; broken text then gives a discarded value, which is
    // checked next.
    const nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
    if (document.is_discarded()) {
        ADD_FAILURE() << "the shipped asset " << path << " is not JSON";
        return false;
    }
    engine::LoadContext context;
    context.world = &world();
    context.file = path;
    context.loadPrefab = [this](const std::string& prefab) { return sceneLoader.Prefab(prefab); };
    apply(document, context);
    // References are resolved after `apply` has returned. Its local reader is gone by then, so the
    // objects being filled have to live longer than the callback.
    for (auto& resolve : context.pendingReferences) resolve();
    return true;
}

// The condition is tested before each frame and once more after the last, so one that already
// holds costs no frame and `maxFrames` of 0 is a plain check.
bool GameFixture::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Step();
    }
    return done();
}

// Input is scheduled for the next frame and takes effect with the next `Step`. A `TouchUp` without
// a step in between lands in the same frame as the touch.
void GameFixture::TouchDown() { scriptedInput.TouchDown(frame() + 1, 0, {540, 960}); }

void GameFixture::TouchUp() { scriptedInput.TouchUp(frame() + 1, 0, {540, 960}); }

void GameFixture::PressKey(engine::KeyCode key) {
    // Right after construction the last frame is 1, so the key goes down in frame 2 and up in
    // frame 3; it takes two steps to play the whole press.
    scriptedInput.KeyDown(frame() + 1, key);
    scriptedInput.KeyUp(frame() + 2, key);
}

RoundData* GameFixture::Round(int index) const { return game->currentLevelData.GetRound(index); }

}  // namespace test
