/*
 * Registers the profile component by name and hands over User_Ctrl::instance as its singleton.
 */
#include "player/RegisterPlayerComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "player/User_Ctrl.h"

void RegisterPlayerComponents() {
    engine::ComponentRegistry::Instance().Register<User_Ctrl>("User_Ctrl").Singleton(User_Ctrl::instance);
}
