/*
 * Tests the outfit assets first as loaded data and then as worn by the fighter. For each test the
 * fixture builds a fresh world, makes the shop from the catalogue text, loads the fighter prefab
 * and runs one step. Several tests only read the templates through the shop's three lists. The
 * later ones have the manager dress the fighter, and some then start an animation or an attack on
 * the unit, step the world and compare the events raised or the height of a bone.
 */
#include "actors/Anime_Ctrl_0.h"
#include "actors/Player_Data.h"
#include "actors/RegisterActorComponents.h"
#include "actors/Unit_Ctrl.h"
#include "app/RegisterGameComponents.h"
#include "engine/anim/Animator.h"
#include "engine/anim/SecondaryMotion.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneLoader.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "foundation/Public_Ctrl.h"
#include "tests/support/TestWorld.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Node;
using engine::Vector3;

// Applies to each of the three lists on its own: a list may grow freely, but one that drops to
// five models fails.
constexpr int kMinimumModels = 6;

// Gathers the exact name matches of the whole tree instead of stopping at the first, so a caller
// can tell a missing bone (size 0) from a doubled one (size 2).
std::vector<Node*> Named(Node& root, const std::string& name) {
    std::vector<Node*> found;
    root.ForEachInTree([&](Node& node) {
        if (node.name() == name) found.push_back(&node);
    });
    return found;
}

template <class T>
std::vector<T*> All(Node& root) {
    std::vector<T*> found;
    root.GetComponentsInChildren(found, true);
    return found;
}

// The shipped fighter and the shop built from the shipped outfit catalogue, with the scheduler and the game
// manager that put the outfit on.
class ShippedOutfit : public testing::Test {
protected:
    // A failed ASSERT here ends the set-up, and GoogleTest then skips the test body, so the tests
    // can use the fighter and the unit without checking them again.
    void SetUp() override {
        // Component types have to be registered before the loader meets their names in JSON, as it
        // does with "Shop_Ctrl" below.
        RegisterGameComponents();
        RegisterActorComponents();
        scene.world().CreateNode("Public")->AddComponent<Public_Ctrl>();
        manager = scene.world().CreateNode("Game")->AddComponent<GameManager>();
        // The outfit is put on directly: the game's start-up and frame are not part of it.
        manager->SetEnabled(false);
        const auto text = engine::Resources::LoadText("catalogue/outfit");
        ASSERT_TRUE(text.has_value());
        const nlohmann::json fields = nlohmann::json::parse(*text);
        // The catalogue asset holds only the fields of the component, so a one-node scene is
        // wrapped round it and handed to the loader as text.
        const nlohmann::json shopNode = {{"name", "Shop"},
                                         {"components", {{{"type", "Shop_Ctrl"}, {"fields", fields}}}}};
        ASSERT_NE(loader.LoadFromText(shopNode.dump(), "catalogue/outfit", nullptr), nullptr);
        // Read only after the load, because the load is what creates the shop.
        shop = Shop_Ctrl::instance;
        fighter = loader.Load("prefabs/Fighter", nullptr);
        ASSERT_NE(fighter, nullptr);
        unit = fighter->GetComponent<Unit_Ctrl>();
        ASSERT_NE(unit, nullptr);
        scene.Step();
    }

    // Every template of the three catalogues, with its kind.
    std::vector<std::pair<std::string, Node*>> Models() const {
        std::vector<std::pair<std::string, Node*>> models;
        // Pointers to the lists keep the loop from copying them. The name comes from the entry and
        // not from the node; the first test is what holds the two equal.
        for (const auto* list : {&shop->figures, &shop->helmets, &shop->gloves}) {
            for (const GoodsObjectData& entry : *list) models.emplace_back(entry.name, entry.goodsObject);
        }
        return models;
    }

    // The loader is built on this world, so the world must be declared first: members are
    // constructed in this order and destroyed in reverse.
    test::TestWorld scene;
    engine::SceneLoader loader{scene.world()};
    GameManager* manager = nullptr;
    Shop_Ctrl* shop = nullptr;
    Node* fighter = nullptr;
    Unit_Ctrl* unit = nullptr;
};

