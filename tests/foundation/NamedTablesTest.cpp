/*
 * Checks the tables that map authored names to objects, sprites, sounds, curves, colours and
 * positions, along with the small data packs and the groups that tint graphics. Most tests fill a
 * table in code, with duplicate names and empty entries, to fix which entry a lookup picks and
 * what it gives when there is none. The last test fills the same tables from scene text and then
 * copies the node, to show that object references are resolved on loading and follow the copy.
 */
#include "foundation/DataPacks.h"
#include "foundation/GraphicGroup.h"
#include "foundation/NamedTables.h"

#include "engine/core/Debug.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Color;
using engine::Node;
using engine::Vector3;
using engine::World;

namespace {

// Carries no data: the tests compare its address to tell which node a lookup reached.
class Marker : public engine::Component {};

// Each call makes a separate object, so comparing two references compares identity, not names.
engine::SpriteRef MakeSprite(const std::string& name) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = name;
    return sprite;
}

// Holds the kinds of tables a manager carries, so that scene files can fill them.
class TableHolder : public engine::Component {
public:
    Sundries sundries;
    CurveGroup curves;
    VectorGroup stands;
    VectorTeam allPos;

    // Hands each table to a visitor under a key. The scene text in the last test uses the same
    // keys under "fields", so a key changed here must change there too.
    template <class V>
    void Fields(V& v) {
        v("sundries", sundries);
        v("curves", curves);
        v("stands", stands);
        v("allPos", allPos);
    }
};

}  // namespace

// Duplicates stand at both levels, two groups of one name and two packs of one name, so the first
// match has to win in each.
TEST(ObjectTeamLookup, FirstMatchWinsAndMissingNamesGiveNone) {
    World world;
    Node* first = world.CreateNode("first");
    Node* second = world.CreateNode("second");
    first->AddComponent<Marker>();

    ObjectTeam team;
    // Only the first node carries a Marker, so picking a later duplicate would fail the component
    // lookup as well as the node lookup.
    team.objectGroups = {
        {"Game_Panel", {{"Force_Progress", first}, {"Force_Progress", second}, {"Empty", nullptr}}},
        {"Game_Panel", {{"Force_Progress", second}}},
    };

    EXPECT_EQ(team.Get("Game_Panel", "Force_Progress"), first);
    // The result points into the vector itself, so it must not be kept across a change that can
    // move the elements.
    EXPECT_EQ(team.GetObjectGroup("Game_Panel"), &team.objectGroups[0]);
    EXPECT_EQ(team.Get<Marker>("Game_Panel", "Force_Progress"), first->GetComponent<Marker>());
    // Names match exactly: case and whole string.
    EXPECT_EQ(team.GetObjectGroup("game_panel"), nullptr);
    // "Force" is a mere prefix of a stored name, and a prefix does not match.
    EXPECT_EQ(team.GetObjectPack("Game_Panel", "Force"), nullptr);
    EXPECT_EQ(team.GetObjectPack("Menu_Panel", "Force_Progress"), nullptr);
    // A pack without an object, or an object without the component, gives none in every form.
    EXPECT_EQ(team.Get("Game_Panel", "Empty"), nullptr);
    EXPECT_EQ(team.Get<Marker>("Game_Panel", "Empty"), nullptr);
    EXPECT_EQ(team.objectGroups[0].Get<Marker>("Empty"), nullptr);
    // Asked directly, the second group finds the second node, which has no Marker.
    EXPECT_EQ(team.objectGroups[1].Get<Marker>("Force_Progress"), nullptr);
    EXPECT_EQ(ObjectTeam{}.GetObjectPack("Game_Panel", "Force_Progress"), nullptr);
}

