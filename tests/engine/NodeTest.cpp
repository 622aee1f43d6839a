#include "engine/scene/World.h"

#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using engine::Node;
using engine::Quaternion;
using engine::Vector3;
using engine::World;

namespace {

// Records every lifecycle hook it receives into a shared log.
class Recorder : public engine::Component {
public:
    // Keeps a bare pointer to the caller's log and does not own it. The log must outlive the
    // world, because teardown can still call hooks that write to it.
    explicit Recorder(std::vector<std::string>* sink, std::string label = "r") : log(sink), name(std::move(label)) {}
    void Awake() override { log->push_back(name + ".Awake"); }
    void OnEnable() override { log->push_back(name + ".OnEnable"); }
    void OnDisable() override { log->push_back(name + ".OnDisable"); }
    void Start() override { log->push_back(name + ".Start"); }
    void Update() override { log->push_back(name + ".Update"); }
    void LateUpdate() override { log->push_back(name + ".LateUpdate"); }
    void OnDestroy() override { log->push_back(name + ".OnDestroy"); }

    std::vector<std::string>* log;
    std::string name;
};

// Compares per axis within 0.0001, enough to absorb float error from rotations. Failures are
// reported at these lines, not at the caller.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

}  // namespace

TEST(NodeActivation, HierarchyActivationFollowsEveryAncestor) {
    World world;
    Node* a = world.CreateNode("a");
    Node* b = a->CreateChild("b");
    Node* c = b->CreateChild("c");
    EXPECT_TRUE(c->activeInHierarchy());

    // Switching off an ancestor leaves c's own flag alone and changes only the value derived from
    // the chain above it.
    a->SetActive(false);
    EXPECT_TRUE(c->activeSelf());
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_FALSE(b->activeInHierarchy());

    // Now c is off by its own flag, so turning a back on revives b but not c.
    c->SetActive(false);
    a->SetActive(true);
    EXPECT_TRUE(b->activeInHierarchy());
    EXPECT_FALSE(c->activeInHierarchy());
}

TEST(NodeActivation, HooksRunOnceAndInOrder) {
    std::vector<std::string> log;  // outlives the world, whose teardown still reports
    World world;
    Node* parent = world.CreateNode("parent");
    Node* child = parent->CreateChild("child");
    child->AddComponent<Recorder>(&log);
    EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));

    log.clear();
    parent->SetActive(false);
    parent->SetActive(false);
    child->SetActive(false);  // already off through its parent: no second OnDisable
    EXPECT_EQ(log, (std::vector<std::string>{"r.OnDisable"}));

    log.clear();
    // The child's own flag goes on while its parent is still off, which must log nothing; the
    // single OnEnable comes from the parent.
    child->SetActive(true);
    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"r.OnEnable"}));  // Awake only the first time
}

TEST(NodeActivation, ComponentsOnInactiveNodesWakeOnFirstActivation) {
    std::vector<std::string> log;  // outlives the world, whose teardown still reports
    World world;
    Node* node = world.CreateNode("sleeper");
    // Must precede AddComponent, since on an active node Awake would run inside that call.
    node->SetActive(false);
    auto* recorder = node->AddComponent<Recorder>(&log);
    EXPECT_TRUE(log.empty());
    // Disabled before activation, which separates the two hooks: the node becoming active brings
    // Awake, and OnEnable waits until the component is enabled too.
    recorder->SetEnabled(false);
    node->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"r.Awake"}));
    recorder->SetEnabled(true);
    EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST(NodeHierarchy, ReparentingKeepsOrResetsWorldPlacement) {
    World world;
    Node* left = world.CreateNode("left");
    left->SetLocalPosition({10, 0, 0});
    left->SetLocalScale({2, 2, 2});
    Node* right = world.CreateNode("right");
    right->SetLocalPosition({0, 5, 0});
    right->SetLocalEulerAngles({0, 0, 90});

    Node* item = left->CreateChild("item");
    item->SetLocalPosition({1, 0, 0});
    // The parent scales before it moves: 10 + 2 * 1 = 12.
    ExpectNear(item->position(), {12, 0, 0});

    // With true the world placement stays and the local values are recomputed. The point (12, 0,
    // 0) lies at (12, -5, 0) from right, and turning that back by 90 degrees gives (-5, -12, 0).
    item->SetParent(right, true);
    ExpectNear(item->position(), {12, 0, 0});
    ExpectNear(item->lossyScale(), {2, 2, 2});

    // Under `right` (turned 90° about z) the same world point is local (-5, -12, 0).
    ExpectNear(item->localPosition(), {-5, -12, 0});

    // With false the local numbers stay and the world position follows the new parent: x is 10 + 2
    // * -5 = 0, y is 2 * -12 = -24.
    item->SetParent(left, false);
    ExpectNear(item->localPosition(), {-5, -12, 0});
    ExpectNear(item->position(), {0, -24, 0});
}

