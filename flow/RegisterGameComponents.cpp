#include "flow/RegisterGameComponents.h"

#include "audio/RegisterSoundComponents.h"
#include "engine/RegisterEngineComponents.h"
#include "foundation/RegisterFoundationComponents.h"
#include "levels/RegisterLevelComponents.h"

void RegisterGameComponents() {
    engine::RegisterEngineComponents();
    RegisterFoundationComponents();
    RegisterLevelComponents();
    RegisterSoundComponents();
}
