/*
 * Exercises UI layout and hit testing together: how anchors, pivot and size place a rectangle in
 * its parent, how the canvas scale turns units into pixels, and which graphic a screen point lands
 * on. The tests build a fresh world with scripted input, lay out elements through small helpers,
 * and compare rectangles or the name of the graphic hit. Many of them change the tree or a field
 * and ask again without stepping a frame, so layout and raycasts must answer from the current
 * state. Frames are stepped where scripted input, such as a resize or a pointer, has to arrive
 * first. The last test takes the same layout through scene files and templates.
 */
#include "engine/core/Debug.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUiComponents.h"
#include "platform/headless/ScriptedInput.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::Canvas;
using engine::Graphic;
using engine::Node;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

namespace {

// The tests fill this by position, as in {anchorMin, anchorMax, pivot, size, position}, so
// reordering the fields would silently change their layouts. Left empty, it means a 100 x 100
// element centred in its parent. Where the two anchors differ on an axis, the size is added to the
// stretched length instead of being the length itself.
struct Layout {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 size{100, 100};
    Vector2 position{0, 0};
};

// Reuses a rectangle the node already has, so it can be called on any node without adding a second
// one.
RectTransform* Lay(Node* node, const Layout& layout) {
    auto* rt = node->GetComponent<RectTransform>();
    if (!rt) rt = node->AddComponent<RectTransform>();
    rt->SetAnchorMin(layout.anchorMin);
    rt->SetAnchorMax(layout.anchorMax);
    rt->SetPivot(layout.pivot);
    rt->SetSizeDelta(layout.size);
    rt->SetAnchoredPosition(layout.position);
    return rt;
}

// Passing false for `graphic` gives a node that has a place in the layout but cannot be hit
// itself, which suits a pure container.
Node* Element(Node* parent, const std::string& name, const Layout& layout, bool graphic = true) {
    Node* node = parent->CreateChild(name);
    Lay(node, layout);
    if (graphic) node->AddComponent<Graphic>();
    return node;
}

// The default tolerance suits whole-unit results; the screen tests pass a wider one because some
// of their expected pixels are rounded to three decimals, such as 946.667.
void ExpectRect(const Rect& actual, Vector2 min, Vector2 size, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.min.x, min.x, tolerance);
    EXPECT_NEAR(actual.min.y, min.y, tolerance);
    EXPECT_NEAR(actual.size.x, size.x, tolerance);
    EXPECT_NEAR(actual.size.y, size.y, tolerance);
}

// Turns a miss into the text "none", so hits and misses can be compared alike and a failure prints
// a readable name.
std::string NameOf(const Graphic* graphic) { return graphic ? graphic->node()->name() : "none"; }

// A world with scripted input, an event system and one root canvas scaled for a 1080 wide layout.
class UiWorld {
public:
    // At the default screen size the scale factor is 1, so distances in canvas units and in pixels
    // are the same in tests that don't pass a size.
    explicit UiWorld(Vector2 screen = {1080, 1920}) : script(world.world(), screen) {
        world.root()->CreateChild("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = MakeCanvas("Canvas");
    }

    // Creates the canvas as the last child of the root, which matters where sorting orders are
    // equal and scene order decides.
    Node* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        Node* node = world.root()->CreateChild(name);
        node->AddComponent<engine::CanvasScaler>();
        node->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return node;
    }
    // Needs an enabled event system: the lookup gives null while it is disabled, and this
    // dereferences the result.
    engine::EventSystem& events() { return *world.world().GetService<engine::EventSystem>(); }

    // Must stay declared ahead of `script`, whose constructor takes this world; members are
    // initialised in the order of declaration.
    test::TestWorld world;
    headless::ScriptedInput script;
    Node* canvas = nullptr;
};

// Rejects every point right of `limit` for its node and everything under it.
class ClipRight : public engine::Component, public engine::RaycastFilter {
public:
    // The limit is in screen pixels, not in units of the node. With the test point at x = 540, a
    // limit of 500 rejects it and 600 lets it through.
    explicit ClipRight(float at) : limit(at) {}
    bool IsRaycastLocationValid(Vector2 screenPoint) const override { return screenPoint.x <= limit; }
    float limit;
};

