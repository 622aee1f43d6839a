#pragma once

namespace engine {

// The device's vibration motor, found as the world's service (World::GetService<Haptics>()); with no service
// set, nothing vibrates. Calls come from the main thread and return at once.
class Haptics {
public:
    virtual ~Haptics();

    // One short, light pulse, the kind a phone gives for a tap.
    virtual void LightImpact() = 0;
};

}  // namespace engine
