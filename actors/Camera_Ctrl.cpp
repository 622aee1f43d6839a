/*
 * Each frame the camera node is put at `pos` plus `differPos`, and the shadow distance follows
 * from where it ends up. Shake moves no node itself: it hands Public_Ctrl a repeated step that
 * only changes `differPos`, which Update then applies. Awake has to run before the first Update,
 * since it takes `pos` from the authored node position.
 */
#include "actors/Camera_Ctrl.h"

#include "engine/core/Debug.h"
#include "engine/core/Motion.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "foundation/Public_Ctrl.h"

#include <cmath>
#include <string>

Camera_Ctrl* Camera_Ctrl::instance = nullptr;

namespace {

constexpr std::string_view kShakeTask = "ShakeCamera";
constexpr float kShakeArrival = 0.005f;  // closer than this to its target, the shake picks a new one
constexpr float kShadowMargin = 12;      // shadows reach this far past the camera's depth

}  // namespace

void Camera_Ctrl::Awake() {
    instance = this;
    pos = node()->position();
    std::string missing;
    for (std::string_view stand : kStandNames) {
        bool found = false;
        for (const VectorPack& pack : cameraStands.vectorPacks) found = found || pack.name == stand;
        if (!found) missing += fmt::format("{}\"{}\"", missing.empty() ? "" : ", ", stand);
    }
    if (!missing.empty())
        engine::Debug::LogWarning("Camera_Ctrl on \"{}\": cameraStands lacks {}; those views sit on the fighter",
                                  node()->name(), missing);
}

void Camera_Ctrl::OnDestroy() {
    // The shake task refers to this component; it must not outlive it.
    if (Public_Ctrl::Instance) Public_Ctrl::Instance->StopIE(kShakeTask, ToDoType::KeepTimeToDO);
    // Another camera may have stored itself since; only the current holder clears the pointer.
    if (instance == this) instance = nullptr;
}

engine::Camera* Camera_Ctrl::camera() {
    if (!_camera) _camera = node()->GetComponent<engine::Camera>();
    return _camera;
}

engine::Vector3 Camera_Ctrl::DrawShakeTarget(float range) {
    // x and y are drawn in separate statements, which fixes their order in the shared generator. z
    // stays 0, so a shake never changes the camera's depth.
    engine::Random& random = world()->random();
    const float x = random.Range(-range, range);
    const float y = random.Range(-range, range);
    return {x, y, 0};
}

void Camera_Ctrl::Shake(float time, float range, float speed) {
    shakeTarget = DrawShakeTarget(range);
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    if (!tasks) {
        engine::Debug::LogError("Camera_Ctrl.Shake: no Public_Ctrl in the scene; the camera does not shake");
        return;
    }
    tasks->KeepTimeDoing(
        time, TaskTime::Game, kShakeTask,
        [this, range, speed](float) {
            // A frame that finds the offset at its target only draws the next one; the movement
            // goes on a frame later. At speed 3 and a frame of 0.02 s one step is 0.06 units.
            if (glm::distance(differPos, shakeTarget) > kShakeArrival) {
                differPos = engine::MoveTowards(differPos, shakeTarget, speed * world()->time().deltaTime);
            } else {
                shakeTarget = DrawShakeTarget(range);
            }
        },
        [this] { differPos = engine::Vector3(0, 0, 0); });
}

void Camera_Ctrl::Update() {
    node()->SetPosition(pos + differPos);
    engine::RenderSettings* settings = engine::RenderSettings::Of(world());
    if (!settings) {
        // Update comes here every frame, so the flag keeps the warning to one per component.
        if (!reportedMissingSettings)
            engine::Debug::LogWarning(
                "Camera_Ctrl: the scene has no RenderSettings; the shadow distance is left alone");
        reportedMissingSettings = true;
        return;
    }
    // A camera at z = -10 gives 10 + 12 = 22.
    settings->shadowDistance = std::fabs(node()->position().z) + kShadowMargin;
}
