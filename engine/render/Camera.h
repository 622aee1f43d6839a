#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <vector>

namespace engine {

// What a camera draws before anything else.
enum class CameraClearFlags {
    Skybox = 0,      // the sky material of RenderSettings, or the background colour when there is none
    SolidColor = 1,  // the background colour
    Depth = 2,       // keep the colours of cameras drawn before this one
    Nothing = 3,
};

// Render data of a view into the world; the back end draws it, the game converts points with it.
//
// Spaces:
// - camera space: the camera looks along its node's forward (+z), x to its right and y up. The world is
//   left-handed, so a camera at z = -20 with no rotation looks at the origin.
// - screen space: pixels from the lower-left corner of the screen, y up; z is the depth in world units in
//   front of the camera (along its forward).
// - viewport space: 0..1 across the camera's rect, from its lower-left corner; z as in screen space.
// The node's scale plays no part.
class Camera : public Component {
public:
    // The first enabled camera, in the order cameras were enabled, whose node is tagged "MainCamera";
    // nullptr when there is none. Cameras of every world take part.
    static Camera* main();
    // Every enabled camera, in the order it was enabled.
    static const std::vector<Camera*>& allCameras();

    // Authored view.
    bool orthographic = false;
    float fieldOfView = 60;      // vertical, in degrees; perspective only
    float orthographicSize = 5;  // half the view's height in world units; orthographic only
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    std::uint32_t cullingMask = 0xFFFFFFFFu;  // bit n set: renderers on layer n are drawn
    float depth = 0;                          // cameras draw in increasing depth
    Vector4 rect{0, 0, 1, 1};                 // viewport x, y, width, height as fractions of the surface

    // The surface drawn to is the screen as the world's Input service knows it (a portrait phone of
    // kDefaultScreenWidth x kDefaultScreenHeight without one) unless a size is set here (a render target, a
    // test). A size below 1 pixel is taken as 1.
    static constexpr int kDefaultScreenWidth = 1080;
    static constexpr int kDefaultScreenHeight = 1920;
    void SetTargetSize(int width, int height);
    void ResetTargetSize();
    int surfaceWidth() const;
    int surfaceHeight() const;
    // The viewport in pixels and its width over its height.
    float pixelWidth() const;
    float pixelHeight() const;
    float aspect() const;

    bool DrawsLayer(int layer) const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;

    // World to camera space (see above), without the node's scale.
    Matrix4 worldToCameraMatrix() const;
    // Camera space to clip space with depth -1 (near) .. 1 (far), for the back end.
    Matrix4 projectionMatrix() const;

    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        v("orthographic", orthographic);
        v("fieldOfView", fieldOfView);
        v("orthographicSize", orthographicSize);
        v("nearClipPlane", nearClipPlane);
        v("farClipPlane", farClipPlane);
        v("backgroundColor", backgroundColor);
        v("clearFlags", clearFlags);
        v("cullingMask", cullingMask);
        v("depth", depth);
        v("rect", rect);
    }

private:
    Vector2 ScreenSize() const;
    // Half the view's size at camera depth `z` (perspective) or anywhere (orthographic).
    Vector2 HalfExtent(float z) const;

    int targetWidth = 0;  // 0: follow the screen
    int targetHeight = 0;
};

}  // namespace engine
