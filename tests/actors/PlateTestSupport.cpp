/*
 * Builds the shared scene the plate tests run in and loads plate templates into it. The
 * constructor registers the component types, creates the physics and wires scheduler, sound and
 * game manager through nodes of one world, then runs a frame.
 */
#include "tests/actors/PlateTestSupport.h"

#include "actors/RegisterActorComponents.h"
#include "engine/RegisterEngineComponents.h"
#include "engine/physics/PhysicsWorld.h"

namespace plate_test {

PlateScene::PlateScene(std::uint64_t seed) : random(seed) {
    engine::RegisterEngineComponents();
    RegisterActorComponents();
    physics = std::make_unique<engine::PhysicsWorld>(world.world());
    world.world().SetRandom(&random);
    tasks = world.world().CreateNode("Public")->AddComponent<Public_Ctrl>();
    engine::Node* audioCase = world.world().CreateNode("Audio");
    sound = audioCase->AddComponent<AudioManager>();
    engine::Node* player = world.world().CreateNode("AudioPrefab", audioCase);
    player->AddComponent<engine::AudioSource>();
    player->SetActive(false);
    sound->AudioPrefab = player;
    game = world.world().CreateNode("Game")->AddComponent<GameManager>();
    // Holds the scene record only: the game's start-up and frame are not part of a plate.
    game->SetEnabled(false);
    sceneRecord.name = "outDoor";
    sceneRecord.useGravity = true;
    // The game keeps a pointer to this member, so a test may change sceneRecord later and the
    // plates see it.
    game->currentSceneData = &sceneRecord;
    world.Step();
}

// Defaulted here because unique_ptr needs the complete PhysicsWorld to delete it, and the header
// only declares that class.
PlateScene::~PlateScene() = default;

engine::Node* PlateScene::LoadTemplate(std::string_view text, std::string_view fileName) {
    return loader.LoadFromText(text, fileName, world.world().templates());
}

}  // namespace plate_test