// Takes hits only on the left half of its rectangle, as a half-filled image would.
class LeftHalfGraphic : public Graphic {
public:
    // Zero is the pivot's x, so this is the left half only for an element with a centred pivot.
    // The conversion comes first because `local` means nothing when it fails; a failed conversion
    // counts as a miss.
    bool IsRaycastLocationValid(Vector2 screenPoint) const override {
        Vector2 local;
        return rectTransform()->ScreenPointToLocal(screenPoint, local) && local.x <= 0;
    }
};

}  // namespace

// The pivot lands at the parent's anchor point plus the anchored position, and the rectangle
// extends around it. Upper right: (200, 100) + (-10, -20) = (190, 80), and taking off the whole
// 100 x 50 size gives a minimum of (90, 30). Stretched with margins: 400 - 20 by 200 - 40 gives
// 380 x 160. Across the top: the pivot is at 100 - 5 = 95, and a height of 30 below it puts the
// minimum at 65.
TEST(RectLayout, AnchorsPivotAndSizePlaceTheElementInItsParent) {
    struct Case {
        const char* name;
        Layout layout;
        Vector2 localPosition;
        Vector2 min;  // of the rectangle in the parent's space
        Vector2 size;
    };
    // The parent panel is 400 x 200 around its centre: its rectangle runs from (-200, -100) to (200, 100).
    const std::vector<Case> cases = {
        {"pinned to the centre",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, 20}},
         {10, 20},
         {-40, -5},
         {100, 50}},
        {"pinned to the lower left by its lower left",
         {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}},
         {-190, -80},
         {-190, -80},
         {100, 50}},
        {"pinned to the upper right by its upper right",
         {{1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20}},
         {190, 80},
         {90, 30},
         {100, 50}},
        {"stretched over the parent with margins",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}},
         {0, 0},
         {-190, -80},
         {380, 160}},
        {"stretched across the top", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 30}, {0, -5}}, {0, 95}, {-200, 65}, {400, 30}},
        {"an off-centre pivot",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {80, 40}, {0, 0}},
         {0, 0},
         {-20, -30},
         {80, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld ui;
        Node* panel = Element(ui.canvas, "Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}, {0, 0}});
        RectTransform* rt = Lay(panel->CreateChild("Child"), c.layout);
        EXPECT_NEAR(rt->node()->localPosition().x, c.localPosition.x, 1e-3f);
        EXPECT_NEAR(rt->node()->localPosition().y, c.localPosition.y, 1e-3f);
        ExpectRect(rt->RectInParent(), c.min, c.size);
        // The element's own rectangle is measured from its pivot, so its minimum is minus pivot
        // times size: for the off-centre pivot, (-0.25 * 80, -0.75 * 40) = (-20, -30).
        ExpectRect(rt->rect(), -c.layout.pivot * c.size, c.size);
        // Reading the position back must give the authored value, not the local position, which
        // also contains the anchor's offset.
        EXPECT_NEAR(rt->anchoredPosition().x, c.layout.position.x, 1e-3f);
        EXPECT_NEAR(rt->anchoredPosition().y, c.layout.position.y, 1e-3f);
    }
}

// The anchored position is counted from the anchor, here the canvas's upper-right corner at (540,
// 960). Putting the node at the canvas's centre therefore reads as (-540, -960).
TEST(RectLayout, MovingTheNodeMovesTheAnchoredPosition) {
    UiWorld ui;
    RectTransform* rt = Lay(ui.canvas->CreateChild("Corner"), {{1, 1}, {1, 1}, {1, 1}, {100, 100}, {0, 0}});
    rt->node()->SetLocalPosition(Vector3(0, 0, 0));
    EXPECT_EQ(rt->anchoredPosition(), Vector2(-540, -960));
}

