/*
 * Keeps the list of enabled cameras and converts points between world, viewport and screen space.
 * World points are first brought into camera space, then divided by the view's half size at their
 * depth, and finally scaled into the pixel rect; the way back runs the same steps in reverse. Both
 * directions share HalfExtent, whose width follows from the aspect of the pixel rect, so a change
 * of surface size or rect affects conversions and projection alike.
 */
#include "engine/render/Camera.h"

#include "engine/input/Input.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Being function-local, the list is built on first use, whatever the order of static
// initialisation. It holds plain pointers that leave only through OnDisable.
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

// A perspective point at depth 0 has no screen position; keep it a hair in front (or behind) instead of
// dividing by zero.
float SafeDepth(float z) {
    constexpr float kMinimum = 1e-6f;
    if (std::fabs(z) >= kMinimum) return z;
    return z < 0 ? -kMinimum : kMinimum;
}

}  // namespace

Camera* Camera::main() {
    for (Camera* camera : EnabledCameras()) {
        if (camera->node()->CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return EnabledCameras(); }

void Camera::OnEnable() { EnabledCameras().push_back(this); }

void Camera::OnDisable() {
    auto& cameras = EnabledCameras();
    // The remaining cameras keep their order, on which main() relies to pick the first tagged one.
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

void Camera::SetTargetSize(int width, int height) {
    // A stored 0 means following the screen, so the clamp keeps a requested 0 from switching back
    // to that.
    targetWidth = std::max(width, 1);
    targetHeight = std::max(height, 1);
}

void Camera::ResetTargetSize() {
    targetWidth = 0;
    targetHeight = 0;
}

Vector2 Camera::ScreenSize() const {
    const Input* input = world() ? world()->GetService<Input>() : nullptr;
    return input ? input->screenSize() : Vector2(kDefaultScreenWidth, kDefaultScreenHeight);
}

int Camera::surfaceWidth() const {
    if (targetWidth > 0) return targetWidth;
    return std::max(static_cast<int>(ScreenSize().x), 1);
}

int Camera::surfaceHeight() const {
    if (targetHeight > 0) return targetHeight;
    return std::max(static_cast<int>(ScreenSize().y), 1);
}

float Camera::pixelWidth() const { return rect.z * static_cast<float>(surfaceWidth()); }

float Camera::pixelHeight() const { return rect.w * static_cast<float>(surfaceHeight()); }

float Camera::aspect() const {
    const float height = pixelHeight();
    return height > 0 ? pixelWidth() / height : 1.0f;
}

bool Camera::DrawsLayer(int layer) const {
    // Shifting a 32-bit mask by 32 or more is undefined, hence the range check. A mask of 5 draws
    // layers 0 and 2.
    if (layer < 0 || layer > 31) return false;
    return (cullingMask >> static_cast<unsigned>(layer)) & 1u;
}

Vector2 Camera::HalfExtent(float z) const {
    // At 60 degrees and z = 10, half the height is 10 * tan(30°), about 5.77. A negative z gives
    // negative extents in perspective.
    const float halfHeight = orthographic ? orthographicSize : z * std::tan(fieldOfView * 0.5f * kDeg2Rad);
    return {halfHeight * aspect(), halfHeight};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 local = glm::inverse(node()->rotation()) * (world - node()->position());
    // Only the divisor is adjusted; the returned z stays the true depth, so its sign still tells
    // points behind the camera.
    const Vector2 half = HalfExtent(orthographic ? local.z : SafeDepth(local.z));
    return {0.5f + local.x / (2 * half.x), 0.5f + local.y / (2 * half.y), local.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Vector2 half = HalfExtent(viewport.z);
    const Vector3 local((viewport.x - 0.5f) * 2 * half.x, (viewport.y - 0.5f) * 2 * half.y, viewport.z);
    return node()->position() + node()->rotation() * local;
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    // On a surface 1080 wide, a rect with x 0.5 and width 0.5 starts at pixel 540, so viewport x
    // 0.5 lands on 810.
    const float left = rect.x * static_cast<float>(surfaceWidth());
    const float bottom = rect.y * static_cast<float>(surfaceHeight());
    return {left + viewport.x * pixelWidth(), bottom + viewport.y * pixelHeight(), viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    const float left = rect.x * static_cast<float>(surfaceWidth());
    const float bottom = rect.y * static_cast<float>(surfaceHeight());
    const float width = pixelWidth();
    const float height = pixelHeight();
    // A rect without width or height cannot be mapped back, so that coordinate becomes 0 instead
    // of a division by zero.
    return {width > 0 ? (screen.x - left) / width : 0.0f, height > 0 ? (screen.y - bottom) / height : 0.0f, screen.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Matrix4 Camera::worldToCameraMatrix() const {
    const Matrix4 cameraToWorld =
        glm::translate(Matrix4(1.0f), node()->position()) * glm::mat4_cast(node()->rotation());
    return glm::inverse(cameraToWorld);
}

Matrix4 Camera::projectionMatrix() const {
    if (orthographic) {
        const Vector2 half = HalfExtent(0);
        return glm::orthoLH_NO(-half.x, half.x, -half.y, half.y, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
}

}  // namespace engine
