// The life of the shipped city: its traffic loops with stop lights, the units that the city starts with each
// scene and that the level-up's waves treat as units, and the fly swarms; the city's root hidden by the fighting
// scenes' models and shown by the city.

#include "tests/city/CityWorld.h"

#include "actors/Fly_Ctrl.h"
#include "actors/Flys_Ctrl.h"
#include "actors/PathFinding_Manager.h"
#include "actors/Path_Ctrl.h"
#include "actors/UnitPathFinding_Ctrl.h"

#include <algorithm>
#include <vector>

namespace city_test {
namespace {

// An empty list stands for a null scene as well as for one without such a component. The tests
// also look for units while the city's root is hidden, so the search has to reach inactive nodes,
// which the `true` asks for.
template <class T>
std::vector<T*> ComponentsIn(const engine::Node* scene) {
    std::vector<T*> found;
    if (scene) scene->GetComponentsInChildren(found, true);
    return found;
}

// Compares addresses against the manager's shared list. The tests below take a unit's presence in
// that list as the sign that it runs, and its absence as the sign that it has stopped.
bool Registered(const UnitPathFinding_Ctrl* unit) {
    const auto& units = PathFinding_Manager::instance->units;
    return std::find(units.begin(), units.end(), unit) != units.end();
}

TEST(CityTraffic, EveryCitySceneHasLoopsWithStopLightsAndUnitsOnThem) {
    CityWorld w(Player(0, 0));
    // Later tests build on this count: the swarm test opens levels 0 to 5, one for each of the six
    // scenes.
    ASSERT_EQ(w.city->scenes.size(), 6u);
    for (const CityScenesData& row : w.city->scenes) {
        const std::vector<UnitPathFinding_Ctrl*> units = ComponentsIn<UnitPathFinding_Ctrl>(row.scene);
        const std::vector<Path_Ctrl*> nodes = ComponentsIn<Path_Ctrl>(row.scene);
        const std::vector<engine::Node*> items = CityMode_Manager::FindAllItems(row.scene);
        EXPECT_GE(units.size(), 3u) << row.scene->name();
        // A path node counts as a stop light when its `needIdleTime` is above zero. One such node
        // is enough for a scene to pass.
        EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [](const Path_Ctrl* n) { return n->needIdleTime > 0; }))
            << row.scene->name() << " has no stop light";
        for (const UnitPathFinding_Ctrl* unit : units) {
            // Fatal, because the next checks dereference `pathParent`.
            ASSERT_NE(unit->pathParent, nullptr) << unit->node()->name();
            EXPECT_TRUE(unit->pathParent->IsChildOf(*row.scene)) << unit->node()->name();
            EXPECT_GE(unit->pathParent->childCount(), 3) << unit->node()->name();
            // A unit is an item of its scene, so that it grows with it.
            EXPECT_NE(std::find(items.begin(), items.end(), unit->node()), items.end()) << unit->node()->name();
        }
        EXPECT_FALSE(ComponentsIn<Flys_Ctrl>(row.scene).empty()) << row.scene->name() << " has no swarm";
    }
}

