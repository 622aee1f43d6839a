/*
 * Tests the plate and platform assets against the designer's catalogue, first as data and then by
 * breaking the plates. The fixture fills the game manager's voice and object tables from their
 * assets, since the names held by a plate are looked up there. Tests load a template through the
 * checked loader, inspect it, and where behaviour matters take a plate from the scene, strike it
 * and step the world. The last tests compare the object table with the names in use and add up the
 * size of the asset folders.
 */
#include "actors/Plate_Ctrl.h"

#include "engine/core/Debug.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/resources/Resources.h"
#include "tests/actors/PlateTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Node;
using engine::Vector3;
using engine::Debug::Capture;
using engine::Debug::Level;
using nlohmann::json;

// A missing asset gives a null JSON value, which the callers' is_object checks or at() calls turn
// into a failure. Malformed text makes parse throw, which GoogleTest also reports as a failure.
json ReadAsset(std::string_view path) {
    const std::optional<std::string> text = engine::Resources::LoadText(path);
    return text ? json::parse(*text) : json();
}

// The plates as the game ships them: the scene's voice table and "Prefab" objects, and every template the
// designer's catalogue names, loaded without a single complaint.
class ShippedPlatesTest : public testing::Test {
protected:
    void SetUp() override {
        catalogue = ReadAsset("PlateCatalogue.json");
        ASSERT_TRUE(catalogue.is_object());
        // Has to exist before the tables are read, so that warnings raised during both reads are
        // counted.
        Capture capture;
        ReadTable("sounds/voices.json", "voiceTeam");
        ReadTable("tables/prefabs.json", "objectTeam");
        EXPECT_EQ(capture.Count("", Level::Warning), 0) << "the voice and prefab tables load cleanly";
    }

    // Reads one field of the game manager's named tables from a table asset, as the scene data gives it.
    void ReadTable(std::string_view path, std::string_view field) {
        const json table = ReadAsset(path);
        ASSERT_TRUE(table.is_object()) << path;
        engine::LoadContext context;
        context.world = &scene.world.world();
        context.file = std::string(path);
        // References to prefabs inside the table go through the fixture's own loader and so end up
        // in the same world as the plates under test.
        context.loadPrefab = [this](const std::string& prefab) { return scene.loader.Prefab(prefab); };
        engine::JsonFieldReader reader(table, context);
        if (field == "voiceTeam") reader(field, scene.game->sundries.voiceTeam);
        else reader(field, scene.game->sundries.objectTeam);
        // Reading only queues references to other objects. Without this loop they would stay
        // unresolved, and lookups in the tables could not find their objects.
        for (auto& resolve : context.pendingReferences) resolve();
    }

    // Wraps a single load in its own capture, so a complaint is reported against the path that
    // caused it. The root may be null, which the callers check or follow as they need.
    Node* Prefab(const std::string& path) {
        Capture capture;
        Node* root = scene.loader.Prefab(path);
        EXPECT_EQ(capture.Count("", Level::Warning), 0) << path << " loads without a complaint";
        return root;
    }

    // Every drawn node of the tree draws a loaded mesh with a material.
    static void ExpectDrawn(Node& root) {
        int drawn = 0;
        root.ForEachInTree([&](Node& node) {
            if (auto* renderer = node.GetComponent<engine::MeshRenderer>()) {
                ++drawn;
                EXPECT_NE(renderer->mesh, nullptr) << node.name();
                // EXPECT carries on after a failure, so the mesh is tested again before it is
                // used.
                if (renderer->mesh) {
                    EXPECT_GT(renderer->mesh->triangleCount(), 0) << node.name();
                }
                EXPECT_NE(renderer->sharedMaterial, nullptr) << node.name();
            }
        });
        // A tree without any renderer would pass the checks above without running them, so the
        // count must be above zero.
        EXPECT_GT(drawn, 0) << root.name();
    }

    // A plate stores only the names of its sounds. Each name has to be found in the voice table
    // under the given group, "knock" or "broken", and an empty list fails as well.
    void ExpectVoices(const VoiceDataGroup& datas, const std::string& group, const std::string& owner) {
        EXPECT_GT(datas.Count(), 0) << owner << " " << group;
        for (const VoiceDataPack& pack : datas.voiceDataPacks)
            EXPECT_NE(scene.game->sundries.voiceTeam.Get(group, pack.name), nullptr) << owner << ": " << pack.name;
    }

