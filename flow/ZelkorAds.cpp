/*
 * Checks for the bridge object on every call, so callers such as Statistics_Ctrl can send without
 * testing for it themselves.
 */
#include "flow/ZelkorAds.h"

#include "engine/core/Debug.h"
#include "flow/ZelkorAdsInstance.h"

std::string ZelkorAds::invokeAds(int type, std::string_view msg) {
    if (!ZelkorAdsInstance::instance) {
        engine::Debug::LogWarning("ZelkorAds: no ZelkorAdsInstance in the scene, command {} dropped", type);
        return {};
    }
    return ZelkorAdsInstance::instance->bridge().invokeAds(type, msg);
}
