#pragma once

#include "actors/Plate_Ctrl.h"
#include "audio/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneLoader.h"
#include "flow/GameManager.h"
#include "foundation/Public_Ctrl.h"
#include "platform/headless/HeadlessAudio.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class PhysicsWorld;
}

namespace plate_test {

// Frames of 1/64 s keep the times of these tests exact in binary.
constexpr float kFrame = 1.0f / 64;

// A fighting scene for plates: the scheduler and pool, physics with the ground at y = 0, silent sound with the
// sound manager and its player template, and the game manager with a scene record (gravity on) and an empty
// voice table. Draws come from a seeded generator that the world shares. Every engine and actor component is
// registered for scene files. One frame has run, so tasks see a frame's delta time.
//
// The physics lives in the support source: the physics and render headers cannot meet in one source file.
class PlateScene {
public:
    explicit PlateScene(std::uint64_t seed = 11);
    ~PlateScene();

    // The root of a scene file's text, loaded as an inactive template; nullptr when it does not load.
    engine::Node* LoadTemplate(std::string_view text, std::string_view fileName);

    // Adds clips of these names, as the voice table holds them, to `group` of the game manager's sounds.
    void AddVoices(const std::string& group, const std::vector<std::string>& names) {
        VoiceGroup& voices = game->sundries.voiceTeam.voicePacks.emplace_back();
        voices.Name = group;
        for (const std::string& name : names) {
            auto clip = std::make_shared<engine::AudioClip>();
            clip->name = name;
            clip->length = 0.05f;
            voices.voicePacks.push_back({name, clip});
        }
    }

    // A plate made from `source` as the modes make one: taken from the pool of class "Things" in the group of
    // its template under `parent`, then Init and ResetFragmentsPos.
    Plate_Ctrl* Take(const engine::Node& source, engine::Node* parent = nullptr) {
        const std::string group = std::to_string(source.InstanceId()) + "plate";
        engine::Node* object = tasks->Create("Things", group, source, parent, {0, 0, 0}, 0);
        auto* plate = object->GetComponent<Plate_Ctrl>();
        plate->Init();
        plate->ResetFragmentsPos();
        return plate;
    }

    engine::Random random;
    test::TestWorld world{kFrame};
    std::unique_ptr<engine::PhysicsWorld> physics;
    platform::HeadlessAudio audio{world.world()};
    engine::SceneLoader loader{world.world()};
    Public_Ctrl* tasks = nullptr;
    AudioManager* sound = nullptr;
    GameManager* game = nullptr;
    SceneData sceneRecord;
};

}  // namespace plate_test
