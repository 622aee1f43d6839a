/*
 * Runs the registration of each engine area in turn (animation, audio, physics, rendering,
 * interface), so a host needs a single call before it loads scene files.
 */
#include "engine/RegisterEngineComponents.h"

#include "engine/anim/RegisterAnimComponents.h"
#include "engine/audio/RegisterAudioComponents.h"
#include "engine/physics/RegisterPhysicsComponents.h"
#include "engine/render/RegisterRenderComponents.h"
#include "engine/ui/RegisterUiComponents.h"

namespace engine {

void RegisterEngineComponents() {
    RegisterAnimComponents();
    RegisterAudioComponents();
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterUiComponents();
}

}  // namespace engine