TEST(NodeHierarchy, CannotBecomeItsOwnDescendant) {
    World world;
    Node* a = world.CreateNode("a");
    Node* b = a->CreateChild("b");
    // Would close a loop in the tree, so the call must leave both parents as they were.
    a->SetParent(b);
    EXPECT_EQ(a->parent(), world.root());
    EXPECT_EQ(b->parent(), a);
}

TEST(NodeHierarchy, FindWalksNamesAndSiblingOrderIsMutable) {
    World world;
    Node* root = world.CreateNode("root");
    Node* first = root->CreateChild("Panel");
    Node* second = root->CreateChild("Panel");
    Node* deep = second->CreateChild("Button");
    EXPECT_EQ(root->Find("Panel"), first);
    EXPECT_EQ(root->Find("Panel/Button"), nullptr);  // first match per step
    EXPECT_EQ(root->Find(""), root);
    // Each ".." climbs one level: from Button to the second Panel, then to root.
    EXPECT_EQ(deep->Find("../.."), root);

    // Puts the Panel that holds the button first, so the lookup that failed above now succeeds.
    second->SetAsFirstSibling();
    EXPECT_EQ(root->Find("Panel/Button"), deep);
    EXPECT_EQ(second->GetSiblingIndex(), 0);
    EXPECT_EQ(first->GetSiblingIndex(), 1);
}

TEST(NodeTransform, EulerAnglesRoundTripInDegrees) {
    struct Case {
        Vector3 euler;
    };
    const Case cases[] = {{{0, 0, 0}}, {{0, 0, 90}}, {{30, 45, 60}}, {{0, 180, 0}}, {{350, 10, 270}}, {{89, 0, 0}}};
    World world;
    Node* node = world.CreateNode("n");
    for (const Case& c : cases) {
        node->SetLocalEulerAngles(c.euler);
        const Quaternion expected = engine::QuaternionFromEuler(c.euler);
        const Quaternion back = engine::QuaternionFromEuler(node->localEulerAngles());
        EXPECT_NEAR(std::abs(glm::dot(expected, back)), 1.0f, 1e-5f)
            << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    }
    node->SetLocalEulerAngles({0, 0, 90});
    ExpectNear(node->localEulerAngles(), {0, 0, 90});
    ExpectNear(node->TransformDirection({1, 0, 0}), {0, 1, 0});
}

TEST(NodeTransform, WorldSettersInvertTheParentTransform) {
    World world;
    Node* parent = world.CreateNode("parent");
    parent->SetLocalPosition({1, 2, 3});
    parent->SetLocalEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    Node* child = parent->CreateChild("child");
    // The setter has to undo the parent's move, turn and scale to find the local position that
    // lands on this world point.
    child->SetPosition({5, 5, 5});
    ExpectNear(child->position(), {5, 5, 5});
    child->SetEulerAngles({0, 0, 45});
    ExpectNear(child->eulerAngles(), {0, 0, 45});
    ExpectNear(parent->InverseTransformPoint(parent->TransformPoint({0.3f, -1, 7})), {0.3f, -1, 7});
}

