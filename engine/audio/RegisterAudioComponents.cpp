/*
 * Registers AudioSource with the shared ComponentRegistry, keyed by the string given here.
 */
#include "engine/audio/RegisterAudioComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterAudioComponents() { ComponentRegistry::Instance().Register<AudioSource>("AudioSource"); }

}  // namespace engine
