/*
 * Turns interface pictures into triangle lists of positions paired with texture coordinates.
 * Shapes are worked out in a unit square, and At maps each point into both the area and the
 * texture rectangle, so a partial shape shows the matching part of the picture instead of a
 * squeezed one. Quad is the common building block: Sliced and Tiled call it once per cell, and
 * Filled falls back on it when full. Points are appended to `out` without clearing it, so one list
 * can gather many pictures.
 */
#include "platform/gl/UiGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace platform::ui_geometry {

namespace {

using engine::Rect;
using engine::Vector2;

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;

// A point of the unit square mapped into the area and into the texture.
UiPoint At(const Rect& area, const UvRect& uv, Vector2 unit) {
    return {area.min + unit * area.size, uv.min + unit * (uv.max - uv.min)};
}

void Triangle(const Rect& area, const UvRect& uv, Vector2 a, Vector2 b, Vector2 c, std::vector<UiPoint>& out) {
    out.push_back(At(area, uv, a));
    out.push_back(At(area, uv, b));
    out.push_back(At(area, uv, c));
}

// Two triangles share the diagonal from `low` to `high`, both counter-clockwise with y upwards.
void UnitQuad(const Rect& area, const UvRect& uv, Vector2 low, Vector2 high, std::vector<UiPoint>& out) {
    Triangle(area, uv, low, {high.x, low.y}, high, out);
    Triangle(area, uv, low, high, {low.x, high.y}, out);
}

struct Sweep {
    Vector2 centre;
    float startAngle;
    float span;
};

// The turning point, start direction and span of a radial fill in the unit square, as the image defines them.
Sweep RadialSweep(engine::FillMethod method, int origin, bool clockwise) {
    // Wraps any origin into 0 to 3, negative ones too: -1 becomes 3 and 5 becomes 1.
    const int o = ((origin % 4) + 4) % 4;
    // Turning counter-clockwise from the inward direction starts a clockwise sweep along an edge.
    const float toEdge = clockwise ? 1.0f : -1.0f;
    auto inward = [](Vector2 centre) {
        const Vector2 d = Vector2(0.5f, 0.5f) - centre;
        return std::atan2(d.y, d.x);
    };
    switch (method) {
        case engine::FillMethod::Radial90: {
            static const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            // From corner (0, 0) the inward direction is 45 degrees. A clockwise sweep starts at
            // 90, up the left edge, and turns to 0; a counter-clockwise one starts at 0 and turns
            // to 90.
            return {corners[o], inward(corners[o]) + toEdge * kPi / 4, kPi / 2};
        }
        case engine::FillMethod::Radial180: {
            static const Vector2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            return {edges[o], inward(edges[o]) + toEdge * kPi / 2, kPi};
        }
        default: {
            static const Vector2 towards[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
            return {{0.5f, 0.5f}, std::atan2(towards[o].y, towards[o].x), kTwoPi};
        }
    }
}

// Where the ray from `from` (inside or on the unit square) along `direction` leaves the square.
Vector2 Exit(Vector2 from, Vector2 direction) {
    // `t` becomes the shortest distance to a side the ray is heading for. Near-zero components are
    // ignored because a ray along an edge carries rounding noise: from (0, 0) straight up, a tiny
    // negative x would otherwise give t = 0 and end the ray where it starts.
    float t = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 2; ++axis) {
        const float d = direction[axis];
        if (d > 1e-7f) t = std::min(t, (1 - from[axis]) / d);
        else if (d < -1e-7f) t = std::min(t, -from[axis] / d);
    }
    if (!std::isfinite(t)) t = 0;
    return glm::clamp(from + direction * t, Vector2(0), Vector2(1));
}

// For Radial90, origin 0, clockwise, amount 0.75, the sweep runs 67.5 degrees down from 90. The
// start ray leaves at (0, 1), the corner (1, 1) lies 45 degrees along, and the end ray leaves at
// about (1, 0.41), giving two triangles about (0, 0). Clockwise sweeps wind the opposite way to
// UnitQuad, so drawing must not depend on face culling.
void Radial(const Rect& area, const UvRect& uv, engine::FillMethod method, int origin, bool clockwise, float amount,
            std::vector<UiPoint>& out) {
    const Sweep sweep = RadialSweep(method, origin, clockwise);
    const float total = amount * sweep.span;
    const float turn = clockwise ? -1.0f : 1.0f;
    auto direction = [&](float along) {
        const float angle = sweep.startAngle + turn * along;
        return Vector2(std::cos(angle), std::sin(angle));
    };

    // The outline of the swept part: where the start ray leaves the square, the corners passed in sweep order,
    // and where the end ray leaves it. The fan about the turning point covers it exactly.
    struct Mark {
        float along;
        Vector2 point;
    };
    // Six places are enough: the start, at most four corners and the end.
    std::array<Mark, 6> outline{};
    std::size_t count = 0;
    outline[count++] = {0, Exit(sweep.centre, direction(0))};
    static const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const Vector2& corner : corners) {
        const Vector2 d = corner - sweep.centre;
        // A corner that is itself the turning point has no direction and lies on no outline.
        if (glm::dot(d, d) < 1e-12f) continue;
        float along = turn * (std::atan2(d.y, d.x) - sweep.startAngle);
        // Brings the angle from the start into one turn, in the direction of the sweep. fmod keeps
        // the sign, so negative results need a full turn added.
        along = std::fmod(along, kTwoPi);
        if (along < 0) along += kTwoPi;
        // Corners that coincide with the start or end ray are left out, as they would only add
        // triangles of no area.
        if (along > 1e-5f && along < total - 1e-5f) {
            std::size_t at = count++;
            // Insertion sort by angle, as the corners are visited in a fixed order, not the
            // sweep's. Stopping at 1 keeps the start mark first.
            while (at > 1 && outline[at - 1].along > along) {
                outline[at] = outline[at - 1];
                --at;
            }
            outline[at] = {along, corner};
        }
    }
    outline[count++] = {total, Exit(sweep.centre, direction(total))};
    for (std::size_t i = 0; i + 1 < count; ++i) {
        Triangle(area, uv, sweep.centre, outline[i].point, outline[i + 1].point, out);
    }
}

}  // namespace

