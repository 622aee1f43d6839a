#pragma once

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace engine {

// A streak behind a moving node (the fighter's striking limb). In LateUpdate, while enabled and emitting, it
// records the node's world position whenever the node has moved `minVertexDistance` from the last recorded
// point, stamped with the world's game clock; points older than `time` seconds drop off the tail. The back end
// draws the history from the oldest point to the node's current position, `startWidth` and `startColor` at the
// node, `endWidth` and `endColor` at the oldest end.
//
// The history holds at most kMaxPoints (the oldest go first) and is kept in storage reserved once, so
// recording allocates nothing. A disabled trail records nothing, and its history ages while it is off.
class TrailRenderer : public Renderer {
public:
    static constexpr int kMaxPoints = 256;

    struct Point {
        Vector3 position;
        float time;  // world game time when it was recorded
    };

    float time = 5;  // seconds a point lasts; 0 or less keeps no history at all
    float startWidth = 1;
    float endWidth = 0;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.1f;
    bool emitting = true;

    TrailRenderer() = default;
    TrailRenderer(const TrailRenderer& other);

    // Forgets the whole history; the next LateUpdate starts a new streak at the node.
    void Clear();
    int positionCount() const { return static_cast<int>(points.size()); }
    // Oldest first.
    const std::vector<Point>& history() const { return points; }
    Vector3 GetPosition(int index) const { return points.at(static_cast<std::size_t>(index)).position; }
    // Width and colour at `t`, 0 at the node (newest) .. 1 at the oldest end.
    float WidthAt(float t) const;
    Color ColorAt(float t) const;

    void LateUpdate() override;

    template <class V>
    void Fields(V& v) {
        Renderer::Fields(v);
        v("time", time);
        v("startWidth", startWidth);
        v("endWidth", endWidth);
        v("startColor", startColor);
        v("endColor", endColor);
        v("minVertexDistance", minVertexDistance);
        v("emitting", emitting);
    }

private:
    void DropExpired(float now);

    std::vector<Point> points;
};

}  // namespace engine
