#pragma once

#include "engine/scene/World.h"

#include <cmath>
#include <memory>

namespace test {

// A world driven by hand: every Step advances a fixed real time (60 frames per second by default).
class TestWorld {
public:
    explicit TestWorld(float frameSeconds = 1.0f / 60.0f) : frame(frameSeconds) {}

    engine::World& world() { return sceneWorld; }
    engine::Node* root() { return sceneWorld.root(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) sceneWorld.Step(frame);
    }
    void StepSeconds(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / frame));
        Step(frames);
    }
    void SetFrame(float seconds) { frame = seconds; }

private:
    float frame;
    engine::World sceneWorld;
};

}  // namespace test
