/*
 * Covers the base of the UI manager: its canvas scaling and static instance, the lookup of
 * elements, colours and sprites by name, the reading of JSON table fragments, and the shipped
 * panels. The first groups of tests pass an empty list to InterfaceWorld and so start from a
 * manager without groups, which they fill by hand or through ApplyInterfaceTable. Fragments write
 * into the manager's sundries, curves and node fields, and the lookups read from there. The last
 * group builds the world with its defaults and checks that the shipped tables lead to nodes with
 * the components the displays need.
 */
#include "engine/render/ParticleSystem.h"
#include "engine/resources/Resources.h"
#include "tests/ui/UiManagerTestSupport.h"
#include "ui/InterfaceTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Node;
using engine::Vector2;
using ui_test::InterfaceWorld;

// ---- Creation ----

TEST(UiManagerCreation, StoresItselfAndMakesTheCanvas1080UnitsWideOnEveryScreen) {
    struct Case {
        Vector2 screen;
        float scaleFactor;
        float canvasRate;
    };
    // The canvas scales by width alone: 720 / 1080 = 0.667 pixels a unit and 1080 / 720 = 1.5
    // units a pixel. The tall 1440 x 3040 screen gives 1440 / 1080 and 0.75, its height playing no
    // part.
    const std::vector<Case> cases = {
        {{1080, 1920}, 1, 1},
        {{720, 1280}, 720.0f / 1080, 1.5f},
        {{1440, 3040}, 1440.0f / 1080, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << " x " << c.screen.y);
        InterfaceWorld game(c.screen, {});
        ASSERT_EQ(UiManager::instance, game.ui);
        ASSERT_EQ(game.ui->canvas, game.root->GetComponent<engine::Canvas>());
        ASSERT_EQ(game.ui->canvasScaler, game.root->GetComponent<engine::CanvasScaler>());
        EXPECT_NEAR(game.ui->canvas->scaleFactor(), c.scaleFactor, 1e-5f);
        EXPECT_NEAR(game.root->GetComponent<engine::RectTransform>()->rect().width(), 1080, 0.01f);
        EXPECT_NEAR(game.ui->canvasRate(), c.canvasRate, 1e-5f);
    }
}

TEST(UiManagerCreation, DestroyingTheManagerClearsTheInstance) {
    InterfaceWorld game({1080, 1920}, {});
    // The manager goes with the root, and its static pointer must not outlive it, or later code
    // would reach a destroyed object.
    game.world().Destroy(game.root);
    EXPECT_EQ(UiManager::instance, nullptr);
}

// ---- Element lookup ----

class ElementLookup : public testing::Test {
protected:
    // Builds Panel_A with two children, Case and Other_Case, each holding a node called Text. Only
    // the second of these has a Text component, which lets the tests tell a match by name from a
    // match by component.
    ElementLookup() : game({1080, 1920}, {}) {
        panel = game.world().CreateNode("Panel_A", game.root);
        Node* first = game.world().CreateNode("Case", panel);
        game.world().CreateNode("Text", first);
        Node* second = game.world().CreateNode("Other_Case", panel);
        named = game.world().CreateNode("Text", second);
        named->AddComponent<engine::RectTransform>();
        named->AddComponent<engine::Text>();
        ObjectGroup group;
        group.Name = "Group";
        group.objectPacks.emplace_back("Panel", panel);
        // A name that is listed but has no object, to compare with a name that is not listed at
        // all.
        group.objectPacks.emplace_back("Nothing", nullptr);
        game.ui->sundries.objectTeam.objectGroups.push_back(group);
        game.ui->sundries.colorGroup.colorPacks.push_back({"red", {1, 0, 0, 1}});
    }

    InterfaceWorld game;
    Node* panel = nullptr;
    Node* named = nullptr;
};

