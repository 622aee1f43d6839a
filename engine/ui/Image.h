#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

// Where a fill starts, per method (the value of `fillOrigin`):
//   Horizontal: 0 left, 1 right.            Vertical: 0 bottom, 1 top.
//   Radial90:  the corner it turns about: 0 lower left, 1 upper left, 2 upper right, 3 lower right.
//   Radial180: the edge whose middle it turns about: 0 bottom, 1 left, 2 top, 3 right.
//   Radial360: the edge it starts towards from the centre: 0 bottom, 1 right, 2 top, 3 left.
// A radial fill sweeps `fillAmount` of its span (90, 180 or 360 degrees) clockwise or counter-clockwise; the 90 and
// 180 degree fills start along the edge that keeps the sweep inside the rectangle. Angles are measured in the
// rectangle's unit square, so a wide rectangle stretches the sweep with it.

// An interface image: a sprite drawn into its rectangle, tinted by `color`.
//
// `type` Filled draws only the share `fillAmount` of the image by `fillMethod` (bars, rings, the meter's arcs);
// the amount always lies in 0..1. Sliced keeps the sprite's borders unstretched (`fillCenter` false leaves the
// middle empty), Tiled repeats it. With `preserveAspect` a simple or filled image keeps the sprite's proportions,
// fitted inside the rectangle about its pivot.
//
// Pointers: the whole rectangle takes hits, unless `raycastFill` asks a filled image to take them only where it
// is drawn. `maskable` lets masks above it clip it.
class Image : public Graphic {
public:
    SpriteRef sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool fillCenter = true;
    bool preserveAspect = false;
    bool raycastFill = false;
    bool maskable = true;

    float fillAmount() const;
    // Clamped to 0..1; not a number counts as 0.
    void SetFillAmount(float value);

    // The rectangle the picture covers, in the element's own space: its rectangle, narrowed when the aspect is
    // preserved.
    Rect DrawnRect() const;
    // Whether the point (in the element's own space) lies in the drawn share of a filled image; true for every
    // point of the drawn rectangle of the other types.
    bool IsFilledAt(Vector2 localPoint) const;

    bool IsRaycastLocationValid(Vector2 screenPoint) const override;

    template <class V>
    void Fields(V& v) {
        Graphic::Fields(v);
        v("sprite", sprite);
        v("type", type);
        v("fillMethod", fillMethod);
        v("fillOrigin", fillOrigin);
        v("fillClockwise", fillClockwise);
        v("fillAmount", amount);
        v("fillCenter", fillCenter);
        v("preserveAspect", preserveAspect);
        v("raycastFill", raycastFill);
        v("maskable", maskable);
    }

private:
    float amount = 1;
};

}  // namespace engine