// World placements are kept between changes: every change of a node or of any ancestor, and every move to
// another parent, shows in the world placement read next, however deep and however often it was read before.
TEST(NodeTransform, WorldPlacementFollowsEveryChangeAfterItWasRead) {
    World world;
    Node* top = world.CreateNode("top");
    Node* middle = top->CreateChild("middle");
    Node* leaf = middle->CreateChild("leaf");
    Node* other = world.CreateNode("other");
    other->SetLocalPosition({0, 10, 0});
    leaf->SetLocalPosition({1, 0, 0});
    const auto change = [&](const char* what, const std::function<void()>& act, const Vector3& expected) {
        static_cast<void>(leaf->position());  // read, so that the placement is kept
        act();
        SCOPED_TRACE(what);
        ExpectNear(leaf->position(), expected);
        ExpectNear(leaf->InverseTransformPoint(leaf->position()), {0, 0, 0});
    };
    change("the top moves", [&] { top->SetLocalPosition({0, 0, 5}); }, {1, 0, 5});
    change("the middle turns", [&] { middle->SetLocalEulerAngles({0, 90, 0}); }, {0, 0, 4});
    change("the top grows", [&] { top->SetLocalScale({2, 2, 2}); }, {0, 0, 3});
    change("the world setter of the middle", [&] { middle->SetPosition({1, 1, 1}); }, {1, 1, -1});
    change("the middle turns by a step", [&] { middle->Rotate({0, -90, 0}); }, {3, 1, 1});
    change("the leaf moves to another parent", [&] { leaf->SetParent(other, false); }, {1, 10, 0});
    change("the middle follows it", [&] { middle->SetParent(other, true); }, {1, 10, 0});
    change("the old top moves, which holds nothing of the leaf now",
           [&] {
               top->SetLocalPosition({9, 9, 9});
           },
           {1, 10, 0});
}

// A world rotation is set through the parent's inverse rotation, which is kept between changes: every turn of
// the parent or of a node above it, and a new parent above, shows in the next setting.
TEST(NodeTransform, TheWorldRotationSetterFollowsEveryTurnAbove) {
    World world;
    Node* top = world.CreateNode("top");
    Node* parent = top->CreateChild("parent");
    Node* child = parent->CreateChild("child");
    const auto change = [&](const char* what, const std::function<void()>& act) {
        child->SetEulerAngles({0, 0, 45});  // the parent's inverse is kept from here
        act();
        child->SetEulerAngles({0, 0, 45});
        SCOPED_TRACE(what);
        ExpectNear(child->eulerAngles(), {0, 0, 45});
    };
    change("nothing", [] {});
    change("the parent turns", [&] { parent->SetLocalEulerAngles({0, 90, 0}); });
    change("the top turns", [&] { top->SetLocalEulerAngles({30, 0, 0}); });
    change("the parent leaves the top, keeping its local turn", [&] { parent->SetParent(nullptr, false); });
}

TEST(NodeIdentity, InstanceIdsAreUniqueAndStable) {
    World world;
    Node* a = world.CreateNode("a");
    Node* b = world.CreateNode("b");
    // Taken before the reparenting and renaming, so the last check shows that neither one changes
    // the id.
    const int idA = a->InstanceId();
    EXPECT_NE(idA, b->InstanceId());
    b->SetParent(a);
    a->SetName("renamed");
    EXPECT_EQ(a->InstanceId(), idA);
}

// The world rotation is kept between changes: a turn of any ancestor, a new parent or a turn of the node's own
// shows at once, whichever of rotation() and the matrix was asked for first.
TEST(NodeHierarchy, TheKeptWorldRotationFollowsEveryChangeAbove) {
    World world;
    Node* top = world.CreateNode("top");
    Node* middle = top->CreateChild("middle");
    Node* leaf = middle->CreateChild("leaf");
    Node* other = world.CreateNode("other");
    auto facing = [](const Node& node) { return node.rotation() * Vector3(1, 0, 0); };

    ExpectNear(facing(*leaf), {1, 0, 0});
    top->SetLocalEulerAngles({0, 0, 90});
    ExpectNear(facing(*leaf), {0, 1, 0});
    middle->SetLocalEulerAngles({0, 0, 90});
    (void)leaf->localToWorldMatrix();
    ExpectNear(facing(*leaf), {-1, 0, 0});
    leaf->SetLocalEulerAngles({0, 0, 90});
    ExpectNear(facing(*leaf), {0, -1, 0});

    other->SetLocalEulerAngles({0, 90, 0});
    leaf->SetParent(other, false);
    // Under `other` (turned 90° about y) the leaf's own quarter turn about z faces x up into y.
    ExpectNear(facing(*leaf), {0, 1, 0});
    ExpectNear(leaf->TransformDirection({1, 0, 0}), {0, 1, 0});
}

