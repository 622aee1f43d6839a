#pragma once

#include "engine/scene/Component.h"
#include "engine/services/NativeBridge.h"

// What the services library tells the game about itself.
struct AdData {
    // The one-time rating prompt after a won level is allowed. True from the start and never changed.
    bool isReview = true;
};

// The services bridge object: made once and kept for the whole run, reached through `instance`, which is set
// when it wakes and cleared when it is destroyed. ZelkorAds and ZelkorNative send their commands through it.
class ZelkorAdsInstance : public engine::Component {
public:
    static inline ZelkorAdsInstance* instance = nullptr;

    AdData adData;

    ZelkorAdsInstance() = default;
    // A copy keeps the data and starts with a bridge of its own that has sent nothing.
    ZelkorAdsInstance(const ZelkorAdsInstance& other) : Component(other), adData(other.adData) {}

    // The world's NativeBridge service when the back end set one, otherwise this object's own desktop bridge.
    engine::NativeBridge& bridge();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::NativeBridge desktopBridge;
};