TEST_F(ElementLookup, FindsElementsAndChildrenByNameAndYieldsNothingForMissingNames) {
    EXPECT_EQ(game.ui->Element("Group", "Panel"), panel);
    EXPECT_EQ(game.ui->Element("Group", "Missing"), nullptr);
    EXPECT_EQ(game.ui->Element("Missing", "Panel"), nullptr);
    EXPECT_EQ(game.ui->Element("Group", "Nothing"), nullptr);
    EXPECT_EQ(game.ui->ElementAs<engine::Text>("Group", "Panel"), nullptr);

    // The first "Text" depth first, or the first under a named ancestor.
    EXPECT_EQ(game.ui->Child("Group", "Panel", "Text"), panel->GetChild(0)->GetChild(0));
    // The fourth argument narrows the search to the nodes below that ancestor.
    EXPECT_EQ(game.ui->Child("Group", "Panel", "Text", "Other_Case"), named);
    EXPECT_EQ(game.ui->ChildAs<engine::Text>("Group", "Panel", "Text", "Other_Case"),
              named->GetComponent<engine::Text>());
    // The search settles on the first node of that name, which has no Text component, and does not
    // go on to the second one that has.
    EXPECT_EQ(game.ui->ChildAs<engine::Text>("Group", "Panel", "Text"), nullptr);
    EXPECT_EQ(game.ui->Child("Group", "Panel", "Missing"), nullptr);
    EXPECT_EQ(game.ui->Child("Group", "Missing", "Text"), nullptr);
}

TEST_F(ElementLookup, ColoursDefaultToWhiteAndMissingSpritesToNone) {
    EXPECT_EQ(game.ui->Colour("red"), (engine::Color{1, 0, 0, 1}));
    // Names are compared with their letter case. An unknown name gives white, so the caller cannot
    // tell it from an entry that is white.
    EXPECT_EQ(game.ui->Colour("Red"), engine::Color::White());
    EXPECT_EQ(game.ui->Sprite("RoundLevelPointCase", "On"), nullptr);
}

// ---- Table fragments ----

class TableFragments : public testing::Test {
protected:
    // Two panels alike, each with a Ring that carries an Image and a Plain node that has none, so
    // a path can succeed or can reach a node without the component.
    TableFragments() : game({1080, 1920}, {}) {
        for (const char* name : {"Panel_A", "Panel_B"}) {
            Node* panel = game.world().CreateNode(name, game.root);
            panel->AddComponent<engine::RectTransform>();
            Node* image = game.world().CreateNode("Ring", panel);
            image->AddComponent<engine::RectTransform>();
            image->AddComponent<engine::Image>();
            game.world().CreateNode("Plain", panel);
        }
    }

    // Runs one fragment against the manager. The result tells whether the text was usable as a
    // whole; single bad entries do not make it false.
    bool Apply(const std::string& text) { return ApplyInterfaceTable(*game.ui, *game.root, text, "test fragment"); }

    InterfaceWorld game;
};

TEST_F(TableFragments, MergeGroupsOfTheSameNameAcrossPanels) {
    // An empty path stands for the panel itself. The second fragment adds to the group Panel and
    // repeats the name Panel_A with another path, which must not replace the first.
    ASSERT_TRUE(Apply(R"({"panel": "Panel_A", "groups": [
        {"groupName": "Panel", "items": [{"name": "Panel_A", "path": ""}]},
        {"groupName": "Panel_A", "items": [{"name": "Ring", "path": "Ring"}]}]})"));
    ASSERT_TRUE(Apply(R"({"panel": "Panel_B", "groups": [
        {"groupName": "Panel", "items": [{"name": "Panel_B", "path": ""}, {"name": "Panel_A", "path": "Ring"}]}]})"));

    const ObjectGroup* panels = game.ui->sundries.objectTeam.GetObjectGroup("Panel");
    ASSERT_NE(panels, nullptr);
    ASSERT_EQ(panels->objectPacks.size(), 2u);
    // The repeated name is skipped: the first entry keeps its object.
    EXPECT_EQ(game.ui->Element("Panel", "Panel_A"), game.root->Find("Panel_A"));
    EXPECT_EQ(game.ui->Element("Panel", "Panel_B"), game.root->Find("Panel_B"));
    EXPECT_EQ(game.ui->Element("Panel_A", "Ring"), game.root->Find("Panel_A/Ring"));
    // Panel and Panel_A: the second fragment opened no third group.
    EXPECT_EQ(game.ui->sundries.objectTeam.objectGroups.size(), 2u);
}

