#pragma once

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "engine/storage/KeyValueStore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// Builds one running game: the save store, the world with the game's components, and the start-up.
// The window and the headless simulator both run the game through a host.
class GameHost {
public:
    struct Options {
        std::filesystem::path dataDir;
        std::uint64_t seed = 1;
        // False: progress lives in memory only, for a place that cannot keep files (the caller says so).
        bool persistent = true;
        // Wraps the save file's store before the game uses it (the browser mirrors each change to its own
        // storage); empty: the store is used as it is.
        std::function<std::unique_ptr<engine::KeyValueStore>(std::unique_ptr<engine::KeyValueStore>)> wrapStore{};
    };

    explicit GameHost(Options options);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // Opens the store (falling back to memory with one clear line when the file cannot be used) and makes the
    // world with the services every back end shares (store, random numbers, physics). The back end then
    // installs its own services (input, audio, haptics) before StartUp.
    void Open();
    // Loads the main scene (assets/scenes/Main.json) into the world; the game's start-up runs in the first frame.
    // False, with one log line per problem naming its file, when the scene or anything the game needs to begin a
    // level (a prefab, an interface panel or table, a level in the level table) is missing or broken. From then
    // on a reload the game asks for (World::RequestSceneReload) destroys the scene and loads the main scene again
    // after that frame.
    bool StartUp();

    engine::World& world() { return *gameWorld; }
    engine::KeyValueStore& store() { return *saveStore; }
    // Whether progress reaches the save file: the store keeps it, and the profile is still being saved (it stops
    // when the stored profile could not be read, or while writes fail).
    bool savesToDisk() const;
    std::filesystem::path saveFile() const { return options.dataDir / "save.db"; }
    // At exit: a save that the store refused (another program holds the file) is tried for a bounded time; if it
    // still fails, one error says that progress was not saved. False then. Runs once; the destructor calls it.
    bool FinishSaving();

private:
    void OpenStore();
    bool LoadMainScene();
    // The prefabs, interface panels and tables and a level table with a level: logs each one missing or broken.
    bool RequiredAssetsLoaded() const;
    void ReloadScene();

    Options options;
    bool savingFinished = false;
    std::unique_ptr<engine::KeyValueStore> saveStore;
    std::unique_ptr<engine::World> gameWorld;
    std::unique_ptr<engine::PhysicsWorld> physics;
    // Keeps the prefabs loaded once per world.
    std::unique_ptr<engine::SceneLoader> loader;
};
