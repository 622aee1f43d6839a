#pragma once

#include "audio/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/World.h"
#include "flow/GameManager.h"

namespace test {

// Pieces the main scene always has, for fixtures that build a smaller game by hand. Without them the game's
// code reports a missing scene piece.

// The sound manager with its (inactive) sound player template.
inline AudioManager* AddAudioManager(engine::World& world) {
    engine::Node* audioCase = world.CreateNode("AudioManager");
    auto* sound = audioCase->AddComponent<AudioManager>();
    engine::Node* player = world.CreateNode("AudioPrefab", audioCase);
    player->AddComponent<engine::AudioSource>();
    player->SetActive(false);
    sound->AudioPrefab = player;
    return sound;
}

// The scene's lighting, which the game manager writes as the scene and the camera height change.
inline engine::RenderSettings* AddRenderSettings(engine::World& world) {
    return world.CreateNode("RenderSettings")->AddComponent<engine::RenderSettings>();
}

// Plain coin and diamond templates under the game manager's "Prefab" objects: a body that flies and lies,
// nothing drawn.
inline void AddRewardTemplates(engine::World& world, GameManager& game) {
    ObjectGroup* prefabs = nullptr;
    for (ObjectGroup& group : game.sundries.objectTeam.objectGroups) {
        if (group.Name == "Prefab") prefabs = &group;
    }
    if (!prefabs) prefabs = &game.sundries.objectTeam.objectGroups.emplace_back(ObjectGroup{"Prefab", {}});
    for (const char* item : {"Coin", "Diamond"}) {
        engine::Node* source = world.CreateNode(item, world.templates());
        source->AddComponent<engine::RigidBody>();
        prefabs->objectPacks.emplace_back(item, source);
    }
}

}  // namespace test