TEST(RectLayout, ChangingARectangleKeepsTheElementsInsideAnchored) {
    UiWorld ui;
    Node* panel = Element(ui.canvas, "Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}, {0, 0}});
    Node* inner = Element(panel, "Inner", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}});
    Node* corner = Element(inner, "Corner", {{1, 1}, {1, 1}, {1, 1}, {30, 30}, {-5, -5}});
    auto* panelRect = panel->GetComponent<RectTransform>();
    auto* innerRect = inner->GetComponent<RectTransform>();
    auto* cornerRect = corner->GetComponent<RectTransform>();

    // Resizing the outermost rectangle has to reach two levels down. Inner becomes 600 - 20 by 300
    // - 40, so its upper-right corner is at (290, 130). Corner's pivot sits 5 units inside that,
    // at (285, 125), and its 30 x 30 size puts the minimum at (255, 95).
    panelRect->SetSizeDelta({600, 300});
    ExpectRect(innerRect->rect(), {-290, -130}, {580, 260});
    ExpectRect(cornerRect->RectInParent(), {255, 95}, {30, 30});
    EXPECT_EQ(cornerRect->anchoredPosition(), Vector2(-5, -5));

    // The pivot moves the rectangle around an unchanged anchored position.
    panelRect->SetPivot({0, 0});
    // With the pivot at the lower left and the anchored position still zero, the panel now starts
    // at the canvas's centre instead of surrounding it.
    ExpectRect(panelRect->RectInParent(), {0, 0}, {600, 300});
    // Inner is stretched and keeps its own centred pivot, so the coordinates inside it don't
    // change when the panel's pivot does.
    ExpectRect(cornerRect->RectInParent(), {255, 95}, {30, 30});

    // Lowering the top edge by 20 units leaves the bottom edge where it is.
    const Rect before = panelRect->RectInParent();
    panelRect->SetOffsetMax(panelRect->offsetMax() - Vector2(0, 20));
    ExpectRect(panelRect->RectInParent(), before.min, before.size - Vector2(0, 20));
    // Moves the left edge alone: the minimum goes from 0 to 10 and the width from 600 to 590,
    // which leaves the right edge at 600. The 20 units taken off the height above remain.
    panelRect->SetOffsetMin(panelRect->offsetMin() + Vector2(10, 0));
    ExpectRect(panelRect->RectInParent(), before.min + Vector2(10, 0), before.size - Vector2(10, 20));
}

