/*
 * Registers as the world's haptics service and keeps just the time of the latest impact, from
 * which the border's strength is worked out whenever asked.
 */
#include "platform/sdl/SdlHaptics.h"

#include "engine/core/Debug.h"
#include "engine/scene/World.h"

#include <algorithm>

namespace platform {

SdlHaptics::SdlHaptics(engine::World& owner, bool show) : world(owner), showPulses(show) {
    world.SetService<engine::Haptics>(this);
}

SdlHaptics::~SdlHaptics() {
    if (world.GetService<engine::Haptics>() == this) world.SetService<engine::Haptics>(nullptr);
}

void SdlHaptics::LightImpact() {
    ++impacts;
    pulseStart = world.time().unscaledTime;
    engine::Debug::Log("haptics: light impact at frame {}", world.time().frameCount);
}

float SdlHaptics::PulseStrength() const {
    if (!showPulses || pulseStart < 0) return 0;
    const float age = world.time().unscaledTime - pulseStart;
    // An age of 0.03 s gives 1 - 0.03 / 0.12 = 0.75; later than 0.12 s the clamp holds 0.
    return std::clamp(1.0f - age / kPulseSeconds, 0.0f, 1.0f);
}

}  // namespace platform