TEST(CityTraffic, TheFightingScenesHideTheCityAndTheCityShowsItselfWithItsUnitsStarted) {
    CityWorld w(Player(30, 0));
    // The menu's scene has a model of its own: the city's root is hidden, its units are not running.
    EXPECT_FALSE(w.city->node()->activeSelf());
    // The same pointers are used through the whole test. No level is bought here, so the current
    // scene stays the same while the city opens and closes.
    const std::vector<UnitPathFinding_Ctrl*> units = ComponentsIn<UnitPathFinding_Ctrl>(w.city->currentScene);
    ASSERT_FALSE(units.empty());
    for (const UnitPathFinding_Ctrl* unit : units) EXPECT_FALSE(Registered(unit));

    w.Press("GameManager", "ChangeToCityScene");
    EXPECT_TRUE(w.city->node()->activeInHierarchy());
    std::vector<engine::Vector3> rest;
    for (const UnitPathFinding_Ctrl* unit : units) {
        EXPECT_TRUE(Registered(unit));
        ASSERT_NE(unit->currentPath(), nullptr);
        // The count has to be exactly 1: a unit missing from the queue of its node fails, and so
        // does one that was queued twice.
        const auto& queue = unit->currentPath()->waitUnits;
        EXPECT_EQ(std::count(queue.begin(), queue.end(), unit), 1);
        // Filled in the order of `units`, so `rest[i]` is the starting position of `units[i]` in
        // the check after the drive.
        rest.push_back(unit->node()->position());
    }
    w.StepSeconds(3);
    for (std::size_t i = 0; i < units.size(); ++i)
        EXPECT_GT(glm::distance(units[i]->node()->position(), rest[i]), 0.2f) << units[i]->node()->name();

    // Back on the menu the city is hidden again and its units stop.
    w.Press("CityMode_Manager", "ReturnToMenu");
    EXPECT_FALSE(w.city->node()->activeSelf());
    for (const UnitPathFinding_Ctrl* unit : units) EXPECT_FALSE(Registered(unit));
    // The comparison after one more second is exact, with no tolerance: a hidden unit must not
    // move at all.
    const engine::Vector3 parked = units[0]->node()->position();
    w.StepSeconds(1);
    EXPECT_EQ(units[0]->node()->position(), parked);
}

TEST(CityTraffic, AScenesModelHidesTheCitysRootAndASceneWithoutOneShowsIt) {
    CityWorld w(Player(0, 0));
    std::vector<SceneData>& records = w.game().SceneDataGroup.sceneDatas;
    ASSERT_GE(records.size(), 2u);
    engine::Node* model = records[1].sceneObject;
    ASSERT_NE(model, nullptr);
    // With its model taken away, the second record becomes a scene without one. The pointer is
    // kept in `model`, because it is put back further down.
    records[1].sceneObject = nullptr;
    w.game().SetScene(records[1].name);
    EXPECT_TRUE(w.city->node()->activeSelf());
    w.game().SetScene(records[0].name);
    EXPECT_FALSE(w.city->node()->activeSelf());
    records[1].sceneObject = model;
    // Putting the model back changes only the record, so the scene is set again for the record to
    // be read anew.
    w.game().SetScene(records[1].name);
    EXPECT_FALSE(w.city->node()->activeSelf());
}

TEST(CityTraffic, ALevelUpStartsTheNewSceneUnitsWhichGrowWithItButStayOutOfTheShrink) {
    CityWorld w(Player(30, 0));
    w.Press("GameManager", "ChangeToCityScene");
    // Taken before the purchase, since the level-up replaces `currentScene`. The new scene's units
    // are read from that member afterwards.
    engine::Node* old = w.city->currentScene;
    const std::vector<UnitPathFinding_Ctrl*> oldUnits = ComponentsIn<UnitPathFinding_Ctrl>(old);
    w.Press("CityMode_Manager", "CitySceneLevelUpButton");
    ASSERT_EQ(w.profile().cityLevel, 1);

    const std::vector<UnitPathFinding_Ctrl*> units = ComponentsIn<UnitPathFinding_Ctrl>(w.city->currentScene);
    ASSERT_FALSE(units.empty());
    // No frame has run since the press, so the new units are registered and have their paths while
    // their scale is still 0. Starting them does not wait for the growth to end.
    for (const UnitPathFinding_Ctrl* unit : units) {
        EXPECT_TRUE(Registered(unit));
        EXPECT_FALSE(unit->paths.empty());
        EXPECT_EQ(unit->node()->localScale().x, 0) << "grows with the scene";
    }
    // Half way through the old buildings' shrink the old units keep their size and drive on.
    w.StepSeconds(1);
    for (const UnitPathFinding_Ctrl* unit : oldUnits) EXPECT_EQ(unit->node()->localScale(), engine::Vector3(1, 1, 1));

    // Six seconds after the press both waves are over: the old scene is inactive and its units
    // have left the manager, while the new units stand at full size and are still registered.
    w.StepSeconds(5);
    EXPECT_FALSE(old->activeSelf());
    for (const UnitPathFinding_Ctrl* unit : oldUnits) EXPECT_FALSE(Registered(unit));
    for (const UnitPathFinding_Ctrl* unit : units) {
        EXPECT_EQ(unit->node()->localScale(), engine::Vector3(1, 1, 1));
        EXPECT_TRUE(Registered(unit));
    }
}

