#pragma once

#include "engine/device/Haptics.h"

#include <cstdint>

namespace engine {
class World;
}

namespace platform {

// Light impacts as short pulses of the phone's motor through navigator.vibrate. A browser or device without
// one (a desktop, iOS Safari) ignores the call, and the game plays on. Whether to pulse at all is the game's
// vibration switch, which it checks before asking.
//
// While alive it is the world's Haptics; the world must outlive it.
class WebHaptics final : public engine::Haptics {
public:
    static constexpr int kPulseMilliseconds = 15;

    explicit WebHaptics(engine::World& world);
    ~WebHaptics() override;
    WebHaptics(const WebHaptics&) = delete;
    WebHaptics& operator=(const WebHaptics&) = delete;

    void LightImpact() override;
    std::int64_t impactCount() const { return impacts; }

private:
    engine::World& world;
    std::int64_t impacts = 0;
};

}  // namespace platform
