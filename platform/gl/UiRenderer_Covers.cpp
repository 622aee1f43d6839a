/*
 * Saves overdraw by cutting out of large rectangles the part that a later opaque box paints over
 * anyway. NoteUnderlay and NoteCover record candidates as screen boxes tagged with the index of
 * their first vertex, which doubles as the drawing order. OpaqueUnder tells whether the used part
 * of a picture has no see-through texel. CutCoveredUnderlays then rewrites the rectangles'
 * vertices in place, so it has to run after the boxes are noted and while the vertices can still
 * be changed.
 */
#include "platform/gl/UiRenderer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Quads of UiGeometry: two triangles each.
constexpr std::size_t kQuadPoints = 6;
// A rectangle cut around a cover becomes up to four bands.
constexpr std::size_t kBandPoints = 4 * kQuadPoints;
// Only rectangles this large (a quarter of a phone screen's pixels) make room for their bands: the screen's
// dimming backdrops. Smaller ones cost too little to be worth the extra vertices.
constexpr float kUnderlayPixels = 540.0f * 960.0f / 4;

// Mirroring passes this test, so callers build their boxes with min and max instead of trusting
// the vertex order.
bool AxisAligned(const engine::Matrix4& toScreen) { return toScreen[0][1] == 0 && toScreen[1][0] == 0; }

}  // namespace

// `clearTexels` is read as a summed-area table: the entry at (x, y) counts the clear texels left
// of x and above y, which makes a rectangle of any size cost four lookups. A picture without a
// table counts as see-through.
bool UiRenderer::OpaqueUnder(const Picture& picture, const UvRect& uv, float texelsPerPixel) {
    if (picture.opaque) return true;
    if (!picture.clearTexels || picture.clearTexels->empty() || picture.width <= 0 || picture.height <= 0) return false;
    // Linear filtering reads a texel around each sample, of the mip level that the picture's shrinking picks.
    const int level = texelsPerPixel <= 1
                          ? 0
                          : std::min(static_cast<int>(std::ceil(std::log2(texelsPerPixel))), UiAtlas::kMipLevels - 1);
    // Doubles with each level, since a texel there spans twice as many of the picture's own. At 3
    // texels per pixel log2 gives 1.58, rounded up to level 2, and the margin is 8, if kMipLevels
    // allows that level.
    const int margin = 2 << level;
    const int w = picture.width;
    const int h = picture.height;
    const auto edge = [margin](float at, int size, bool low) {
        const float texel = at * static_cast<float>(size);
        const int rounded =
            low ? static_cast<int>(std::floor(texel)) - margin : static_cast<int>(std::ceil(texel)) + margin;
        return std::clamp(rounded, 0, size);
    };
    const int x0 = edge(std::min(uv.min.x, uv.max.x), w, true);
    const int x1 = edge(std::max(uv.min.x, uv.max.x), w, false);
    const int y0 = edge(std::min(uv.min.y, uv.max.y), h, true);
    const int y1 = edge(std::max(uv.min.y, uv.max.y), h, false);
    const std::vector<std::uint32_t>& sums = *picture.clearTexels;
    const auto at = [&sums, w](int x, int y) {
        // A row holds w + 1 entries, so x = w, which the clamp above lets through, is still inside
        // the table.
        return sums[static_cast<std::size_t>(y) * static_cast<std::size_t>(w + 1) + static_cast<std::size_t>(x)];
    };
    // The corner at (x0, y0) is taken away twice and so added back once: sums of 10 + 2 - 4 - 8
    // give 0, no clear texel inside.
    return at(x1, y1) + at(x0, y0) - at(x0, y1) - at(x1, y0) == 0;
}

// Reads `points` side by side with the vertices from `first` on, so both must still hold the same
// shape. Of a shape with several quads only the largest that passes is kept.
void UiRenderer::NoteCover(const Picture& picture, const engine::Color& color, const engine::Matrix4& toScreen,
                           GLint first, const DrawState& state) {
    // It must draw every pixel of its box: no mask, no clip, nothing see-through.
    const bool everywhere =
        state.stencil == Stencil::Ignore || (state.stencil == Stencil::Test && state.reference == 0 && !stencilCut);
    if (color.a < 1 || !everywhere || state.clip.on || !state.colorWrite || !AxisAligned(toScreen)) return;
    ScreenBox best;
    float bestArea = 0;
    for (std::size_t quad = 0; quad + kQuadPoints <= points.size(); quad += kQuadPoints) {
        ScreenBox box{first, 1e30f, 1e30f, -1e30f, -1e30f};
        UvRect uv{{1e30f, 1e30f}, {-1e30f, -1e30f}};
        for (std::size_t i = quad; i < quad + kQuadPoints; ++i) {
            const UiVertex& v = vertices[static_cast<std::size_t>(first) + i];
            box.x0 = std::min(box.x0, v.x);
            box.y0 = std::min(box.y0, v.y);
            box.x1 = std::max(box.x1, v.x);
            box.y1 = std::max(box.y1, v.y);
            uv.min = glm::min(uv.min, points[i].uv);
            uv.max = glm::max(uv.max, points[i].uv);
        }
        const float area = (box.x1 - box.x0) * (box.y1 - box.y0);
        // As bestArea starts at 0, this also drops quads without area and keeps the divisors below
        // above zero.
        if (area <= bestArea) continue;
        // The more strongly shrunk axis decides: 200 texels over 100 pixels one way and 50 over 50
        // the other give 2.
        const float texelsPerPixel =
            std::max((uv.max.x - uv.min.x) * static_cast<float>(picture.width) / (box.x1 - box.x0),
                     (uv.max.y - uv.min.y) * static_cast<float>(picture.height) / (box.y1 - box.y0));
        if (!OpaqueUnder(picture, uv, texelsPerPixel)) continue;
        best = box;
        bestArea = area;
    }
    // A pixel inwards, so that the box holds only pixels the quad certainly draws.
    if (best.x1 - best.x0 <= 2 || best.y1 - best.y0 <= 2) return;
    covers.push_back({first, best.x0 + 1, best.y0 + 1, best.x1 - 1, best.y1 - 1});
}

