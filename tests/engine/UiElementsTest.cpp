/*
 * Builds small UI scenes, plays scripted input into them frame by frame and checks what the
 * components did. `Lay` and `Element` make nodes under the canvas that `Ui` sets up; a test then
 * either raycasts at once through the event system or queues events for numbered frames and runs
 * them with `world.Step`. Queued events need the world to step through their frame, so the number
 * of steps has to cover the last event. The pointer tables build a new `Ui` for every case, so no
 * press or listener carries over. The tests that load assets first register component types in the
 * shared `ComponentRegistry`, because the loader finds types and operations there by name.
 */
#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUiComponents.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "platform/headless/ScriptedInput.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using engine::Button;
using engine::Image;
using engine::Node;
using engine::RectTransform;
using engine::Vector2;

namespace {

// The screen is 1080 x 1920 and the canvas scale 1, so canvas units are pixels around the centre.
const Vector2 kCentre{540, 960};

// Layout values for one element. The size comes first so that `{{200, 100}}` sets it alone and
// leaves the element centred on its parent; anything after it must follow the member order.
struct Box {
    Vector2 size{100, 100};
    Vector2 position{0, 0};
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
};

// Applies a box to a node, reusing a RectTransform that is already there, so it can lay out a bare
// node without also giving it a graphic. A node laid out this way has nothing of its own for a
// raycast to hit.
RectTransform* Lay(Node* node, const Box& box) {
    auto* rt = node->GetComponent<RectTransform>();
    if (!rt) rt = node->AddComponent<RectTransform>();
    rt->SetAnchorMin(box.anchorMin);
    rt->SetAnchorMax(box.anchorMax);
    rt->SetPivot(box.pivot);
    rt->SetSizeDelta(box.size);
    rt->SetAnchoredPosition(box.position);
    return rt;
}

// Creates a child with a graphic, an Image unless the caller names another type. Later siblings
// lie in front of earlier ones, so the order of calls decides which element a raycast finds first.
template <class G = Image>
Node* Element(Node* parent, const std::string& name, const Box& box) {
    Node* node = parent->CreateChild(name);
    Lay(node, box);
    node->AddComponent<G>();
    return node;
}

// Turns a raycast result into a name, with "none" for a null graphic, so that a miss shows up as a
// readable mismatch instead of a crash.
std::string NameOf(const engine::Graphic* graphic) { return graphic ? graphic->node()->name() : "none"; }

// A world with scripted input, an event system and one root canvas.
struct Ui {
    // The script attaches to the world in the initialiser list, before the event system and the
    // canvas exist, so the scene is complete by the time the first frame runs.
    Ui() : script(world.world()) {
        world.root()->CreateChild("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = world.root()->CreateChild("Canvas");
        canvas->AddComponent<engine::CanvasScaler>();
        canvas->AddComponent<engine::Canvas>();
    }
    // Dereferences the service without a check: it relies on the event system that the constructor
    // added.
    engine::EventSystem& events() { return *world.world().GetService<engine::EventSystem>(); }

    // The world must stay declared before the script, since members are initialised in this order
    // and the script is built from the world. Destruction runs the other way, so the script goes
    // first.
    test::TestWorld world;
    headless::ScriptedInput script;
    Node* canvas = nullptr;
};

// A component whose operation the assets can name.
class ClickCounter : public engine::Component {
public:
    int count = 0;
    void Count() { ++count; }
};

// Must run before an asset that names these types is loaded. More than one test calls it, so the
// same types may be registered repeatedly within one process.
void RegisterTestTypes() {
    engine::RegisterUiComponents();
    engine::ComponentRegistry::Instance().Register<ClickCounter>("ClickCounter").Method("Count", &ClickCounter::Count);
}

}  // namespace

// Images.

TEST(ImageFill, TheAmountStaysWithinZeroAndOne) {
    struct Case {
        float set;
        float read;
    };
    // Covers values inside the range, below it, above it and on both ends. NaN needs its own
    // handling because it compares false with everything, so a plain clamp can let it through;
    // here it has to read back as 0.
    const std::vector<Case> cases = {{0.3f, 0.3f}, {-0.5f, 0}, {1.7f, 1},
                                     {0, 0},       {1, 1},     {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        Image image;
        image.SetFillAmount(c.set);
        EXPECT_FLOAT_EQ(image.fillAmount(), c.read) << c.set;
    }

    // The loader is a second way to set the amount, and it has to keep the same range as the
    // setter: an authored 3 ends as 1.
    RegisterTestTypes();
    test::TestWorld world;
    engine::SceneLoader loader(world.world());
    Node* loaded = loader.LoadFromText(
        R"({"name": "Bar", "components": [{"type": "Image", "fields": {"type": 3, "fillAmount": 3}}]})", "bar.json",
        nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->GetComponent<Image>()->fillAmount(), 1) << "an authored amount is kept in range too";
    EXPECT_EQ(loaded->GetComponent<Image>()->type, engine::ImageType::Filled);
}

// A fill is tested by what lies under the pointer: where the image is drawn it takes the hit,
// elsewhere the hit falls through to the background behind it.
TEST(ImageFill, AFilledImageThatAsksTakesHitsOnlyWhereItIsDrawn) {
    using engine::FillMethod;
    struct Case {
        const char* name;
        FillMethod method;
        // The meaning depends on the method. In the cases below, 0 is the left edge for
        // Horizontal, the bottom for Vertical, Radial360 and Radial180, and the lower left corner
        // for Radial90; 1 is the right edge for Horizontal, and 2 is the top for Radial360.
        int origin;
        bool clockwise;
        float amount;
        Vector2 offset;  // from the image's centre; the image is 200 x 200
        bool hit;
    };
    // The image reaches 100 units each way from its centre. Horizontal at 0.3 from the left fills
    // x from -100 to -40, so -50 hits and 0 misses. A ring going clockwise from the bottom passes
    // the left side first, so a quarter covers the lower left. The half dial turns about the
    // middle of the bottom edge. The corner case turns about (-100, -100): the point (-80, 50) is
    // (20, 150) from there, about 82 degrees up, inside the clockwise half that runs from 90 down
    // to 45 degrees.
    const std::vector<Case> cases = {
        {"horizontal from the left", FillMethod::Horizontal, 0, true, 0.3f, {-50, 0}, true},
        {"horizontal from the left, past the fill", FillMethod::Horizontal, 0, true, 0.3f, {0, 0}, false},
        {"horizontal from the right", FillMethod::Horizontal, 1, true, 0.3f, {50, 0}, true},
        {"horizontal from the right, past the fill", FillMethod::Horizontal, 1, true, 0.3f, {-50, 0}, false},
        {"vertical from the bottom", FillMethod::Vertical, 0, true, 0.3f, {0, -50}, true},
        {"vertical from the bottom, past the fill", FillMethod::Vertical, 0, true, 0.3f, {0, 10}, false},
        {"ring, a quarter clockwise from the bottom", FillMethod::Radial360, 0, true, 0.25f, {-50, -50}, true},
        {"ring, a quarter clockwise, the other side", FillMethod::Radial360, 0, true, 0.25f, {50, -50}, false},
        {"ring, a quarter clockwise, above", FillMethod::Radial360, 0, true, 0.25f, {-50, 50}, false},
        {"ring, half clockwise from the bottom", FillMethod::Radial360, 0, true, 0.5f, {-50, 50}, true},
        {"ring, half clockwise, the right side", FillMethod::Radial360, 0, true, 0.5f, {50, 50}, false},
        {"ring, a quarter counter-clockwise", FillMethod::Radial360, 0, false, 0.25f, {50, -50}, true},
        {"ring, a quarter counter-clockwise, left", FillMethod::Radial360, 0, false, 0.25f, {-50, -50}, false},
        {"ring from the top", FillMethod::Radial360, 2, true, 0.25f, {50, 50}, true},
        {"half dial, half clockwise from the left", FillMethod::Radial180, 0, true, 0.5f, {-50, -50}, true},
        {"half dial, half clockwise, the right", FillMethod::Radial180, 0, true, 0.5f, {50, -50}, false},
        {"half dial, full", FillMethod::Radial180, 0, true, 1.0f, {50, -50}, true},
        {"corner, half clockwise near the top edge", FillMethod::Radial90, 0, true, 0.5f, {-80, 50}, true},
        {"corner, half clockwise near the right edge", FillMethod::Radial90, 0, true, 0.5f, {50, -80}, false},
        {"corner, half counter-clockwise near the right", FillMethod::Radial90, 0, false, 0.5f, {50, -80}, true},
        {"nothing filled", FillMethod::Radial360, 0, true, 0, {-50, -50}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ui ui;
        // Covers the whole screen and is created first, so it lies behind the fill and catches
        // whatever the fill lets through.
        Element(ui.canvas, "Background", {{1080, 1920}});
        auto* image = Element(ui.canvas, "Fill", {{200, 200}})->GetComponent<Image>();
        image->type = engine::ImageType::Filled;
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->SetFillAmount(c.amount);
        image->raycastFill = true;
        // The raycast works straight after the fields are set, with no frame stepped in between.
        EXPECT_EQ(NameOf(ui.events().Raycast(kCentre + c.offset)), c.hit ? "Fill" : "Background");

        // Without the request the whole rectangle takes hits.
        image->raycastFill = false;
        EXPECT_EQ(NameOf(ui.events().Raycast(kCentre + c.offset)), "Fill");
    }
}

// The 50 x 50 sprite can grow 8 times in width but only 2 times in height before it leaves the 400
// x 100 rectangle. The smaller factor wins, which gives 100 x 100, centred, so its lower left
// corner is at (-50, -50).
TEST(ImageFill, APreservedAspectFitsTheSpriteInsideTheRectangle) {
    Ui ui;
    auto* image = Element(ui.canvas, "Picture", {{400, 100}})->GetComponent<Image>();
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->size = {50, 50};
    image->sprite = sprite;
    EXPECT_EQ(image->DrawnRect(), (engine::Rect{{-200, -50}, {400, 100}}));
    image->preserveAspect = true;
    EXPECT_EQ(image->DrawnRect(), (engine::Rect{{-50, -50}, {100, 100}}));
    // The aspect flag is still set here; the sliced type overrides it and the image fills the
    // rectangle again.
    image->type = engine::ImageType::Sliced;
    EXPECT_EQ(image->DrawnRect(), (engine::Rect{{-200, -50}, {400, 100}})) << "sliced images stretch";
}

// Masks.

TEST(Masks, AMaskLetsHitsThroughInsideItAndAReverseMaskOutside) {
    enum class Kind { None, Mask, Reverse, DisabledMask };
    struct Case {
        const char* name;
        Kind kind;
        Vector2 offset;
        const char* hit;
    };
    // A 200 x 200 window in the middle holds 600 x 600 content.
    const Vector2 inside{0, 0};
    // 250 to the right is beyond the window's edge at 100 but within the content's edge at 300, so
    // whether the content is hit there depends on the mask alone.
    const Vector2 outside{250, 0};
    // In the hole of a reverse mask the expected hit is the background, so neither the content nor
    // the window's own image may take the pointer there.
    const std::vector<Case> cases = {
        {"no mask, inside", Kind::None, inside, "Content"},
        {"no mask, outside", Kind::None, outside, "Content"},
        {"mask, inside", Kind::Mask, inside, "Content"},
        {"mask, outside", Kind::Mask, outside, "Background"},
        {"reverse mask, inside: the hole", Kind::Reverse, inside, "Background"},
        {"reverse mask, outside", Kind::Reverse, outside, "Content"},
        {"disabled mask, outside", Kind::DisabledMask, outside, "Content"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ui ui;
        Element(ui.canvas, "Background", {{1080, 1920}});
        Node* window = Element(ui.canvas, "Window", {{200, 200}});
        Element(window, "Content", {{600, 600}});
        if (c.kind == Kind::Mask) window->AddComponent<engine::Mask>();
        if (c.kind == Kind::Reverse) window->AddComponent<engine::ReverseMask>();
        // The disabled mask has to behave as if it were absent, so the content takes hits beyond
        // the window again.
        if (c.kind == Kind::DisabledMask) window->AddComponent<engine::Mask>()->SetEnabled(false);
        EXPECT_EQ(NameOf(ui.events().Raycast(kCentre + c.offset)), c.hit);
    }
}

// A mask adds one level for the nodes below it, whether it is a normal or a reverse one: the leaf
// sits under the window's mask and the inner one, which makes 2. The depth follows the enabled
// state at the time of the call, so switching the inner mask off brings it to 1 at once.
TEST(Masks, TheStencilDepthCountsTheMasksAbove) {
    Ui ui;
    Node* background = Element(ui.canvas, "Background", {{1080, 1920}});
    Node* window = Element(ui.canvas, "Window", {{200, 200}});
    window->AddComponent<engine::Mask>();
    Node* content = Element(window, "Content", {{600, 600}});
    Node* inner = Element(content, "Inner", {{100, 100}});
    auto* innerMask = inner->AddComponent<engine::ReverseMask>();
    Node* leaf = Element(inner, "Leaf", {{10, 10}});
    EXPECT_EQ(engine::Mask::StencilDepth(*background), 0);
    EXPECT_EQ(engine::Mask::StencilDepth(*content), 1);
    EXPECT_EQ(engine::Mask::StencilDepth(*leaf), 2);
    innerMask->SetEnabled(false);
    EXPECT_EQ(engine::Mask::StencilDepth(*leaf), 1);
}

// Buttons.

TEST(ButtonClick, AClickIsAPressAndReleaseOverTheSameButton) {
    const Vector2 on = kCentre;
    // The button is 200 wide, so its right edge is 100 from the centre and this point is well
    // beside it.
    const Vector2 off = kCentre + Vector2(300, 0);
    struct Case {
        const char* name;
        // Runs after the button exists and before the gesture, so a case can change the button,
        // give it children or put something in front of it.
        std::function<void(Ui&, Node* button)> setup;
        // Only queues events; the loop below steps the world to play them. The first argument of
        // each event is its frame, the second the mouse button or the finger.
        std::function<void(headless::ScriptedInput&)> gesture;
        int clicks;
    };
    const auto none = [](Ui&, Node*) {};
    // A click needs the press and the release on the button; the path between them does not
    // matter, so sliding off and back still counts. Each finger keeps its own press, which is why
    // two overlapping taps give two clicks. While a finger is down the mouse is ignored, even when
    // the finger rests elsewhere. A label in front of the button takes the hit, yet the click
    // still reaches the button above it in the tree, whereas a cover that is a later sibling
    // blocks it.
    const std::vector<Case> cases = {
        {"mouse down and up on it", none,
         [&](auto& s) {
             s.MouseDown(0, 0, on);
             s.MouseUp(1, 0, on);
         },
         1},
        {"released beside it", none,
         [&](auto& s) {
             s.MouseDown(0, 0, on);
             s.MouseUp(1, 0, off);
         },
         0},
        {"pressed beside it", none,
         [&](auto& s) {
             s.MouseDown(0, 0, off);
             s.MouseUp(1, 0, on);
         },
         0},
        {"slid off and back on", none,
         [&](auto& s) {
             s.MouseDown(0, 0, on);
             s.MouseMove(1, off);
             s.MouseUp(2, 0, on);
         },
         1},
        {"a finger's tap", none,
         [&](auto& s) {
             s.TouchDown(0, 3, on);
             s.TouchUp(1, 3, on);
         },
         1},
        {"a cancelled touch", none,
         [&](auto& s) {
             s.TouchDown(0, 3, on);
             s.TouchCancel(1, 3);
         },
         0},
        {"two fingers tap one after the other", none,
         [&](auto& s) {
             s.TouchDown(0, 1, on);
             s.TouchDown(0, 2, on + Vector2(20, 0));
             s.TouchUp(1, 1, on);
             s.TouchUp(2, 2, on);
         },
         2},
        {"the mouse while a finger is down", none,
         [&](auto& s) {
             s.TouchDown(0, 1, off);
             s.MouseDown(0, 0, on);
             s.MouseUp(1, 0, on);
             s.TouchUp(2, 1, off);
         },
         0},
        {"not interactable", [](Ui&, Node* b) { b->GetComponent<Button>()->interactable = false; },
         [&](auto& s) {
             s.MouseDown(0, 0, on);
             s.MouseUp(1, 0, on);
         },
         0},
        {"its label takes the pointer",
         [](Ui&, Node* b) {
             Element<engine::Text>(b, "Label", {{100, 40}});
         },
         [&](auto& s) {
             s.MouseDown(0, 0, on);
             s.MouseUp(1, 0, on);
         },
         1},
        {"covered by a graphic",
         [](Ui& ui, Node*) {
             Element(ui.canvas, "Cover", {{1080, 1920}});
         },
         [&](auto& s) {
             s.MouseDown(0, 0, on);
             s.MouseUp(1, 0, on);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ui ui;
        Node* node = Element(ui.canvas, "Button", {{200, 100}});
        auto* button = node->AddComponent<Button>();
        int clicks = 0;
        button->onClick.AddListener([&clicks] { ++clicks; });
        c.setup(ui, node);
        c.gesture(ui.script);
        // The longest gesture ends at frame 2; four steps run frames 0 to 3, which leaves one more
        // in which a late or repeated click would show.
        ui.world.Step(4);
        EXPECT_EQ(clicks, c.clicks);
    }
}

// Loads a button whose first call is valid and whose other five are each broken in a different
// way: unknown operation, unknown type, a target without the component, a name without a type, and
// no target. A broken call must neither stop the valid one nor count as a click.
TEST(ButtonClick, AssetsBindClicksToOperationsByName) {
    RegisterTestTypes();
    test::TestWorld world;
    headless::ScriptedInput script(world.world());
    engine::SceneLoader loader(world.world());
    Node* root = loader.LoadFromText(R"({"name": "Ui", "children": [
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}], "children": [
            {"name": "Start", "components": [
                {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
                {"type": "Image"},
                {"type": "Button", "fields": {"onClick": [
                    {"target": "Canvas/Start/Counter", "method": "ClickCounter.Count"},
                    {"target": "Canvas/Start/Counter", "method": "ClickCounter.Nope"},
                    {"target": "Canvas/Start/Counter", "method": "Nope.Count"},
                    {"target": "Canvas/Start", "method": "ClickCounter.Count"},
                    {"target": "Canvas/Start/Counter", "method": "Count"},
                    {"target": null, "method": "ClickCounter.Count"}]}}],
             "children": [{"name": "Counter", "components": [{"type": "ClickCounter"}]}]}]}]})",
                                     "menu.json", nullptr);
    ASSERT_NE(root, nullptr);
    Node* start = root->Find("Canvas/Start");
    auto* counter = root->Find("Canvas/Start/Counter")->GetComponent<ClickCounter>();
    auto* button = start->GetComponent<Button>();
    // Broken calls are kept after loading, not dropped; they are reported when they are tried.
    ASSERT_EQ(button->onClick.persistentCalls.size(), 6u);

    std::vector<int> seen;  // the counter as the code's listener sees it: after the asset's calls
    button->onClick.AddListener([&] { seen.push_back(counter->count); });
    // Capturing starts after the load, so the counts below cover the warnings given while the
    // button is clicked.
    engine::Debug::Capture log;
    script.MouseDown(0, 0, kCentre);
    script.MouseUp(1, 0, kCentre);
    world.Step(2);
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(seen, std::vector<int>{1});

    // Goes through the button without a pointer. It also runs the code's listener, which is why
    // `seen` ends as 1, 2.
    button->Press();
    EXPECT_EQ(counter->count, 2);
    // Each broken call is reported once, however often it is tried.
    EXPECT_EQ(log.Count("ClickCounter.Nope", engine::Debug::Level::Warning), 1);
    // These counts are read after two clicks, so a warning given on every try would read 2.
    EXPECT_EQ(log.Count("Nope.Count", engine::Debug::Level::Warning), 1);
    EXPECT_EQ(log.Count("no component of that type", engine::Debug::Level::Warning), 1);
    EXPECT_EQ(log.Count("\"Type.Operation\"", engine::Debug::Level::Warning), 1);
    EXPECT_EQ(log.Count("no target node", engine::Debug::Level::Warning), 1);

    // A copied button calls its own copy of the counter, and keeps none of the code's listeners.
    Node* copy = world.world().Instantiate(*start, start->parent());
    auto* copiedCounter = copy->Find("Counter")->GetComponent<ClickCounter>();
    // Read before the press, so the check holds whether or not the copy starts with the original's
    // count.
    const int copiedBefore = copiedCounter->count;
    copy->GetComponent<Button>()->Press();
    EXPECT_EQ(copiedCounter->count, copiedBefore + 1);
    EXPECT_EQ(counter->count, 2);
    EXPECT_EQ(copy->GetComponent<Button>()->onClick.ListenerCount(), 0u);
    // Still two entries: pressing the copy did not reach the listener that was added to the
    // original.
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

// The button stands alone here, without a node or a world, since the event works by itself. Its
// list must stand being extended and emptied by the listeners it is running.
TEST(ButtonClick, ListenersAddedDuringAClickRunFromTheNextClick) {
    Button button;
    int first = 0;
    int second = 0;
    button.onClick.AddListener([&] {
        ++first;
        // Every click adds one more listener, so the second click runs the one from the first
        // click while adding another, and `second` becomes 1, not 2.
        button.onClick.AddListener([&] { ++second; });
    });
    button.onClick.Invoke();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    button.onClick.Invoke();
    EXPECT_EQ(second, 1);
    // Runs last in the third click, after the first listener has already added yet another one;
    // clearing the list has to remove that one too, so the count ends at 0.
    button.onClick.AddListener([&] { button.onClick.RemoveAllListeners(); });
    button.onClick.Invoke();
    EXPECT_EQ(first, 3) << "every listener present when the click began runs";
    EXPECT_EQ(button.onClick.ListenerCount(), 0u);
}

// The event system holds a pressed button between frames. When that button is destroyed the press
// must end with it, and not pass to whatever now lies under the finger.
TEST(ButtonClick, AButtonDestroyedUnderAFingerIsLetGo) {
    Ui ui;
    Node* node = Element(ui.canvas, "Button", {{200, 100}});
    int clicks = 0;
    node->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
    ui.script.TouchDown(0, 1, kCentre);
    // Plays the press alone, so the button is already held when it is destroyed.
    ui.world.Step();
    ui.world.world().Destroy(node);
    // Takes the same place and shares the click counter, so a click on either button would make
    // the count differ from 0.
    Element(ui.canvas, "Other", {{200, 100}})->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
    ui.script.TouchUp(1, 1, kCentre);
    ui.world.Step(2);
    EXPECT_EQ(clicks, 0) << "the release lands on another button, which was not pressed";
}

// Scroll views.

namespace {

// A 400 x 400 view over a 400 x 1200 list whose top starts at the view's top.
struct ScrollView {
    // The content is anchored and pivoted at its top, so its anchored y is the distance scrolled:
    // 0 at the top and 1200 - 400 = 800 at the end. It has no graphic, so a drag that starts on
    // empty list space hits the view's own image. Inertia is off to make the position after a drag
    // exact.
    explicit ScrollView(Ui& ui) {
        Node* view = Element(ui.canvas, "View", {{400, 400}});
        scroll = view->AddComponent<engine::ScrollRect>();
        scroll->inertia = false;
        scroll->horizontal = false;
        scroll->content = Lay(view->CreateChild("Content"), {{400, 1200}, {0, 0}, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}});
        // The listener holds `this`, so a ScrollView has to stay where it was built; a copy would
        // leave the counts going to the original.
        scroll->onValueChanged.AddListener([this](Vector2 position) {
            ++changes;
            last = position;
        });
    }
    engine::ScrollRect* scroll = nullptr;
    int changes = 0;
    // Starts at a value that no case expects, so it cannot be mistaken for a report.
    Vector2 last{-1, -1};
};

// Scripts a drag from the centre by `distance`, 50 pixels a frame, from the next frame on; returns the number of
// frames it takes, the release included.
int Drag(headless::ScriptedInput& script, Vector2 distance) {
    // Counts from the script's current frame, so a drag can be queued after other frames have run.
    // The caller has to step by the returned number to play it to the end.
    const int start = script.currentFrame() + 1;
    script.MouseDown(start, 0, kCentre);
    // The division rounds down, so 200 gives 4 moves of 50, while 130 would give 2 moves of 65. At
    // least one move is kept, which also avoids dividing by zero below for a drag shorter than 50.
    const int steps = std::max(1, static_cast<int>(glm::length(distance) / 50));
    for (int i = 1; i <= steps; ++i) {
        script.MouseMove(start + i, kCentre + distance * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    script.MouseUp(start + steps + 1, 0, kCentre + distance);
    // One frame for the press and one for the release besides the moves: a drag of 200 takes 6.
    return steps + 2;
}

}  // namespace

TEST(ScrollView, DraggingMovesTheListAndReportsWhereTheViewIs) {
    struct Case {
        const char* name;
        std::function<void(engine::ScrollRect&)> setup;
        Vector2 drag;
        float contentY;    // anchored position after the drag
        float normalized;  // vertical position after the drag: 1 at the top of the list
    };
    const auto none = [](engine::ScrollRect&) {};
    // The normalized position is 1 - y / 800: a drag of 200 gives 0.75, and an unrestricted drag
    // of -100 gives 1.125, beyond the top. The content follows the whole pointer distance, with
    // nothing lost to starting the drag, and the drag goes on when the pointer has left the view.
    const std::vector<Case> cases = {
        {"up by 200", none, {0, 200}, 200, 0.75f},
        {"up by 800: the end of the list", none, {0, 800}, 800, 0},
        {"up past the end is held at the end", none, {0, 2000}, 800, 0},
        {"down past the top is held at the top", none, {0, -300}, 0, 1},
        {"down, unrestricted",
         [](auto& s) { s.movementType = engine::ScrollMovement::Unrestricted; },
         {0, -100},
         -100,
         1.125f},
        {"sideways moves nothing vertical", none, {300, 0}, 0, 1},
        {"vertical switched off", [](auto& s) { s.vertical = false; }, {0, 200}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ui ui;
        ScrollView view(ui);
        c.setup(*view.scroll);
        // Runs a frame before the drag, so that a change reported for the first layout would be
        // noticed.
        ui.world.Step();
        EXPECT_EQ(view.changes, 0) << "nothing moved yet";
        ui.world.Step(Drag(ui.script, c.drag));
        EXPECT_NEAR(view.scroll->content->anchoredPosition().y, c.contentY, 1e-3f);
        EXPECT_NEAR(view.scroll->verticalNormalizedPosition(), c.normalized, 1e-4f);
        // Where the list ends at 0 it has not moved at any time during the drag either, so even a
        // single report would be wrong.
        if (c.contentY != 0) {
            EXPECT_GT(view.changes, 0);
            EXPECT_NEAR(view.last.y, c.normalized, 1e-4f);
        } else {
            EXPECT_EQ(view.changes, 0);
        }
        const int changes = view.changes;
        ui.world.Step(3);
        EXPECT_EQ(view.changes, changes) << "a list at rest reports nothing";
    }
}

// Halfway means y = (1 - 0.5) * 800 = 400. The content moves within the call itself, before a
// frame runs; the count is taken after two frames so that a second report would be caught.
TEST(ScrollView, SettingThePositionMovesTheListAndIsReportedOnce) {
    Ui ui;
    ScrollView view(ui);
    ui.world.Step();
    view.scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(view.scroll->content->anchoredPosition().y, 400, 1e-3f);
    ui.world.Step(2);
    EXPECT_EQ(view.changes, 1);
    EXPECT_NEAR(view.last.y, 0.5f, 1e-4f);
}

TEST(ScrollView, AFlickGlidesOnAndComesToRestInsideTheList) {
    Ui ui;
    ScrollView view(ui);
    view.scroll->inertia = true;
    // Moves 150 in three frames and lets go while still in motion, so the release leaves an upward
    // velocity.
    ui.world.Step(Drag(ui.script, {0, 150}));
    const float released = view.scroll->content->anchoredPosition().y;
    EXPECT_GT(view.scroll->velocity().y, 0);
    ui.world.Step(5);
    EXPECT_GT(view.scroll->content->anchoredPosition().y, released) << "it glides on";
    ui.world.Step(600);
    // Compared exactly: the glide has to end at zero, not just fade towards it, or the list would
    // go on creeping and the last check below would fail.
    EXPECT_EQ(view.scroll->velocity(), Vector2(0, 0));
    const float rest = view.scroll->content->anchoredPosition().y;
    EXPECT_GE(rest, released);
    EXPECT_LE(rest, 800);
    ui.world.Step(10);
    EXPECT_EQ(view.scroll->content->anchoredPosition().y, rest);
}

TEST(ScrollView, ADragOverAButtonInTheListScrollsInsteadOfClicking) {
    Ui ui;
    ScrollView view(ui);
    // The item's centre is 150 below the list's top, which is 200 above the view's centre, so it
    // spans 0 to 100 above that centre. The drag therefore starts on its lower edge, and as the
    // list follows the pointer, the release is on that same edge; it is the drag that keeps it
    // from being a click.
    Node* item = Element(view.scroll->content->node(), "Item", {{400, 100}, {0, -150}, {0.5f, 1}, {0.5f, 1}});
    int clicks = 0;
    item->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
    ui.world.Step(Drag(ui.script, {0, 200}));
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(view.scroll->content->anchoredPosition().y, 200, 1e-3f);

    // A tap on the item still clicks it.
    const Vector2 itemCentre = item->GetComponent<RectTransform>()->ScreenRect().center();
    const int frame = ui.script.currentFrame() + 1;
    ui.script.MouseDown(frame, 0, itemCentre);
    ui.script.MouseUp(frame + 1, 0, itemCentre);
    ui.world.Step(2);
    EXPECT_EQ(clicks, 1);
}

// The drag must end inside the call that disables the system, since no frame is stepped between
// that call and the check, and the mouse button is never released.
TEST(ScrollView, SwitchingTheEventSystemOffEndsADrag) {
    Ui ui;
    ScrollView view(ui);
    ui.script.MouseDown(0, 0, kCentre);
    ui.script.MouseMove(1, kCentre + Vector2(0, 100));
    ui.world.Step(2);
    ASSERT_TRUE(view.scroll->isDragging());
    ui.events().SetEnabled(false);
    EXPECT_FALSE(view.scroll->isDragging());
}

// Sliders.

TEST(SliderControl, APressOrDragSetsTheValueFromWhereThePointerIs) {
    struct Case {
        const char* name;
        engine::SliderDirection direction;
        float maxValue;
        bool wholeNumbers;
        // The value is this distance over 400, scaled to the range: 300 gives 0.75. With whole
        // numbers up to 10 it gives 7.5, which rounds to 8, and from right to left the share is
        // counted from the other end, 0.25.
        float pointerX;  // from the slider's left edge; the slider is 400 wide
        float value;
    };
    using engine::SliderDirection;
    const std::vector<Case> cases = {
        {"three quarters", SliderDirection::LeftToRight, 1, false, 300, 0.75f},
        {"whole numbers round", SliderDirection::LeftToRight, 10, true, 300, 8},
        {"right to left", SliderDirection::RightToLeft, 1, false, 300, 0.25f},
        {"at the start", SliderDirection::LeftToRight, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ui ui;
        Node* node = Element(ui.canvas, "Slider", {{400, 40}});
        auto* slider = node->AddComponent<engine::Slider>();
        slider->direction = c.direction;
        slider->maxValue = c.maxValue;
        slider->wholeNumbers = c.wholeNumbers;
        // Fill and handle get no graphic, so the pointer meets the slider's own image across its
        // full width.
        slider->fillRect = Lay(node->CreateChild("Fill"), {{0, 0}});
        slider->handleRect = Lay(node->CreateChild("Handle"), {{20, 20}});
        // Starts halfway, a value no case expects, so each press is a real change. Setting it
        // silently keeps the report list empty until the press.
        slider->SetValueWithoutNotify(c.maxValue * 0.5f);
        std::vector<float> reported;
        slider->onValueChanged.AddListener([&reported](float v) { reported.push_back(v); });
        const Vector2 left = kCentre - Vector2(200, 0);
        ui.script.MouseDown(0, 0, left + Vector2(c.pointerX, 0));
        ui.script.MouseUp(1, 0, left + Vector2(c.pointerX, 0));
        ui.world.Step(2);
        EXPECT_FLOAT_EQ(slider->value(), c.value);
        // The press sets the value and the release at the same point adds nothing, so there is one
        // report for the two events.
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_FLOAT_EQ(reported[0], c.value);
        const float share = slider->normalizedValue();
        const bool reversed = c.direction == SliderDirection::RightToLeft;
        // Anchors are measured from the left, so a reversed slider mirrors the share: 0.25 puts
        // the handle at 0.75, where the pointer is. The fill then grows from the right, so its
        // left anchor moves instead of its right one.
        EXPECT_FLOAT_EQ(slider->handleRect->anchorMin().x, reversed ? 1 - share : share);
        EXPECT_FLOAT_EQ(reversed ? slider->fillRect->anchorMin().x : slider->fillRect->anchorMax().x,
                        reversed ? 1 - share : share);

        // A drag carries the value along, and past the end it stays at the end.
        ui.script.MouseDown(2, 0, left + Vector2(200, 0));
        ui.script.MouseMove(3, left + Vector2(380, 0));
        ui.script.MouseMove(4, left + Vector2(600, 0));
        ui.script.MouseUp(5, 0, left + Vector2(600, 0));
        ui.world.Step(4);
        EXPECT_FLOAT_EQ(slider->normalizedValue(), reversed ? 0 : 1);

        slider->interactable = false;
        // A press in the middle would move the value to 0.5 if it were taken, so an unchanged end
        // value shows that it was ignored.
        ui.script.MouseDown(6, 0, left + Vector2(200, 0));
        ui.script.MouseUp(7, 0, left + Vector2(200, 0));
        ui.world.Step(2);
        EXPECT_FLOAT_EQ(slider->normalizedValue(), reversed ? 0 : 1) << "not interactable: the pointer is ignored";
    }
}

// 9 is clamped to 4 and reported once; setting 4 again changes nothing and stays silent. The
// silent setter still updates the value: (3 - 2) / (4 - 2) = 0.5. The slider has no node or world
// here, so setting the value must work without them.
TEST(SliderControl, CodeSetsTheValueWithinTheRange) {
    engine::Slider slider;
    slider.minValue = 2;
    slider.maxValue = 4;
    int changes = 0;
    slider.onValueChanged.AddListener([&changes](float) { ++changes; });
    slider.SetValue(9);
    EXPECT_FLOAT_EQ(slider.value(), 4);
    slider.SetValue(4);
    EXPECT_EQ(changes, 1) << "an unchanged value reports nothing";
    slider.SetValueWithoutNotify(3);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.5f);
    EXPECT_EQ(changes, 1);
}

// Input fields.

TEST(InputFieldEdit, TypedTextReachesTheFocusedFieldUntilTheEditEnds) {
    Ui ui;
    Node* node = Element(ui.canvas, "Field", {{400, 80}});
    auto* field = node->AddComponent<engine::InputField>();
    field->textComponent = Element<engine::Text>(node, "Text", {{400, 80}})->GetComponent<engine::Text>();
    field->placeholder = Element<engine::Text>(node, "Placeholder", {{400, 80}})->GetComponent<engine::Text>();
    field->characterLimit = 4;
    std::vector<std::string> changes;
    std::vector<std::string> ends;
    field->onValueChanged.AddListener([&changes](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.AddListener([&ends](const std::string& t) { ends.push_back(t); });
    engine::Input& input = ui.script.input();

    // Fed while no field has the focus. It must be gone after this frame and not be held back for
    // the field that is focused next.
    input.FeedText("ignored");
    ui.world.Step();
    ui.script.MouseDown(1, 0, kCentre);
    ui.script.MouseUp(2, 0, kCentre);
    ui.world.Step(2);
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->text(), "") << "text typed before the focus is dropped";

    // The tab is a control character and is left out, and the rest of the feed is reported as one
    // change, "12".
    input.FeedText("1\t2");
    ui.world.Step();
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(field->textComponent->text, "12");
    EXPECT_FALSE(field->placeholder->node()->activeSelf());

    ui.script.KeyDown(4, engine::KeyCode::Backspace);
    ui.script.KeyUp(5, engine::KeyCode::Backspace);
    ui.world.Step();
    EXPECT_EQ(field->text(), "1");
    // The field holds "1", so three of the four characters fit and the 5 is cut off. In UTF-8 the
    // é takes two bytes, so a limit counted in bytes would cut one character earlier.
    input.FeedText("é345");
    ui.world.Step();
    EXPECT_EQ(field->text(), "1é34") << "four characters at most";

    ui.script.KeyDown(6, engine::KeyCode::Return);
    ui.script.KeyUp(7, engine::KeyCode::Return);
    ui.world.Step();
    EXPECT_FALSE(field->isFocused());
    // Return ends the edit with the text as it stands and adds no line break to it.
    EXPECT_EQ(ends, std::vector<std::string>{"1é34"});
    input.FeedText("x");
    ui.world.Step();
    EXPECT_EQ(field->text(), "1é34");
    // One entry for each frame that altered the text; focusing, ending the edit and typing without
    // the focus add none.
    EXPECT_EQ(changes, (std::vector<std::string>{"12", "1", "1é34"}));

    // A press elsewhere ends an edit too.
    ui.script.MouseDown(8, 0, kCentre);
    ui.script.MouseUp(9, 0, kCentre);
    // 500 above the centre is outside the 80 high field and meets no other element, so a press on
    // nothing is enough to end the edit.
    ui.script.MouseDown(10, 0, kCentre + Vector2(0, 500));
    ui.world.Step(4);
    EXPECT_FALSE(field->isFocused());
    // The second edit changed no text, yet its end is reported as well.
    EXPECT_EQ(ends.size(), 2u);
}

namespace {

// Offers one operation that takes a string and one that takes nothing, and records the calls, so a
// call bound to the wrong form can be told apart.
class PopupOpener : public engine::Component {
public:
    std::vector<std::string> opened;
    int count = 0;
    void Open(const std::string& name) { opened.push_back(name); }
    void Bump() { ++count; }
};

}  // namespace

// A call's argument decides which form of operation it looks for. "Option_Case" reaches `Open` as
// its parameter, and the call without an argument runs `Bump`. No frames or pointer are needed,
// since the click event is invoked directly.
TEST(PersistentCallArguments, CallsWithAnArgumentReachTheOneParameterOperation) {
    engine::RegisterUiComponents();
    engine::ComponentRegistry::Instance()
        .Register<PopupOpener>("PopupOpener")
        .Method("Open", &PopupOpener::Open)
        .Method("Bump", &PopupOpener::Bump);
    engine::World world;
    engine::SceneLoader loader(world);
    engine::Debug::Capture capture;
    engine::Node* root = loader.LoadFromText(R"({
        "components": [{"type": "PopupOpener"}, {"type": "Button", "fields": {"onClick": [
            {"target": "", "method": "PopupOpener.Open", "argument": "Option_Case"},
            {"target": "", "method": "PopupOpener.Bump"},
            {"target": "", "method": "PopupOpener.Bump", "argument": "3"}]}}]})",
                                             "popup-call", nullptr);
    ASSERT_NE(root, nullptr);
    root->GetComponent<engine::Button>()->onClick.Invoke();
    auto* opener = root->GetComponent<PopupOpener>();
    EXPECT_EQ(opener->opened, std::vector<std::string>{"Option_Case"});
    // A mismatched call is refused with a warning; the argument is not dropped to make the call
    // fit, which would bring the count to 2.
    EXPECT_EQ(opener->count, 1);  // the third call names an argument that Bump does not take
    EXPECT_EQ(capture.Count("no such operation taking an argument", engine::Debug::Level::Warning), 1);
}
