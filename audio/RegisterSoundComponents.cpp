/*
 * Registers both sound components by name, each tied to the static `instance` pointer that its own
 * Awake sets.
 */
#include "audio/RegisterSoundComponents.h"

#include "audio/AudioManager.h"
#include "audio/MusicPlayer.h"
#include "engine/scene/ComponentRegistry.h"

void RegisterSoundComponents() {
    engine::ComponentRegistry::Instance().Register<AudioManager>("AudioManager").Singleton(AudioManager::instance);
    engine::ComponentRegistry::Instance().Register<MusicPlayer>("MusicPlayer").Singleton(MusicPlayer::instance);
}
