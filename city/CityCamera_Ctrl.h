#pragma once

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"

// The orbiting camera rig of the city. It sits on the pivot, whose child `mainCamera` looks at the pivot from
// local (x, y, z) with z between `maxDistance` (nearest) and `minDistance` (farthest). The orbit is two numbers:
// the turn value (`vectorProgress.x`, unclamped; `xSpeed` degrees of yaw per unit) and the zoom value
// (`vectorProgress.y`, kept in [0, 1]).
//
// Its moves run as the task "CityCameraMovePerformance" of Public_Ctrl in real time, so they also run while the
// game is paused. One per scene; reached through `instance`, which Awake sets and OnDestroy clears.
class CityCamera_Ctrl : public engine::Component {
public:
    static inline CityCamera_Ctrl* instance = nullptr;

    engine::Camera* mainCamera = nullptr;
    // Authored with the rig; no operation reads them.
    float initPos = 40;
    float levelUpPos = 64;
    // Camera local z at zoom 1 and at zoom 0.
    float minDistance = -100;
    float maxDistance = -32;
    // Degrees of yaw per unit of turn value.
    float xSpeed = 200;
    // x = turn value, y = zoom value.
    engine::Vector3 vectorProgress{0, 0, 0};
    // The orbit at the start of the current drag.
    engine::Vector3 initVectorProgres{0, 0, 0};
    // Pivot yaw in degrees when the rig starts.
    float initRotateX = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Zoom: `value` clamped to [0, 1]; the camera slides along its local z (x and y kept) and the world's shadow
    // distance follows, (zoom + 0.1) × 350.
    void SetY(float value);
    // Turn: the pivot's yaw becomes `value` × xSpeed degrees; its tilt is kept.
    void SetX(float value);
    // Glides to zoom `rotateY` and turn `rotateX` over `time` seconds of real time, starting from the current
    // zoom and the current turn modulo 1 (sign kept), and makes that target the drag start. A newer move
    // replaces a running one; a `time` of 0 or less jumps at once.
    void MovePerformance(float time, float rotateY, float rotateX);

    template <class V>
    void Fields(V& v) {
        v("mainCamera", mainCamera);
        v("initPos", initPos);
        v("minDistance", minDistance);
        v("maxDistance", maxDistance);
        v("xSpeed", xSpeed);
        v("levelUpPos", levelUpPos);
        v("initRotateX", initRotateX);
    }
};
