#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "foundation/NamedTables.h"

#include <array>
#include <string_view>

namespace engine {
class Camera;
}

// The game camera of the fighting scene. It keeps its node at the base position `pos`, which the modes, the
// menu and the outfit shows move (smoothly, with their own named tasks), plus the shake offset `differPos`
// while a shake runs, and it owns the table of named camera stands (offsets from the fighter).
//
// Frame: in Update the node goes to `pos` + `differPos`, then the world's shadow distance becomes
// |z of the camera| + 12, so a `pos` written in the task phase shows from the next frame on. The shake runs
// as the task "ShakeCamera" of Public_Ctrl in game time; `differPos` is zero whenever no shake runs.
//
// Draws for the shake come from the world's generator.
class Camera_Ctrl : public engine::Component {
public:
    // Stored by Awake, cleared by OnDestroy.
    static Camera_Ctrl* instance;

    // The stands that the game asks for; each should be in `cameraStands`.
    static constexpr std::array<std::string_view, 7> kStandNames = {
        "Menu", "Gaming", "GamingFar", "GamingLeft", "FigureLevelUp", "HelmetLevelUp", "GloveLevelUp"};

    VectorGroup cameraStands;
    engine::Vector3 pos{0, 0, 0};        // base position; starts where the scene put the node
    engine::Vector3 differPos{0, 0, 0};  // shake offset

    // The camera component on the same node, looked up on first use; nullptr when the node has none.
    engine::Camera* camera();

    // Shakes for `time` seconds of game time with offsets up to `range` in x and y, moving at `speed` units
    // per second. A shake started while one runs replaces it and starts from the current offset.
    void Shake(float time, float range, float speed);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("cameraStands", cameraStands);
    }

private:
    engine::Vector3 DrawShakeTarget(float range);

    engine::Camera* _camera = nullptr;
    engine::Vector3 shakeTarget{0, 0, 0};
    bool reportedMissingSettings = false;
};
