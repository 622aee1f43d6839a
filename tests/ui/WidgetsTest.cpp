/*
 * Drives the interface widgets through scripted frames and checks what they leave behind:
 * positions, sprites, texts, active flags and recorded reports. WidgetWorld supplies the
 * scheduler, input and canvas, and the fixtures build a list, a toggle or the rating prompt on top
 * of it, with listeners or a recording bridge collecting what the widget sends. A test usually
 * builds objects, sets their fields, lets them wake, then calls the widget or steps time and
 * compares. Order matters, because some settings are taken up on waking or at the first frame, and
 * slides and closings advance only while the world steps.
 */
#include "app/RegisterGameComponents.h"
#include "engine/anim/Animator.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "flow/ZelkorAds.h"
#include "flow/ZelkorAdsInstance.h"
#include "flow/ZelkorNative.h"
#include "foundation/Public_Ctrl.h"
#include "platform/headless/ScriptedInput.h"
#include "tests/support/TestWorld.h"
#include "ui/RegisterUiGameComponents.h"
#include "ui/widgets/BasePanel.h"
#include "ui/widgets/ButtonData.h"
#include "ui/widgets/Panel_Ctrl.h"
#include "ui/widgets/RatePanel.h"
#include "ui/widgets/ReverseMaskedImage.h"
#include "ui/widgets/Scroll_Ctrl.h"
#include "ui/widgets/Switch_Ctrl.h"
#include "ui/widgets/Switch_Image.h"
#include "ui/widgets/Switch_Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine::Node;
using engine::RectTransform;
using engine::Vector2;

namespace {

// Step counts in the tests depend on this value: two frames are 0.08 s and four are 0.16 s, which
// fall on either side of the toggle's 0.14 s slide. A longer frame would make the "not there yet"
// checks fail.
constexpr float kFrame = 0.04f;

// A world with a scheduler, scripted input, an event system and a root canvas, stepped in frames of 0.04 s.
class WidgetWorld {
public:
    explicit WidgetWorld(Vector2 screen = {1080, 1920}) : scene(kFrame), input(scene.world(), screen) {
        // Component types are registered before the first AddComponent, and the scheduler node is
        // in place before a test adds a widget that may start a timed task.
        RegisterGameComponents();
        RegisterUiGameComponents();
        world().CreateNode("Public")->AddComponent<Public_Ctrl>();
        world().CreateNode("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = world().CreateNode("Canvas");
        canvas->AddComponent<engine::CanvasScaler>();
        canvas->AddComponent<engine::Canvas>();
        // A first frame, so that tasks started by a test count a frame's time like the game's do.
        scene.Step();
    }

    engine::World& world() { return scene.world(); }
    void Step(int frames = 1) { scene.Step(frames); }
    void StepSeconds(float seconds) { scene.StepSeconds(seconds); }

    // Both anchors are the same point, so the size delta is the element's real size and an
    // anchored position of zero puts its pivot exactly on the anchor. A test that wants a
    // stretched element has to move anchorMax afterwards.
    RectTransform* Element(Node* parent, const std::string& name, Vector2 size, Vector2 anchor = {0.5f, 0.5f},
                           Vector2 pivot = {0.5f, 0.5f}) {
        Node* node = parent->CreateChild(name);
        auto* rect = node->AddComponent<RectTransform>();
        rect->SetAnchorMin(anchor);
        rect->SetAnchorMax(anchor);
        rect->SetPivot(pivot);
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition({0, 0});
        return rect;
    }

    // Declared before input, whose constructor takes this scene's world; members are built in
    // declaration order, so swapping the two would hand over a world that does not exist yet.
    test::TestWorld scene;
    headless::ScriptedInput input;
    Node* canvas = nullptr;
};

// ---- Scrolling list ----

struct Placement {
    // Null in the hide report of an entry that scrolled out, so check it before use.
    Node* item;
    // Not always the row of the entry itself: after a flip forward it is the new first row, so
    // entry 6 of a one-column list is reported with row 1.
    int row;
    // The entry's number in the whole list, not the pool slot. After a Sort from a non-negative
    // first row, the slot is index % pool size.
    int index;
    int column;
};

// A list of `pool` items of 100 x 100 in a 600 x 600 view whose content is 600 wide; rows are 100 apart.
class ListFixture {
public:
    ListFixture(Scroll_Ctrl::Type type, int columns, int pool, int itemCount, bool snake = false) {
        RectTransform* view = world.Element(world.canvas, "View", {600, 600});
        // The view stays inactive until its fields, pool and listeners are set, so the list does
        // not wake half configured. Waking reports no shows of its own: the first test counts
        // exactly six after a single Sort.
        view->node()->SetActive(false);
        const bool vertical = type == Scroll_Ctrl::Type::ScrollDown || type == Scroll_Ctrl::Type::ScrollUp;
        // The edge where entry 0 sits. It serves as anchor and pivot for the content and the items
        // alike, so an item's position is its distance from that edge: downward lists count 0,
        // -100, -200 in y, and ScrollRight counts the same way in x.
        const Vector2 anchor = type == Scroll_Ctrl::Type::ScrollDown    ? Vector2(0.5f, 1)
                               : type == Scroll_Ctrl::Type::ScrollUp    ? Vector2(0.5f, 0)
                               : type == Scroll_Ctrl::Type::ScrollRight ? Vector2(1, 0.5f)
                                                                        : Vector2(0, 0.5f);
        content =
            world.Element(view->node(), "Content", vertical ? Vector2(600, 4000) : Vector2(4000, 600), anchor, anchor);
        scroll = view->node()->AddComponent<engine::ScrollRect>();
        scroll->content = content;
        scroll->viewport = view;
        // Without clamping or inertia the content stays exactly where a test puts it, even before
        // the first row, as at y = -300.
        scroll->movementType = engine::ScrollMovement::Unrestricted;
        scroll->inertia = false;
        list = view->node()->AddComponent<Scroll_Ctrl>();
        list->type = type;
        list->scrollRect = scroll;
        list->columnCount = columns;
        list->itemCount = itemCount;
        list->isLikeSnake = snake;
        for (int i = 0; i < pool; ++i) {
            list->items.push_back(
                world.Element(content->node(), "Item_" + std::to_string(i), {100, 100}, anchor, anchor));
        }
        // An empty pool is a case of its own in the guard test, so the first element is read only
        // when there is one.
        list->Item = list->items.empty() ? nullptr : list->items[0];
        // The listeners hold this fixture's address. Construct it in place; a copy or a moved
        // fixture would have its reports land in the original.
        list->scrollShowEvent.AddListener([this](Node* item, int row, int index, int column) {
            shows.push_back({item, row, index, column});
        });
        list->scrollHideEvent.AddListener([this](Node* item, int row, int index, int column) {
            hides.push_back({item, row, index, column});
        });
        view->node()->SetActive(true);
    }