TEST_F(TableFragments, SkipUnusableEntriesAndKeepTheRest) {
    // The items include a path to nowhere, an entry without a path and one that is not an object,
    // followed by a group without a name. The colours include a repeat, an unreadable value and an
    // entry without a name.
    ASSERT_TRUE(Apply(R"({"panel": "Panel_A", "groups": [
        {"groupName": "G", "items": [{"name": "Lost", "path": "No/Such"}, {"name": "Ring", "path": "Ring"},
                                     {"name": "NoPath"}, 7]},
        {"items": []}],
        "colors": [{"name": "red", "color": "#FF000080"}, {"name": "red", "color": "#00FF00"},
                   {"name": "bad", "color": "green"}, {"color": "#FFFFFF"}]})"));
    const ObjectGroup* group = game.ui->sundries.objectTeam.GetObjectGroup("G");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->objectPacks.size(), 1u);
    EXPECT_EQ(group->objectPacks[0].Name, "Ring");
    // The first red wins over the green value that repeats its name. The last two digits are the
    // alpha: 80 in hex is 128, so 128 / 255, or about 0.5.
    EXPECT_EQ(game.ui->Colour("red"), (engine::Color{1, 0, 0, 128.0f / 255}));
    // A colour that cannot be read keeps the default of its entry.
    EXPECT_EQ(game.ui->Colour("bad"), engine::Color::White());
    // Colour gives white for a missing name too, so it is this count that proves bad was kept: red
    // and bad, without the repeat and the nameless entry.
    EXPECT_EQ(game.ui->sundries.colorGroup.colorPacks.size(), 2u);
}

TEST_F(TableFragments, RefuseTextThatIsNotAFragmentAndAMissingPanel) {
    EXPECT_FALSE(Apply("not json"));
    EXPECT_FALSE(Apply("[1, 2]"));
    // The JSON itself is well formed here, but no panel of that name stands under the root, so its
    // paths have nothing to start from.
    EXPECT_FALSE(
        Apply(R"({"panel": "Panel_C", "groups": [{"groupName": "G", "items": [{"name": "x", "path": ""}]}]})"));
    EXPECT_FALSE(Apply(R"({"panel": 3})"));
    // A refused fragment leaves nothing behind, not even the group it names.
    EXPECT_TRUE(game.ui->sundries.objectTeam.objectGroups.empty());
    // Loading by name reports failure the same way, with false, for a name without a table and for
    // a path that climbs out with two dots.
    EXPECT_FALSE(LoadInterfaceTable(*game.ui, *game.root, "ui/tables/No_Such_Panel"));
    EXPECT_FALSE(LoadInterfaceTable(*game.ui, *game.root, "../outside"));
}

TEST_F(TableFragments, BindTheManagersNodeAndComponentFieldsOnly) {
    // The entries take different ways: the panel itself, a node with the right component, one
    // without it, a path to nowhere, two fields holding plain values and a name that is no field.
    // The call still succeeds.
    ASSERT_TRUE(Apply(R"({"panel": "Panel_B", "managerFields": {
        "handCircleCase": "", "handCircleProgress": "Ring", "handCircleHandle": "Plain",
        "handLineCase": "No/Such", "tableFragments": "Ring", "sundries": "Ring", "notAField": "Ring"}})"));
    EXPECT_EQ(game.ui->handCircleCase, game.root->Find("Panel_B"));
    EXPECT_EQ(game.ui->handCircleProgress, game.root->Find("Panel_B/Ring")->GetComponent<engine::Image>());
    // A node without the field's component, or a path that does not exist, leaves the field empty.
    EXPECT_EQ(game.ui->handCircleHandle, nullptr);
    EXPECT_EQ(game.ui->handLineCase, nullptr);
    // Plain values are not set from a fragment.
    EXPECT_TRUE(game.ui->tableFragments.empty());
    EXPECT_TRUE(game.ui->sundries.objectTeam.objectGroups.empty());
}

