#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "foundation/Events.h"

// One fly of a swarm (Flys_Ctrl): it flies legs along quadratic curves, placed relative to its swarm's anchor,
// and always turns its face (its forward axis) to the game camera, or to the camera that is on while the game
// camera is off (the city has its own). When a leg is finished it runs `finishEvent`, which starts the next.
class Fly_Ctrl : public engine::Component {
public:
    engine::Vector3 startPoint{0, 0, 0};
    engine::Vector3 handlePoint{0, 0, 0};
    engine::Vector3 endPoint{0, 0, 0};
    // Progress along the leg, 0 to 1, and its rate per second.
    float t = 0;
    float speed = 0;
    VoidEvent finishEvent;

    Fly_Ctrl() = default;
    // A copy takes the leg and its progress; its finish is set by its own swarm.
    Fly_Ctrl(const Fly_Ctrl& other);

    // One frame: along the leg and facing the camera, or, once the leg is done, the finish (no move then).
    void Life();

    // The point of the quadratic curve at `t` clamped to [0, 1].
    static engine::Vector3 GetTriangleBezierByT(engine::Vector3 begin, engine::Vector3 handle, engine::Vector3 end,
                                                float t);

    template <class V>
    void Fields(V& v) {
        v("startPoint", startPoint);
        v("handlePoint", handlePoint);
        v("endPoint", endPoint);
        v("t", t);
        v("speed", speed);
    }

private:
    void FaceCamera();
};