// A match of 0 scales by width and 1 by height, against 1080 x 1920. For 1080 x 2400 at match 1
// the factor is 2400 / 1920 = 1.25. The centred element's middle is then (540, 1200) + 1.25 *
// (100, -200) = (665, 950), and half of 250 x 125 off that gives (540, 887.5). With expand, 720 x
// 960 offers 0.667 and 0.5, and the smaller is taken.
TEST(RectScreen, TheCanvasScaleFactorMapsUnitsToPixels) {
    struct Case {
        Vector2 screen;
        float match;
        float factor;
        Vector2 centredMin, centredSize;  // 200 x 100 at (100, -200) from the centre
        Vector2 cornerMin, cornerSize;    // 100 x 100 in the upper-right corner
        bool expand = false;              // the smaller of the width's and the height's scale
    };
    const std::vector<Case> cases = {
        {{1080, 1920}, 0, 1, {540, 710}, {200, 100}, {980, 1820}, {100, 100}},
        {{540, 960}, 0, 0.5f, {270, 355}, {100, 50}, {490, 910}, {50, 50}},
        {{2160, 3840}, 0, 2, {1080, 1420}, {400, 200}, {1960, 3640}, {200, 200}},
        {{1080, 2400}, 1, 1.25f, {540, 887.5f}, {250, 125}, {955, 2275}, {125, 125}},
        {{1440, 2560},
         0.5f,
         4.0f / 3,
         {720, 946.667f},
         {266.667f, 133.333f},
         {1306.667f, 2426.667f},
         {133.333f, 133.333f}},
        // A 3:4 screen is scaled by its height, a tall one by its width.
        {{720, 960}, 0, 0.5f, {360, 355}, {100, 50}, {670, 910}, {50, 50}, true},
        {{540, 1170}, 0, 0.5f, {270, 460}, {100, 50}, {490, 1120}, {50, 50}, true},
        {{1080, 1920}, 1, 1, {540, 710}, {200, 100}, {980, 1820}, {100, 100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match << " expand "
                                        << c.expand);
        UiWorld ui(c.screen);
        auto* scaler = ui.canvas->GetComponent<engine::CanvasScaler>();
        scaler->matchWidthOrHeight = c.match;
        if (c.expand) scaler->screenMatchMode = engine::ScreenMatchMode::Expand;
        auto* canvas = ui.canvas->GetComponent<Canvas>();
        // The canvas already exists when the scaler's fields are assigned and no frame is stepped
        // here, so the new settings are applied explicitly before the factor is read.
        canvas->Refresh();
        EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-4f);
        // Measured in its own units, the canvas covers the screen size divided by the factor,
        // around its centre: 1080 x 2400 at 1.25 is 864 x 1920 units.
        ExpectRect(ui.canvas->GetComponent<RectTransform>()->rect(), -c.screen * 0.5f / c.factor, c.screen / c.factor,
                   1e-2f);
        Node* centred =
            Element(ui.canvas, "Centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {100, -200}});
        Node* corner = Element(ui.canvas, "Corner", {{1, 1}, {1, 1}, {1, 1}, {100, 100}, {0, 0}});
        ExpectRect(centred->GetComponent<RectTransform>()->ScreenRect(), c.centredMin, c.centredSize, 1e-2f);
        ExpectRect(corner->GetComponent<RectTransform>()->ScreenRect(), c.cornerMin, c.cornerSize, 1e-2f);
        // The canvas sits at the screen's centre, so world positions are pixels.
        EXPECT_NEAR(corner->position().x, c.screen.x, 1e-2f);
        EXPECT_NEAR(corner->position().y, c.screen.y, 1e-2f);
    }
}

TEST(RectScreen, AResizedScreenKeepsElementsAnchored) {
    UiWorld ui;
    Node* corner = Element(ui.canvas, "Corner", {{1, 1}, {1, 1}, {1, 1}, {100, 100}, {-10, -10}});
    Node* bar = Element(ui.canvas, "Bar", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {0, 0}});
    // Scripted frames count from 0, so the resize belongs to the second frame, and two steps are
    // needed to reach it.
    ui.script.SetScreenSize(1, 540, 1200);
    ui.world.Step(2);
    EXPECT_FLOAT_EQ(ui.canvas->GetComponent<Canvas>()->scaleFactor(), 0.5f);
    // The factor is now 540 / 1080 = 0.5. The 10 unit margin becomes 5 pixels, which puts the
    // pivot at (535, 1195), and the 50 pixel size brings the minimum to (485, 1145).
    ExpectRect(corner->GetComponent<RectTransform>()->ScreenRect(), {485, 1145}, {50, 50});
    ExpectRect(bar->GetComponent<RectTransform>()->ScreenRect(), {0, 0}, {540, 25});
    EXPECT_EQ(corner->GetComponent<RectTransform>()->anchoredPosition(), Vector2(-10, -10));
}