    Node* Pool(int slot) const { return list->items[static_cast<std::size_t>(slot)]->node(); }
    Vector2 PlaceOf(int slot) const { return list->items[static_cast<std::size_t>(slot)]->anchoredPosition(); }
    // Moves the content and calls FlipOver directly, so no frame has to pass. The zero vector is
    // only a filler argument: the tests expect the row to follow from the content's position.
    void ScrollTo(Vector2 position) {
        content->SetAnchoredPosition(position);
        list->FlipOver(Vector2(0, 0));
    }
    void ClearEvents() {
        shows.clear();
        hides.clear();
    }

    WidgetWorld world;
    RectTransform* content = nullptr;
    engine::ScrollRect* scroll = nullptr;
    Scroll_Ctrl* list = nullptr;
    std::vector<Placement> shows;
    std::vector<Placement> hides;
};

// 250 / 100 gives first row 2, so the six pool items carry entries 2 to 7. With slot = entry % 6
// these land in slots 2, 3, 4, 5, 0, 1, and entry 7 sits at y = -700 in slot 1.
TEST(ScrollCtrlSort, PlacesEveryPoolItemForTheScrollPosition) {
    ListFixture list(Scroll_Ctrl::Type::ScrollDown, 1, 6, 20);
    list.content->SetAnchoredPosition({0, 250});
    list.list->Sort();

    EXPECT_EQ(list.list->selectFlip, 2);
    ASSERT_EQ(list.shows.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        const int entry = 2 + k;
        SCOPED_TRACE(entry);
        EXPECT_EQ(list.shows[static_cast<std::size_t>(k)].item, list.Pool(entry % 6));
        EXPECT_EQ(list.shows[static_cast<std::size_t>(k)].row, entry);
        EXPECT_EQ(list.shows[static_cast<std::size_t>(k)].index, entry);
        EXPECT_EQ(list.shows[static_cast<std::size_t>(k)].column, 0);
        EXPECT_FLOAT_EQ(list.PlaceOf(entry % 6).y, -100.0f * static_cast<float>(entry));
    }
    // Entry 7 is shown by pool item 1.
    EXPECT_FLOAT_EQ(list.PlaceOf(1).y, -700.0f);
    EXPECT_FLOAT_EQ(list.PlaceOf(1).x, 0.0f);
}

// The pool is larger than the list: slots 0 to 3 carry the four entries, while slots 4 and 5 are
// switched off and produce no show report.
TEST(ScrollCtrlSort, HidesPoolItemsPastTheLastEntry) {
    ListFixture list(Scroll_Ctrl::Type::ScrollDown, 1, 6, 4);
    list.list->Sort();

    EXPECT_EQ(list.shows.size(), 4u);
    for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(list.Pool(slot)->activeSelf(), slot < 4) << slot;
    EXPECT_EQ(list.list->activeIndexs, (std::vector<int>{0, 1, 2, 3}));
}

TEST(ScrollCtrlSort, PlacesRowsAlongEachDirection) {
    struct Case {
        Scroll_Ctrl::Type type;
        Vector2 content;
        int firstRow;
        Vector2 placeOfSlot1;  // entry firstRow + 1, pool slot (firstRow + 1) mod 6
    };
    // The content moves against the direction in which the rows run. For ScrollDown, moving it up
    // by 100 makes row 1 the first, so entry 2 is in slot 2 at y = -200; the other cases mirror
    // this on their own axis and sign.
    const Case cases[] = {
        {Scroll_Ctrl::Type::ScrollDown, {0, 100}, 1, {0, -200}},
        {Scroll_Ctrl::Type::ScrollUp, {0, -100}, 1, {0, 200}},
        {Scroll_Ctrl::Type::ScrollRight, {100, 0}, 1, {-200, 0}},
        {Scroll_Ctrl::Type::ScrollLeft, {-100, 0}, 1, {200, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // A new list for each direction, because the anchors and the content's shape are fixed in
        // the constructor.
        ListFixture list(c.type, 1, 6, 20);
        list.content->SetAnchoredPosition(c.content);
        list.list->Sort();
        EXPECT_EQ(list.list->selectFlip, c.firstRow);
        const int slot = (c.firstRow + 1) % 6;
        EXPECT_FLOAT_EQ(list.PlaceOf(slot).x, c.placeOfSlot1.x);
        EXPECT_FLOAT_EQ(list.PlaceOf(slot).y, c.placeOfSlot1.y);
    }
}

TEST(ScrollCtrlSort, SnakeRowsMirrorTheirColumns) {
    ListFixture list(Scroll_Ctrl::Type::ScrollDown, 3, 6, 6, true);
    list.list->Sort();

    // Columns are 600 / 3 = 200 apart; row 0 runs left to right, row 1 right to left.
    const float expectedX[] = {-200, 0, 200, 200, 0, -200};
    // Items are anchored at the top centre, so x is measured from the middle: three columns 200
    // apart are at -200, 0 and 200. Slot 3 holds entry 3, the first of row 1, which the snake
    // order puts at 200 instead of -200.
    for (int slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_FLOAT_EQ(list.PlaceOf(slot).x, expectedX[slot]);
        EXPECT_FLOAT_EQ(list.PlaceOf(slot).y, slot < 3 ? 0.0f : -100.0f);
    }
}

// Sort at position 0 places entries 0 to 5. At 150 the first row is 1 and the window is 1 to 6, so
// only entry 6 is new; it takes slot 0, freed by entry 0, and the other five items stay untouched.
TEST(ScrollCtrlFlipOver, ScrollingForwardOneRowReusesOnePoolRow) {
    ListFixture list(Scroll_Ctrl::Type::ScrollDown, 1, 6, 20);
    list.list->Sort();
    list.ClearEvents();

    list.ScrollTo({0, 150});

    ASSERT_EQ(list.shows.size(), 1u);
    EXPECT_EQ(list.shows[0].item, list.Pool(0));
    EXPECT_EQ(list.shows[0].row, 1) << "reported with the new first row";
    EXPECT_EQ(list.shows[0].index, 6);
    EXPECT_FLOAT_EQ(list.PlaceOf(0).y, -600.0f);
    EXPECT_EQ(list.list->selectFlip, 1);
    // Entry 0 left the placed window.
    ASSERT_EQ(list.hides.size(), 1u);
    // A listener must go by the index here: slot 0, which held entry 0, is the one given to entry
    // 6, and the report carries no item.
    EXPECT_EQ(list.hides[0].item, nullptr);
    EXPECT_EQ(list.hides[0].row, 1);
    EXPECT_EQ(list.hides[0].index, 0);
}

// From row 3 the pool holds entries 3 to 8; at row 1 it must hold 1 to 6. Entries 2 and 1 come in,
// nearest first, taking slots 2 and 1 from entries 8 and 7. Unlike a flip forward, these reports
// carry the entry's own row.
TEST(ScrollCtrlFlipOver, ScrollingBackTwoRowsReusesTwoPoolRows) {
    ListFixture list(Scroll_Ctrl::Type::ScrollDown, 1, 6, 20);
    list.content->SetAnchoredPosition({0, 300});
    list.list->Sort();
    list.ClearEvents();

    list.ScrollTo({0, 150});

    ASSERT_EQ(list.shows.size(), 2u);
    EXPECT_EQ(list.shows[0].item, list.Pool(2));
    EXPECT_EQ(list.shows[0].index, 2);
    EXPECT_EQ(list.shows[0].row, 2);
    EXPECT_EQ(list.shows[1].item, list.Pool(1));
    EXPECT_EQ(list.shows[1].index, 1);
    EXPECT_EQ(list.shows[1].row, 1);
    EXPECT_FLOAT_EQ(list.PlaceOf(1).y, -100.0f);
    EXPECT_EQ(list.list->selectFlip, 1);
}

TEST(ScrollCtrlFlipOver, FollowsTheScrollViewAndIgnoresStandingStill) {
    ListFixture list(Scroll_Ctrl::Type::ScrollDown, 1, 6, 20);
    list.list->Sort();
    list.ClearEvents();

    list.content->SetAnchoredPosition({0, 40});
    // A frame is stepped here instead of calling FlipOver, so the test also covers the link from
    // the scroll view to the list. 40 / 100 is still row 0, while 120 / 100 is row 1 and brings in
    // entry 6.
    list.world.Step();
    EXPECT_TRUE(list.shows.empty()) << "still row 0";

    list.content->SetAnchoredPosition({0, 120});
    list.world.Step();
    ASSERT_EQ(list.shows.size(), 1u) << "the scroll view's movement reaches the list";
    EXPECT_EQ(list.shows[0].index, 6);

    list.ClearEvents();
    // FlipOver leaves the list as it was when the position lies before the start: the first row
    // stays 1. Sort, in contrast, accepts such a position.
    list.ScrollTo({0, -300});
    EXPECT_TRUE(list.shows.empty()) << "before the first row";
    EXPECT_EQ(list.list->selectFlip, 1);
}

TEST(ScrollCtrlFlipOver, AListScrolledBeforeItsStartPicksPoolSlotsThatExist) {
    ListFixture list(Scroll_Ctrl::Type::ScrollDown, 1, 6, 20);
    // -250 / 100 is -2.5, cut toward zero to row -2, so the window is entries -2 to 3. In C++ -2 %
    // 6 is -2, which is no slot; the remainder has to be wrapped to 4, and that of -1 to 5.
    list.content->SetAnchoredPosition({0, -250});
    list.list->Sort();
    EXPECT_EQ(list.list->selectFlip, -2);
    EXPECT_FALSE(list.Pool(4)->activeSelf()) << "entry -2";
    EXPECT_FALSE(list.Pool(5)->activeSelf()) << "entry -1";
    EXPECT_TRUE(list.Pool(0)->activeSelf());
    list.ClearEvents();

    list.ScrollTo({0, 150});

    ASSERT_EQ(list.shows.size(), 1u);
    EXPECT_EQ(list.shows[0].item, list.Pool(4));
    EXPECT_EQ(list.shows[0].index, 6);
    EXPECT_EQ(list.list->selectFlip, 1);
}

// With no columns there is no column width to divide out, and with an empty pool there is no size
// to take a remainder by, so the list has to return before that arithmetic. Position 250 would
// otherwise make the first row 2.
TEST(ScrollCtrlGuards, AListWithoutColumnsOrPartsIgnoresSortAndScrolling) {
    ListFixture noColumns(Scroll_Ctrl::Type::ScrollDown, 0, 6, 20);
    noColumns.list->Sort();
    noColumns.ScrollTo({0, 250});
    EXPECT_TRUE(noColumns.shows.empty());
    EXPECT_EQ(noColumns.list->selectFlip, 0);

    ListFixture noPool(Scroll_Ctrl::Type::ScrollDown, 1, 0, 20);
    noPool.list->Sort();
    noPool.ScrollTo({0, 250});
    EXPECT_TRUE(noPool.shows.empty());

    ListFixture noView(Scroll_Ctrl::Type::ScrollDown, 1, 6, 20);
    // Cleared after the list has woken, so Sort has to check the scroll view at the time of the
    // call.
    noView.list->scrollRect = nullptr;
    noView.list->Sort();
    EXPECT_TRUE(noView.shows.empty());
}

// ---- Switches ----

TEST(SwitchCtrl, SwitchesEveryPartOfItsObjectIncludingInactiveOnes) {
    WidgetWorld world;
    Node* button = world.Element(world.canvas, "Button", {300, 300})->node();
    // Switch_Ctrl gathers its parts when the object becomes active, so the object is kept inactive
    // until the parts and their data exist.
    button->SetActive(false);
    auto* image = button->AddComponent<engine::Image>();
    image->color = {0.2f, 0.3f, 0.4f, 1};
    auto* picture = button->AddComponent<Switch_Image>();
    auto on = std::make_shared<engine::Sprite>();
    auto off = std::make_shared<engine::Sprite>();
    picture->onSpriteData.sprite = on;
    picture->onSpriteData.color = {0, 1, 0, 1};
    picture->offSpriteData.sprite = off;
    picture->offSpriteData.color = engine::Color::Clear();

    Node* label = world.Element(button, "Price", {100, 50})->node();
    label->SetActive(false);
    auto* text = label->AddComponent<engine::Text>();
    text->text = "120";
    auto* words = label->AddComponent<Switch_Text>();
    words->onTextData.color = {1, 1, 1, 1};
    words->offTextData.text = "LOCKED";
    words->offTextData.color = {1, 0, 0, 1};

    auto* control = button->AddComponent<Switch_Ctrl>();
    // Listed by hand before waking. Gathering then adds the picture and reaches this part too,
    // although its label is inactive, but must recognise it: the count is 2, not 3.
    control->switchs.push_back(words);
    button->SetActive(true);

    ASSERT_EQ(control->switchs.size(), 2u) << "a listed part is not added twice";
    EXPECT_EQ(control->switchs[0], words) << "listed parts stay first";

    control->Swich(true);
    EXPECT_EQ(image->sprite, on);
    EXPECT_EQ(image->color, (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(text->text, "120") << "an empty pack text keeps the words";
    EXPECT_EQ(text->color, engine::Color::White());

    control->Swich(false);
    EXPECT_EQ(image->sprite, off);
    // This green was left by Swich(true); it is not the colour the image began with.
    EXPECT_EQ(image->color, (engine::Color{0, 1, 0, 1})) << "a clear pack colour keeps the colour";
    EXPECT_EQ(text->text, "LOCKED");
    EXPECT_EQ(text->color, (engine::Color{1, 0, 0, 1}));
}

TEST(SwitchCtrl, APartWithoutItsGraphicLeavesTheOthersToSwitch) {
    WidgetWorld world;
    Node* bare = world.Element(world.canvas, "Bare", {10, 10})->node();
    bare->SetActive(false);
    auto* image = bare->AddComponent<engine::Image>();
    // This node has no Text for the part to write to. It is gathered all the same, and switching
    // it must not stop the loop before the image gets its colour.
    bare->AddComponent<Switch_Text>()->onTextData.text = "on";
    bare->AddComponent<Switch_Image>()->onSpriteData.color = {1, 0, 0, 1};
    auto* control = bare->AddComponent<Switch_Ctrl>();
    bare->SetActive(true);
    ASSERT_EQ(control->switchs.size(), 2u);
    control->Swich(true);
    EXPECT_EQ(image->color, (engine::Color{1, 0, 0, 1}));
}

// ---- Toggle and press effect ----

class ToggleFixture : public ::testing::Test {
protected:
    ToggleFixture() {
        Node* node = world.Element(world.canvas, "Toggle", {200, 80})->node();
        slider = node->AddComponent<engine::Slider>();
        button = node->AddComponent<engine::Button>();
        image = node->AddComponent<engine::Image>();
        toggle = node->AddComponent<ButtonData>();
        toggle->image = image;
        toggle->onSprite = on;
        toggle->offSprite = off;
        // Records the state sent with each report, so a test can check both how many came and in
        // which order.
        toggle->ClickEvent.AddListener([this](bool state) { clicks.push_back(state); });
    }

    WidgetWorld world;
    engine::Slider* slider = nullptr;
    engine::Button* button = nullptr;
    engine::Image* image = nullptr;
    ButtonData* toggle = nullptr;
    // The default initialisers run before the constructor's body, so both sprites exist when the
    // body hands them to the toggle.
    engine::SpriteRef on = std::make_shared<engine::Sprite>();
    engine::SpriteRef off = std::make_shared<engine::Sprite>();
    std::vector<bool> clicks;
};

// The state, the sprite and the report change within the call; only the knob takes time. After
// 0.08 s it is partway along the 0.14 s slide, and after 0.16 s it rests exactly on the end value.
TEST_F(ToggleFixture, FlippingSlidesTheKnobOverFourteenHundredthsAndReports) {
    toggle->ChangeSliderOnOff();
    EXPECT_TRUE(toggle->OnOff());
    EXPECT_EQ(image->sprite, on);
    EXPECT_EQ(clicks, (std::vector<bool>{true}));
    world.Step(2);
    EXPECT_GT(slider->value(), 0.0f);
    EXPECT_LT(slider->value(), 1.0f) << "not there yet after 0.08 s";
    world.Step(2);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);

    toggle->ChangeSliderOnOff();
    EXPECT_EQ(image->sprite, off);
    EXPECT_EQ(clicks, (std::vector<bool>{true, false}));
    world.Step(4);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
}

TEST_F(ToggleFixture, APerformanceDoesNotReportAndKeepsPaceWhilePaused) {
    world.world().SetTimeScale(0);
    // The second argument marks a performance: the knob moves but ClickEvent stays silent. The
    // time scale is 0, so a slide driven by game time would never leave its start.
    toggle->SliderOnOff(true, true);
    EXPECT_TRUE(clicks.empty());
    world.Step(4);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f) << "the slide counts real time while the game is paused";
}

TEST_F(ToggleFixture, PressScaleRunsUnlessTheButtonIsDisabled) {
    toggle->SizeAnime(0.8f);
    world.Step();
    const float midway = toggle->node()->localScale().x;
    EXPECT_LT(midway, 1.0f);
    EXPECT_GT(midway, 0.8f);
    // Called while the shrink to 0.8 is still running. If the old animation kept going, the two
    // would fight over the scale and it might not settle on 1.2.
    toggle->SizeAnime(1.2f);
    world.Step(5);
    EXPECT_FLOAT_EQ(toggle->node()->localScale().y, 1.2f) << "a newer call replaces the running one";

    // A disabled button ignores the new target, so the scale stays at 1.2. The checks read x, y
    // and z in turn, which also shows that the three axes change together.
    button->interactable = false;
    toggle->SizeAnime(0.5f);
    world.Step(5);
    EXPECT_FLOAT_EQ(toggle->node()->localScale().z, 1.2f);
}

TEST(ButtonDataGuards, AToggleWithoutSliderIgnoresIt) {
    WidgetWorld world;
    auto* toggle = world.Element(world.canvas, "Plain", {10, 10})->node()->AddComponent<ButtonData>();
    int clicks = 0;
    toggle->ClickEvent.AddListener([&clicks](bool) { ++clicks; });
    // The second argument is false, so this call would normally report; without a slider it
    // returns before changing the state or raising the event. Click needs no slider and still
    // reports.
    toggle->SliderOnOff(true, false);
    EXPECT_FALSE(toggle->OnOff());
    EXPECT_EQ(clicks, 0);
    toggle->Click();
    EXPECT_EQ(clicks, 1);
}

// ---- Panel switcher ----

TEST(PanelCtrl, OpensClosesAndTogglesItsPanel) {
    WidgetWorld world;
    Node* panel = world.Element(world.canvas, "Panel", {10, 10})->node();
    Node* own = world.Element(world.canvas, "Own", {10, 10})->node();
    auto* control = world.Element(world.canvas, "Control", {10, 10})->node()->AddComponent<Panel_Ctrl>();
    control->Panel = panel;
    control->activeState = false;
    auto* self = own->AddComponent<Panel_Ctrl>();
    // activeState is applied when the component starts, not when it is added, so a frame has to
    // pass before the panel is hidden.
    world.Step();
    EXPECT_FALSE(panel->activeSelf()) << "applied when it starts";
    EXPECT_TRUE(own->activeSelf()) << "its own object when no panel is set";

    control->Open();
    EXPECT_TRUE(panel->activeSelf());
    // Change inverts activeState and applies the result: Open left it true, so the first call
    // hides the panel and the second shows it again.
    control->Change();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(control->activeState);
    control->Change();
    EXPECT_TRUE(panel->activeSelf());
    control->Cloase();
    EXPECT_FALSE(panel->activeSelf());
    // With no Panel set the control acts on its own node, so closing it switches off the object it
    // sits on.
    self->Cloase();
    EXPECT_FALSE(own->activeSelf());
}

// ---- Panels with an opening and a closing ----

TEST(BasePanel, WithoutAnimatorAChoiceRunsAtOnceAndOnlyOnce) {
    WidgetWorld world;
    auto* panel = world.Element(world.canvas, "Panel", {10, 10})->node()->AddComponent<BasePanel>();
    int runs = 0;
    // NextFunction raises isEnd and, with no animator to wait for, runs the function before
    // returning. The flag stays up afterwards and blocks further choices until OnBackPanel lowers
    // it.
    panel->NextFunction([&runs] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(panel->isEnd);
    panel->NextFunction([&runs] { ++runs; });
    EXPECT_EQ(runs, 1) << "ignored while a choice is under way";
    panel->OnBackPanel();
    panel->NextFunction([&runs] { ++runs; });
    EXPECT_EQ(runs, 2);
}

TEST(BasePanel, ATallScreenLowersTheTopEdge) {
    struct Case {
        Vector2 screen;
        float top;
    };
    // The heights are 1.78, 2.22 and exactly 2 times the width. The last case fixes a ratio of 2
    // as already tall, and the equal results show that the inset is a constant 20, not one that
    // grows with the height.
    for (const Case& c : {Case{{1080, 1920}, 0}, Case{{1080, 2400}, -20}, Case{{1080, 2160}, -20}}) {
        WidgetWorld world(c.screen);
        // A zero size with anchors at opposite corners fills the parent with no margins, so
        // offsetMax().y starts at 0 and then shows only what the panel itself moved.
        RectTransform* rect = world.Element(world.canvas, "Panel", {0, 0}, {0, 0});
        rect->SetAnchorMax({1, 1});
        rect->node()->AddComponent<BasePanel>();
        world.Step();
        EXPECT_FLOAT_EQ(rect->offsetMax().y, c.top) << c.screen.y;
    }
}

// The shipped rating prompt under the canvas, with the services bridge that records what it is sent.
class RatePanelFixture : public ::testing::Test {
protected:
    RatePanelFixture() {
        // The bridge exists before the prompt is loaded, so whatever the prompt sends is recorded
        // from the start.
        bridge = world.world().CreateNode("Services")->AddComponent<ZelkorAdsInstance>();
        engine::SceneLoader loader(world.world());
        root = loader.Load("ui/panels/RatePanel", world.canvas);
        // A constructor cannot end the test with a fatal assertion, so a failed load leaves panel
        // null and the tests begin by asserting it.
        if (!root) {
            ADD_FAILURE() << "ui/panels/RatePanel did not load";
            return;
        }
        panel = root->GetComponent<RatePanel>();
        root->SetActive(true);
        world.Step();
    }

    // Copies the record in sending order, so a comparison checks the sequence of commands as well
    // as their content.
    std::vector<engine::NativeBridge::Command> Commands() {
        const auto& kept = bridge->bridge().commands();
        return {kept.begin(), kept.end()};
    }
    // A star counts as lit when it shows the very same sprite object as yellowStar; an
    // equal-looking copy would not count.
    int Lit() const {
        int lit = 0;
        for (engine::Image* star : panel->starList) lit += star->sprite == panel->yellowStar ? 1 : 0;
        return lit;
    }
    engine::Image* Star(int i) const { return panel->starList[static_cast<std::size_t>(i)]; }

    using Command = engine::NativeBridge::Command;
    static Command Ads(std::string text) {
        return {engine::NativeBridge::Door::Ads, ZelkorAds::ZA_ADD_UM_EVENT, std::move(text)};
    }
    static Command Rate() { return {engine::NativeBridge::Door::Native, ZelkorNative::ZN_SHOWRATE, ""}; }

    WidgetWorld world;
    ZelkorAdsInstance* bridge = nullptr;
    Node* root = nullptr;
    RatePanel* panel = nullptr;
};

TEST_F(RatePanelFixture, ThreeStarsOnAndroidThankThePlayerAndKeepThePanel) {
    ASSERT_TRUE(panel);
    panel->isAndroid = true;
    // Stars are indexed from 0, so this is the third one. Pressing its button, where other tests
    // call OnStar, also checks how the loaded prefab connects the two.
    Star(2)->node()->GetComponent<engine::Button>()->Press();

    EXPECT_EQ(Lit(), 3);
    EXPECT_NE(Star(3)->sprite, panel->yellowStar);
    EXPECT_EQ(Commands(), (std::vector<Command>{Ads("star3")}));
    EXPECT_TRUE(panel->isEnd);
    EXPECT_EQ(panel->switchAnim->GetInteger("AnimState"), 2);
    world.StepSeconds(0.8f);
    EXPECT_TRUE(root->activeSelf()) << "the thank-you state plays on the panel";

    Star(4)->node()->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(Commands().size(), 1u) << "no second choice while the first is under way";

    // The end of the thank-you state closes the panel, and the store is not opened.
    world.StepSeconds(1.2f);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(Commands(), (std::vector<Command>{Ads("star3")}));
}

TEST_F(RatePanelFixture, FiveStarsOnAndroidOpenTheRatingPageAfterTheClosing) {
    ASSERT_TRUE(panel);
    panel->isAndroid = true;
    panel->OnStar(Star(4));
    EXPECT_EQ(Lit(), 5);
    EXPECT_EQ(Commands(), (std::vector<Command>{Ads("star5")}));

    // The star has already raised isEnd, so this call must neither restart the closing nor replace
    // the function waiting to open the rating page.
    panel->OnClose();
    world.StepSeconds(0.16f);
    EXPECT_TRUE(root->activeSelf()) << "the closing has not played yet";
    EXPECT_EQ(panel->switchAnim->GetInteger("AnimState"), panel->PANEL_OUT);
    // 0.16 + 0.32 = 0.48 s, or twelve frames. The rating command is expected only now, after the
    // star's event, as it waits for the closing to finish.
    world.StepSeconds(0.32f);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(Commands(), (std::vector<Command>{Ads("star5"), Rate()})) << "the close during the closing is ignored";
}

TEST_F(RatePanelFixture, AnyNumberOfStarsElsewhereOpensTheRatingPage) {
    ASSERT_TRUE(panel);
    panel->isAndroid = false;
    // The second star, a low rating that still leads to the rating page when isAndroid is false.
    // 0.6 s is fifteen frames, enough for the whole closing.
    panel->OnStar(Star(1));
    world.StepSeconds(0.6f);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(Lit(), 2);
    EXPECT_EQ(Commands(), (std::vector<Command>{Ads("star2"), Rate()}));

    // Activation alone resets the flag and the animator state; no frame is stepped before the
    // checks.
    root->SetActive(true);
    EXPECT_FALSE(panel->isEnd) << "showing the panel again takes choices again";
    EXPECT_EQ(panel->switchAnim->GetInteger("AnimState"), panel->PANEL_IN);
}

TEST_F(RatePanelFixture, ClosingHidesThePanelAlsoWhileTheGameIsPaused) {
    ASSERT_TRUE(panel);
    // With game time stopped, the panel can only disappear if the closing counts real time: it is
    // still there at 0.2 s and gone by 0.6 s. Closing without a star sends no command.
    world.world().SetTimeScale(0);
    root->Find("Window/Close_Button")->GetComponent<engine::Button>()->Press();
    EXPECT_TRUE(panel->isEnd);
    world.StepSeconds(0.2f);
    EXPECT_TRUE(root->activeSelf());
    world.StepSeconds(0.4f);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_TRUE(Commands().empty());
}

TEST_F(RatePanelFixture, HidingThePanelDropsAClosingUnderWay) {
    ASSERT_TRUE(panel);
    panel->OnClose();
    // Hidden and shown again within one frame. The wait started by OnClose has to be cancelled on
    // hiding, or it would switch off the newly shown panel during the second that follows.
    root->SetActive(false);
    root->SetActive(true);
    world.StepSeconds(1.0f);
    EXPECT_TRUE(root->activeSelf()) << "the old closing belonged to the panel as it was shown before";
}

// ---- Images ----

TEST(ReverseMaskedImage, DrawsThroughTheStencilOfTheMasksAboveIt) {
    WidgetWorld world;
    Node* outer = world.Element(world.canvas, "Outer", {800, 800})->node();
    outer->AddComponent<engine::ReverseMask>();
    Node* inner = world.Element(outer, "Inner", {600, 600})->node();
    inner->AddComponent<engine::Mask>();
    auto* masked = world.Element(inner, "Masked", {100, 100})->node()->AddComponent<ReverseMaskedImage>();
    auto base = std::make_shared<engine::Material>("Base");
    masked->material = base;

    // Two masks above the image give depth 2, so the reference and read mask are (1 << 2) - 1 = 3:
    // pixels pass where both mask bits are set. The write mask of 0 leaves the stencil unchanged,
    // and the values go on a separate material, not on base.
    engine::MaterialRef drawn = masked->materialForRendering();
    ASSERT_TRUE(drawn);
    EXPECT_NE(drawn, base);
    EXPECT_EQ(masked->stencilValue(), 2);
    EXPECT_FLOAT_EQ(drawn->GetFloat("_Stencil"), 3);
    EXPECT_FLOAT_EQ(drawn->GetFloat("_StencilReadMask"), 3);
    EXPECT_FLOAT_EQ(drawn->GetFloat("_StencilWriteMask"), 0);
    EXPECT_FLOAT_EQ(drawn->GetFloat("_StencilComp"), ReverseMaskedImage::kCompareEqual);
    EXPECT_FLOAT_EQ(drawn->GetFloat("_StencilOp"), ReverseMaskedImage::kStencilOpKeep);
    EXPECT_FLOAT_EQ(drawn->GetFloat("_ColorMask"), ReverseMaskedImage::kColorWriteAll);
    EXPECT_EQ(masked->materialForRendering(), drawn) << "kept while nothing changed";

    masked->maskable = false;
    // The drawn material is cached, so a change of maskable or an added mask has to be followed by
    // RecalculateMasking before the next read.
    masked->RecalculateMasking();
    EXPECT_EQ(masked->materialForRendering(), base) << "not maskable: depth 0";

    masked->maskable = true;
    masked->node()->AddComponent<engine::Mask>();
    masked->RecalculateMasking();
    EXPECT_EQ(masked->materialForRendering(), base) << "its own mask draws the stencil";

    auto* plain = world.Element(world.canvas, "Plain", {100, 100})->node()->AddComponent<ReverseMaskedImage>();
    EXPECT_EQ(plain->materialForRendering(), nullptr) << "under no mask: the default material";
}

TEST(ReverseMaskedImage, TakesPointersOnlyOutsideTheHoleOfItsReverseMask) {
    WidgetWorld world;
    // The canvas lays out a 1080 x 1920 screen in pixels: the hole is 200 x 200 at the centre.
    Node* hole = world.Element(world.canvas, "Hole", {200, 200})->node();
    hole->AddComponent<engine::ReverseMask>();
    // The overlay is a child of the hole but far larger, covering the whole screen, so only the
    // reverse mask can keep a pointer from hitting it.
    RectTransform* overlay = world.Element(hole, "Overlay", {1080, 1920});
    auto* image = overlay->node()->AddComponent<ReverseMaskedImage>();
    // One frame is stepped before casting, so the new elements are in place when the points are
    // tested.
    world.Step();
    auto* events = world.world().GetService<engine::EventSystem>();
    ASSERT_TRUE(events);

    struct Case {
        Vector2 point;
        bool hit;
    };
    // The hole spans x 440 to 640 and y 860 to 1060. (600, 1020) is inside near a corner, while
    // (540, 1200) is within its width but above it, so both axes must be tested. A point in the
    // hole hits nothing.
    for (const Case& c :
         {Case{{540, 960}, false}, Case{{600, 1020}, false}, Case{{100, 100}, true}, Case{{540, 1200}, true}}) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(events->Raycast(c.point), c.hit ? image : nullptr);
    }
}

}  // namespace