    // The name is looked up in the object table, and the object found must hold a particle system
    // somewhere in its tree. Only the finishing effect is called with mayBeEmpty set, so a plate
    // may do without that one.
    void ExpectEffect(const std::string& name, const std::string& owner, bool mayBeEmpty) {
        if (name.empty()) {
            EXPECT_TRUE(mayBeEmpty) << owner << " names no effect";
            return;
        }
        Node* effect = scene.game->sundries.objectTeam.Get("Prefab", name);
        ASSERT_NE(effect, nullptr) << owner << ": effect " << name << " is not under \"Prefab\"";
        std::vector<engine::ParticleSystem*> systems;
        effect->GetComponentsInChildren(systems, true);
        EXPECT_FALSE(systems.empty()) << name;
    }

    // Everything a plate template names resolves.
    void ExpectComplete(const Plate_Ctrl& plate, const std::string& owner) {
        EXPECT_NE(plate.bottom, nullptr) << owner;
        EXPECT_NE(plate.place, nullptr) << owner;
        EXPECT_NE(plate.mainMaterial, nullptr) << owner;
        ASSERT_GT(plate.stateCount(), 0) << owner;
        // A state is one stage of damage, and its index selects the entry in fragmentParents. The
        // last index is the look the plate ends with.
        for (int i = 0; i < plate.stateCount(); ++i) {
            const Plate_Ctrl::DoubleTransform& state = plate.fragmentParents[static_cast<std::size_t>(i)];
            EXPECT_NE(state.parent, nullptr) << owner << " state " << i;
            EXPECT_NE(state.topPoint, nullptr) << owner << " state " << i;
            for (const auto* list : {&state.downFlagments, &state.rightFlagments, &state.leftFlagments}) {
                for (Node* piece : *list) {
                    ASSERT_NE(piece, nullptr) << owner << " state " << i;
                    // Pieces listed for a state have to hang below that state's parent; one listed
                    // under the wrong state fails here.
                    EXPECT_TRUE(piece->IsChildOf(*state.parent)) << owner << ": " << piece->name();
                }
            }
            // For this kind the direct children of a state are its pieces. There must be at least
            // two, so that the state can come apart, and each needs a renderer of its own.
            if (plate.plateType == PlateType::BrokenFrahemnt && state.parent) {
                EXPECT_GE(state.parent->childCount(), 2) << owner << " state " << i;
                for (int c = 0; c < state.parent->childCount(); ++c)
                    EXPECT_NE(state.parent->GetChild(c)->GetComponent<engine::MeshRenderer>(), nullptr) << owner;
            }
        }
        for (Node* item : plate.syncItems) EXPECT_NE(item, nullptr) << owner;
        ExpectVoices(plate.knockVoiceDatas, "knock", owner);
        ExpectVoices(plate.brokenVoiceDatas, "broken", owner);
        ExpectEffect(plate.brokenName, owner, false);
        ExpectEffect(plate.tinyBrokenName, owner, false);
        ExpectEffect(plate.finishBrokenName, owner, true);
        ExpectDrawn(*plate.node());
    }

    // Strikes a plate made from `source` state by state to its final break, with its sounds, as the chop mode
    // does; returns the plate.
    Plate_Ctrl* StrikeDown(Node& source, const std::string& owner) {
        Plate_Ctrl* plate = scene.Take(source);
        const int states = plate->stateCount();
        // Ten points per state and ten per strike make each strike use up one state. With three
        // states fullHp is 30, and the strikes leave stateIndex at 1, 2 and 2, with three breaks
        // and one finish.
        plate->fullHp = 10 * states;
        // Init comes after fullHp is set, so that the plate starts from the new value.
        plate->Init();
        plate->ResetFragmentsPos();
        int breaks = 0, finishes = 0;
        plate->brokenEvent = [&breaks] { ++breaks; };
        plate->finishBrokenEvent = [&finishes] { ++finishes; };
        if (plate->plateType == PlateType::BrokenFrahemnt) {
            EXPECT_EQ(static_cast<int>(plate->fragmentGroups.size()), states) << owner;
        }
        for (int strike = 0; strike < states; ++strike) {
            // Taken before the two sounds, so that the check below counts just the knock and the
            // break of this strike.
            const std::int64_t sounds = scene.audio.startedCount();
            Plate_Ctrl::PlayKnockVoice(plate);
            EXPECT_TRUE(plate->JudgeAttack(10, 4, strike < 2 ? 1 : 0.32f, plate->node(), 1)) << owner;
            plate->PlayBrokenVoice();
            EXPECT_EQ(scene.audio.startedCount(), sounds + 2) << owner << ": knock and break play";
            // The index stops at the last state: with three states the third strike leaves it at 2
            // and not at 3.
            EXPECT_EQ(plate->stateIndex, std::min(strike + 1, states - 1)) << owner;
            scene.world.StepSeconds(0.25f);
        }
        EXPECT_EQ(breaks, states) << owner;
        EXPECT_EQ(finishes, 1) << owner;
        EXPECT_FALSE(plate->active) << owner;
        for (Node* item : plate->syncItems) EXPECT_FALSE(item->activeSelf()) << owner;
        if (plate->plateType == PlateType::BrokenFrahemnt) {
            for (const FragmentGroup& group : plate->fragmentGroups) {
                // By the end the pieces have moved from their state's parent to the plate itself.
                // The reset checked by the catalogue test has to undo this.
                for (const FragmentPack& pack : group.Fragments)
                    EXPECT_EQ(pack.fragment->parent(), plate->node()) << owner << ": " << pack.fragment->name();
            }
        } else {
            // The other kind has no loose pieces but swaps whole objects, so after the last strike
            // only the last state may still be switched on.
            for (int i = 0; i < states; ++i)
                EXPECT_EQ(plate->fragmentParents[static_cast<std::size_t>(i)].parent->activeSelf(), i == states - 1);
        }
        // Longer than the 3.3 seconds after which the box test finds its pieces switched off, so
        // the reset that follows has to bring pieces back and does not merely find them still
        // showing.
        scene.world.StepSeconds(3.5f);
        return plate;
    }

