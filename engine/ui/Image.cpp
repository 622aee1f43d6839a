/*
 * Works out which part of an image's rectangle its picture covers and whether a point lies in the
 * filled share. A pointer test converts the screen point to local space, narrows the rectangle
 * through DrawnRect, then scales the point to a unit square where linear fills compare one
 * coordinate and radial fills compare an angle with the sweep from RadialSweep.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// std::clamp would hand NaN back unchanged, since its comparisons with NaN are false, so NaN is
// turned into 0 first.
float Clamp01(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

Vector2 Rotate(Vector2 v, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The turning point and the start direction of a radial fill in the unit square, and its span in radians.
struct Sweep {
    Vector2 centre;
    Vector2 start;
    float span;
};

Sweep RadialSweep(FillMethod method, int origin, bool clockwise) {
    // The remainder keeps the sign of the origin, so a second step brings negatives into 0..3: -1
    // becomes 3, and 5 becomes 1.
    const int o = ((origin % 4) + 4) % 4;
    // Turning counter-clockwise by a quarter from the inward direction starts a clockwise sweep at the edge.
    const float toEdge = clockwise ? 1.0f : -1.0f;
    switch (method) {
        case FillMethod::Radial90: {
            static const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            const Vector2 inward = glm::normalize(Vector2(0.5f, 0.5f) - corners[o]);
            // For corner 0 turning clockwise, inward points up right at 45 degrees; a further 45
            // degrees gives straight up, and the 90 degree sweep ends pointing right.
            return {corners[o], Rotate(inward, toEdge * kPi / 4), kPi / 2};
        }
        case FillMethod::Radial180: {
            static const Vector2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            const Vector2 inward = glm::normalize(Vector2(0.5f, 0.5f) - edges[o]);
            return {edges[o], Rotate(inward, toEdge * kPi / 2), kPi};
        }
        default: {
            static const Vector2 towards[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
            return {{0.5f, 0.5f}, towards[o], 2 * kPi};
        }
    }
}

}  // namespace

// Clamped on reading too, because Fields hands out `amount` directly and so bypasses
// SetFillAmount.
float Image::fillAmount() const { return Clamp01(amount); }

void Image::SetFillAmount(float value) { amount = Clamp01(value); }

Rect Image::DrawnRect() const {
    const RectTransform* shape = rectTransform();
    if (!shape) return Rect{};
    Rect area = shape->rect();
    const bool keepsAspect = preserveAspect && sprite && (type == ImageType::Simple || type == ImageType::Filled);
    if (!keepsAspect || !(sprite->size.x > 0 && sprite->size.y > 0) || !(area.size.x > 0 && area.size.y > 0))
        return area;
    const float spriteRatio = sprite->size.x / sprite->size.y;
    const float areaRatio = area.size.x / area.size.y;
    const Vector2 pivot = shape->pivot();
    if (spriteRatio > areaRatio) {
        const float height = area.size.x / spriteRatio;
        area.min.y += (area.size.y - height) * pivot.y;
        area.size.y = height;
    } else {
        // A square sprite in a 200 by 100 area gets width 100; with pivot 0.5 the left edge moves
        // in by 50, which leaves the pivot point where it was.
        const float width = area.size.y * spriteRatio;
        area.min.x += (area.size.x - width) * pivot.x;
        area.size.x = width;
    }
    return area;
}

bool Image::IsFilledAt(Vector2 localPoint) const {
    const Rect area = DrawnRect();
    if (!area.Contains(localPoint)) return false;
    if (type != ImageType::Filled) return true;
    const float f = fillAmount();
    // Without this an empty fill would still take hits on its starting edge, where unit.x <= 0
    // holds.
    if (f <= 0) return false;
    if (f >= 1) return true;
    const Vector2 unit((area.size.x > 0 ? (localPoint.x - area.min.x) / area.size.x : 0),
                       (area.size.y > 0 ? (localPoint.y - area.min.y) / area.size.y : 0));
    switch (fillMethod) {
        case FillMethod::Horizontal: return fillOrigin == 1 ? unit.x >= 1 - f : unit.x <= f;
        case FillMethod::Vertical: return fillOrigin == 1 ? unit.y >= 1 - f : unit.y <= f;
        default: {
            const Sweep sweep = RadialSweep(fillMethod, fillOrigin, fillClockwise);
            const Vector2 d = unit - sweep.centre;
            // The turning point has no direction to measure, so it belongs to every fill above 0.
            if (d.x == 0 && d.y == 0) return true;
            // The angle from the start direction to the point, turning the way the fill turns.
            float angle = std::atan2(d.y, d.x) - std::atan2(sweep.start.y, sweep.start.x);
            if (fillClockwise) angle = -angle;
            angle = std::fmod(angle, 2 * kPi);
            if (angle < 0) angle += 2 * kPi;
            // A point on the start edge reads as a full turn after rounding; it lies at the start.
            if (angle > 2 * kPi - 1e-5f) angle = 0;
            // With Radial90 about corner 0, clockwise and half filled, the limit is 45 degrees:
            // the point (0.1, 0.9) is about 6 degrees from the start and is filled, (0.9, 0.1) is
            // about 84 and is not.
            return angle <= f * sweep.span;
        }
    }
}

bool Image::IsRaycastLocationValid(Vector2 screenPoint) const {
    if (!raycastFill || type != ImageType::Filled) return true;
    const RectTransform* shape = rectTransform();
    Vector2 local;
    return shape && shape->ScreenPointToLocal(screenPoint, local) && IsFilledAt(local);
}

}  // namespace engine
