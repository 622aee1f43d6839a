#include "app/GameHost.h"

#include "engine/core/Debug.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "engine/storage/SqliteKeyValueStore.h"
#include "flow/RegisterGameComponents.h"
#include "foundation/Public_Ctrl.h"
#include "player/User_Ctrl.h"

GameHost::GameHost(Options hostOptions) : options(std::move(hostOptions)) {}

GameHost::~GameHost() {
    // The world goes first: components may still write to the store while they shut down.
    physics.reset();
    gameWorld.reset();
    saveStore.reset();
}

void GameHost::OpenStore() {
    auto opened = engine::SqliteKeyValueStore::Open(saveFile());
    if (opened.store) {
        saveStore = std::move(opened.store);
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
    gameWorld->SetTargetFrameRate(60);

    engine::Node* root = gameWorld->CreateNode("Game");
    root->AddComponent<Public_Ctrl>();
    User_Ctrl* user = root->AddComponent<User_Ctrl>();

    user->Init();
    // Returning to the menu refreshes both counters with a zero change, which also stores the profile.
    user->AddMoney(0, {}, false, "");
    user->AddDiamond(0, {}, false, "");
    return true;
}
