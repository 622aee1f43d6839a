#pragma once

#include "engine/input/Input.h"

#include <cstddef>
#include <vector>

namespace engine {
class World;
}

namespace headless {

// Input for runs without a window: plays a list of frame-stamped events into an engine::Input.
// On construction it becomes the world's Input service and its readInput hook; each frame the hook starts the
// input frame and feeds the events stamped with that frame, in the order they were added. Frame 0 is the first
// frame the world runs after the script was made. Played events are let go, so a script fed for hours holds
// only what is still to come. The script must not outlive its world.
class ScriptedInput {
public:
    explicit ScriptedInput(engine::World& world, engine::Vector2 screenSize = {1080, 1920});
    ~ScriptedInput();
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    // Queues `event` for `frame`. A frame that has already begun cannot take events: they are dropped with a
    // warning.
    void Add(int frame, const engine::InputEvent& event);
    void TouchDown(int frame, int fingerId, engine::Vector2 position);
    void TouchMove(int frame, int fingerId, engine::Vector2 position);
    void TouchUp(int frame, int fingerId, engine::Vector2 position);
    void TouchCancel(int frame, int fingerId);
    void MouseMove(int frame, engine::Vector2 position);
    void MouseDown(int frame, int button, engine::Vector2 position);
    void MouseUp(int frame, int button, engine::Vector2 position);
    void KeyDown(int frame, engine::KeyCode key);
    void KeyUp(int frame, engine::KeyCode key);
    void SetScreenSize(int frame, int width, int height);

    engine::Input& input() { return state; }
    // The frame being run, or -1 before the first.
    int currentFrame() const { return frame; }
    // Events queued for frames that have not run yet.
    std::size_t pendingCount() const { return script.size() - next; }
    // Events the script holds, played ones included until it lets them go.
    std::size_t heldCount() const { return script.size(); }

private:
    struct Stamped {
        int frame;
        engine::InputEvent event;
    };

    void ReadInput();

    engine::World& world;
    engine::Input state;
    std::vector<Stamped> script;
    std::size_t next = 0;
    int frame = -1;
};

}  // namespace headless
