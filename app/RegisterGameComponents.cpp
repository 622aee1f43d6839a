/*
 * Calls the engine's registration function and then that of each game area in turn, so that one
 * call makes all their component names known. It keeps no state of its own; a further area needs
 * both its header and its call here.
 */
#include "app/RegisterGameComponents.h"

#include "actors/RegisterActorComponents.h"
#include "audio/RegisterSoundComponents.h"
#include "city/RegisterCityComponents.h"
#include "devtools/RegisterDevtoolsComponents.h"
#include "engine/RegisterEngineComponents.h"
#include "flow/RegisterFlowComponents.h"
#include "foundation/RegisterFoundationComponents.h"
#include "levels/RegisterLevelComponents.h"
#include "modes/RegisterModeComponents.h"
#include "player/RegisterPlayerComponents.h"
#include "ui/RegisterUiGameComponents.h"

void RegisterGameComponents() {
    engine::RegisterEngineComponents();
    RegisterFoundationComponents();
    RegisterPlayerComponents();
    RegisterLevelComponents();
    RegisterSoundComponents();
    RegisterActorComponents();
    RegisterFlowComponents();
    RegisterModeComponents();
    RegisterUiGameComponents();
    RegisterCityComponents();
    RegisterDevtoolsComponents();
}
