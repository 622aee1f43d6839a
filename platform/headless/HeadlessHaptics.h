#pragma once

#include "engine/device/Haptics.h"

#include <cstddef>
#include <cstdint>
#include <deque>

namespace engine {
class World;
}

namespace platform {

// No motor: records each pulse with the frame it was asked for, so tests and the simulator can see what the
// player would have felt.
//
// Installs itself as the world's Haptics when made and removes itself when destroyed; the world must outlive it.
class HeadlessHaptics final : public engine::Haptics {
public:
    // The newest pulses are kept, up to this many.
    static constexpr std::size_t kMaxPulses = 4096;

    explicit HeadlessHaptics(engine::World& world);
    ~HeadlessHaptics() override;
    HeadlessHaptics(const HeadlessHaptics&) = delete;
    HeadlessHaptics& operator=(const HeadlessHaptics&) = delete;

    void LightImpact() override;

    // The world's frame count at each pulse, oldest first; a frame appears once per pulse in it.
    const std::deque<std::int64_t>& pulseFrames() const { return pulses; }
    std::int64_t pulseCount() const { return total; }

private:
    engine::World& world;
    std::deque<std::int64_t> pulses;
    std::int64_t total = 0;
};

}  // namespace platform
