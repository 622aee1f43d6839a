/*
 * Picks the bridge anew on each call, so a service the world gains later takes over from
 * desktopBridge at the next command.
 */
#include "flow/ZelkorAdsInstance.h"

#include "engine/scene/World.h"

engine::NativeBridge& ZelkorAdsInstance::bridge() {
    engine::World* scene = world();
    engine::NativeBridge* service = scene ? scene->GetService<engine::NativeBridge>() : nullptr;
    return service ? *service : desktopBridge;
}

void ZelkorAdsInstance::Awake() { instance = this; }

void ZelkorAdsInstance::OnDestroy() {
    if (instance == this) instance = nullptr;
}