TEST(SpriteAndVoiceLookup, FirstMatchAndNoneWithoutAsset) {
    const engine::SpriteRef coin = MakeSprite("Coin");
    const engine::SpriteRef other = MakeSprite("Other");
    SpriteTeam sprites;
    // "Blank" is a pack that exists but holds no sprite. Get answers it with none, just as for a
    // missing name, so GetObjectPack is the call that tells the two apart.
    sprites.spriteGroups = {{"Option_OnOff", {{"Voice_On", coin}, {"Voice_On", other}, {"Blank", nullptr}}}};
    EXPECT_EQ(sprites.Get("Option_OnOff", "Voice_On"), coin);
    EXPECT_EQ(sprites.Get("Option_OnOff", "Blank"), nullptr);
    EXPECT_EQ(sprites.GetObjectPack("Option_OnOff", "Shake_On"), nullptr);
    EXPECT_EQ(sprites.GetSpriteGroup("City_Panel"), nullptr);

    auto knock = std::make_shared<engine::AudioClip>();
    knock->name = "wood_Common_Knock";
    VoiceTeam voices;
    // The second "knock" group is empty, so a lookup that took the last group would lose the clip.
    voices.voicePacks = {{"knock", {{"wood_Common_Knock", knock}, {"silent", nullptr}}}, {"knock", {}}};
    EXPECT_EQ(voices.Get("knock", "wood_Common_Knock"), knock);
    EXPECT_EQ(voices.GetObjectGroup("knock"), &voices.voicePacks[0]);
    EXPECT_EQ(voices.Get("knock", "silent"), nullptr);
    EXPECT_EQ(voices.voicePacks[0].Get("silent"), nullptr);
    EXPECT_EQ(voices.Get("broken", "wood_Common_Knock"), nullptr);
}

TEST(CurveGroupLookup, FindsFirstCurveWhichEvaluatesClampedHermite) {
    CurveGroup group;
    // The second "Fall" is constant at 5, far from every value expected below, so choosing it by
    // mistake would show at once.
    group.curvePacks = {
        {"Fall", engine::AnimationCurve::Linear(0, 0, 2, 1)},
        {"Fall", engine::AnimationCurve::Linear(0, 5, 1, 5)},
        // Flat tangents at both ends: the smooth step 3s^2 - 2s^3.
        {"HearthBeat", engine::AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}})},
        {"Empty", engine::AnimationCurve()},
    };
    // Stops the test here if the lookup fails, since the loop below calls through the pointer
    // without a check.
    ASSERT_NE(group.Get("Fall"), nullptr);
    EXPECT_EQ(group.GetCurvePack("Fall"), &group.curvePacks[0]);
    EXPECT_EQ(group.Get("CoinRotate"), nullptr);

    struct Case {
        const char* curve;
        float time;
        float value;
    };
    // "Fall" climbs 1 over 2 units of time, so 0.5 gives 0.25. "HearthBeat" at 0.25 gives 3 *
    // 0.0625 - 2 * 0.015625 = 0.15625. Times outside the keys hold the end value, and a curve
    // without keys gives 0.
    const Case cases[] = {
        {"Fall", -1, 0},
        {"Fall", 0.5f, 0.25f},
        {"Fall", 2, 1},
        {"Fall", 9, 1},
        {"HearthBeat", 0.25f, 0.15625f},
        {"HearthBeat", 0.5f, 0.5f},
        {"HearthBeat", 1.5f, 1},
        {"Empty", 0.3f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.curve) + " at " + std::to_string(c.time));
        EXPECT_NEAR(group.Get(c.curve)->Evaluate(c.time), c.value, 1e-6f);
    }
}

