#pragma once

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneLoader.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/ScriptedInput.h"
#include "tests/support/TestWorld.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Node;
class PhysicsWorld;
}  // namespace engine

class AudioManager;
class Camera_Ctrl;
class GameManager;
class Game_Data;
class LevelDataConfig;
class Mode_Base;
class Plate_Ctrl;
class Public_Ctrl;
class Shop_Ctrl;
class Statistics_Ctrl;
class Touch_Ctrl;
class UiManager;
class Unit_Ctrl;
class User_Ctrl;
struct RoundData;

namespace test {

// A minimal playable game world, built the way the scene builds it, for end-to-end tests of the modes and of
// whatever drives them.
//
// What it holds, each reachable here and through its own `instance`:
//   - the scheduler and pool (Public_Ctrl), seeded draws lent to the world's generator,
//     physics with the ground at y = 0, silent sound with the sound manager and its player template, scripted
//     input as the world's Input service (touches reach the game through Touch_Ctrl; no interface raycasts);
//   - the profile (User_Ctrl) on a memory store, initialised, at `Options::gameLevel` and `Options::userForce`;
//   - the level table (LevelDataConfig) replaced by `Options::levelRows`, with the mode table holding the mode;
//   - the catalogue (Shop_Ctrl) read from the shipped plate, platform and outfit catalogues;
//   - the game manager with the shipped "Prefab" objects (box step, break effects) plus plain coin and diamond
//     templates made here, the shipped voice table, "Game"/"FocusEnergy" and "Game"/"ReleaseEnergy", a linear
//     "CameraMove" curve, the scene's RenderSettings, the main light, the things case, the touch input and one
//     scene record, "outDoor", with gravity;
//   - the scene anchors (Game_Data): TopPoint at y = kTopY, Height_BottomPoint at kHighBottomY,
//     Low_BottomPoint at kLowBottomY, all at the scene root, and the platform case;
//   - the shipped fighter (Player_Data, Unit_Ctrl with its animated figure);
//   - the game camera (Camera_Ctrl) with the stands "Menu", "Gaming" and "GamingFar";
//   - the analytics (Statistics_Ctrl);
//   - the interface (UiManager on a canvas) with the shipped screens of assets/ui/panels (Game, Top, Public,
//     Settlement, Popup, Menu and City panels, as far as they exist) and every table fragment of
//     assets/ui/tables;
//   - the mode, made by `Options::makeMode` (a Mode_0 by default) on a node of its own and held by the mode
//     table under "Mode_0", so that every row of the table plays it.
//
// The game manager's start-up runs in the first frame: it loads the stored profile (saved here at
// `Options::gameLevel`; a level of 0 or less starts the tutorial level at once), returns to the menu and picks
// the mode, which it then runs once per frame. `Options::userForce` is set after the start-up. Start a level
// with `game->StartGame()` as the menu does, or call the mode's operations directly.
//
// Frames are kFrame long, so the times of a test are exact in binary. Two frames have run when the constructor
// returns. User_Ctrl::continuePlayCount (a static) is reset to 0 by the constructor.
//
// A scene reload the game asks for (World::RequestSceneReload) is fulfilled as the host does it: after that frame
// every node of the scene is destroyed and the same world is built again, with the store as it is then (nothing
// is saved for it), and the pointers here point into the new scene. Its start-up runs in the next frame.
class GameFixture {
public:
    static constexpr float kFrame = 1.0f / 64;
    static constexpr float kTopY = 1.6f;
    static constexpr float kHighBottomY = 1.0f;
    static constexpr float kLowBottomY = 0.4f;

    struct Options {
        std::uint64_t seed = 7;
        // Level table rows in the table's own form ("Mode_0,1,outDoor|Wood,3|Wood,2"), one level each.
        std::vector<std::string> levelRows = {"Mode_0,1,outDoor|Wood,3|Wood,2"};
        int gameLevel = 1;
        int userForce = 100;
        bool loadInterface = true;
        // Makes the mode component on the node it is given; nullptr keeps the default Mode_0.
        std::function<Mode_Base*(engine::Node&)> makeMode;
    };

    GameFixture();
    explicit GameFixture(Options options);
    ~GameFixture();
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    void Step(int frames = 1) { testWorld.Step(frames); }
    void StepSeconds(float seconds) { testWorld.StepSeconds(seconds); }
    // Steps frame by frame until `done` holds, at most `maxFrames` frames; true when it held.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 1000);
    // The number of the last frame run (frames count from 0).
    int frame() const { return scriptedInput.currentFrame(); }

    // A finger goes down / lifts in the next frame, in the middle of the screen.
    void TouchDown();
    void TouchUp();
    // A key is pressed in the next frame and released in the one after.
    void PressKey(engine::KeyCode key);

    // The round `index` of the live level, or nullptr.
    RoundData* Round(int index) const;

    engine::World& world() { return testWorld.world(); }
    engine::SceneLoader& loader() { return sceneLoader; }
    platform::HeadlessAudio& audio() { return silentAudio; }
    headless::ScriptedInput& input() { return scriptedInput; }

    engine::Random random;
    Public_Ctrl* tasks = nullptr;
    User_Ctrl* user = nullptr;
    LevelDataConfig* levels = nullptr;
    Shop_Ctrl* shop = nullptr;
    GameManager* game = nullptr;
    Game_Data* anchors = nullptr;
    Unit_Ctrl* fighter = nullptr;
    Camera_Ctrl* camera = nullptr;
    Statistics_Ctrl* statistics = nullptr;
    AudioManager* sound = nullptr;
    Touch_Ctrl* touch = nullptr;
    UiManager* ui = nullptr;
    Mode_Base* mode = nullptr;

private:
    void Build(bool seedProfile);
    void BuildServices();
    // With `seedProfile` the store is given a profile at `Options::gameLevel` first.
    void BuildProfileAndTables(const Options& options, bool seedProfile);
    void BuildGameManager();
    void BuildStage();
    void BuildInterface();
    void BuildMode(const Options& options);
    // Reads a shipped JSON asset into `apply`, resolving prefab references; false (one test failure) when the
    // asset is missing or broken.
    bool ReadAsset(const std::string& path,
                   const std::function<void(const nlohmann::json&, engine::LoadContext&)>& apply);

    Options built;
    TestWorld testWorld{kFrame};
    std::unique_ptr<engine::PhysicsWorld> physics;
    platform::HeadlessAudio silentAudio{testWorld.world()};
    headless::ScriptedInput scriptedInput{testWorld.world()};
    engine::MemoryKeyValueStore store;
    engine::SceneLoader sceneLoader{testWorld.world()};
};

}  // namespace test