// What is worked out from a node's placement may be kept while its placement count stays: the count moves with
// every change of the node, of a node above it or of its parent, and with nothing else.
TEST(NodeTransform, ThePlacementCountMovesWithEveryChangeOfThePlacementAndNothingElse) {
    World world;
    Node* top = world.CreateNode("top");
    Node* middle = top->CreateChild("middle");
    Node* leaf = middle->CreateChild("leaf");
    Node* sibling = middle->CreateChild("sibling");
    Node* other = world.CreateNode("other");
    struct Case {
        const char* change;
        std::function<void()> act;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"the leaf moves",
         [&] {
             leaf->SetLocalPosition({1, 0, 0});
         },
         true},
        {"the leaf turns",
         [&] {
             leaf->SetLocalEulerAngles({0, 30, 0});
         },
         true},
        {"the leaf grows",
         [&] {
             leaf->SetLocalScale({2, 1, 1});
         },
         true},
        {"the top moves",
         [&] {
             top->SetPosition({0, 3, 0});
         },
         true},
        {"the middle turns",
         [&] {
             middle->Rotate({10, 0, 0});
         },
         true},
        {"the leaf takes another parent", [&] { leaf->SetParent(other, false); }, true},
        {"its new parent moves",
         [&] {
             other->SetLocalPosition({0, 0, 4});
         },
         true},
        {"its old parent moves",
         [&] {
             middle->SetLocalPosition({5, 5, 5});
         },
         false},
        {"a node beside it moves",
         [&] {
             sibling->SetLocalPosition({1, 1, 1});
         },
         false},
        {"it is renamed and switched off and on",
         [&] {
             leaf->SetName("renamed");
             leaf->SetActive(false);
             leaf->SetActive(true);
         },
         false},
        {"its placement is only read", [&] { static_cast<void>(leaf->rotation()); }, false},
    };
    for (const Case& c : cases) {
        static_cast<void>(leaf->localToWorldMatrix());  // worked out, as a cache would
        const std::uint64_t before = leaf->placementCount();
        c.act();
        EXPECT_EQ(leaf->placementCount() != before, c.moves) << c.change;
    }
}

namespace {

class Listening {
public:
    virtual ~Listening() = default;
    virtual int Heard() const = 0;
};
class Quiet : public engine::Component {};
class Loud : public engine::Component, public Listening {
public:
    int Heard() const override { return 7; }
};
class Louder : public Loud {};

}  // namespace

// A search by type keeps, for each component type, whether it is the type asked for: the answer for one type
// never stands for another, whatever was asked before, and a component found through a second base is the
// whole component.
TEST(NodeComponents, SearchesByTypeAnswerForEachTypeWhateverWasAskedBefore) {
    World world;
    Node* quiet = world.CreateNode("quiet");
    Quiet* onlyQuiet = quiet->AddComponent<Quiet>();
    Node* mixed = world.CreateNode("mixed");
    Quiet* firstQuiet = mixed->AddComponent<Quiet>();
    Louder* louder = mixed->AddComponent<Louder>();
    Loud* loud = mixed->AddComponent<Loud>();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "asked the first time" : "asked again");
        EXPECT_EQ(quiet->GetComponent<Listening>(), nullptr);
        ASSERT_EQ(mixed->GetComponent<Listening>(), static_cast<Listening*>(louder));
        EXPECT_EQ(mixed->GetComponent<Listening>()->Heard(), 7);
        EXPECT_EQ(mixed->GetComponent<Loud>(), louder) << "a Louder is a Loud";
        EXPECT_EQ(mixed->GetComponent<Louder>(), louder);
        EXPECT_EQ(mixed->GetComponent<Quiet>(), firstQuiet);
        EXPECT_EQ(quiet->GetComponent<Quiet>(), onlyQuiet);
        EXPECT_EQ(quiet->GetComponent<Loud>(), nullptr);
        std::vector<Loud*> all;
        world.root()->GetComponentsInChildren<Loud>(all);
        EXPECT_EQ(all, (std::vector<Loud*>{louder, loud}));
    }
}
