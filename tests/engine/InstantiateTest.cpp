/*
 * Checks that copying a template subtree and loading a scene from JSON both leave component
 * pointers aimed at the right nodes. Holder hands its members to the engine through the Fields
 * visitor, and the fixture registers it by name so that scene text can ask for it. The copy tests
 * build a template by hand, instantiate it and compare the copy's pointers with nodes found under
 * the copy. The loader tests feed in text and compare fields, awake counts and captured log lines.
 */
#include "engine/core/Debug.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

using engine::Node;
using engine::World;

namespace {

// A list element that itself holds a node pointer, so copying and loading have to descend through
// Holder's slots into this visitor to reach anchor.
struct Slot {
    int weight = 0;
    Node* anchor = nullptr;
    template <class V>
    void Fields(V& v) {
        v("weight", weight);
        v("anchor", anchor);
    }
};

// Test component whose visitor covers plain values, node and component pointers, and lists of
// pointers and of structs. The strings in Fields are the keys the scene text uses under "fields",
// so renaming one means changing the JSON below too.
class Holder : public engine::Component {
public:
    int hp = 0;
    float speed = 0;
    bool fragile = false;
    std::string label;
    engine::Vector3 offset{0, 0, 0};
    engine::Color tint;
    Node* bottom = nullptr;
    Holder* partner = nullptr;
    std::vector<Node*> pieces;
    std::vector<Slot> slots;
    // Not passed to the visitor, unlike the members above; it counts the Awake calls on this one
    // instance.
    int awakeCount = 0;

    void Awake() override { ++awakeCount; }

    template <class V>
    void Fields(V& v) {
        v("hp", hp);
        v("speed", speed);
        v("fragile", fragile);
        v("label", label);
        v("offset", offset);
        v("tint", tint);
        v("bottom", bottom);
        v("partner", partner);
        v("pieces", pieces);
        v("slots", slots);
    }
};

class InstantiateTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. Registration has to precede any load, because
    // the text names the component only by the string "Holder".
    static void SetUpTestSuite() { engine::ComponentRegistry::Instance().Register<Holder>("Holder"); }
};

}  // namespace

TEST_F(InstantiateTest, ReferencesInsideTheCopyAreRemappedAndOutsideOnesKept) {
    World world;
    Node* outside = world.CreateNode("outside");
    Node* prefab = world.CreateNode("Plate", world.templates());
    Node* bottom = prefab->CreateChild("Bottom");
    Node* piece = prefab->CreateChild("Piece");
    auto* holder = prefab->AddComponent<Holder>();
    auto* other = piece->AddComponent<Holder>();
    holder->hp = 7;
    holder->bottom = bottom;
    holder->partner = other;
    // Both lists mix a node of the prefab with one outside it, so a copy that remaps all pointers,
    // or none, fails on one of the two entries.
    holder->pieces = {piece, outside};
    holder->slots = {{3, bottom}, {4, outside}};

    Node* copy = world.Instantiate(*prefab, nullptr);
    auto* copied = copy->GetComponent<Holder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->hp, 7);
    EXPECT_EQ(copied->bottom, copy->Find("Bottom"));
    EXPECT_EQ(copied->partner, copy->Find("Piece")->GetComponent<Holder>());
    EXPECT_EQ(copied->pieces[0], copy->Find("Piece"));
    EXPECT_EQ(copied->pieces[1], outside);
    EXPECT_EQ(copied->slots[0].anchor, copy->Find("Bottom"));
    EXPECT_EQ(copied->slots[1].anchor, outside);
    EXPECT_NE(copy->InstanceId(), prefab->InstanceId());
    // Templates never wake; the copy wakes once it is complete.
    EXPECT_EQ(holder->awakeCount, 0);
    EXPECT_EQ(copied->awakeCount, 1);
}

TEST_F(InstantiateTest, PlacementOverloadPutsTheCopyAtAWorldPose) {
    World world;
    Node* parent = world.CreateNode("parent");
    parent->SetLocalPosition({0, 10, 0});
    Node* prefab = world.CreateNode("Coin", world.templates());
    prefab->SetLocalScale({0.5f, 0.5f, 0.5f});
    Node* copy = world.Instantiate(*prefab, {1, 2, 3}, engine::Quaternion(1, 0, 0, 0), parent);
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_FLOAT_EQ(copy->position().y, 2);
    // The pose is given in world space: with the parent at y 10, a world y of 2 becomes a local y
    // of 2 - 10 = -8. The call passes no scale, so the template's 0.5 stays.
    EXPECT_FLOAT_EQ(copy->localPosition().y, -8);
    EXPECT_FLOAT_EQ(copy->localScale().x, 0.5f);
}