TEST_F(ShippedOutfit, TheCatalogueListsEveryModelInLevelOrder) {
    ASSERT_NE(shop, nullptr);
    struct Kind {
        const char* prefix;
        const std::vector<GoodsObjectData>* list;
    };
    for (const Kind& kind :
         {Kind{"Figure_", &shop->figures}, Kind{"Helmet_", &shop->helmets}, Kind{"Glove_", &shop->gloves}}) {
        SCOPED_TRACE(kind.prefix);
        ASSERT_GE(kind.list->size(), static_cast<std::size_t>(kMinimumModels));
        for (std::size_t i = 0; i < kind.list->size(); ++i) {
            const GoodsObjectData& entry = (*kind.list)[i];
            // The position in the list is the level: the third helmet, at index 2, has to be named
            // "Helmet_2". The outfit test passes these same positions to the manager.
            EXPECT_EQ(entry.name, kind.prefix + std::to_string(i));
            ASSERT_NE(entry.goodsObject, nullptr) << entry.name;
            EXPECT_EQ(entry.goodsObject->name(), entry.name);
        }
    }
}

TEST_F(ShippedOutfit, EveryFigureIsBuiltOnTheRigTheAnimatorPoses) {
    for (const GoodsObjectData& entry : shop->figures) {
        SCOPED_TRACE(entry.name);
        Node& figure = *entry.goodsObject;
        auto* animator = figure.GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        ASSERT_TRUE(animator->controller());
        EXPECT_GE(animator->controller()->states.size(), 12u);
        EXPECT_NE(figure.GetComponent<Anime_Ctrl_0>(), nullptr);
        for (const engine::AnimationClip& clip : animator->controller()->clips) {
            // A track names its target by a path looked up from the figure, so renaming or moving
            // a bone without changing the clips fails here.
            for (const engine::ClipTrack& track : clip.tracks) {
                EXPECT_NE(figure.Find(track.path), nullptr) << clip.name << " animates " << track.path;
            }
        }
        // The game finds these by name, first in the tree: each must be unique.
        for (const char* bone : {"Hand", "Palm", "Forehead", "Foot", "Trail"}) {
            EXPECT_EQ(Named(figure, bone).size(), 1u) << bone;
        }
        Node* hand = Named(figure, "Hand").front();
        Node* palm = Named(figure, "Palm").front();
        Node* trail = Named(figure, "Trail").front();
        // The glove is parented to the palm, so the palm has to sit under the hand for the glove
        // to follow a strike.
        EXPECT_TRUE(palm->IsChildOf(*hand));
        EXPECT_TRUE(trail->IsChildOf(*palm));
        auto* streak = trail->GetComponent<engine::TrailRenderer>();
        ASSERT_NE(streak, nullptr);
        EXPECT_FALSE(streak->enabled());  // it shows only while a strike swings
        EXPECT_EQ(All<engine::SkinnedMeshRenderer>(figure).size(), 1u);
        // Secondary motion is optional: a figure without it passes with no further check.
        if (auto* motion = figure.GetComponent<engine::SecondaryMotion>()) {
            const auto& parts = figure.components();
            // The list holds smart pointers, so the search compares raw addresses. It returns an
            // iterator, and comparing two of these compares places in the list: an animator at 1
            // and a motion at 3 pass, the reverse fails.
            const auto at = [&](const engine::Component* c) {
                return std::find_if(parts.begin(), parts.end(), [c](const auto& p) { return p.get() == c; });
            };
            EXPECT_LT(at(animator), at(motion));  // the chain trails the pose of the same frame
            ASSERT_NE(motion->root, nullptr);
            EXPECT_TRUE(motion->root->IsChildOf(figure));
            EXPECT_GE(motion->root->childCount(), 1);
        }
    }
}