    plate_test::PlateScene scene;
    json catalogue;
};

TEST_F(ShippedPlatesTest, EveryCataloguePlateIsCompleteAndBreaksDownToItsLastState) {
    for (const json& entry : catalogue.at("plates")) {
        const std::string name = entry.at("name");
        SCOPED_TRACE(name);
        Node* source = Prefab("prefabs/plates/" + name);
        ASSERT_NE(source, nullptr);
        auto* plate = source->GetComponent<Plate_Ctrl>();
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(plate->type, name);
        EXPECT_EQ(plate->plateType,
                  entry.at("plateType") == "BrokenFrahemnt" ? PlateType::BrokenFrahemnt : PlateType::ChangeObject);
        EXPECT_EQ(plate->stateCount(), entry.at("states").get<int>());
        // Compares two yes-or-no values, so a left point on a plate that is not an edge kind fails
        // as much as a missing one.
        EXPECT_EQ(plate->left != nullptr, entry.at("onEdge").get<bool>()) << "edge kinds have a left point";
        ExpectComplete(*plate, name);

        Plate_Ctrl* struck = StrikeDown(*source, name);
        // Back to the intact look for the next level.
        struck->Init();
        // Follows Init in the same order as in StrikeDown. Together they must make a broken plate
        // usable again, with its state index at 0 and its pieces back under their own state.
        struck->ResetFragmentsPos();
        EXPECT_TRUE(struck->active);
        EXPECT_EQ(struck->stateIndex, 0);
        if (struck->plateType == PlateType::BrokenFrahemnt) {
            for (std::size_t i = 0; i < struck->fragmentGroups.size(); ++i) {
                for (const FragmentPack& pack : struck->fragmentGroups[i].Fragments) {
                    EXPECT_TRUE(pack.fragment->activeSelf());
                    EXPECT_EQ(pack.fragment->parent(), struck->fragmentParents[i].parent);
                }
            }
        }
        scene.tasks->HideClass("Things");
    }
}

TEST_F(ShippedPlatesTest, PlatesStackAndStandOnEdgeAsTheModesPlaceThem) {
    for (const json& entry : catalogue.at("plates")) {
        const std::string name = entry.at("name");
        SCOPED_TRACE(name);
        Plate_Ctrl* plate = scene.Take(*Prefab("prefabs/plates/" + name));
        // The height a plate adds to a stack when the next one stands with its bottom on this
        // one's place. The limits reject plates that would nearly sink into each other or leave a
        // large gap.
        const float step = plate->place->position().y - plate->bottom->position().y;
        EXPECT_GT(step, 0.02f);
        EXPECT_LT(step, 0.3f);
        EXPECT_GE(plate->GetTop(0)->position().y, plate->place->position().y - 1e-4f);
        // The states' tops never rise as the plate breaks.
        for (int i = 1; i < plate->stateCount(); ++i)
            EXPECT_LE(plate->GetTop(i)->position().y, plate->GetTop(i - 1)->position().y + 1e-4f);
        // Turned on edge, the left point is the lowest point of the plate: it stands on what is below it.
        if (plate->left) {
            // A quarter turn about z takes the plate's -x side to the bottom, which is where the
            // left point should then be.
            plate->node()->SetEulerAngles({0, 0, 90});
            float lowest = 1e9f;
            plate->node()->ForEachInTree([&](Node& node) {
                auto* renderer = node.GetComponent<engine::MeshRenderer>();
                // Only active nodes count, because the states not showing yet would otherwise add
                // their bounds. The start value of 1e9 is replaced by the first renderer found.
                if (renderer && node.activeInHierarchy()) lowest = std::min(lowest, renderer->worldBounds().min().y);
            });
            EXPECT_NEAR(plate->left->position().y, lowest, 0.01f);
        }
        scene.tasks->HideClass("Things");
    }
}

