/*
 * Keeps a node's recent world positions in time order and works out the width and colour along
 * them. LateUpdate first drops what has expired, even while not emitting, and then appends the
 * current position if the node has moved far enough or nothing is left.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <algorithm>

namespace engine {

// A copy starts with an empty streak of its own.
TrailRenderer::TrailRenderer(const TrailRenderer& other)
    : Renderer(other),
      time(other.time),
      startWidth(other.startWidth),
      endWidth(other.endWidth),
      startColor(other.startColor),
      endColor(other.endColor),
      minVertexDistance(other.minVertexDistance),
      emitting(other.emitting) {}

void TrailRenderer::Clear() { points.clear(); }

float TrailRenderer::WidthAt(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    return startWidth + (endWidth - startWidth) * t;
}

Color TrailRenderer::ColorAt(float t) const { return Lerp(startColor, endColor, std::clamp(t, 0.0f, 1.0f)); }

// A point whose age reaches `time` is gone: with 5 seconds, one recorded at 10 lasts until just
// before 15.
void TrailRenderer::DropExpired(float now) {
    if (time <= 0) {
        points.clear();
        return;
    }
    // Points are in time order, so the expired ones are a run at the front.
    auto firstLive = std::find_if(points.begin(), points.end(), [&](const Point& p) { return now - p.time < time; });
    points.erase(points.begin(), firstLive);
}

void TrailRenderer::LateUpdate() {
    if (points.capacity() < static_cast<std::size_t>(kMaxPoints)) points.reserve(kMaxPoints);
    const float now = world()->time().time;
    DropExpired(now);
    if (!emitting || time <= 0) return;
    const Vector3 position = node()->position();
    if (!points.empty() && glm::distance(points.back().position, position) < minVertexDistance) return;
    // Making room before the append keeps the size within the reserved storage, so the push never
    // reallocates.
    if (points.size() >= static_cast<std::size_t>(kMaxPoints)) points.erase(points.begin());
    points.push_back({position, now});
}

}  // namespace engine
