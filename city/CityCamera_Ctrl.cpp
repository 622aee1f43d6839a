/*
 * Turns and zooms the city view, at once or as a timed glide. SetX turns this component's node,
 * while SetY moves the camera along its local z and adapts the shadow distance. Both store their
 * value in vectorProgress, from which MovePerformance starts a glide that calls them again through
 * a Public_Ctrl task.
 */
#include "city/CityCamera_Ctrl.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Node.h"
#include "foundation/Public_Ctrl.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// Starting and stopping the glide must use the same key.
constexpr std::string_view kMoveTask = "CityCameraMovePerformance";
// Shadows reach farther as the camera pulls back.
constexpr float kShadowPerZoom = 350;
// Keeps the shadow distance above zero: 35 at zoom 0, 385 at zoom 1.
constexpr float kShadowZoomOffset = 0.1f;

}  // namespace

void CityCamera_Ctrl::Awake() { instance = this; }

void CityCamera_Ctrl::Start() {
    const engine::Vector3 euler = node()->localEulerAngles();
    node()->SetLocalEulerAngles(engine::Vector3(euler.x, initRotateX, 0));
}

void CityCamera_Ctrl::OnDestroy() {
    // The move task refers to this component; it must not outlive it.
    if (Public_Ctrl::Instance) Public_Ctrl::Instance->StopIE(kMoveTask, ToDoType::KeepTimeToDO);
    // A later component may have taken over `instance`; its pointer is left alone.
    if (instance == this) instance = nullptr;
}

void CityCamera_Ctrl::SetY(float value) {
    const float zoom = std::clamp(value, 0.0f, 1.0f);
    vectorProgress.y = zoom;
    if (mainCamera) {
        engine::Vector3 local = mainCamera->node()->localPosition();
        // Zoom 0 gives maxDistance, 1 gives minDistance.
        local.z = maxDistance + (minDistance - maxDistance) * zoom;
        mainCamera->node()->SetLocalPosition(local);
    }
    if (engine::RenderSettings* settings = engine::RenderSettings::Of(world())) {
        settings->shadowDistance = (zoom + kShadowZoomOffset) * kShadowPerZoom;
    }
}

void CityCamera_Ctrl::SetX(float value) {
    vectorProgress.x = value;
    const engine::Vector3 euler = node()->localEulerAngles();
    node()->SetLocalEulerAngles(engine::Vector3(euler.x, value * xSpeed, 0));
}

// The zoom target, rotateY, comes before the turn target, rotateX.
void CityCamera_Ctrl::MovePerformance(float time, float rotateY, float rotateX) {
    initVectorProgres = engine::Vector3(rotateX, rotateY, 0);
    const float startY = vectorProgress.y;
    // Whole turns are dropped, so the glide never spins the city round several times.
    const float startX = std::fmod(vectorProgress.x, 1.0f);
    // Jumping straight to the target also keeps a zero time out of the division below.
    if (time <= 0 || !Public_Ctrl::Instance) {
        SetY(rotateY);
        SetX(rotateX);
        return;
    }
    Public_Ctrl::Instance->KeepTimeDoing(time, TaskTime::Real, kMoveTask,
                                         [this, time, rotateY, rotateX, startY, startX](float remaining) {
                                             // Falls from 1 to 0, so the glide ends on the target:
                                             // from 0 to 1 with a quarter left gives 0.75.
                                             const float left = remaining / time;
                                             SetY(rotateY + (startY - rotateY) * left);
                                             SetX(rotateX + (startX - rotateX) * left);
                                         });
}