TEST_F(TableFragments, ReadSpritesAndCurves) {
    // A sprite is written either as an object with name and size or as a bare name. Repeated names
    // lose to the first, and the sprite without a group is dropped.
    ASSERT_TRUE(Apply(R"({"sprites": [
            {"group": "Points", "name": "On", "sprite": {"name": "ui/sprites/point_on", "size": [96, 96]}},
            {"group": "Points", "name": "Off", "sprite": "ui/sprites/point_off"},
            {"group": "Points", "name": "On", "sprite": "ui/sprites/other"},
            {"name": "Lost", "sprite": "x"}],
        "curves": [{"name": "Rise", "curve": {"keys": [[0, 0], [1, 2]]}},
                   {"name": "Rise", "curve": {"keys": []}}]})"));
    ASSERT_NE(game.ui->Sprite("Points", "On"), nullptr);
    EXPECT_EQ(game.ui->Sprite("Points", "On")->name, "ui/sprites/point_on");
    EXPECT_EQ(game.ui->Sprite("Points", "On")->size, Vector2(96, 96));
    ASSERT_NE(game.ui->Sprite("Points", "Off"), nullptr);
    EXPECT_EQ(game.ui->Sprite("Points", "Off")->texture, "ui/sprites/point_off");
    EXPECT_EQ(game.ui->sundries.spriteTeam.spriteGroups.size(), 1u);
    ASSERT_NE(game.ui->curves.Get("Rise"), nullptr);
    // The first Rise ends at 2. The second has no keys and must neither replace it nor add to the
    // count below.
    EXPECT_FLOAT_EQ(game.ui->curves.Get("Rise")->Evaluate(1), 2);
    EXPECT_EQ(game.ui->curves.curvePacks.size(), 1u);
}

// ---- The shipped panels ----