void Quad(const Rect& area, const UvRect& uv, std::vector<UiPoint>& out) { UnitQuad(area, uv, {0, 0}, {1, 1}, out); }

void Filled(const Rect& area, const UvRect& uv, engine::FillMethod method, int origin, bool clockwise, float amount,
            std::vector<UiPoint>& out) {
    // NaN is caught first because clamp would pass it through, and neither test below would then
    // return.
    amount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0) return;
    if (amount >= 1) {
        Quad(area, uv, out);
        return;
    }
    switch (method) {
        case engine::FillMethod::Horizontal:
            // Origin 1 fills from the right, or from the top in the vertical case; any other value
            // fills from the left or bottom.
            if (origin == 1) UnitQuad(area, uv, {1 - amount, 0}, {1, 1}, out);
            else UnitQuad(area, uv, {0, 0}, {amount, 1}, out);
            return;
        case engine::FillMethod::Vertical:
            if (origin == 1) UnitQuad(area, uv, {0, 1 - amount}, {1, 1}, out);
            else UnitQuad(area, uv, {0, 0}, {1, amount}, out);
            return;
        case engine::FillMethod::Radial90:
        case engine::FillMethod::Radial180:
        case engine::FillMethod::Radial360: Radial(area, uv, method, origin, clockwise, amount, out); return;
    }
}

// Borders are ordered left, bottom, right, top; `border` is in the area's units and `uvBorder` in
// texture coordinates.
void Sliced(const Rect& area, const UvRect& uv, const engine::Vector4& border, const engine::Vector4& uvBorder,
            bool fillCenter, std::vector<UiPoint>& out) {
    float left = std::max(border.x, 0.0f);
    float bottom = std::max(border.y, 0.0f);
    float right = std::max(border.z, 0.0f);
    float top = std::max(border.w, 0.0f);
    if (left + right > area.size.x && left + right > 0) {
        // Borders too wide for the area shrink in proportion: 30 and 10 in a width of 20 become 15
        // and 5, leaving no middle. The texture borders stay as they are, so corners are squeezed,
        // not cropped.
        const float shrink = area.size.x / (left + right);
        left *= shrink;
        right *= shrink;
    }
    if (bottom + top > area.size.y && bottom + top > 0) {
        const float shrink = area.size.y / (bottom + top);
        bottom *= shrink;
        top *= shrink;
    }
    const float xs[4] = {area.min.x, area.min.x + left, area.max().x - right, area.max().x};
    const float ys[4] = {area.min.y, area.min.y + bottom, area.max().y - top, area.max().y};
    const float us[4] = {uv.min.x, uv.min.x + uvBorder.x, uv.max.x - uvBorder.z, uv.max.x};
    const float vs[4] = {uv.min.y, uv.min.y + uvBorder.y, uv.max.y - uvBorder.w, uv.max.y};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1 && !fillCenter) continue;
            // Zero borders, or a middle that has shrunk away, give cells without area, which are
            // skipped.
            if (xs[column + 1] - xs[column] <= 0 || ys[row + 1] - ys[row] <= 0) continue;
            const Rect cell{{xs[column], ys[row]}, {xs[column + 1] - xs[column], ys[row + 1] - ys[row]}};
            const UvRect cellUv{{us[column], vs[row]}, {us[column + 1], vs[row + 1]}};
            Quad(cell, cellUv, out);
        }
    }
}

void Tiled(const Rect& area, const UvRect& uv, Vector2 tile, std::vector<UiPoint>& out) {
    // Written as a negated test so that a NaN tile size also ends up as one stretched quad.
    if (!(tile.x > 0 && tile.y > 0) || area.size.x <= 0 || area.size.y <= 0) {
        Quad(area, uv, out);
        return;
    }
    const float columns = std::ceil(area.size.x / tile.x);
    const float rows = std::ceil(area.size.y / tile.y);
    // The count is compared as floats, since tiny tiles could give a number too large for an int.
    // Above the limit the picture is stretched once over the area.
    if (columns * rows > static_cast<float>(kMaxTiles)) {
        Quad(area, uv, out);
        return;
    }
    for (float y = 0; y < area.size.y; y += tile.y) {
        for (float x = 0; x < area.size.x; x += tile.x) {
            // The last row and column show only the part of the picture that fits.
            const Vector2 size(std::min(tile.x, area.size.x - x), std::min(tile.y, area.size.y - y));
            // With 32 x 32 tiles in a 100 x 40 area there are 4 columns and 2 rows; the last
            // column is 4 wide and shows 4/32 = 0.125 of the picture's width.
            const Vector2 share = size / tile;
            const Rect cell{area.min + Vector2(x, y), size};
            const UvRect cellUv{uv.min, uv.min + (uv.max - uv.min) * share};
            Quad(cell, cellUv, out);
        }
    }
}

}  // namespace platform::ui_geometry