TEST_F(ShippedOutfit, EveryModelIsDrawnInALookOfItsOwn) {
    // Shared by the whole loop to compare models with each other, while the set inside the loop
    // compares the parts of one model.
    std::set<std::string> looks;
    for (const auto& [name, model] : Models()) {
        SCOPED_TRACE(name);
        std::set<std::string> colours;
        const auto renderers = All<engine::MeshRenderer>(*model);
        ASSERT_FALSE(renderers.empty());
        for (engine::MeshRenderer* renderer : renderers) {
            ASSERT_NE(renderer->mesh, nullptr) << renderer->node()->name();
            EXPECT_FALSE(renderer->mesh->Problem().has_value());
            EXPECT_GT(renderer->mesh->triangleCount(), 0);
            ASSERT_NE(renderer->sharedMaterial, nullptr);
            const engine::Color c = renderer->sharedMaterial->color;
            // Rounding to three decimals turns the colour into a text key: reds of 0.5001 and
            // 0.5004 both give "0.500" and count as the same. Alpha is left out.
            colours.insert(fmt::format("{:.3f} {:.3f} {:.3f}", c.r, c.g, c.b));
        }
        // One colour per model, so that putting the model's material back loses nothing.
        EXPECT_EQ(colours.size(), 1u);
        const std::string kind = name.substr(0, name.find('_'));
        // The kind is the name up to the underscore, so "Helmet_2" gives a key such as "Helmet
        // 0.500 0.200 0.100". A glove may share a helmet's colour, but a second helmet may not:
        // insert then reports false.
        EXPECT_TRUE(looks.insert(kind + " " + *colours.begin()).second) << "two " << kind << "s look alike";
    }
}

TEST_F(ShippedOutfit, MeshesFaceOutwards) {
    // A set, so that a mesh shared by several renderers is tested once. A null mesh lands in it
    // too and is caught by the assert below.
    std::set<const engine::Mesh*> meshes;
    for (const auto& [name, model] : Models()) {
        for (engine::MeshRenderer* renderer : All<engine::MeshRenderer>(*model)) meshes.insert(renderer->mesh.get());
    }
    for (const engine::Mesh* mesh : meshes) {
        ASSERT_NE(mesh, nullptr);
        SCOPED_TRACE(mesh->name);
        // Every part is convex, so a front face points away from the middle of the part.
        const Vector3 middle = mesh->bounds().center;
        for (int t = 0; t < mesh->triangleCount(); ++t) {
            const Vector3 a = mesh->vertices[mesh->triangles[3 * static_cast<std::size_t>(t)]];
            const Vector3 b = mesh->vertices[mesh->triangles[3 * static_cast<std::size_t>(t) + 1]];
            const Vector3 c = mesh->vertices[mesh->triangles[3 * static_cast<std::size_t>(t) + 2]];
            const Vector3 outward = (a + b + c) / 3.0f - middle;
            // With the middle at the origin, a=(0,0,1), b=(1,0,1), c=(0,1,1) give a cross product
            // of (0,0,1) and a dot of 1; swapping b and c gives -1 and fails. The product is not
            // normalised, so the tiny negative limit allows for rounding on very thin triangles.
            EXPECT_GT(glm::dot(glm::cross(b - a, c - a), outward), -1e-7f) << "triangle " << t;
        }
    }
}

TEST_F(ShippedOutfit, TheFighterPrefabHoldsTheUnitAndItsTuning) {
    ASSERT_NE(unit->figure_An, nullptr);
    EXPECT_EQ(unit->figure_An->node()->parent(), fighter);
    EXPECT_TRUE(unit->active);
    ASSERT_NE(Player_Data::instance, nullptr);
    EXPECT_EQ(Player_Data::instance->player_Ctrl, unit);
    const engine::AnimationCurve& curve = Player_Data::instance->hitCurve;
    EXPECT_FLOAT_EQ(curve.Evaluate(0), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 1.0f);
    // Samples the curve every 0.05 from 0 to 1. It may stay level between two samples but must not
    // dip.
    for (int i = 1; i <= 20; ++i) EXPECT_GE(curve.Evaluate(i / 20.0f), curve.Evaluate((i - 1) / 20.0f));
    // Counted from the fighter and not from the figure, so a second figure left in the prefab
    // would show up as a count of 2.
    for (const char* bone : {"Hand", "Palm", "Forehead", "Foot"}) EXPECT_EQ(Named(*fighter, bone).size(), 1u) << bone;
}