TEST_F(ShippedPlatesTest, PiecesAreClosedSolidsFacingOutwards) {
    for (const json& entry : catalogue.at("plates")) {
        // Only plates that break into pieces are tested here; the other kind swaps whole objects.
        if (entry.at("plateType") != "BrokenFrahemnt") continue;
        const std::string name = entry.at("name");
        Node* source = Prefab("prefabs/plates/" + name);
        ASSERT_NE(source, nullptr) << name;
        int pieces = 0;
        source->ForEachInTree([&](Node& node) {
            auto* renderer = node.GetComponent<engine::MeshRenderer>();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test: a parent called "State_1" passes, while "Old_State_1" is skipped. Meshes
            // elsewhere in the tree are not pieces.
            if (!renderer || !renderer->mesh || node.parent()->name().rfind("State_", 0) != 0) return;
            ++pieces;
            const engine::Mesh& mesh = *renderer->mesh;
            // Each piece is convex and centred on itself: every front face points away from its middle, the mean
            // of its corners (a triangle's box has its centre on the long side).
            EXPECT_LT(glm::length(mesh.bounds().center), 0.01f) << name << " " << node.name();
            Vector3 middle(0, 0, 0);
            for (const Vector3& corner : mesh.vertices) middle += corner;
            // For corners (0,0), (2,0) and (0,2) the box centre is (1,1), which lies on the long
            // side and would give that face a dot of zero. The mean, about (0.67, 0.67), lies
            // inside, so the strict test below can hold for each face.
            middle /= static_cast<float>(mesh.vertexCount());
            for (int t = 0; t < mesh.triangleCount(); ++t) {
                const Vector3& a = mesh.vertices[mesh.triangles[3 * static_cast<std::size_t>(t)]];
                const Vector3& b = mesh.vertices[mesh.triangles[3 * static_cast<std::size_t>(t) + 1]];
                const Vector3& c = mesh.vertices[mesh.triangles[3 * static_cast<std::size_t>(t) + 2]];
                const Vector3 facing = glm::cross(b - a, c - a);
                // Unlike the outfit test this allows no slack, so a triangle with no area, whose
                // cross product is zero, fails too.
                EXPECT_GT(glm::dot(facing, (a + b + c) / 3.0f - middle), 0) << name << " " << node.name();
            }
        });
        // Two pieces per state at the least, so a plate with three states needs six. The upper
        // limit of 60 is for the whole plate, whatever its number of states.
        EXPECT_GE(pieces, 2 * entry.at("states").get<int>()) << name;
        EXPECT_LE(pieces, 60) << name;
    }
}

TEST_F(ShippedPlatesTest, EveryPlatformHasItsPointsAndTheCatalogueFindsThem) {
    const json platforms = ReadAsset("catalogue/platforms.json").at("platformGoodsDatas").at("goodsObjectDatas");
    const json& designed = catalogue.at("platforms");
    ASSERT_EQ(platforms.size(), designed.size());
    for (const json& entry : designed) {
        const std::string name = entry.at("name");
        SCOPED_TRACE(name);
        // The designer's entry gives its place in the shipped list by index, so the two lists may
        // be in different orders. The name check then catches an index that points to another
        // platform.
        const json& goods = platforms.at(entry.at("index").get<std::size_t>());
        EXPECT_EQ(goods.at("name"), name);
        Node* platform = Prefab(goods.at("goodsObject").at("prefab"));
        ASSERT_NE(platform, nullptr);
        for (const char* point : {"Top_Point", "Bottom_Point", "Things_Case"})
            EXPECT_NE(platform->Find(point), nullptr) << point;
        EXPECT_GT(platform->Find("Top_Point")->position().y, platform->Find("Bottom_Point")->position().y);
        ExpectDrawn(*platform);
    }
    // The drag block is loaded by its own path and not through the catalogue, so it gets a check
    // of its own.
    EXPECT_NE(scene.loader.Prefab("prefabs/platforms/DragBlock")->Find("BadBox"), nullptr);
}

