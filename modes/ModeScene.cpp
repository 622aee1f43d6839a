/*
 * Wraps the game's singletons and scene points in small null-checked functions, so that a caller
 * needs a test of its own only where nullptr is itself the answer.
 */
#include "modes/ModeScene.h"

#include "audio/AudioManager.h"
#include "engine/scene/Node.h"
#include "flow/GameManager.h"
#include "foundation/Public_Ctrl.h"
#include "ui/UiManager.h"

namespace mode_scene {

// Read on each call instead of being kept, so the result follows the singleton as it is set or
// cleared.
GameManager* Game() { return GameManager::instance; }
UiManager* Ui() { return UiManager::instance; }
Public_Ctrl* Tasks() { return Public_Ctrl::Instance; }

engine::Vector3 PointOr(const engine::Node* point, const engine::Vector3& fallback) {
    return point ? point->position() : fallback;
}

float WorldY(const engine::Node* point) { return point ? point->position().y : 0.0f; }
float LocalY(const engine::Node* point) { return point ? point->localPosition().y : 0.0f; }

engine::Node* GameObject(std::string_view item) {
    return Game() ? Game()->sundries.objectTeam.Get("Game", item) : nullptr;
}

void PlayVoice(std::string_view channel, float lock, const engine::AudioClipRef& clip, float volume, float pitch) {
    if (AudioManager::instance) AudioManager::instance->PlayVoice(channel, lock, true, clip, volume, pitch);
}

}  // namespace mode_scene
