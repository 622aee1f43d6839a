// The frame loop's update list: which components the Update and LateUpdate phases visit, in which order, and
// what switching components on and off or destroying nodes during a phase does to it; and destruction that
// costs what it frees.
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

using engine::Node;
using engine::World;

namespace {

constexpr float kFrame = 1.0f / 60;

class Visitor : public engine::Component {
public:
    Visitor(std::vector<std::string>* sink, std::string label) : log(sink), name(std::move(label)) {}
    void Update() override {
        log->push_back(name + ".Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { log->push_back(name + ".LateUpdate"); }
    void OnDestroy() override { log->push_back(name + ".OnDestroy"); }

    std::vector<std::string>* log;
    std::string name;
    std::function<void()> onUpdate;
};

// The names of the components whose hook `phase` ("Update" or "LateUpdate") ran, in the order it ran.
std::vector<std::string> Visited(const std::vector<std::string>& log, const std::string& phase) {
    std::vector<std::string> names;
    const std::string suffix = "." + phase;
    for (const std::string& entry : log) {
        if (entry.size() > suffix.size() && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(entry.substr(0, entry.size() - suffix.size()));
    }
    return names;
}

using Names = std::vector<std::string>;

// Five components a..e on nodes of their own, woken in that order and started by one frame.
struct FiveVisitors {
    std::vector<std::string> log;  // outlives the world, whose teardown still reports
    World world;
    std::vector<Visitor*> v;

    FiveVisitors() {
        for (const char* name : {"a", "b", "c", "d", "e"})
            v.push_back(world.CreateNode(name)->AddComponent<Visitor>(&log, name));
        world.Step(kFrame);
        log.clear();
    }
    Visitor& operator[](char name) { return *v[static_cast<std::size_t>(name - 'a')]; }
    void Step() {
        log.clear();
        world.Step(kFrame);
    }
};

}  // namespace

TEST(UpdateList, VisitsOnlyActiveAndEnabledComponentsInTheOrderTheyWoke) {
    FiveVisitors f;
    f['b'].SetEnabled(false);
    f['d'].node()->SetActive(false);
    f.Step();
    EXPECT_EQ(Visited(f.log, "Update"), (Names{"a", "c", "e"}));
    EXPECT_EQ(Visited(f.log, "LateUpdate"), (Names{"a", "c", "e"}));
    EXPECT_EQ(f.world.updateListSize(), 3u) << "switched-off components are not walked at all";

    // Switched on again, in the other order: each goes back to its place among those that woke.
    f['d'].node()->SetActive(true);
    f['b'].SetEnabled(true);
    f.Step();
    EXPECT_EQ(Visited(f.log, "Update"), (Names{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(f.world.updateListSize(), 5u);
}

TEST(UpdateList, ManySwitchedOffComponentsAreNotWalked) {
    std::vector<std::string> log;
    World world;
    Node* pool = world.CreateNode("pool");
    for (int i = 0; i < 1000; ++i) pool->CreateChild("item")->AddComponent<Visitor>(&log, "item");
    world.CreateNode("live")->AddComponent<Visitor>(&log, "live");
    world.Step(kFrame);
    EXPECT_EQ(world.updateListSize(), 1001u);
    pool->SetActive(false);
    log.clear();
    world.Step(kFrame);
    EXPECT_EQ(world.updateListSize(), 1u);
    EXPECT_EQ(Visited(log, "Update"), (Names{"live"}));
}

TEST(UpdateList, SwitchingOnDuringAPhaseJoinsFromTheNextPhase) {
    struct Case {
        const char* what;
        char switcher;  // whose Update switches `target` on
        char target;
        Names update;  // this frame's Update phase
        Names late;    // its LateUpdate phase
    };
    // Whether the target comes before or after the switcher in the waking order, it misses the Update phase
    // in which it was switched on and is in every phase from the LateUpdate of that frame on.
    const Case cases[] = {
        {"a later one", 'b', 'd', {"a", "b", "c", "e"}, {"a", "b", "c", "d", "e"}},
        {"an earlier one", 'd', 'b', {"a", "c", "d", "e"}, {"a", "b", "c", "d", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FiveVisitors f;
        f[c.target].SetEnabled(false);
        f.Step();
        f[c.switcher].onUpdate = [&f, &c] { f[c.target].SetEnabled(true); };
        f.Step();
        EXPECT_EQ(Visited(f.log, "Update"), c.update);
        EXPECT_EQ(Visited(f.log, "LateUpdate"), c.late);
        f[c.switcher].onUpdate = nullptr;
        f.Step();
        EXPECT_EQ(Visited(f.log, "Update"), (Names{"a", "b", "c", "d", "e"}));
    }
}

TEST(UpdateList, SwitchingOffDuringAPhasePassesOverTheComponentAtOnce) {
    FiveVisitors f;
    f['b'].onUpdate = [&f] {
        f['d'].SetEnabled(false);
        f['c'].node()->SetActive(false);
        f['b'].onUpdate = nullptr;
    };
    f.Step();
    EXPECT_EQ(Visited(f.log, "Update"), (Names{"a", "b", "e"}));
    EXPECT_EQ(Visited(f.log, "LateUpdate"), (Names{"a", "b", "e"}));
    EXPECT_EQ(f.world.updateListSize(), 3u);
}

TEST(UpdateList, OffAndOnAgainWithinOnePhaseKeepsItsTurn) {
    FiveVisitors f;
    f['b'].onUpdate = [&f] {
        f['d'].SetEnabled(false);
        f['d'].SetEnabled(true);
        f['b'].onUpdate = nullptr;
    };
    f.Step();
    EXPECT_EQ(Visited(f.log, "Update"), (Names{"a", "b", "c", "d", "e"}));
}

TEST(UpdateList, NodesDestroyedDuringUpdateLiveThroughTheFrameAndLeaveTheList) {
    FiveVisitors f;
    f['a'].onUpdate = [&f] {
        f.world.Destroy(f['d'].node());
        f.world.Destroy(f['b'].node());
        f['a'].onUpdate = nullptr;
    };
    f.Step();
    EXPECT_EQ(Visited(f.log, "Update"), (Names{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(Visited(f.log, "OnDestroy"), (Names{"d", "b"})) << "in the order they were destroyed";
    f.log.clear();
    f.world.Step(kFrame);
    EXPECT_EQ(Visited(f.log, "Update"), (Names{"a", "c", "e"}));
    EXPECT_EQ(f.world.updateListSize(), 3u);
}

TEST(UpdateList, ComponentsAddedDuringUpdateWaitForTheNextFrameAndComeLast) {
    FiveVisitors f;
    f['b'].onUpdate = [&f] {
        f.world.CreateNode("new")->AddComponent<Visitor>(&f.log, "new");
        f['a'].SetEnabled(false);
        f['b'].onUpdate = nullptr;
    };
    f.Step();
    EXPECT_EQ(Visited(f.log, "Update"), (Names{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(Visited(f.log, "LateUpdate"), (Names{"b", "c", "d", "e"})) << "not started yet: no LateUpdate";
    f['a'].SetEnabled(true);
    f.Step();
    EXPECT_EQ(Visited(f.log, "Update"), (Names{"a", "b", "c", "d", "e", "new"}));
}

// Destruction.

TEST(WorldDestruction, AChildAndItsParentDestroyedInOneFrameGoOnce) {
    std::vector<std::string> log;
    World world;
    Node* parent = world.CreateNode("parent");
    parent->AddComponent<Visitor>(&log, "parent");
    Node* child = parent->CreateChild("child");
    child->AddComponent<Visitor>(&log, "child");
    Node* grandchild = child->CreateChild("grandchild");
    grandchild->AddComponent<Visitor>(&log, "grandchild");
    Node* other = world.CreateNode("other");
    other->AddComponent<Visitor>(&log, "other");
    auto* root = world.root()->AddComponent<Visitor>(&log, "root");
    root->onUpdate = [&] {
        world.Destroy(grandchild);
        world.Destroy(parent);
        world.Destroy(child);  // already on its way with its parent
        world.Destroy(other);
        root->onUpdate = nullptr;
    };
    world.Step(kFrame);
    EXPECT_EQ(world.root()->childCount(), 0);
    Names destroyed = Visited(log, "OnDestroy");
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, (Names{"child", "grandchild", "other", "parent"}));
    EXPECT_EQ(world.updateListSize(), 5u) << "the list of the frame's last phase";
    log.clear();
    world.Step(kFrame);
    EXPECT_EQ(Visited(log, "Update"), (Names{"root"}));
}

TEST(WorldDestruction, ANodeMovedUnderAnotherDestroyedNodeGoesWithIt) {
    std::vector<std::string> log;
    World world;
    Node* keeper = world.CreateNode("keeper");
    Node* moved = world.CreateNode("moved");
    moved->AddComponent<Visitor>(&log, "moved");
    auto* root = world.root()->AddComponent<Visitor>(&log, "root");
    root->onUpdate = [&] {
        world.Destroy(moved);
        world.Destroy(keeper);
        moved->SetParent(keeper);
        root->onUpdate = nullptr;
    };
    world.Step(kFrame);
    EXPECT_EQ(world.root()->childCount(), 0);
    EXPECT_EQ(Visited(log, "OnDestroy"), (Names{"moved"}));
}

// Destroying many nodes in one frame costs time in proportion to what is destroyed: a batch of 40,000 nodes
// with a component each takes well under a second even unoptimised (comparing every pair of the batch, or
// sweeping the whole update list for every node, takes many seconds).
TEST(WorldDestruction, ALargeBatchIsDestroyedInLinearTime) {
    constexpr int kNodes = 40000;
    std::vector<std::string> log;
    log.reserve(static_cast<std::size_t>(kNodes) + 16);
    World world;
    std::vector<Node*> nodes;
    for (int i = 0; i < kNodes; ++i) {
        Node* node = world.CreateNode("n");
        node->AddComponent<Visitor>(&log, "n");
        nodes.push_back(node);
    }
    world.Step(kFrame);
    world.root()->AddComponent<Visitor>(&log, "root")->onUpdate = [&] {
        for (Node* node : nodes) world.Destroy(node);
        nodes.clear();
    };
    log.clear();
    const auto started = std::chrono::steady_clock::now();
    world.Step(kFrame);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(world.root()->childCount(), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "n.OnDestroy"), kNodes);
    EXPECT_LT(seconds, 2.0);
}

namespace {

class Inert : public engine::Component {};
// Its Start is private, where a search for it cannot look: it is walked as any component with a hook.
class Starter : public engine::Component {
public:
    explicit Starter(std::vector<std::string>* sink) : log(sink) {}

private:
    void Start() override { log->push_back("starter.Start"); }
    std::vector<std::string>* log;
};
class Heir : public Visitor {
public:
    using Visitor::Visitor;
};

}  // namespace

// Components whose type has no Start, Update or LateUpdate of its own are never walked; a hook of their own, a
// private one or one inherited from a class between them and Component gets them walked.
TEST(UpdateList, OnlyComponentsWithAFrameHookAreWalked) {
    std::vector<std::string> log;
    World world;
    for (int i = 0; i < 3; ++i) world.CreateNode("inert")->AddComponent<Inert>();
    world.CreateNode("starter")->AddComponent<Starter>(&log);
    world.CreateNode("heir")->AddComponent<Heir>(&log, "heir");
    world.Step(kFrame);
    world.Step(kFrame);
    EXPECT_EQ(world.updateListSize(), 2u);
    EXPECT_EQ(log, (Names{"starter.Start", "heir.Update", "heir.LateUpdate", "heir.Update", "heir.LateUpdate"}));
}