TEST_F(ShippedPlatesTest, ThePlateCatalogueNamesEveryKindWithItsPlatform) {
    const json plates = ReadAsset("catalogue/plates.json").at("plateGoodsDatas").at("goodsObjectDatas");
    ASSERT_EQ(plates.size(), catalogue.at("plates").size());
    // Unlike the platforms, plates are matched by position, so the shipped list must keep the
    // designer's order.
    for (std::size_t i = 0; i < plates.size(); ++i) {
        const json& designed = catalogue.at("plates").at(i);
        EXPECT_EQ(plates[i].at("name"), designed.at("name"));
        EXPECT_EQ(plates[i].at("intValues").at("values"), designed.at("intValues"));
        Node* source = Prefab(plates[i].at("goodsObject").at("prefab"));
        ASSERT_NE(source, nullptr) << designed.at("name");
        EXPECT_EQ(source->GetComponent<Plate_Ctrl>()->type, designed.at("name"));
    }
}

TEST_F(ShippedPlatesTest, TheBoxStepIsAPlateThatFallsApartAtOnce) {
    Node* source = scene.game->sundries.objectTeam.Get("Prefab", "Box");
    ASSERT_NE(source, nullptr);
    auto* box = source->GetComponent<Plate_Ctrl>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->plateType, PlateType::BrokenFrahemnt);
    ExpectComplete(*box, "Box");
    // The step is exactly 0.4 high, above the 0.3 limit that the stacking test sets for the
    // catalogue plates.
    EXPECT_NEAR(box->place->position().y - box->bottom->position().y, 0.4f, 1e-4f);

    Plate_Ctrl* step = scene.Take(*source);
    // No fullHp is set here, so a single strike of 10 has to finish the box with the values it
    // ships with.
    EXPECT_TRUE(step->JudgeAttack(10, 4, 0, step->node(), 1));
    EXPECT_FALSE(step->active);
    // Time for the pieces to fall and be switched off, which the next check expects of each of
    // them.
    scene.world.StepSeconds(3.3f);
    for (const FragmentPack& pack : step->fragmentGroups[0].Fragments) EXPECT_FALSE(pack.fragment->activeSelf());
}

TEST_F(ShippedPlatesTest, ThePrefabTableListsOnlyLoadedObjectsAndEveryEffectIsUsed) {
    const ObjectGroup* prefabs = scene.game->sundries.objectTeam.GetObjectGroup("Prefab");
    ASSERT_NE(prefabs, nullptr);
    // The pickups share the table with the plates' objects.
    std::set<std::string> named = {"Box", "Coin", "Diamond"};
    for (const json& entry : catalogue.at("plates")) {
        const auto* plate =
            scene.loader.Prefab("prefabs/plates/" + entry.at("name").get<std::string>())->GetComponent<Plate_Ctrl>();
        named.insert({plate->brokenName, plate->tinyBrokenName, plate->finishBrokenName});
    }
    const auto* box = scene.game->sundries.objectTeam.Get<Plate_Ctrl>("Prefab", "Box");
    named.insert({box->brokenName, box->tinyBrokenName});
    // A plate may leave its finishing effect unnamed, and an empty name is not something the table
    // should list.
    named.erase("");
    std::set<std::string> listed;
    for (const ObjectPack& pack : prefabs->objectPacks) {
        EXPECT_NE(pack.gameObject, nullptr) << pack.Name;
        listed.insert(pack.Name);
    }
    // Comparing the sets fails both ways: for an effect that a plate names but the table lacks,
    // and for a table entry that nothing here uses.
    EXPECT_EQ(listed, named);
}

TEST_F(ShippedPlatesTest, TheGeneratedAssetsStayWithinTheirBudget) {
    namespace fs = std::filesystem;
    // Adds up file sizes in bytes over the four folders and their subfolders. A missing folder
    // makes the iterator throw, so it fails the test and does not count as zero.
    std::uintmax_t total = 0;
    for (const char* folder : {"meshes/plates", "prefabs/plates", "prefabs/platforms", "prefabs/effects"}) {
        for (const auto& file : fs::recursive_directory_iterator(engine::Resources::AssetRoot() / folder))
            if (file.is_regular_file()) total += file.file_size();
    }
    EXPECT_LE(total, 3'000'000u);
}

}  // namespace
