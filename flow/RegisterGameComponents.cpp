#include "flow/RegisterGameComponents.h"

#include "actors/RegisterActorComponents.h"
#include "audio/RegisterSoundComponents.h"
#include "engine/RegisterEngineComponents.h"
#include "foundation/RegisterFoundationComponents.h"
#include "levels/RegisterLevelComponents.h"
#include "ui/RegisterUiGameComponents.h"

void RegisterGameComponents() {
    engine::RegisterEngineComponents();
    RegisterFoundationComponents();
    RegisterLevelComponents();
    RegisterSoundComponents();
    RegisterActorComponents();
    RegisterUiGameComponents();
}
