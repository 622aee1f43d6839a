/*
 * Passes phone commands along the same route as ZelkorAds, but through the bridge's invokeNative,
 * with the message unchanged.
 */
#include "flow/ZelkorNative.h"

#include "engine/core/Debug.h"
#include "flow/ZelkorAdsInstance.h"

std::string ZelkorNative::invokeNative(int type, std::string_view msg) {
    if (!ZelkorAdsInstance::instance) {
        engine::Debug::LogWarning("ZelkorNative: no ZelkorAdsInstance in the scene, command {} dropped", type);
        return {};
    }
    return ZelkorAdsInstance::instance->bridge().invokeNative(type, msg);
}