TEST(RectScreen, ScaleAndTurnShapeTheHitArea) {
    UiWorld ui;
    // A 200 x 20 bar at the screen's centre (540, 960).
    RectTransform* bar =
        Lay(ui.canvas->CreateChild("Bar"), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 20}, {0, 0}});
    // Both points are 80 pixels from the centre, inside the half length of 100 but outside the
    // half height of 10. A quarter turn must therefore swap the two answers.
    EXPECT_TRUE(bar->ContainsScreenPoint({620, 960}));
    EXPECT_FALSE(bar->ContainsScreenPoint({540, 1040}));

    bar->node()->SetLocalEulerAngles({0, 0, 90});
    EXPECT_FALSE(bar->ContainsScreenPoint({620, 960}));
    EXPECT_TRUE(bar->ContainsScreenPoint({540, 1040}));
    ExpectRect(bar->ScreenRect(), {530, 860}, {20, 200});

    bar->node()->SetLocalEulerAngles({0, 0, 0});
    bar->node()->SetLocalScale({2, 2, 1});
    // At double scale the bar reaches 200 pixels to each side, up to x = 740, so 730 is inside and
    // 750 outside.
    EXPECT_TRUE(bar->ContainsScreenPoint({730, 960}));
    EXPECT_FALSE(bar->ContainsScreenPoint({750, 960}));

    // A rectangle scaled to nothing has no inverse mapping from the screen. The conversion must
    // report failure, and even the point at its centre is no hit.
    bar->node()->SetLocalScale({0, 0, 1});
    Vector2 local;
    EXPECT_FALSE(bar->ScreenPointToLocal({540, 960}, local));
    EXPECT_FALSE(bar->ContainsScreenPoint({540, 960}));
}

TEST(UiRaycast, TheTopmostGraphicInDrawOrderWins) {
    UiWorld ui;
    const Layout wide{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {0, 0}};
    const Layout small{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0}};
    Node* back = Element(ui.canvas, "Back", wide);
    Node* front = Element(ui.canvas, "Front", wide);
    EXPECT_EQ(NameOf(ui.events().Raycast({540, 960})), "Front");
    // Later siblings are drawn over earlier ones, so moving Front to the first place puts Back on
    // top.
    front->SetAsFirstSibling();
    EXPECT_EQ(NameOf(ui.events().Raycast({540, 960})), "Back");

    // A child draws over its parent; next to the child the parent takes the hit.
    Element(back, "Child", small);
    EXPECT_EQ(NameOf(ui.events().Raycast({540, 960})), "Child");
    // 160 pixels right of the centre is beyond the child's half width of 50 but within the
    // parent's 200; 260 pixels, tried next, is beyond both.
    EXPECT_EQ(NameOf(ui.events().Raycast({700, 960})), "Back");
    EXPECT_EQ(NameOf(ui.events().Raycast({800, 960})), "none");

    // A canvas of a higher sorting order draws over one made later; equal orders go by scene order.
    Node* popups = ui.MakeCanvas("Popups", 5);
    Node* hud = ui.MakeCanvas("Hud", 0);
    Element(hud, "HudItem", small);
    Element(popups, "Popup", small);
    EXPECT_EQ(NameOf(ui.events().Raycast({540, 960})), "Popup");
    // With equal orders Hud wins because it was made after Popups. Moving Popups to the end of the
    // scene then reverses that, again without a frame in between.
    popups->GetComponent<Canvas>()->sortingOrder = 0;
    EXPECT_EQ(NameOf(ui.events().Raycast({540, 960})), "HudItem");
    popups->SetAsLastSibling();
    EXPECT_EQ(NameOf(ui.events().Raycast({540, 960})), "Popup");
}

