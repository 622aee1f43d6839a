#pragma once

#include "engine/core/Math.h"
#include "engine/device/Haptics.h"

#include <cstdint>

namespace engine {
class World;
}

namespace platform {

// A desktop has no vibration motor. Each light impact writes a log line and, in a development build, makes the
// window's border flash for a moment so that the developer sees where the player would feel a tap.
//
// While alive it is the world's Haptics; the world must outlive it. The pulse runs on the world's unscaled clock.
class SdlHaptics final : public engine::Haptics {
public:
    static constexpr float kPulseSeconds = 0.12f;

    SdlHaptics(engine::World& world, bool showPulses);
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void LightImpact() override;

    // How strongly the border shows now: 1 at the impact, fading to 0 over kPulseSeconds; always 0 when pulses
    // are not shown.
    float PulseStrength() const;
    // The border's colour at full strength.
    static constexpr engine::Color kPulseColor{1.0f, 0.78f, 0.2f, 0.9f};
    std::int64_t impactCount() const { return impacts; }

private:
    engine::World& world;
    bool showPulses;
    float pulseStart = -1;
    std::int64_t impacts = 0;
};

}  // namespace platform