TEST(CityTraffic, UnitsWaitAtTheLightsAndGoOnAgain) {
    CityWorld w(Player(0, 3));
    w.Press("GameManager", "ChangeToCityScene");
    const std::vector<UnitPathFinding_Ctrl*> units = ComponentsIn<UnitPathFinding_Ctrl>(w.city->currentScene);
    // These four lists run parallel to `units`. The last two hold the state of the previous frame,
    // so that the loop can notice changes.
    std::vector<bool> waited(units.size(), false);
    std::vector<int> nodesReached(units.size(), 0);
    std::vector<int> lastIndex;
    std::vector<bool> couldMove;
    for (const UnitPathFinding_Ctrl* unit : units) {
        lastIndex.push_back(unit->pathIndex);
        couldMove.push_back(unit->canMove);
    }
    // 64 frames make a second, so this watches 40 s of traffic, 2560 frames.
    for (int frame = 0; frame < 64 * 40; ++frame) {
        w.Step();
        for (std::size_t i = 0; i < units.size(); ++i) {
            // A unit stops only at a closed light (it may stand on a little after the light opens, until its
            // turn in the queue comes).
            if (couldMove[i] && !units[i]->canMove) {
                // Reached only in the frame in which a unit goes from moving to standing. Later
                // frames of the same wait are not checked, because the light may already be open
                // by then.
                waited[i] = true;
                EXPECT_FALSE(units[i]->currentPath()->canPass());
                EXPECT_GT(units[i]->currentPath()->needIdleTime, 0);
            }
            couldMove[i] = units[i]->canMove;
            // Counts changes of the index and not its value, so a unit that starts its loop over
            // at a lower index still counts as having gone on.
            if (units[i]->pathIndex != lastIndex[i]) ++nodesReached[i];
            lastIndex[i] = units[i]->pathIndex;
        }
    }
    // One waiting unit is enough. Which units meet a closed light depends on the timing, whereas
    // each unit has to get past at least two nodes.
    EXPECT_GT(std::count(waited.begin(), waited.end(), true), 0) << "nobody ever stood at a light";
    for (std::size_t i = 0; i < units.size(); ++i)
        EXPECT_GE(nodesReached[i], 2) << units[i]->node()->name() << " got stuck";
}

TEST(CityTraffic, SwarmsBuzzOverTheirAnchorsInTheOpenCity) {
    // Counts the active flies over all six levels. Without it the test would pass with every fly
    // hidden, as the distance check skips inactive ones.
    int shown = 0;
    for (int level = 0; level < 6; ++level) {
        // Each level gets a world of its own, started from a stored profile with that city level,
        // so nothing carries over from the level before.
        CityWorld w(Player(0, level));
        w.Press("GameManager", "ChangeToCityScene");
        w.StepSeconds(1);
        for (const Flys_Ctrl* swarm : ComponentsIn<Flys_Ctrl>(w.city->currentScene)) {
            for (const Fly_Ctrl* fly : swarm->Flys) {
                if (!fly->node()->activeSelf()) continue;
                ++shown;
                EXPECT_LT(glm::distance(fly->node()->position(), swarm->node()->position()), 5.0f);
            }
        }
    }
    EXPECT_GT(shown, 0);
}

}  // namespace
}  // namespace city_test