// A missing colour comes back as white, so the caller cannot tell it from an authored white.
TEST(ColorGroupLookup, FirstMatchAndWhiteForMissing) {
    ColorGroup colours;
    colours.colorPacks = {{"red", {1, 0, 0, 1}}, {"red", {0, 0, 1, 1}}, {"darkRed", {0.5f, 0, 0, 1}}};
    EXPECT_EQ(colours.Get("red"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(colours.Get("darkRed"), (Color{0.5f, 0, 0, 1}));
    EXPECT_EQ(colours.Get("green"), Color::White());
    EXPECT_EQ(ColorGroup{}.Get("red"), Color::White());
}

// Here the last match wins, unlike in the other tables: "Menu" gives its second entry, (7, 8, 9).
// A missing name gives the zero vector, which looks the same as an authored zero.
TEST(VectorGroupLookup, LastMatchByNameZeroForMissingAndIndexInOrder) {
    VectorGroup stands;
    stands.vectorPacks = {{"Menu", {1, 2, 3}}, {"Gaming", {4, 5, 6}}, {"Menu", {7, 8, 9}}};
    EXPECT_EQ(stands["Menu"], Vector3(7, 8, 9));
    EXPECT_EQ(stands["Gaming"], Vector3(4, 5, 6));
    EXPECT_EQ(stands["FigureLevelUp"], Vector3(0, 0, 0));
    // An index counts entries in authored order and ignores names, so it reaches the first "Menu",
    // which the lookup by name hides.
    EXPECT_EQ(stands[0], Vector3(1, 2, 3));
    EXPECT_EQ(stands.vectors(), (std::vector<Vector3>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));

    // Rest positions appended at run time win over authored ones of the same name.
    stands.vectorPacks.emplace_back("Gaming", Vector3(0, -1, 0));
    EXPECT_EQ(stands["Gaming"], Vector3(0, -1, 0));

    // Built from bare positions, the group leaves its packs unnamed, so they are told apart by
    // index.
    const VectorGroup built("3", {{1, 1, 1}, {2, 2, 2}});
    EXPECT_EQ(built.name, "3");
    ASSERT_EQ(built.vectorPacks.size(), 2u);
    EXPECT_TRUE(built.vectorPacks[0].name.empty());
    EXPECT_TRUE(built.vectorPacks[1].name.empty());
    EXPECT_EQ(built[1], Vector3(2, 2, 2));
}

// Add neither replaces nor merges a group of the same name. The second "2" is stored, yet the
// lookup by name still gives the first, so its two positions are reached through vectorGroups.
TEST(VectorTeamAdd, AppendsDuplicatesAndLookupKeepsTheFirst) {
    VectorTeam team;
    team.Add("2", {{1, 0, 0}});
    team.Add("2", {{2, 0, 0}, {3, 0, 0}});
    ASSERT_EQ(team.vectorGroups.size(), 2u);
    // Taken after the last Add, because growing the vector may move the groups and leave an
    // earlier pointer dangling.
    const VectorGroup* found = team.GetVectorGroup("2");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->vectors(), std::vector<Vector3>{Vector3(1, 0, 0)});
    EXPECT_EQ(team.GetVectorGroup("20"), nullptr);
}

TEST(DataPacks, CountsIndexesAndCopies) {
    std::vector<int> states = {1, 40};
    const StringFloatPack target("broken", 0.1f, states);
    // Changed after the pack was built: the pack must still read 1, which shows that it holds its
    // own copy of the states.
    states[0] = 9;
    EXPECT_EQ(target.name, "broken");
    EXPECT_FLOAT_EQ(target.value, 0.1f);
    ASSERT_EQ(target.states.Count(), 2);
    EXPECT_EQ(target.states[0], 1);
    EXPECT_EQ(target.states[1], 40);

    VoiceDataGroup voices;
    EXPECT_EQ(voices.Count(), 0);
    voices.voiceDataPacks.push_back({"wood_Thin_Broken", 0.2f, 0.32f});
    // An entry made without values starts with volume and pitch at 1, not 0.
    voices.voiceDataPacks.emplace_back();
    EXPECT_EQ(voices.Count(), 2);
    EXPECT_EQ(voices[0].name, "wood_Thin_Broken");
    EXPECT_FLOAT_EQ(voices[1].volume, 1);
    EXPECT_FLOAT_EQ(voices[1].pitch, 1);

    const StringStringPack sound("knock", "wood_Common_Knock");
    const StringStringPack copy(sound);
    EXPECT_EQ(copy.name, "knock");
    EXPECT_EQ(copy.value, "wood_Common_Knock");
}

// The search returns the component of the first listed object whose own active flag is off. An
// empty list and a list of active objects both give none, so a caller has to handle a null result.
TEST(BoolObjectListGetUnacticeObject, FirstInactiveObjectsComponent) {
    World world;
    Node* a = world.CreateNode("a");
    Node* b = world.CreateNode("b");
    Node* c = world.CreateNode("c");
    for (Node* n : {a, b, c}) n->AddComponent<Marker>();

    BoolObjectList players;
    EXPECT_TRUE(players.OnOff);
    EXPECT_EQ(players.GetUnacticeObject<Marker>(), nullptr);

    players.gameObjects = {a, b, c};
    EXPECT_EQ(players.GetUnacticeObject<Marker>(), nullptr);

    // Switched off in reverse order, so that the result shows the list order deciding: b comes
    // before c in the list and is returned.
    c->SetActive(false);
    b->SetActive(false);
    EXPECT_EQ(players.GetUnacticeObject<Marker>(), b->GetComponent<Marker>());
    // Only the object's own flag counts: a child of an inactive parent is not free.
    Node* child = b->CreateChild("child");
    child->AddComponent<Marker>();
    b->SetActive(true);
    players.gameObjects = {child, c};
    EXPECT_EQ(players.GetUnacticeObject<Marker>(), c->GetComponent<Marker>());
}

// Button sits in both lists and carries the inner group, while label is listed by the inner group
// alone. The colour of label therefore tells whether the outer call reached the inner group.
TEST(GraphicGroupSetItemsColor, NestedGroupsColourTheirOwnItemsOnlyWhenIncluded) {
    World world;
    Node* panel = world.CreateNode("panel");
    Node* button = panel->CreateChild("button");
    Node* label = button->CreateChild("label");
    auto* panelImage = panel->AddComponent<engine::Graphic>();
    auto* buttonImage = button->AddComponent<engine::Graphic>();
    auto* labelText = label->AddComponent<engine::Graphic>();

    auto* outer = panel->AddComponent<GraphicGroup>();
    auto* inner = button->AddComponent<GraphicGroup>();
    // The outer group holds no pointer to the inner one. The link is the node: buttonImage sits on
    // the node that carries the inner group.
    outer->items = {panelImage, buttonImage};
    inner->items = {buttonImage, labelText};
    const Color red{1, 0, 0, 1};

    outer->SetItemsColor(red);
    EXPECT_EQ(panelImage->color, red);
    EXPECT_EQ(buttonImage->color, red);
    // With the flag off, the outer group colours just its own items, and label keeps the default
    // white.
    EXPECT_EQ(labelText->color, Color::White());

    const Color green{0, 1, 0, 1};
    // Setting the flag on the outer group is enough; the inner group keeps its default.
    outer->includeItemsGraphicGroup = true;
    outer->SetItemsColor(green);
    EXPECT_EQ(panelImage->color, green);
    EXPECT_EQ(buttonImage->color, green);
    EXPECT_EQ(labelText->color, green);
}

// Each group lists the graphic on the other's node and includes nested groups, so following them
// blindly would recurse without end.
TEST(GraphicGroupSetItemsColor, GroupsThatListEachOtherStillFinish) {
    World world;
    Node* a = world.CreateNode("a");
    Node* b = world.CreateNode("b");
    auto* graphicA = a->AddComponent<engine::Graphic>();
    auto* graphicB = b->AddComponent<engine::Graphic>();
    auto* groupA = a->AddComponent<GraphicGroup>();
    auto* groupB = b->AddComponent<GraphicGroup>();
    groupA->items = {graphicB};
    groupB->items = {graphicA};
    groupA->includeItemsGraphicGroup = true;
    groupB->includeItemsGraphicGroup = true;

    const Color blue{0, 0, 1, 1};
    // The item graphicB sits on a node with a group of its own, so the colour is passed to groupB,
    // which colours graphicA, and the way back into groupA is cut off there. An item with an
    // included group is coloured only if that group lists it, as button was in the test above.
    // Here groupB does not list graphicB, so it stays white.
    groupA->SetItemsColor(blue);
    EXPECT_EQ(graphicA->color, blue);
    EXPECT_EQ(graphicB->color, Color::White());
}

TEST(NamedTablesFromSceneFile, FieldsLoadAndReferencesFollowCopies) {
    // Must come before the load, because the scene text names the component by this string.
    engine::ComponentRegistry::Instance().Register<TableHolder>("TableHolder");
    World world;
    engine::SceneLoader loader(world);
    // Opened before the load, so that warnings raised during it are counted.
    engine::Debug::Capture log;
    // The object pack refers to the child by its name, "Coin", while the sprite and the sound are
    // described in place. The raw string ends at the first closing parenthesis followed by a
    // quote, so the scene text must not contain that pair.
    Node* root = loader.LoadFromText(R"({
        "name": "Manager",
        "children": [ { "name": "Coin" } ],
        "components": [ { "type": "TableHolder", "fields": {
            "sundries": {
                "objectTeam": { "objectGroups": [ { "Name": "Prefab", "objectPacks": [
                    { "Name": "Coin", "gameObject": "Coin" } ] } ] },
                "spriteTeam": { "spriteGroups": [ { "Name": "RoundLevelPointCase", "spritePacks": [
                    { "Name": "On", "sprite": { "name": "sprites/On", "size": [32, 16] } } ] } ] },
                "voiceTeam": { "voicePacks": [ { "Name": "focus", "voicePacks": [
                    { "Name": "", "voice": { "name": "focus_0", "length": 0.5 } } ] } ] },
                "colorGroup": { "colorPacks": [ { "name": "green", "color": "#00FF00" } ] }
            },
            "curves": { "curvePacks": [ { "Name": "CameraMove", "curve": { "keys": [
                { "time": 0, "value": 0, "outTangent": 1 }, { "time": 1, "value": 1, "inTangent": 1 } ] } } ] },
            "stands": { "name": "", "vectorPacks": [ { "name": "Menu", "vector": [0, 1, -10] } ] },
            "allPos": { "vectorGroups": [ { "name": "0", "vectorPacks": [ { "name": "", "vector": [1, 0, 0] } ] } ] }
        } } ]
    })",
                                     "Manager.json", nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(log.Count("", engine::Debug::Level::Warning), 0);

    const auto* tables = root->GetComponent<TableHolder>();
    ASSERT_NE(tables, nullptr);
    // The name in the text has become a pointer to the child node itself.
    EXPECT_EQ(tables->sundries.objectTeam.Get("Prefab", "Coin"), root->Find("Coin"));
    const engine::SpriteRef on = tables->sundries.spriteTeam.Get("RoundLevelPointCase", "On");
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->name, "sprites/On");
    EXPECT_EQ(on->size, engine::Vector2(32, 16));
    const engine::AudioClipRef focus = tables->sundries.voiceTeam.Get("focus", "");
    ASSERT_NE(focus, nullptr);
    EXPECT_FLOAT_EQ(focus->length, 0.5f);
    // The text gives six hex digits and no alpha, which loads as fully opaque.
    EXPECT_EQ(tables->sundries.colorGroup.Get("green"), (Color{0, 1, 0, 1}));
    ASSERT_NE(tables->curves.Get("CameraMove"), nullptr);
    // Both tangents are 1 over a span of 1 by 1, so the curve is a straight line and gives 0.5
    // halfway.
    EXPECT_NEAR(tables->curves.Get("CameraMove")->Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_EQ(tables->stands["Menu"], Vector3(0, 1, -10));
    ASSERT_NE(tables->allPos.GetVectorGroup("0"), nullptr);

    // A copy's table points at the copy's own objects.
    Node* copy = world.Instantiate(*root, nullptr);
    // The copy has its own "Coin" child. A table copied with its old pointer would still name the
    // child of the original, and this comparison would fail.
    EXPECT_EQ(copy->GetComponent<TableHolder>()->sundries.objectTeam.Get("Prefab", "Coin"), copy->Find("Coin"));
}
