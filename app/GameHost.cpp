#include "app/GameHost.h"

#include "app/RegisterGameComponents.h"
#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "engine/storage/SqliteKeyValueStore.h"
#include "levels/LevelDataConfig.h"
#include "player/User_Ctrl.h"
#include "ui/UiManager.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr const char* kMainScene = "scenes/Main";
// How long the game waits at exit for a save that another program's lock holds back, and how often it tries.
constexpr std::chrono::milliseconds kExitSaveWait{2000};
constexpr std::chrono::milliseconds kExitSaveRetry{50};
}  // namespace

GameHost::GameHost(Options hostOptions) : options(std::move(hostOptions)) {}

GameHost::~GameHost() {
    FinishSaving();
    // The world goes first: components may still write to the store while they shut down.
    physics.reset();
    loader.reset();
    gameWorld.reset();
    saveStore.reset();
}

bool GameHost::savesToDisk() const {
    if (!saveStore || !saveStore->IsPersistent()) return false;
    // While there is no User_Ctrl, the store alone decides.
    return !User_Ctrl::instance || User_Ctrl::instance->IsSaving();
}

bool GameHost::FinishSaving() {
    if (savingFinished) return !User_Ctrl::instance || !User_Ctrl::instance->SavePending();
    savingFinished = true;
    User_Ctrl* user = User_Ctrl::instance;
    if (!user || !user->SavePending()) return true;
    const auto deadline = std::chrono::steady_clock::now() + kExitSaveWait;
    while (user->SavePending() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kExitSaveRetry);
        user->Save();
    }
    if (!user->SavePending()) return true;
    engine::Debug::LogError("The save file {} did not take the profile within {} s: progress was not saved",
                            saveFile().string(), kExitSaveWait.count() / 1000.0);
    return false;
}

void GameHost::OpenStore() {
    if (!options.persistent) {
        saveStore = std::make_unique<engine::MemoryKeyValueStore>();
        return;
    }
    // A save never waits for another program's lock: the profile tries again on later frames instead.
    engine::SqliteKeyValueStore::OpenOptions storeOptions;
    storeOptions.changeWait = std::chrono::milliseconds(0);
    auto opened = engine::SqliteKeyValueStore::Open(saveFile(), storeOptions);
    if (opened.store) {
        saveStore = options.wrapStore ? options.wrapStore(std::move(opened.store)) : std::move(opened.store);
        return;
    }
    engine::Debug::LogError("{}. The game runs, but progress will not be saved.", opened.error);
    saveStore = std::make_unique<engine::MemoryKeyValueStore>();
}

void GameHost::Open() {
    RegisterGameComponents();
    OpenStore();
    gameWorld = std::make_unique<engine::World>();
    gameWorld->SetService<engine::KeyValueStore>(saveStore.get());
    gameWorld->random().Seed(options.seed);
    physics = std::make_unique<engine::PhysicsWorld>(*gameWorld);
}

bool GameHost::StartUp() {
    loader = std::make_unique<engine::SceneLoader>(*gameWorld);
    if (!LoadMainScene() || !RequiredAssetsLoaded()) return false;
    gameWorld->hooks().reloadScene = [this] { ReloadScene(); };
    return true;
}

bool GameHost::LoadMainScene() {
    if (!loader->Load(kMainScene, gameWorld->root())) {
        engine::Debug::LogError("The main scene {} does not load: the game cannot start.", kMainScene);
        return false;
    }
    return true;
}

// Without these the game runs but can never begin a level; each problem is named with its file.
bool GameHost::RequiredAssetsLoaded() const {
    std::vector<std::string> problems = loader->FileProblems();
    if (const UiManager* ui = UiManager::instance) {
        for (const std::string& path : ui->failedTableFragments)
            problems.push_back(fmt::format("the interface table \"{}\" is missing or broken", path));
    }
    if (const LevelDataConfig* levels = LevelDataConfig::instance; !levels || levels->levelDatas.empty()) {
        problems.push_back(
            fmt::format("the level table \"{}\" holds no level (it is missing, empty or unreadable in {})",
                        LevelDataConfig::kTablePath, engine::Resources::AssetRoot().string()));
    }
    for (const std::string& problem : problems) engine::Debug::LogError("The game cannot start: {}", problem);
    return problems.empty();
}

// Runs between frames, so every node goes at once. The loaded prefabs stay: they are the same files.
void GameHost::ReloadScene() {
    // The loop relies on Destroy detaching the child at once, since childCount is its only exit.
    engine::Node* scene = gameWorld->root();
    while (scene->childCount() > 0) gameWorld->Destroy(scene->GetChild(scene->childCount() - 1));
    LoadMainScene();
}