TEST(UiRaycast, OnlyActiveEnabledRaycastTargetsUnderAnActiveCanvasCount) {
    struct Case {
        const char* name;
        std::function<void(UiWorld&, Node* top)> change;
        // The name expected from the raycast, or the marker "service gone", which sends the case
        // to a branch of its own in the loop.
        const char* hit;
    };
    const std::vector<Case> cases = {
        {"as built", [](UiWorld&, Node*) {}, "Top"},
        {"an inactive node", [](UiWorld&, Node* top) { top->SetActive(false); }, "Bottom"},
        {"an inactive parent", [](UiWorld&, Node* top) { top->parent()->SetActive(false); }, "Bottom"},
        {"a disabled graphic", [](UiWorld&, Node* top) { top->GetComponent<Graphic>()->SetEnabled(false); }, "Bottom"},
        {"not a raycast target", [](UiWorld&, Node* top) { top->GetComponent<Graphic>()->raycastTarget = false; },
         "Bottom"},
        {"outside every canvas", [](UiWorld& ui, Node* top) { top->SetParent(ui.world.root(), true); }, "Bottom"},
        {"a disabled canvas", [](UiWorld& ui, Node*) { ui.canvas->GetComponent<Canvas>()->SetEnabled(false); }, "none"},
        {"an inactive canvas", [](UiWorld& ui, Node*) { ui.canvas->SetActive(false); }, "none"},
        {"a filter that rejects the point above it",
         [](UiWorld&, Node* top) { top->parent()->AddComponent<ClipRight>(500.0f); }, "Bottom"},
        {"a filter that lets the point through",
         [](UiWorld&, Node* top) { top->parent()->AddComponent<ClipRight>(600.0f); }, "Top"},
        {"a disabled filter",
         [](UiWorld&, Node* top) { top->parent()->AddComponent<ClipRight>(500.0f)->SetEnabled(false); }, "Top"},
        {"no event system",
         [](UiWorld& ui, Node*) { ui.world.world().GetService<engine::EventSystem>()->SetEnabled(false); },
         "service gone"},
    };
    const Layout square{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld ui;
        // Taken before the change runs, because one case disables the event system and it can no
        // longer be looked up afterwards.
        engine::EventSystem* events = &ui.events();
        Element(ui.canvas, "Bottom", square);
        // Has no graphic, so a case can deactivate it or put a filter on it without adding a third
        // candidate for the hit. Bottom is its sibling and stays unaffected by either.
        Node* holder = Element(ui.canvas, "Holder", square, false);
        Node* top = Element(holder, "Top", square);
        c.change(ui, top);
        if (std::string(c.hit) == "service gone") {
            EXPECT_EQ(ui.world.world().GetService<engine::EventSystem>(), nullptr);
            // Enabling it again must bring back the same object as the service, with its knowledge
            // of the canvases intact, not just a non-null result.
            events->SetEnabled(true);
            EXPECT_EQ(ui.world.world().GetService<engine::EventSystem>(), events);
            EXPECT_EQ(NameOf(events->Raycast({540, 960})), "Top") << "canvases are found again";
            continue;
        }
        EXPECT_EQ(NameOf(events->Raycast({540, 960})), c.hit);
    }
}

TEST(UiRaycast, AGraphicCanNarrowWhereItTakesHits) {
    UiWorld ui;
    const Layout square{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {0, 0}};
    Element(ui.canvas, "Bottom", square);
    // Built by hand because Element would also add a plain Graphic, which takes hits on the whole
    // rectangle.
    Node* half = ui.canvas->CreateChild("Half");
    Lay(half, square);
    half->AddComponent<LeftHalfGraphic>();
    // 40 pixels left of the centre is accepted. 40 pixels right of it is still inside the
    // rectangle but refused, and the hit must fall through to the element behind.
    EXPECT_EQ(NameOf(ui.events().Raycast({500, 960})), "Half");
    EXPECT_EQ(NameOf(ui.events().Raycast({580, 960})), "Bottom");
}

TEST(UiRaycast, PointersAreOverTheInterfaceWhereAGraphicIs) {
    UiWorld ui;
    Element(ui.canvas, "Button", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}});
    // The button covers y from 910 to 1010 around x = 540. In frame 0 the mouse and finger 3 are
    // on it and finger 4 is not; in frame 1 the mouse moves up to 1100 and leaves it.
    ui.script.MouseMove(0, {540, 960});
    ui.script.TouchDown(0, 3, {540, 1000});
    ui.script.TouchDown(0, 4, {100, 100});
    ui.script.MouseMove(1, {540, 1100});
    ui.world.Step();
    // Without an argument the question is about the mouse; with one it is about the finger of that
    // id. An id that isn't touching counts as not over anything.
    EXPECT_TRUE(ui.events().IsPointerOverGameObject());
    EXPECT_TRUE(ui.events().IsPointerOverGameObject(3));
    EXPECT_FALSE(ui.events().IsPointerOverGameObject(4));
    EXPECT_FALSE(ui.events().IsPointerOverGameObject(9)) << "no such finger";
    ui.world.Step();
    EXPECT_FALSE(ui.events().IsPointerOverGameObject());
}

