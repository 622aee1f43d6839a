#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

#include <string_view>

namespace engine {
class Node;
}
class GameManager;
class Public_Ctrl;
class UiManager;

// What the modes read from the scene, in one place: the game's singletons, nullptr where the scene has none,
// and the reference points of the assets, where a point the asset lacks gives a fallback.
namespace mode_scene {

GameManager* Game();
UiManager* Ui();
Public_Ctrl* Tasks();

// The world position of `point`, or `fallback` without it.
engine::Vector3 PointOr(const engine::Node* point, const engine::Vector3& fallback);
// The world or local height of `point`; 0 without it.
float WorldY(const engine::Node* point);
float LocalY(const engine::Node* point);

// An object of the game's object group "Game" (an effect, the box steps), or nullptr.
engine::Node* GameObject(std::string_view item);

// Plays `clip` on the audio channel `channel`, which stays locked for `lock` s of real time; silent without the
// audio manager.
void PlayVoice(std::string_view channel, float lock, const engine::AudioClipRef& clip, float volume, float pitch);

}  // namespace mode_scene