// Every element, child, sprite and colour that the force meter, the round bars and the top displays ask for,
// with the component the code uses there.
TEST(ShippedPanels, HoldEveryElementTheMeterAndRoundDisplaysAskFor) {
    // Built without arguments, the world comes with the shipped panels loaded.
    InterfaceWorld game;
    enum class Kind { Node, Rect, Image, Text, Particle };
    // One lookup as the displays make it: an element, a child of it, or a child below a named
    // ancestor, with the component that must be found there.
    struct Need {
        const char* group;
        const char* item;
        const char* child;   // nullptr: the element itself
        const char* father;  // nullptr: first match
        Kind kind;
    };
    const std::vector<Need> needs = {
        {"Panel", "Game_Panel", nullptr, nullptr, Kind::Rect},
        {"Panel", "Top_Panel", nullptr, nullptr, Kind::Rect},
        {"Game_Panel", "Force_Progress", nullptr, nullptr, Kind::Rect},
        {"Game_Panel", "Force_Progress", "MaxValue_Case", nullptr, Kind::Rect},
        {"Game_Panel", "Force_Progress", "Text", "MaxValue_Case", Kind::Text},
        {"Game_Panel", "Force_Progress", "Progress_Image", nullptr, Kind::Image},
        {"Game_Panel", "Force_Progress", "Arrow_Case", nullptr, Kind::Rect},
        {"Game_Panel", "Force_Progress", "Score_Text", nullptr, Kind::Text},
        {"Game_Panel", "Force_Progress", "InitValue_Case", nullptr, Kind::Node},
        {"Game_Panel", "Force_Progress", "ExpLogo_Image", nullptr, Kind::Rect},
        {"Game_Panel", "Hp_Progress", nullptr, nullptr, Kind::Rect},
        {"Game_Panel", "Hp_Progress", "HpProgress_Image", nullptr, Kind::Image},
        {"Game_Panel", "Hp_Progress", "ViceHpProgress_Image", nullptr, Kind::Image},
        {"Game_Panel", "Hp_Progress", "HpRate_Text", nullptr, Kind::Text},
        {"Prefab", "Hint_Text", nullptr, nullptr, Kind::Text},
        {"Game_Panel", "RoundLevel_Case", nullptr, nullptr, Kind::Rect},
        {"Game_Panel", "RoundLevel_Case", "CurrentRoundPoint_Case", nullptr, Kind::Rect},
        {"Game_Panel", "RoundLevel_Case", "Text", "CurrentRoundPoint_Case", Kind::Text},
        {"Game_Panel", "RoundLevel_Case", "NextRoundPoint_Case", nullptr, Kind::Image},
        {"Game_Panel", "RoundLevel_Case", "Text", "NextRoundPoint_Case", Kind::Text},
        {"Game_Panel", "RoundLevel_Case", "Progress_Image", nullptr, Kind::Image},
        {"Game_Panel", "RoundLevel_Case_1", nullptr, nullptr, Kind::Rect},
        {"Game_Panel", "RoundLevel_Case_1", "Progress_Image", "Round_Progress_0", Kind::Image},
        {"Game_Panel", "RoundLevel_Case_1", "Progress_Image", "Round_Progress_1", Kind::Image},
        {"Game_Panel", "RoundLevel_Case_1", "Progress_Image", "Round_Progress_2", Kind::Image},
        {"Game_Panel", "RoundLevel_Case_1", "RoundPoint_1_Case", nullptr, Kind::Image},
        {"Game_Panel", "RoundLevel_Case_1", "RoundPoint_2_Case", nullptr, Kind::Image},
        {"Game_Panel", "RoundLevel_Case_1", "RoundPoint_3_Case", nullptr, Kind::Image},
        {"Game_Panel", "RoundLevel_Case_1", "Text", "RoundPoint_3_Case", Kind::Text},
        {"Prefab", "RoundPoint_Case", nullptr, nullptr, Kind::Rect},
        {"Game_Panel", "Round_Case", nullptr, nullptr, Kind::Rect},
        {"Game_Panel", "Round_Case", "RoundPoint_Particle", nullptr, Kind::Particle},
        // Asked for by the experience display, which lives on this panel too.
        {"Game_Panel", "Exp_Case", nullptr, nullptr, Kind::Rect},
        {"Game_Panel", "Exp_Case", "Exp_Progress", nullptr, Kind::Image},
        {"Game_Panel", "Exp_Case", "Exp_Vice_Progress", nullptr, Kind::Image},
        {"Game_Panel", "Exp_Case", "Exp_Text", nullptr, Kind::Text},
        {"Game_Panel", "Exp_Case", "Level_Text", nullptr, Kind::Text},
        {"Game_Panel", "Exp_Case", "ExpLogo_Particle", nullptr, Kind::Particle},
        {"Prefab", "ExpLogo_Image", nullptr, nullptr, Kind::Rect},
    };
    for (const Need& need : needs) {
        // Names the lookup in a failure, for example Game_Panel/Force_Progress > Text inside
        // MaxValue_Case.
        const std::string name = std::string(need.group) + "/" + need.item +
                                 (need.child ? std::string(" > ") + need.child : "") +
                                 (need.father ? std::string(" inside ") + need.father : "");
        Node* found = need.child ? game.Child(need.group, need.item, need.child, need.father ? need.father : "")
                                 : game.Element(need.group, need.item);
        // Stops the test on a missing node, since the checks below call GetComponent on it.
        ASSERT_NE(found, nullptr) << name << " is missing";
        switch (need.kind) {
            case Kind::Node: break;
            case Kind::Rect: EXPECT_NE(found->GetComponent<engine::RectTransform>(), nullptr) << name; break;
            case Kind::Image: EXPECT_NE(found->GetComponent<engine::Image>(), nullptr) << name; break;
            case Kind::Text: EXPECT_NE(found->GetComponent<engine::Text>(), nullptr) << name; break;
            case Kind::Particle: EXPECT_NE(found->GetComponent<engine::ParticleSystem>(), nullptr) << name; break;
        }
    }

    // The lit mark of a round dot is its first child.
    Node* dot = game.Element("Prefab", "RoundPoint_Case");
    ASSERT_GT(dot->childCount(), 0) << "Prefab/RoundPoint_Case has no lit mark";
    // The arc template fills radially over half a turn.
    auto* arc = game.ChildAs<engine::Image>("Game_Panel", "Force_Progress", "Progress_Image");
    EXPECT_EQ(arc->type, engine::ImageType::Filled);
    EXPECT_EQ(arc->fillMethod, engine::FillMethod::Radial180);
    // The templates wait hidden.
    for (const char* item : {"Hint_Text", "RoundPoint_Case", "ExpLogo_Image"}) {
        EXPECT_FALSE(game.Element("Prefab", item)->activeSelf()) << "Prefab/" << item;
    }
    EXPECT_FALSE(game.Element("Game_Panel", "Hp_Progress")->activeSelf());
    EXPECT_FALSE(arc->node()->activeSelf());

    for (const char* colour : {"red", "green", "blue"}) {
        // Looks in the table itself, because Colour would answer white for a missing name and hide
        // the gap.
        EXPECT_NE(named_tables::FirstNamed(game.ui->sundries.colorGroup.colorPacks, &ColorPack::name, colour), nullptr)
            << "colour " << colour << " is missing";
    }
    for (const char* sprite : {"On", "Off"}) {
        EXPECT_NE(game.ui->Sprite("RoundLevelPointCase", sprite), nullptr) << "sprite RoundLevelPointCase/" << sprite;
    }
    // These fields are bound from paths in the tables; a wrong path would leave one null without
    // failing the load.
    EXPECT_NE(game.ui->handCircleCase, nullptr) << "handCircleCase";
    EXPECT_NE(game.ui->handCircleParent, nullptr) << "handCircleParent";
    EXPECT_NE(game.ui->handLineCase, nullptr) << "handLineCase";
    EXPECT_NE(game.ui->handCircleHandle, nullptr) << "handCircleHandle";
    EXPECT_NE(game.ui->handCircleProgress, nullptr) << "handCircleProgress";
}