TEST_F(ShippedOutfit, EveryOutfitGoesOnTheFighter) {
    for (int body = 0; body < static_cast<int>(shop->figures.size()); ++body) {
        SCOPED_TRACE(shop->figures[static_cast<std::size_t>(body)].name);
        // From the second body on, the swap happens while the fighter still wears the last helmet
        // and glove of the round before.
        Node* figure = manager->SetPlayerFigure(body);
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(unit->figure_An->node(), figure);
        // The unit has to find its bones again on each swap; a pointer kept from the previous body
        // would not be under the new figure.
        for (Node* bone : {unit->hand(), unit->palm(), unit->forehead(), unit->foot()}) {
            ASSERT_NE(bone, nullptr);
            EXPECT_TRUE(bone->IsChildOf(*figure));
        }
        EXPECT_EQ(Named(*figure, "Trail").front()->GetComponent<engine::TrailRenderer>()->enabled(), false);
        for (int level = 0; level < static_cast<int>(shop->helmets.size()); ++level) {
            Node* helmet = manager->SetPlayerHelmet(level);
            ASSERT_NE(helmet, nullptr);
            EXPECT_EQ(helmet->parent(), unit->forehead());
            EXPECT_TRUE(helmet->activeInHierarchy());
        }
        for (int level = 0; level < static_cast<int>(shop->gloves.size()); ++level) {
            Node* glove = manager->SetPlayerGlove(level);
            ASSERT_NE(glove, nullptr);
            EXPECT_EQ(glove->parent(), unit->palm());
            EXPECT_TRUE(glove->activeInHierarchy());
        }
    }
}

TEST_F(ShippedOutfit, TheKickClipRaisesTheFighterEventsInOrder) {
    manager->SetPlayerFigure(0);
    // The events go into one list that is compared whole, so a missing, repeated or swapped event
    // fails just as a wrong argument does.
    std::vector<std::string> raised;
    unit->attackReadyEvent = [&](float t) { raised.push_back(fmt::format("ready {}", t)); };
    unit->attackTopEvent = [&](float t) { raised.push_back(fmt::format("top {}", t)); };
    unit->attackFallEvent = [&] { raised.push_back("fall"); };
    unit->attackBottomEvent = [&](const std::string& type, const std::vector<std::string>& signs) {
        raised.push_back(fmt::format("bottom {} {}", type, signs.size()));
    };
    unit->attackFinishEvent = [&] { raised.push_back("finish"); };
    unit->ChangeAnime("Kick");
    scene.StepSeconds(1);
    // A float of 5 is printed without decimals, hence "ready 5". The 0 after "broken" is the
    // number of signs passed with the impact.
    EXPECT_EQ(raised, (std::vector<std::string>{"ready 5", "top 2", "fall", "bottom broken 0", "finish"}));
}

TEST_F(ShippedOutfit, TheChopLowersTheStrikingHand) {
    manager->SetPlayerFigure(3);
    unit->ChangeAnime("LowChop");
    unit->figure_An->SetFloat("Blend", 1);
    scene.StepSeconds(0.5f);
    // Only the height is kept, and only after half a second of steps, so that the pose for Blend 1
    // has reached the bone.
    const float raisedHand = unit->hand()->position().y;
    unit->figure_An->SetFloat("Blend", 0);
    scene.StepSeconds(0.5f);
    // The margin of 0.1 asks for a visible drop and not just a difference from rounding.
    EXPECT_LT(unit->hand()->position().y, raisedHand - 0.1f);
}

TEST_F(ShippedOutfit, AStrikeOnTheShippedFigureRunsToItsEnd) {
    manager->SetPlayerFigure(2);
    int impacts = 0;
    bool finished = false;
    unit->attackBottomEvent = [&](const std::string&, const std::vector<std::string>&) { ++impacts; };
    unit->attackFinishEvent = [&] { finished = true; };
    unit->damage = 30;
    // Two packs are passed, and one impact is expected for each. The 1.3 seconds stepped below
    // have to cover both of them and the finish.
    unit->ContinuityAttack(1, 0.064f, 0.08f,
                           {StringFloatPack("", 0.5f, {1, 30}), StringFloatPack("broken", 0.3f, {0})});
    scene.StepSeconds(1.3f);
    EXPECT_EQ(impacts, 2);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(unit->isAttacking);
}

}  // namespace
