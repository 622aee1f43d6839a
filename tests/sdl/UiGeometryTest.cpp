/*
 * Checks the triangle lists that the `ui_geometry` functions produce for filled, sliced and tiled
 * images. Small helpers treat a list as independent triangles and answer whether a point lies in
 * one of them and how much area they add up to. The filled test compares the triangles with
 * `Image::IsFilledAt` sample by sample, while the others pin down areas, vertex counts, and the
 * positions and texture coordinates of chosen vertices. The checks that index a vertex rely on the
 * order in which the triangles are written, six vertices to a rectangle.
 */
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "platform/gl/UiGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::FillMethod;
using engine::Rect;
using engine::Vector2;
using platform::UiPoint;

float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

// Each cross product tells on which side of an edge `p` lies, and the point is inside when no two
// of them have opposite signs. Both windings therefore work, and a point exactly on an edge gives
// a zero, which counts as neither sign and stays inside.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    const float d1 = Cross(b - a, p - a);
    const float d2 = Cross(c - b, p - b);
    const float d3 = Cross(a - c, p - c);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// Three vertices in a row form one triangle. Writing the bound as `i + 2 < size` avoids
// subtracting from an unsigned size, so an empty list gives false instead of an index out of
// range.
bool Covered(const std::vector<UiPoint>& triangles, Vector2 p) {
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        if (InTriangle(p, triangles[i].position, triangles[i + 1].position, triangles[i + 2].position)) return true;
    }
    return false;
}

// The absolute value keeps triangles of opposite winding from cancelling each other, and
// overlapping triangles count twice.
float Area(const std::vector<UiPoint>& triangles) {
    float area = 0;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        area += std::fabs(Cross(triangles[i + 1].position - triangles[i].position,
                                triangles[i + 2].position - triangles[i].position)) *
                0.5f;
    }
    return area;
}

// What a filled image draws must be where the image says it is filled (its pointer hits use the same rule), for
// every method, origin, direction and a spread of amounts.
TEST(UiGeometry, FilledShapesCoverExactlyWhatTheImageCallsFilled) {
    engine::World world;
    engine::Node* node = world.CreateNode("Image");
    node->AddComponent<engine::RectTransform>()->SetSizeDelta({200, 100});
    auto* image = node->AddComponent<engine::Image>();
    image->type = engine::ImageType::Filled;
    const Rect area = image->DrawnRect();

    for (const FillMethod method : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial90,
                                    FillMethod::Radial180, FillMethod::Radial360}) {
        for (int origin = 0; origin < 4; ++origin) {
            for (const bool clockwise : {true, false}) {
                // Five methods, four origins, two directions and these seven amounts make 280
                // shapes. The ends 0 and 1 have a test of their own.
                for (const float amount : {0.1f, 0.25f, 0.4f, 0.5f, 0.66f, 0.8f, 0.95f}) {
                    image->fillMethod = method;
                    image->fillOrigin = origin;
                    image->fillClockwise = clockwise;
                    image->SetFillAmount(amount);
                    std::vector<UiPoint> triangles;
                    platform::ui_geometry::Filled(area, {}, method, origin, clockwise, amount, triangles);
                    int disagree = 0;
                    int filled = 0;
                    // The uneven offsets and steps make it unlikely that samples fall right on an
                    // edge or a midline. A drawn rect of 200 by 100 gives 64 by 35 samples, so
                    // 2240 per shape.
                    for (float y = area.min.y + 1.3f; y < area.max().y; y += 2.9f) {
                        for (float x = area.min.x + 1.7f; x < area.max().x; x += 3.1f) {
                            const bool expected = image->IsFilledAt({x, y});
                            filled += expected ? 1 : 0;
                            disagree += expected != Covered(triangles, {x, y}) ? 1 : 0;
                        }
                    }
                    // Only samples within a hair of an edge of the fill may land on the other side.
                    EXPECT_LE(disagree, 3) << "method " << static_cast<int>(method) << " origin " << origin
                                           << (clockwise ? " cw " : " ccw ") << amount << " (" << filled << " filled)";
                }
            }
        }
    }
}

