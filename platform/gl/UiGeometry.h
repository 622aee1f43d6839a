#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace platform {

// A corner of an interface triangle in the element's own space, with its texture coordinate.
struct UiPoint {
    engine::Vector2 position;
    engine::Vector2 uv;
};

// Texture coordinates of the part of a texture a sprite covers: lower-left and upper-right.
struct UvRect {
    engine::Vector2 min{0, 0};
    engine::Vector2 max{1, 1};
};

// The geometry of interface images as triangles, three UiPoints each, appended to `out`. Pure arithmetic, shared
// by the renderer and its tests.
namespace ui_geometry {

// The whole of `area` as two triangles.
void Quad(const engine::Rect& area, const UvRect& uv, std::vector<UiPoint>& out);

// The share `amount` (0..1) of `area` that a filled image draws, as Image::IsFilledAt defines it: a part of the
// rectangle for the horizontal and vertical methods, a fan about the turning point for the radial ones.
void Filled(const engine::Rect& area, const UvRect& uv, engine::FillMethod method, int origin, bool clockwise,
            float amount, std::vector<UiPoint>& out);

// Nine parts: the corners keep `border` (left, bottom, right, top, in the element's units), the edges stretch
// one way and the middle both; `uvBorder` is the same border in texture coordinates. Borders wider than the
// area shrink in proportion. `fillCenter` false leaves the middle out.
void Sliced(const engine::Rect& area, const UvRect& uv, const engine::Vector4& border, const engine::Vector4& uvBorder,
            bool fillCenter, std::vector<UiPoint>& out);

// The picture repeated at `tile` size from the area's lower-left corner, the last row and column cut to fit.
// At most kMaxTiles tiles; beyond that, or with a tile of no size, the picture is stretched once.
constexpr int kMaxTiles = 1024;
void Tiled(const engine::Rect& area, const UvRect& uv, engine::Vector2 tile, std::vector<UiPoint>& out);

}  // namespace ui_geometry

}  // namespace platform
