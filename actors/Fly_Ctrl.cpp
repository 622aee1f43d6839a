/*
 * Life carries a fly along its curve by adding to `t`, placing the node and turning it to the
 * viewing camera. Once `t` has reached 1 the next call runs `finishEvent` instead, which has to
 * set `t` back for the fly to move again.
 */
#include "actors/Fly_Ctrl.h"

#include "actors/Camera_Ctrl.h"
#include "engine/core/Require.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <algorithm>

namespace {

// The game camera; while it is off, the first camera that is on.
const engine::Node* ViewingCamera() {
    if (const Camera_Ctrl* game = Camera_Ctrl::instance; game && game->node()->activeInHierarchy()) return game->node();
    const auto& cameras = engine::Camera::allCameras();
    return cameras.empty() ? nullptr : cameras.front()->node();
}

}  // namespace

// `finishEvent` is left out because the swarm's callback is bound to the original fly.
Fly_Ctrl::Fly_Ctrl(const Fly_Ctrl& other)
    : Component(other),
      startPoint(other.startPoint),
      handlePoint(other.handlePoint),
      endPoint(other.endPoint),
      t(other.t),
      speed(other.speed) {}

engine::Vector3 Fly_Ctrl::GetTriangleBezierByT(engine::Vector3 begin, engine::Vector3 handle, engine::Vector3 end,
                                               float t) {
    // The last step of a leg usually carries `t` past 1; clamping makes the fly stop exactly on
    // `end`.
    t = std::clamp(t, 0.0f, 1.0f);
    const engine::Vector3 p = begin + (handle - begin) * t;
    const engine::Vector3 q = handle + (end - handle) * t;
    return p + (q - p) * t;
}

void Fly_Ctrl::Life() {
    if (t < 1) {
        t += world()->time().deltaTime * speed;
        node()->SetLocalPosition(GetTriangleBezierByT(startPoint, handlePoint, endPoint, t));
        FaceCamera();
    } else if (finishEvent) {
        finishEvent();
    }
}

void Fly_Ctrl::FaceCamera() {
    const engine::Node* camera = ViewingCamera();
    REQUIRE_OR_RETURN(camera);
    const engine::Vector3 at = camera->position();
    // From the camera's own position there is no direction to look in.
    if (glm::distance(at, node()->position()) > 0) node()->LookAt(at);
}