TEST(ShippedPanels, DrawNothingThatCatchesTheTapsOfPlay) {
    InterfaceWorld game;
    for (const char* panel : {"Game_Panel", "Top_Panel"}) {
        std::vector<engine::Graphic*> graphics;
        game.Element("Panel", panel)->GetComponentsInChildren(graphics, true);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(graphics.empty()) << panel;
        for (const engine::Graphic* graphic : graphics) {
            // A graphic with raycastTarget set would take the touch before it reaches the play
            // field.
            EXPECT_FALSE(graphic->raycastTarget) << panel << ": " << graphic->node()->name();
        }
    }
}

TEST(ShippedPanels, NameSpritesThatExistInTheAssetFolder) {
    InterfaceWorld game;
    std::vector<engine::SpriteRef> sprites;
    for (const char* panel : {"Game_Panel", "Top_Panel"}) {
        std::vector<engine::Image*> images;
        game.Element("Panel", panel)->GetComponentsInChildren(images, true);
        for (const engine::Image* image : images) {
            if (image->sprite) sprites.push_back(image->sprite);
        }
    }
    // The sprites of the tables are checked along with those of the panels, since no image on the
    // panels need refer to them.
    for (const SpriteGroup& group : game.ui->sundries.spriteTeam.spriteGroups) {
        for (const SpritePack& pack : group.spritePacks) sprites.push_back(pack.sprite);
    }
    ASSERT_FALSE(sprites.empty());
    for (const engine::SpriteRef& sprite : sprites) {
        // Only a table entry can be null here; images without a sprite were left out above.
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(engine::Resources::Resolve(sprite->texture, {".png"}).has_value()) << sprite->texture;
    }
}
