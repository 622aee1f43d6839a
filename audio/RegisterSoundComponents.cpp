#include "audio/RegisterSoundComponents.h"

#include "audio/AudioManager.h"
#include "engine/scene/ComponentRegistry.h"

void RegisterSoundComponents() {
    engine::ComponentRegistry::Instance().Register<AudioManager>("AudioManager").Singleton(AudioManager::instance);
}
