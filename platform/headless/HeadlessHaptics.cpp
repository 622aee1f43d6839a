/*
 * Stands in for the vibration motor by logging frame numbers; the total keeps counting after the
 * capped log starts dropping its oldest entries.
 */
#include "platform/headless/HeadlessHaptics.h"

#include "engine/scene/World.h"

namespace platform {

HeadlessHaptics::HeadlessHaptics(engine::World& owner) : world(owner) { world.SetService<engine::Haptics>(this); }

HeadlessHaptics::~HeadlessHaptics() {
    if (world.GetService<engine::Haptics>() == this) world.SetService<engine::Haptics>(nullptr);
}

void HeadlessHaptics::LightImpact() {
    pulses.push_back(world.time().frameCount);
    if (pulses.size() > kMaxPulses) pulses.pop_front();
    ++total;
}

}  // namespace platform