TEST(UiRaycast, CanvasesMadeBeforeTheEventSystemAreFound) {
    test::TestWorld world;
    headless::ScriptedInput script(world.world());
    Node* canvasNode = world.root()->CreateChild("Canvas");
    // This canvas is made without a scaler and ahead of the event system, and no frame runs before
    // the raycast, so the event system can't rely on canvases announcing themselves after it
    // exists.
    canvasNode->AddComponent<Canvas>();
    Element(canvasNode, "Button", {});
    auto* events = world.root()->CreateChild("EventSystem")->AddComponent<engine::EventSystem>();
    EXPECT_EQ(NameOf(events->Raycast({540, 960})), "Button");
}

TEST(UiScene, AuthoredElementsLoadAndLandInTheirParent) {
    // The loader finds components by the type names in the text, so the UI types are registered
    // before anything is loaded.
    engine::RegisterUiComponents();
    test::TestWorld world;
    headless::ScriptedInput script(world.world(), {540, 960});
    engine::SceneLoader loader(world.world());
    Node* root = loader.LoadFromText(R"({"name": "Ui", "children": [
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "Canvas", "components": [
            {"type": "Canvas", "fields": {"sortingOrder": 2}},
            {"type": "CanvasScaler", "fields": {"referenceResolution": [1080, 1920], "matchWidthOrHeight": 0}}],
         "children": [
            {"name": "Button", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                                     "sizeDelta": [200, 100], "anchoredPosition": [-20, -30]}},
                {"type": "Graphic", "fields": {"color": "#FF000080", "raycastTarget": true}}]}]}]})",
                                     "ui.json", nullptr);
    ASSERT_NE(root, nullptr);
    Node* button = root->Find("Canvas/Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(root->Find("Canvas")->GetComponent<Canvas>()->sortingOrder, 2);
    // The last two hex digits are the alpha: 80 is 128 of 255.
    EXPECT_FLOAT_EQ(button->GetComponent<Graphic>()->color.a, 128.0f / 255.0f);
    // At a factor of 0.5 the offset (-20, -30) becomes (-10, -15), so the pivot is at (530, 945).
    // Taking off the 100 x 50 pixel size gives (430, 895).
    ExpectRect(button->GetComponent<RectTransform>()->ScreenRect(), {430, 895}, {100, 50});
    auto* events = world.world().GetService<engine::EventSystem>();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(NameOf(events->Raycast({480, 920})), "Button");

    // A template copied under another parent takes its authored place in that parent.
    Node* templ = loader.LoadFromText(R"({"name": "Badge", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                             "sizeDelta": [40, 40], "anchoredPosition": [5, 5]}}]})",
                                      "badge.json", world.world().templates());
    ASSERT_NE(templ, nullptr);
    Node* copy = world.world().Instantiate(*templ, button);
    // The button's pivot is its upper-right corner, so its lower-left corner is (-200, -100) in
    // its own space. The badge's offset of (5, 5) from there gives (-195, -95), which is also the
    // node's position because the badge's pivot is its lower left.
    ExpectRect(copy->GetComponent<RectTransform>()->RectInParent(), {-195, -95}, {40, 40});
    EXPECT_EQ(copy->localPosition(), Vector3(-195, -95, 0));

    // A malformed anchored position is reported and leaves the node where the file put it.
    engine::Debug::Capture log;
    Node* odd = loader.LoadFromText(R"({"name": "Odd", "position": [7, 8, 0], "components": [
        {"type": "RectTransform", "fields": {"anchoredPosition": "top"}}]})",
                                    "odd.json", button);
    // One unreadable field doesn't make the load fail: the node still comes back, with exactly one
    // warning that names the field.
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(log.Count("anchoredPosition", engine::Debug::Level::Warning), 1);
    EXPECT_EQ(odd->localPosition(), Vector3(7, 8, 0));
}
