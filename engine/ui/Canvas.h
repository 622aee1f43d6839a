#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay = 0 };

enum class ScreenMatchMode {
    MatchWidthOrHeight = 0,  // by `matchWidthOrHeight`
    Expand = 1,              // the whole reference layout fits on the screen, which may show more of it
};

// Sizes the canvas on its node for the screen: the canvas keeps `referenceResolution` units across the
// reference dimension whatever the screen's pixels. With `matchWidthOrHeight` 0 the width decides (a 1080 wide
// layout fills any screen's width), with 1 the height, and in between a geometric blend of the two. With
// `screenMatchMode` Expand the smaller of the two scales decides: on a screen wider than the reference the height
// does, so a layout laid out for tall phones keeps its proportions on a wide one and gains room at the sides.
class CanvasScaler : public Component {
public:
    Vector2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;

    // Screen pixels per canvas unit; 1 when the reference resolution is not a size.
    float ScaleFactorFor(Vector2 screenSize) const;

    template <class V>
    void Fields(V& v) {
        v("referenceResolution", referenceResolution);
        v("screenMatchMode", screenMatchMode);
        v("matchWidthOrHeight", matchWidthOrHeight);
    }
};

// The root of an interface drawn over the screen. A root canvas (one with no canvas above it) covers the screen:
// it places its node at the screen's centre, scaled by the scale factor of the CanvasScaler on the same node
// (1 without one), and sizes its RectTransform to the screen in canvas units, so that its local space maps to
// pixels. A root canvas whose parent does not move or scale therefore has world coordinates equal to screen
// pixels. It follows the screen when it wakes, every frame, and before the event system raycasts. Canvases
// with a higher `sortingOrder` draw over lower ones; on equal orders the later one in the scene draws on top.
// A canvas inside another is laid out by its parent like any element and draws in its place.
// The node gets a RectTransform when it has none.
class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;

    // Screen pixels per canvas unit, as last laid out.
    float scaleFactor() const { return factor; }
    bool isRootCanvas() const;
    // Lays a root canvas out for the current screen; does nothing when the screen and the factor are unchanged
    // or when the world has no Input to tell the screen size.
    void Refresh();

    // Between screen pixels and the local space of a root canvas (before its first layout: pixels as they are).
    Vector3 ScreenToLocal(Vector2 screenPoint) const;
    Vector2 LocalToScreen(const Vector3& localPoint) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("renderMode", renderMode);
        v("sortingOrder", sortingOrder);
    }

private:
    float factor = 1;
    Vector2 origin{0, 0};
    Vector2 screen{0, 0};
    bool laidOut = false;
};

}  // namespace engine
