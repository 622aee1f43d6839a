// The lower folders reach the parts above them only through interfaces of their own; each implementation hands
// itself over when it wakes and takes itself back when it is destroyed, so that nothing below calls a part that
// is gone. (Nodes made and destroyed outside a frame wake and go at once.)

#include "actors/PlateStage.h"
#include "city/CityMode_Manager.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "flow/CityVisit.h"
#include "flow/GameManager.h"
#include "flow/GameScreens.h"
#include "tests/support/TestWorld.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct HandOver {
    std::string part;
    // Puts the implementation on `node` and returns it as the interface the lower folder holds.
    std::function<const void*(engine::Node& node)> make;
    // What the lower folder finds in `world`.
    std::function<const void*(const engine::World& world)> found;
};

const std::vector<HandOver> kHandOvers = {
    {"the interface, as the game manager's screens",
     [](engine::Node& node) -> const void* { return static_cast<GameScreens*>(node.AddComponent<UiManager>()); },
     [](const engine::World& world) -> const void* { return GameScreens::Of(&world); }},
    {"the city, as the game manager's visit",
     [](engine::Node& node) -> const void* { return static_cast<CityVisit*>(node.AddComponent<CityMode_Manager>()); },
     [](const engine::World& world) -> const void* { return CityVisit::Of(&world); }},
    {"the game manager, as the plates' stage",
     [](engine::Node& node) -> const void* { return static_cast<PlateStage*>(node.AddComponent<GameManager>()); },
     [](const engine::World&) -> const void* { return PlateStage::instance; }},
};

TEST(HandOver, EachPartIsFoundWhileAwakeAndNoLongerOnceDestroyed) {
    for (const HandOver& c : kHandOvers) {
        SCOPED_TRACE(c.part);
        test::TestWorld scene;
        engine::World& world = scene.world();
        EXPECT_EQ(c.found(world), nullptr);
        engine::Node* node = world.CreateNode("Part");
        const void* part = c.make(*node);
        EXPECT_EQ(c.found(world), part);
        world.Destroy(node);
        EXPECT_EQ(c.found(world), nullptr);
    }
}

// A second implementation that wakes takes over, and the first one's end leaves the second in place.
TEST(HandOver, TheLastPartToWakeIsFoundAndAnEarlierOnesEndLeavesItThere) {
    for (const HandOver& c : kHandOvers) {
        SCOPED_TRACE(c.part);
        test::TestWorld scene;
        engine::World& world = scene.world();
        engine::Node* first = world.CreateNode("First");
        c.make(*first);
        const void* second = c.make(*world.CreateNode("Second"));
        EXPECT_EQ(c.found(world), second);
        world.Destroy(first);
        EXPECT_EQ(c.found(world), second);
    }
}

}  // namespace