TEST_F(InstantiateTest, LoaderReadsFieldsAndResolvesPathsAfterTheWholeFile) {
    World world;
    engine::SceneLoader loader(world);
    // The fields of the root name Base/Bottom before the children array that creates it, so a path
    // can be resolved only once the whole tree exists.
    const char* text = R"({
      "name": "Stack", "position": [1, 2, 3], "rotation": [0, 0, 90], "layer": "ForwardThings",
      "components": [{ "type": "Holder", "fields": {
          "hp": 12, "speed": 1.5, "fragile": true, "label": "glass", "offset": [0, 1, 0], "tint": "#FF000080",
          "bottom": "Base/Bottom", "partner": "Base", "pieces": ["Base", "Base/Bottom"],
          "slots": [{ "weight": 2, "anchor": "Base/Bottom" }] } }],
      "children": [{ "name": "Base", "tag": "Plate", "active": false,
                     "components": [{ "type": "Holder" }],
                     "children": [{ "name": "Bottom" }] }]
    })";
    Node* stack = loader.LoadFromText(text, "test-stack", nullptr);
    ASSERT_NE(stack, nullptr);
    auto* holder = stack->GetComponent<Holder>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->hp, 12);
    EXPECT_FLOAT_EQ(holder->speed, 1.5f);
    EXPECT_TRUE(holder->fragile);
    EXPECT_EQ(holder->label, "glass");
    EXPECT_FLOAT_EQ(holder->tint.r, 1);
    // The tint ends in the alpha byte 80 hex, which is 128 / 255 = 0.502.
    EXPECT_NEAR(holder->tint.a, 0.502f, 0.001f);
    Node* base = stack->Find("Base");
    EXPECT_EQ(holder->bottom, stack->Find("Base/Bottom"));
    // The path "Base" names a node, but partner is a Holder pointer, so it has to resolve to the
    // Holder on that node.
    EXPECT_EQ(holder->partner, base->GetComponent<Holder>());
    EXPECT_EQ(holder->pieces.size(), 2u);
    EXPECT_EQ(holder->slots[0].anchor, holder->bottom);
    EXPECT_EQ(stack->layer(), engine::LayerFromName("ForwardThings"));
    EXPECT_EQ(base->tag(), "Plate");
    EXPECT_FALSE(base->activeSelf());
    // Base is loaded inactive, so its Holder has not woken, while the one on the active root has
    // woken once.
    EXPECT_EQ(base->GetComponent<Holder>()->awakeCount, 0);
    EXPECT_EQ(holder->awakeCount, 1);
    EXPECT_FLOAT_EQ(stack->localEulerAngles().z, 90);
}

TEST_F(InstantiateTest, BrokenFilesAndFieldsLogAndKeepDefaults) {
    struct Case {
        const char* text;
        bool loads;
        const char* logPart;
    };
    // Text that is not a JSON object yields no node at all. A wrong type name, field value, path
    // or children shape still yields the node and costs just the broken part.
    const Case cases[] = {
        {"{not json", false, "not valid JSON"},
        {"[1, 2]", false, "must be a JSON object"},
        {R"({"components": [{"type": "NoSuchType"}]})", true, "unknown component type"},
        {R"({"components": [{"type": "Holder", "fields": {"hp": "many"}}]})", true, "\"hp\" expects a whole number"},
        {R"({"components": [{"type": "Holder", "fields": {"tint": "#GG0000"}}]})", true, "expects a colour"},
        {R"({"components": [{"type": "Holder", "fields": {"bottom": "Nowhere"}}]})", true, "does not exist"},
        {R"({"children": {"name": "x"}})", true, "expects an array"},
    };
    for (const Case& c : cases) {
        World world;
        engine::SceneLoader loader(world);
        engine::Debug::Capture capture;
        Node* node = loader.LoadFromText(c.text, "broken", nullptr);
        EXPECT_EQ(node != nullptr, c.loads) << c.text;
        // Exactly one matching line is required, so both a silent default and a repeated message
        // fail.
        EXPECT_EQ(capture.Count(c.logPart), 1) << c.text;
        // Only some cases create a Holder. The "many" text must leave hp at its default of 0; the
        // other cases never set it.
        auto* holder = node ? node->GetComponent<Holder>() : nullptr;
        if (holder) {
            EXPECT_EQ(holder->hp, 0);
        }
    }
}

TEST_F(InstantiateTest, DeeplyNestedFilesAreRefused) {
    std::string text;
    // Each round opens an object and an array, so the innermost {} sits inside 400 containers. The
    // second loop closes them in reverse order, which keeps the JSON well-formed and leaves depth
    // as the reason to refuse it.
    for (int i = 0; i < 200; ++i) text += R"({"children": [)";
    text += "{}";
    for (int i = 0; i < 200; ++i) text += "]}";
    World world;
    engine::SceneLoader loader(world);
    engine::Debug::Capture capture;
    loader.LoadFromText(text, "deep", nullptr);
    EXPECT_EQ(capture.Count("nested deeper"), 1);
}