// Must be called while the rectangle's six vertices are the last ones and its command is the last
// command. The room is made now because inserting vertices later would shift the ones that follow.
void UiRenderer::NoteUnderlay(const engine::Matrix4& toScreen, GLint first) {
    const auto start = static_cast<std::size_t>(first);
    if (vertices.size() != start + kQuadPoints || !AxisAligned(toScreen) || commands.empty()) return;
    ScreenBox box{first, vertices[start].x, vertices[start].y, vertices[start].x, vertices[start].y};
    for (std::size_t i = start; i < vertices.size(); ++i) {
        box.x0 = std::min(box.x0, vertices[i].x);
        box.y0 = std::min(box.y0, vertices[i].y);
        box.x1 = std::max(box.x1, vertices[i].x);
        box.y1 = std::max(box.y1, vertices[i].y);
    }
    // The limit works out at 129600 pixels, so a box of 360 by 360 just qualifies.
    if ((box.x1 - box.x0) * (box.y1 - box.y0) < kUnderlayPixels) return;
    // Room for the bands, as triangles of no area until a cover is found.
    const UiVertex corner = vertices[start];
    // `corner` is a copy because the insert may move the vector's storage. The 18 added vertices
    // make 24 in all, and the command's count grows by the same number so that it draws them too.
    vertices.insert(vertices.end(), kBandPoints - kQuadPoints, corner);
    commands.back().count += static_cast<GLsizei>(kBandPoints - kQuadPoints);
    underlays.push_back(box);
}

void UiRenderer::CutCoveredUnderlays() {
    for (const ScreenBox& under : underlays) {
        ScreenBox hole;
        float holeArea = 0;
        for (const ScreenBox& cover : covers) {
            // A cover that comes earlier lies beneath the rectangle and cannot hide it.
            if (cover.first <= under.first) continue;
            const ScreenBox overlap{0, std::max(under.x0, cover.x0), std::max(under.y0, cover.y0),
                                    std::min(under.x1, cover.x1), std::min(under.y1, cover.y1)};
            const float area = (overlap.x1 - overlap.x0) * (overlap.y1 - overlap.y0);
            // Both sides are tested as well as the area, since two negative sides multiply to a
            // positive one: -5 by -4 gives 20.
            if (overlap.x1 > overlap.x0 && overlap.y1 > overlap.y0 && area > holeArea) {
                hole = overlap;
                holeArea = area;
            }
        }
        if (holeArea <= 0) continue;
        // A copy, because the first band overwrites this vertex. The bands take everything but x
        // and y from it, which suits a rectangle whose vertices differ in position alone.
        const UiVertex corner = vertices[static_cast<std::size_t>(under.first)];
        std::size_t next = static_cast<std::size_t>(under.first);
        const auto band = [this, &corner, &next](float x0, float y0, float x1, float y1) {
            // An empty band shrinks to a point but still writes its six vertices, so that all 24
            // places are overwritten and nothing of the old rectangle remains.
            if (x1 <= x0 || y1 <= y0) {
                x1 = x0;
                y1 = y0;
            }
            const float xs[kQuadPoints] = {x0, x1, x1, x0, x1, x0};
            const float ys[kQuadPoints] = {y0, y0, y1, y0, y1, y1};
            for (std::size_t i = 0; i < kQuadPoints; ++i) {
                UiVertex& v = vertices[next++];
                v = corner;
                v.x = xs[i];
                v.y = ys[i];
            }
        };
        // The bands do not overlap, so a see-through backdrop is not blended twice. A hole from
        // (100, 500) to (980, 1400) in a 1080 by 1920 box leaves 1080 by 500 above, 1080 by 520
        // below and 100 by 900 on each side.
        band(under.x0, under.y0, under.x1, hole.y0);
        band(under.x0, hole.y1, under.x1, under.y1);
        band(under.x0, hole.y0, hole.x0, hole.y1);
        band(hole.x1, hole.y0, under.x1, hole.y1);
        ++frameStats.coveredCuts;
    }
}

}  // namespace platform
