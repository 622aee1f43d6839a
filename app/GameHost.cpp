#include "app/GameHost.h"

#include "engine/core/Debug.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "engine/storage/SqliteKeyValueStore.h"
#include "flow/RegisterGameComponents.h"
#include "player/User_Ctrl.h"

namespace {
constexpr const char* kMainScene = "scenes/Main";
}  // namespace

GameHost::GameHost(Options hostOptions) : options(std::move(hostOptions)) {}

GameHost::~GameHost() {
    // The world goes first: components may still write to the store while they shut down.
    physics.reset();
    loader.reset();
    gameWorld.reset();
    saveStore.reset();
}

bool GameHost::savesToDisk() const {
    if (!saveStore || !saveStore->IsPersistent()) return false;
    return !User_Ctrl::instance || User_Ctrl::instance->IsSaving();
}

void GameHost::OpenStore() {
    if (!options.persistent) {
        saveStore = std::make_unique<engine::MemoryKeyValueStore>();
        return;
    }
    auto opened = engine::SqliteKeyValueStore::Open(saveFile());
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
    random = std::make_unique<engine::Random>(options.seed);
    gameWorld->SetService<engine::Random>(random.get());
    physics = std::make_unique<engine::PhysicsWorld>(*gameWorld);
}

bool GameHost::StartUp() {
    loader = std::make_unique<engine::SceneLoader>(*gameWorld);
    if (!LoadMainScene()) return false;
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

// Runs between frames, so every node goes at once. The loaded prefabs stay: they are the same files.
void GameHost::ReloadScene() {
    engine::Node* scene = gameWorld->root();
    while (scene->childCount() > 0) gameWorld->Destroy(scene->GetChild(scene->childCount() - 1));
    LoadMainScene();
}