TEST(UiGeometry, FillsAtTheEndsDrawNothingOrTheWhole) {
    const Rect area{{-50, -50}, {100, 100}};
    std::vector<UiPoint> none;
    platform::ui_geometry::Filled(area, {}, FillMethod::Radial360, 0, true, 0, none);
    EXPECT_TRUE(none.empty());
    std::vector<UiPoint> whole;
    platform::ui_geometry::Filled(area, {}, FillMethod::Radial360, 0, true, 1, whole);
    EXPECT_FLOAT_EQ(Area(whole), 10000);
    std::vector<UiPoint> almost;
    // The missing thousandth of a turn is 0.36 degrees. Swept about the centre of this square it
    // takes away roughly 8 to 16 of the 10000 units, depending on where the gap points, which the
    // tolerance of 30 covers.
    platform::ui_geometry::Filled(area, {}, FillMethod::Radial360, 0, true, 0.999f, almost);
    EXPECT_NEAR(Area(almost), 10000, 30);
}

TEST(UiGeometry, TextureCoordinatesFollowThePositions) {
    const Rect area{{10, 20}, {100, 50}};
    const platform::UvRect uv{{0.25f, 0.5f}, {0.75f, 1.0f}};
    std::vector<UiPoint> triangles;
    platform::ui_geometry::Filled(area, uv, FillMethod::Radial180, 1, false, 0.6f, triangles);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(triangles.empty());
    for (const UiPoint& p : triangles) {
        // The position as a fraction of the rect must reappear as the same fraction of the texture
        // range. The point (60, 45) is (0.5, 0.5) of the rect and so maps to (0.5, 0.75).
        const Vector2 unit = (p.position - area.min) / area.size;
        EXPECT_NEAR(p.uv.x, 0.25f + unit.x * 0.5f, 1e-5f);
        EXPECT_NEAR(p.uv.y, 0.5f + unit.y * 0.5f, 1e-5f);
    }
}

TEST(UiGeometry, SlicedImagesKeepTheirBordersAndShrinkThemWhenTooSmall) {
    const platform::UvRect uv;
    const engine::Vector4 uvBorder(0.25f, 0.25f, 0.25f, 0.25f);
    std::vector<UiPoint> wide;
    platform::ui_geometry::Sliced({{0, 0}, {300, 100}}, uv, {20, 20, 20, 20}, uvBorder, true, wide);
    // Three columns by three rows, each part two triangles.
    ASSERT_EQ(wide.size(), 9u * 6u);
    EXPECT_FLOAT_EQ(Area(wide), 30000);
    // The lower-left corner part keeps 20 x 20 and shows the texture's corner.
    EXPECT_EQ(wide[2].position, Vector2(20, 20));
    EXPECT_EQ(wide[2].uv, Vector2(0.25f, 0.25f));

    std::vector<UiPoint> hollow;
    platform::ui_geometry::Sliced({{0, 0}, {300, 100}}, uv, {20, 20, 20, 20}, uvBorder, false, hollow);
    // Without the centre part, the 300 - 40 by 100 - 40 middle is left out and 14400 remains.
    EXPECT_FLOAT_EQ(Area(hollow), 30000 - 260 * 60);

    std::vector<UiPoint> narrow;
    // The left and right borders of 20 and 40 need 60 but have 30, so both are halved to 10 and
    // 20. The vertical borders fit and stay at 20, which gives the corner (10, 20) below.
    platform::ui_geometry::Sliced({{0, 0}, {30, 100}}, uv, {20, 20, 40, 20}, uvBorder, true, narrow);
    EXPECT_FLOAT_EQ(Area(narrow), 3000);
    EXPECT_EQ(narrow[2].position, Vector2(10, 20));
}

TEST(UiGeometry, TiledImagesRepeatAndCutTheLastTiles) {
    std::vector<UiPoint> tiles;
    platform::ui_geometry::Tiled({{0, 0}, {250, 100}}, {}, {100, 100}, tiles);
    // 250 / 100 is 2.5 tiles, rounded up to three rectangles. The third one starts at vertex 12.
    ASSERT_EQ(tiles.size(), 3u * 6u);
    EXPECT_FLOAT_EQ(Area(tiles), 25000);
    // The last tile is half a tile wide and shows half the picture.
    EXPECT_EQ(tiles[12 + 2].position, Vector2(250, 100));
    EXPECT_EQ(tiles[12 + 2].uv, Vector2(0.5f, 1));

    std::vector<UiPoint> tooMany;
    // One unit per tile would mean 100 million rectangles; the expected result is a single one of
    // six vertices.
    platform::ui_geometry::Tiled({{0, 0}, {10000, 10000}}, {}, {1, 1}, tooMany);
    EXPECT_EQ(tooMany.size(), 6u);
}

}  // namespace
