/*
 * Checks how a plate turns damage into states, launched pieces, events and sounds. PlateText
 * writes a plate template as JSON, PlateFixture loads it, takes one plate from the pool and logs
 * its events, and the tests strike that plate and read its public fields. Time passes only when a
 * test steps the world, so delays and channel gaps are measured in frames of 1/64 s. The order
 * Init, then ResetFragmentsPos matters for reuse: the first restores hit points, state and the
 * active flag, the second puts pieces and decorations back.
 */
#include "actors/Plate_Ctrl.h"

#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "tests/actors/PlateTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Node;
using engine::Vector3;
using plate_test::kFrame;
using plate_test::PlateScene;

// Height of the whole plate, shared evenly by its states: with 4 states each layer is 0.05 high,
// and the tops lie at 0.2, 0.15, 0.1 and 0.05.
constexpr float kThickness = 0.2f;

// A plate template as a scene file gives one: states of `pieces` pieces each (top layer first), or whole
// objects for ChangeObject. Pieces are cubes named P0, P1, ... laid side by side along x; state 0 also holds a
// "Label" without a renderer, which is no piece. A tiny hit pushes P1 down, the last piece right and P0 left.
// The decoration "Decor" is the plate's syncItem.
std::string PlateText(PlateType type, const std::vector<int>& pieces, int fullHp) {
    using nlohmann::json;
    const int states = static_cast<int>(pieces.size());
    // An empty `pieces` is allowed and gives a plate without states; the check keeps that case
    // from dividing by zero.
    const float layer = states ? kThickness / static_cast<float>(states) : kThickness;
    json children = json::array({
        {{"name", "Bottom"}},
        {{"name", "Place"}, {"position", {0, kThickness, 0}}},
        {{"name", "Decor"}},
    });
    // The template gives a piece a renderer only. Body and collider are left out on purpose, since
    // Init has to add them and the Init tests count them.
    const json cube = json::array({{{"type", "MeshRenderer"}, {"fields", {{"mesh", "Cube"}}}}});
    json fragmentParents = json::array();
    for (int s = 0; s < states; ++s) {
        const std::string state = "State_" + std::to_string(s);
        const float top = kThickness - static_cast<float>(s) * layer;
        children.push_back({{"name", "Top_" + std::to_string(s)}, {"position", {0, top, 0}}});
        json entry = {{"parent", state}, {"topPoint", "Top_" + std::to_string(s)}};
        json container = {{"name", state}};
        if (type == PlateType::ChangeObject) {
            // Here the state object carries the renderer itself and has no pieces, so the number
            // in `pieces` is not used for this type; only the length of the list counts.
            container["components"] = cube;
        } else {
            const int count = pieces[static_cast<std::size_t>(s)];
            json list = json::array();
            for (int p = 0; p < count; ++p) {
                // The pieces share a width of 0.8 centred on x = 0. Four pieces are 0.2 wide with
                // centres at -0.3, -0.1, 0.1 and 0.3.
                const float width = 0.8f / static_cast<float>(count);
                list.push_back({{"name", "P" + std::to_string(p)},
                                {"position", {-0.4f + width * (static_cast<float>(p) + 0.5f), top - layer / 2, 0}},
                                {"scale", {width, layer, 0.3f}},
                                {"components", cube}});
            }
            if (s == 0) list.push_back({{"name", "Label"}, {"position", {0, top, 0}}});
            container["children"] = list;
            // Pieces are named by their path from the plate's root, such as "State_0/P3" for the
            // last of four. A state needs at least two pieces for the path to P1 to lead anywhere.
            const std::string last = "/P" + std::to_string(count - 1);
            entry["downFlagments"] = {state + "/P1"};
            entry["rightFlagments"] = {state + last};
            entry["leftFlagments"] = {state + "/P0"};
        }
        children.push_back(container);
        fragmentParents.push_back(entry);
    }
    json fields = {{"plateType", static_cast<int>(type)},
                   {"fullHp", fullHp},
                   {"syncItems", {"Decor"}},
                   {"bottom", "Bottom"},
                   {"place", "Place"},
                   {"fragmentParents", fragmentParents},
                   {"brokenName", "Broken"},
                   {"tinyBrokenName", "Tiny"},
                   {"finishBrokenName", "Finish"}};
    json plate = {{"name", "Plate"},
                  {"components", json::array({{{"type", "Plate_Ctrl"}, {"fields", fields}}})},
                  {"children", children}};
    return plate.dump();
}

// A scene with one plate taken from the pool, whose three events are logged in the order they are raised.
class PlateFixture {
public:
    // Take has already run Init and ResetFragmentsPos when Bind attaches the callbacks, so the log
    // starts empty and holds only what the test itself causes.
    PlateFixture(PlateType type, const std::vector<int>& pieces, int fullHp = 100) {
        source = scene.LoadTemplate(PlateText(type, pieces, fullHp), "test plate");
        plate = scene.Take(*source);
        Bind();
    }

    // The callbacks capture the fixture's address, so a fixture must stay where it was built and
    // must not be copied or moved.
    void Bind() {
        plate->brokenEvent = [this] { events.push_back("broken"); };
        plate->tinyBrokenEvent = [this] { events.push_back("tiny"); };
        plate->finishBrokenEvent = [this] { events.push_back("finish"); };
    }

    // Strikes with a fixed force of 4. The result is true when the strike moves the plate to a
    // later state or breaks it for good, and false for a tiny hit. The default rate of 1 lets no
    // launched piece vanish, and a null parent sends launched pieces to the scene root.
    bool Strike(int damage, float rate = 1, Node* parent = nullptr, float move = 1) {
        return plate->JudgeAttack(damage, 4, rate, parent, move);
    }

    // A piece where the template put it, under its state container.
    Node* Piece(int state, int index) const {
        // Looks the piece up by path, so it finds a piece only while its state container holds it.
        // After a launch use Fragment instead.
        return plate->node()->Find("State_" + std::to_string(state) + "/P" + std::to_string(index));
    }
    // A remembered piece, wherever a launch took it.
    Node* Fragment(int state, int index) const {
        // Reads the plate's own record of its pieces, which keeps pointing at them when they
        // change parent. It has no entries for a ChangeObject plate, so an index there would be
        // out of range.
        const FragmentGroup& group = plate->fragmentGroups[static_cast<std::size_t>(state)];
        return group.Fragments[static_cast<std::size_t>(index)].fragment;
    }
    // Pieces still held by their state container, per state (pieces leave it when they are launched).
    std::vector<int> PiecesInPlace() const {
        std::vector<int> counts;
        for (const Plate_Ctrl::DoubleTransform& state : plate->fragmentParents) {
            int held = 0;
            // Counts children that have a RigidBody, which Init gives to pieces only. The "Label"
            // in state 0 is therefore left out: a state of 3 pieces has 4 children but counts 3.
            for (int i = 0; i < state.parent->childCount(); ++i)
                held += state.parent->GetChild(i)->GetComponent<engine::RigidBody>() != nullptr;
            counts.push_back(held);
        }
        return counts;
    }
    // Which state objects show, in state order.
    std::vector<bool> Shown() const {
        // Uses each object's own flag, not that of its ancestors, so the answer does not depend on
        // whether the plate itself is shown.
        std::vector<bool> shown;
        for (const Plate_Ctrl::DoubleTransform& state : plate->fragmentParents)
            shown.push_back(state.parent->activeSelf());
        return shown;
    }

    PlateScene scene;
    Node* source = nullptr;
    Plate_Ctrl* plate = nullptr;
    std::vector<std::string> events;
};

// ---- State targets ----

TEST(Plate_CtrlStateTarget, StrikesReachTheStateOfTheHitPointsLeft) {
    struct Case {
        std::string name;
        int fullHp;
        int states;
        std::vector<int> damages;  // struck one after the other
        std::vector<bool> results;
        std::vector<int> stateAfter;
        std::vector<std::string> events;
    };
    // The state is the damage taken divided by the share per state, cut to a whole number. With
    // 100 hit points and 4 states a share is 25: hp 76 gives 24 / 25 = 0.96, state 0; hp 75 gives
    // exactly 1, state 1; hp 1 gives 3.96, state 3. The strikes 30, 10, 10 leave 70, 60 and 50,
    // which are 1.2, 1.6 and 2.
    const std::vector<Case> cases = {
        {"24 of 100 stays in state 0, one more reaches state 1",
         100,
         4,
         {24, 1},
         {false, true},
         {0, 1},
         {"tiny", "broken"}},
        {"a damage of 0 is a tiny hit", 100, 4, {0}, {false}, {0}, {"tiny"}},
        {"hp 1 of 100 is state 3 of 4, reached at once", 100, 4, {99}, {true}, {3}, {"broken"}},
        {"a strike inside the current state is a tiny hit",
         100,
         4,
         {30, 10, 10},
         {true, false, true},
         {1, 1, 2},
         {"broken", "tiny", "broken"}},
        // 10 / 3 = 3.3333333 per state: hp 7 is 0.9 states in, hp 6 is 1.2, hp 3 is 2.1.
        {"shares in single precision", 10, 3, {3, 1, 3}, {false, true, true}, {0, 1, 2}, {"tiny", "broken", "broken"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own scene and plate, so hit points and events do not carry over.
        PlateFixture made(PlateType::BrokenFrahemnt, std::vector<int>(static_cast<std::size_t>(c.states), 3), c.fullHp);
        for (std::size_t i = 0; i < c.damages.size(); ++i) {
            EXPECT_EQ(made.Strike(c.damages[i]), c.results[i]) << "strike " << i;
            EXPECT_EQ(made.plate->stateIndex, c.stateAfter[i]) << "strike " << i;
            made.scene.world.Step();
        }
        EXPECT_EQ(made.events, c.events);
        // No case brings the hit points down to 0, so the plate must still accept damage at the
        // end.
        EXPECT_TRUE(made.plate->active);
    }
}

TEST(Plate_CtrlStateTarget, TopsFollowTheStateOfTheHitPoints) {
    PlateFixture made(PlateType::BrokenFrahemnt, {3, 3, 3, 3}, 100);
    Node* root = made.plate->node();
    struct Case {
        int hp;
        std::string top;
    };
    // The values sit on both sides of a state's edge: 76 is still state 0 and 75 is state 1, while
    // 26 is (100 - 26) / 25 = 2.96 and so state 2. The lookup takes the hit points as an argument
    // and leaves the plate as it is, which is why top() is still Top_0 below.
    for (const Case& c : std::vector<Case>{{100, "Top_0"}, {76, "Top_0"}, {75, "Top_1"}, {26, "Top_2"}, {1, "Top_3"}}) {
        EXPECT_EQ(made.plate->GetTopByHp(c.hp), root->Find(c.top)) << "hp " << c.hp;
    }
    EXPECT_EQ(made.plate->GetTop(2), root->Find("Top_2"));
    // Valid indices run from 0 to 3. One past either end must give null rather than read outside
    // the list.
    EXPECT_EQ(made.plate->GetTop(4), nullptr);
    EXPECT_EQ(made.plate->GetTop(-1), nullptr);
    EXPECT_EQ(made.plate->top(), root->Find("Top_0"));
    made.Strike(50);
    EXPECT_EQ(made.plate->top(), root->Find("Top_2"));
    // Index 0 is the state's parent object and 1 its top point; an index beyond these gives null.
    EXPECT_EQ(made.plate->fragmentParents[1][0], root->Find("State_1"));
    EXPECT_EQ(made.plate->fragmentParents[1][1], root->Find("Top_1"));
    EXPECT_EQ(made.plate->fragmentParents[1][2], nullptr);
}

TEST(Plate_CtrlStateTarget, ASkipOfSeveralStatesLaunchesEachInOrderAndRaisesOneBreak) {
    // The states differ in piece count, so the list of counts below shows which of them lost its
    // pieces.
    PlateFixture made(PlateType::BrokenFrahemnt, {3, 4, 5, 6}, 100);
    // 60 damage is 60 / 25 = 2.4 shares, so one strike goes from state 0 straight to state 2.
    // States 0 and 1 are both launched, yet the event is raised once.
    EXPECT_TRUE(made.Strike(60, 1, made.plate->node()));
    EXPECT_EQ(made.plate->stateIndex, 2);
    EXPECT_EQ(made.events, std::vector<std::string>{"broken"});
    // States 0 and 1 went, 2 and 3 stand; launched pieces moved under the plate itself.
    EXPECT_EQ(made.PiecesInPlace(), (std::vector<int>{0, 0, 5, 6}));
    for (int state = 0; state < 4; ++state) {
        for (const FragmentPack& pack : made.plate->fragmentGroups[static_cast<std::size_t>(state)].Fragments) {
            auto* body = pack.fragment->GetComponent<engine::RigidBody>();
            // A kinematic body is not moved by forces or gravity. Launched pieces must have given
            // that up, while pieces of the states still standing must keep it.
            EXPECT_EQ(body->isKinematic(), state >= 2) << pack.fragment->name() << " of state " << state;
            if (state < 2) {
                EXPECT_EQ(pack.fragment->parent(), made.plate->node());
            }
        }
    }
}

// ---- The final break ----

TEST(Plate_CtrlFinalBreak, RaisesBreakThenFinishLeavesTheLastStateAndHidesTheDecorations) {
    struct Case {
        PlateType type;
        std::vector<int> damages;
    };
    const std::vector<Case> cases = {
        {PlateType::BrokenFrahemnt, {100}},
        {PlateType::BrokenFrahemnt, {40, 70}},
        {PlateType::ChangeObject, {100}},
        {PlateType::ChangeObject, {40, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << ", " << c.damages.size()
                                        << " strikes");
        PlateFixture made(c.type, {4, 4, 4});
        for (int damage : c.damages) made.Strike(damage);
        // The hit points are not clamped at 0: strikes of 40 and 70 leave 100 - 40 - 70 = -10.
        EXPECT_EQ(made.plate->hp, 100 - 40 * static_cast<int>(c.damages.size() - 1) - c.damages.back());
        // The index stays on the last of the 3 states instead of running past it, so lookups by
        // stateIndex remain in range on a broken plate.
        EXPECT_EQ(made.plate->stateIndex, 2);
        EXPECT_FALSE(made.plate->active);
        EXPECT_FALSE(made.plate->node()->Find("Decor")->activeSelf());
        ASSERT_GE(made.events.size(), 2u);
        // Only the last two events are compared because an earlier strike logs its own. With a
        // share of 33.3, a first strike of 40 reaches state 1 and adds a "broken" in front.
        EXPECT_EQ(std::vector<std::string>(made.events.end() - 2, made.events.end()),
                  (std::vector<std::string>{"broken", "finish"}));
        if (c.type == PlateType::BrokenFrahemnt) {
            // The final break launches every piece, those of the last state too. A ChangeObject
            // plate has nothing to launch and keeps its last object in view.
            EXPECT_EQ(made.PiecesInPlace(), (std::vector<int>{0, 0, 0}));
        } else {
            EXPECT_EQ(made.Shown(), (std::vector<bool>{false, false, true}));
        }
    }
}

TEST(Plate_CtrlFinalBreak, LaunchedPiecesRiseAndSpreadWithinTheForce) {
    // Two forces show what scales: the sideways speed and the spin about z are bounded by the
    // force, while the upward speed is 4 for both.
    for (float force : {4.0f, 16.0f}) {
        SCOPED_TRACE(force);
        PlateFixture made(PlateType::BrokenFrahemnt, {5, 5});
        EXPECT_TRUE(made.plate->JudgeAttack(100, force, 1, nullptr, 1));
        bool spread = false;
        for (const FragmentGroup& group : made.plate->fragmentGroups) {
            for (const FragmentPack& pack : group.Fragments) {
                auto* body = pack.fragment->GetComponent<engine::RigidBody>();
                EXPECT_EQ(body->velocity().y, 4);
                EXPECT_LE(std::fabs(body->velocity().x), force);
                EXPECT_LE(std::fabs(body->velocity().z), force);
                EXPECT_EQ(body->angularVelocity().x, 0);
                EXPECT_EQ(body->angularVelocity().y, 0);
                EXPECT_LE(std::fabs(body->angularVelocity().z), force);
                // The bounds above would also hold for pieces that do not move sideways at all, so
                // at least one must be clearly faster than 0.5.
                spread = spread || std::fabs(body->velocity().x) > 0.5f;
                // Without a parent the pieces go to the scene root, where they stood.
                EXPECT_EQ(pack.fragment->parent(), made.scene.world.root());
            }
        }
        EXPECT_TRUE(spread);
        made.scene.world.Step(8);
        // The remembered pos is local to the state container, while position() is in the world.
        // They can be compared because Take places the plate at the origin and the containers have
        // no offset.
        EXPECT_GT(made.Fragment(0, 0)->position().y, made.plate->fragmentGroups[0].Fragments[0].pos.y);
    }
}

TEST(Plate_CtrlFinalBreak, APlateWithoutStatesBreaksWithoutNamingAState) {
    // With no states there is no share to divide by, so hit points alone decide: 10 damage is a
    // tiny hit, and the next 90 bring them to 0 and break the plate. Index 0 then names no state,
    // so the top lookups give null.
    PlateFixture made(PlateType::BrokenFrahemnt, {});
    EXPECT_TRUE(made.plate->active);
    EXPECT_TRUE(made.plate->fragmentGroups.empty());
    EXPECT_FALSE(made.Strike(10));
    EXPECT_TRUE(made.Strike(90));
    EXPECT_EQ(made.plate->stateIndex, 0);
    EXPECT_EQ(made.plate->top(), nullptr);
    EXPECT_EQ(made.plate->GetTopByHp(50), nullptr);
    EXPECT_EQ(made.events, (std::vector<std::string>{"tiny", "broken", "finish"}));
}

// ---- Debris and vanishing pieces ----

TEST(Plate_CtrlPhysicsFragments, TheFirstShareOfPiecesVanishesAfterThreeAndAHalfSecondsTheRestStays) {
    struct Case {
        float rate;
        int vanishing;
    };
    // 0.68 × 25 = 17 in single precision; 0.5 × 25 = 12.5 truncates to 12.
    for (const Case& c : std::vector<Case>{{0.32f, 17}, {1, 0}, {0, 25}, {0.5f, 12}}) {
        SCOPED_TRACE(c.rate);
        PlateFixture made(PlateType::BrokenFrahemnt, {25});
        // Calls PhysicsFragments directly, without a strike, so hit points and events play no
        // part. The rate is the share of pieces that stay; the first (1 - rate) × 25 of the list
        // vanish.
        const std::vector<engine::RigidBody*> freed = made.plate->PhysicsFragments(0, c.rate, made.plate->node());
        ASSERT_EQ(freed.size(), 25u);
        for (int i = 0; i < 25; ++i) {
            Node* piece = made.Fragment(0, i);
            EXPECT_EQ(freed[static_cast<std::size_t>(i)], piece->GetComponent<engine::RigidBody>());
            EXPECT_FALSE(freed[static_cast<std::size_t>(i)]->isKinematic());
            // Pieces due to vanish keep their collider off while they fly; only those that stay as
            // debris collide.
            EXPECT_EQ(piece->GetComponent<engine::MeshCollider>()->enabled(), i >= c.vanishing) << "piece " << i;
        }
        // 3.2 s is 204.8 frames: still there after 200, gone after 206.
        made.scene.world.Step(200);
        for (int i = 0; i < 25; ++i) EXPECT_TRUE(made.Fragment(0, i)->activeSelf()) << "piece " << i;
        // Steps 200 and 206 are 3.125 s and about 3.219 s after the launch, so the two checks
        // enclose the moment of vanishing within a tenth of a second.
        made.scene.world.Step(6);
        for (int i = 0; i < 25; ++i) EXPECT_EQ(made.Fragment(0, i)->activeSelf(), i >= c.vanishing) << "piece " << i;
    }
}

TEST(Plate_CtrlPhysicsFragments, FreedPiecesFallOnlyWhereTheSceneHasGravity) {
    for (bool gravity : {true, false}) {
        SCOPED_TRACE(gravity);
        PlateFixture made(PlateType::BrokenFrahemnt, {3, 3});
        // The flag changes after the plate was taken and initialised, so this passes only if
        // gravity is read when the pieces are freed, not when they are first remembered.
        made.scene.sceneRecord.useGravity = gravity;
        for (engine::RigidBody* body : made.plate->PhysicsFragments(1, 1, nullptr))
            EXPECT_EQ(body->useGravity(), gravity);
        // The plate has states 0 and 1. Indices on either side of them free nothing and return an
        // empty list.
        EXPECT_TRUE(made.plate->PhysicsFragments(2, 1, nullptr).empty());
        EXPECT_TRUE(made.plate->PhysicsFragments(-1, 1, nullptr).empty());
        // Freeing state 1 must leave the pieces of state 0 at rest.
        EXPECT_TRUE(made.Piece(0, 0)->GetComponent<engine::RigidBody>()->isKinematic());
    }
}

// ---- ChangeObject looks ----

TEST(Plate_CtrlChangeObject, StateObjectsShowAsTheStrikesGo) {
    struct Case {
        std::string name;
        std::vector<int> damages;
        std::vector<bool> shown;
    };
    // 3 states of 3 hit points each out of 9.
    const std::vector<Case> cases = {
        {"intact", {}, {true, false, false}},
        {"a tiny hit changes nothing", {2}, {true, false, false}},
        {"one state on keeps object 0", {3}, {true, false, false}},
        {"0 to 2 at once hides object 0 and shows object 1", {6}, {false, true, false}},
        {"0 to 1 to 2 shows object 1 beside object 0", {3, 3}, {true, true, false}},
        {"the final break shows the last object only", {3, 3, 3}, {false, false, true}},
    };
    // The objects shown depend on the steps taken, not just on the hit points left: one strike of
    // 6 and two strikes of 3 both leave 3 of 9, but only the second way keeps object 0 in view.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlateFixture made(PlateType::ChangeObject, {1, 1, 1}, 9);
        for (int damage : c.damages) made.Strike(damage);
        EXPECT_EQ(made.Shown(), c.shown);
        // State objects are switched, never launched, so this type remembers no pieces.
        EXPECT_TRUE(made.plate->fragmentGroups.empty());
    }
}

TEST(Plate_CtrlChangeObject, InitShowsStateZeroAgain) {
    PlateFixture made(PlateType::ChangeObject, {1, 1, 1}, 9);
    // All 9 hit points go at once, which leaves the last object shown and the plate inactive. The
    // two calls that follow are those Take makes on a pooled plate.
    made.Strike(9);
    made.plate->Init();
    made.plate->ResetFragmentsPos();
    EXPECT_EQ(made.Shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(made.plate->hp, 9);
    EXPECT_EQ(made.plate->stateIndex, 0);
    EXPECT_TRUE(made.plate->active);
}

// ---- Init and reuse ----

TEST(Plate_CtrlInit, TheFirstInitRemembersEveryPieceAndASecondAddsNothing) {
    PlateFixture made(PlateType::BrokenFrahemnt, {3, 4});
    // Goes through all components instead of asking for one, because a second body or collider
    // added by a repeated Init would go unnoticed with GetComponent.
    auto countOf = [](const Node& piece) {
        int bodies = 0, colliders = 0;
        for (const auto& component : piece.components()) {
            bodies += dynamic_cast<engine::RigidBody*>(component.get()) != nullptr;
            colliders += dynamic_cast<engine::MeshCollider*>(component.get()) != nullptr;
        }
        return std::pair<int, int>(bodies, colliders);
    };
    // Fetched before any strike, since the path to a piece no longer leads to it once it is
    // launched.
    Node* lastOfState1 = made.Piece(1, 3);
    Node* label = made.plate->node()->Find("State_0/Label");
    // At rest: every piece kinematic with its collider off. A second Init leaves launched pieces as they fly.
    auto check = [&](bool atRest) {
        // An ASSERT inside this lambda leaves the lambda only, not the test. It stands first
        // because the lines below index both groups.
        ASSERT_EQ(made.plate->fragmentGroups.size(), 2u);
        EXPECT_EQ(made.plate->fragmentGroups[0].Fragments.size(), 3u);
        EXPECT_EQ(made.plate->fragmentGroups[1].Fragments.size(), 4u);
        for (const FragmentGroup& group : made.plate->fragmentGroups) {
            for (const FragmentPack& pack : group.Fragments) {
                EXPECT_EQ(countOf(*pack.fragment), std::make_pair(1, 1)) << pack.fragment->name();
                EXPECT_TRUE(pack.fragment->GetComponent<engine::MeshCollider>()->convex());
                EXPECT_EQ(pack.fragment->GetComponent<engine::RigidBody>()->isKinematic(), atRest);
                EXPECT_EQ(pack.fragment->GetComponent<engine::MeshCollider>()->enabled(), !atRest);
            }
        }
        EXPECT_TRUE(made.plate->fragmentGroups[1].Contains(lastOfState1));
        EXPECT_FALSE(made.plate->fragmentGroups[0].Contains(lastOfState1));
        // The label has no renderer: no piece, no body.
        EXPECT_FALSE(made.plate->fragmentGroups[0].Contains(label));
        EXPECT_EQ(countOf(*label), std::make_pair(0, 0));
    };
    check(true);
    // A copy, not a reference, so the later comparison is against the values from before the
    // launch.
    const FragmentPack first = made.plate->fragmentGroups[1].Fragments[2];
    EXPECT_EQ(first.pos, made.Piece(1, 2)->localPosition());

    made.Strike(100);
    // Ten frames carry the pieces away from their places. If the second Init recorded positions
    // again, it would store these instead, and a later reset would put the pieces in the wrong
    // spots.
    made.scene.world.Step(10);
    made.plate->Init();
    check(false);
    EXPECT_EQ(made.plate->fragmentGroups[1].Fragments[2].pos, first.pos);
    EXPECT_EQ(made.plate->hp, 100);
    EXPECT_EQ(made.plate->stateIndex, 0);
    EXPECT_TRUE(made.plate->active);
    made.plate->ResetFragmentsPos();
    check(true);
}

TEST(Plate_CtrlInit, APooledPlateComesBackIntactAndKeepsItsPieces) {
    PlateFixture made(PlateType::BrokenFrahemnt, {3, 4});
    Node* object = made.plate->node();
    // The plate itself is the parent, so its launched pieces travel with it into the pool. Rate
    // 0.32 marks part of them to vanish: 0.68 × 3 = 2.04 and 0.68 × 4 = 2.72, so two of each
    // state.
    made.Strike(100, 0.32f, object);
    made.scene.world.Step(30);
    // Returns the plate to the pool. The next Take uses the same source, hence the same group
    // name, and must hand back this very object rather than build another.
    made.scene.tasks->HideClass("Things");

    Plate_Ctrl* again = made.scene.Take(*made.source);
    EXPECT_EQ(again, made.plate);
    // Still one group per state: taking the plate again runs Init a second time, which must not
    // add the pieces twice.
    EXPECT_EQ(made.plate->fragmentGroups.size(), 2u);
    EXPECT_EQ(made.PiecesInPlace(), (std::vector<int>{3, 4}));
    for (const FragmentGroup& group : made.plate->fragmentGroups) {
        for (const FragmentPack& pack : group.Fragments) {
            EXPECT_TRUE(pack.fragment->activeSelf());
            EXPECT_EQ(pack.fragment->localPosition(), pack.pos);
            EXPECT_TRUE(pack.fragment->GetComponent<engine::RigidBody>()->isKinematic());
            EXPECT_FALSE(pack.fragment->GetComponent<engine::MeshCollider>()->enabled());
        }
    }
    EXPECT_TRUE(object->Find("Decor")->activeSelf());
    EXPECT_EQ(made.plate->hp, 100);
    EXPECT_TRUE(made.plate->active);
}

// ---- Resetting ----

TEST(Plate_CtrlReset, PutsThePiecesBackAndLeavesTheNumbersAlone) {
    PlateFixture made(PlateType::BrokenFrahemnt, {3, 4});
    made.Strike(100, 0.5f);
    made.scene.world.Step(20);
    made.plate->ResetFragmentsPos();
    // The reset concerns objects only. Hit points, state and the active flag keep the values of
    // the broken plate until Init is called, though the decoration is shown again.
    EXPECT_EQ(made.plate->hp, 0);
    EXPECT_EQ(made.plate->stateIndex, 1);
    EXPECT_FALSE(made.plate->active);
    EXPECT_TRUE(made.plate->node()->Find("Decor")->activeSelf());
    for (int state = 0; state < 2; ++state) {
        for (const FragmentPack& pack : made.plate->fragmentGroups[static_cast<std::size_t>(state)].Fragments) {
            EXPECT_EQ(pack.fragment->parent(), made.plate->fragmentParents[static_cast<std::size_t>(state)].parent);
            EXPECT_EQ(pack.fragment->localPosition(), pack.pos);
            // The angles get a small tolerance, unlike the positions, because a rotation turned
            // into angles and back need not return the same bits.
            EXPECT_LT(glm::length(pack.fragment->localEulerAngles() - pack.euler), 1e-3f);
            EXPECT_TRUE(pack.fragment->GetComponent<engine::RigidBody>()->isKinematic());
        }
    }
}

TEST(Plate_CtrlReset, APieceSetBackBeforeItsVanishingStaysShown) {
    PlateFixture made(PlateType::BrokenFrahemnt, {4});
    // Rate 0 marks all four pieces to vanish about 3.2 s after the launch. They are set back after
    // 1 s, and the 3 s that follow pass that moment, so a vanishing still pending from the first
    // launch would hide them here.
    made.Strike(100, 0);
    made.scene.world.StepSeconds(1);
    made.plate->Init();
    made.plate->ResetFragmentsPos();
    made.scene.world.StepSeconds(3);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(made.Piece(0, i)->activeSelf()) << "piece " << i;
    // Pieces launched after the reset vanish as usual.
    made.Strike(100, 0);
    made.scene.world.StepSeconds(3.5f);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(made.Fragment(0, i)->activeSelf()) << "piece " << i;
}

// ---- Tiny hits ----

TEST(Plate_CtrlTinyHit, NudgesTheCurrentStatesPiecesEvenOnAnInactivePlate) {
    struct Case {
        std::string name;
        bool active;
        int damage;
        float move;
    };
    // An inactive plate loses no hit points, so even a damage of 100 stays a tiny hit there. The
    // last case raises only `move`, which scales the nudge.
    const std::vector<Case> cases = {
        {"a weak strike", true, 5, 1},
        {"a strike on a plate of a later round", false, 100, 1},
        {"a strike ten times as strong", false, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlateFixture made(PlateType::BrokenFrahemnt, {4, 4}, 100);
        made.plate->active = c.active;
        // World positions from before the strike. P1, P3 and P0 are the pieces the template lists
        // for the down, right and left push; P1 of state 1 serves as the one that must not move.
        const Vector3 down = made.Piece(0, 1)->position();
        const Vector3 right = made.Piece(0, 3)->position();
        const Vector3 left = made.Piece(0, 0)->position();
        const Vector3 other = made.Piece(1, 1)->position();
        EXPECT_FALSE(made.Strike(c.damage, 1, nullptr, c.move));
        EXPECT_EQ(made.plate->hp, 100 - (c.active ? c.damage : 0));
        EXPECT_EQ(made.events, std::vector<std::string>{"tiny"});
        // The nudge is at most 0.01 times `move`: 0.01 for a normal strike and 0.1 for a move of
        // 10. The checks allow anything from 0 up to that limit, with 1e-6 for rounding.
        const float reach = 0.01f * c.move;
        const Vector3 fell = made.Piece(0, 1)->position() - down;
        EXPECT_LE(fell.y, 0);
        EXPECT_GE(fell.y, -reach - 1e-6f);
        EXPECT_EQ(fell.x, 0);
        const Vector3 pushed = made.Piece(0, 3)->position() - right;
        EXPECT_GE(pushed.x, 0);
        EXPECT_LE(pushed.x, reach + 1e-6f);
        const Vector3 pulled = made.Piece(0, 0)->position() - left;
        EXPECT_LE(pulled.x, 0);
        EXPECT_GE(pulled.x, -reach - 1e-6f);
        EXPECT_EQ(made.Piece(1, 1)->position(), other);
    }
}

TEST(Plate_CtrlTinyHit, ABrokenPlateTakesTinyHitsOnItsLastState) {
    PlateFixture made(PlateType::BrokenFrahemnt, {4, 4}, 10);
    // One strike takes all 10 hit points and launches both states, so the pieces of state 1 can
    // only be reached through Fragment from here on.
    EXPECT_TRUE(made.Strike(10));
    Node* left = made.Fragment(1, 0);
    const Vector3 before = left->position();
    // Drops the events of the break, so the log afterwards shows the tiny hit alone.
    made.events.clear();
    EXPECT_FALSE(made.Strike(50, 1, nullptr, 10));
    EXPECT_EQ(made.plate->hp, 0);
    EXPECT_EQ(made.events, std::vector<std::string>{"tiny"});
    // The world is not stepped between the two readings, so physics has no part in the shift; it
    // comes from the nudge to the left.
    EXPECT_LE(left->position().x, before.x);
}

// ---- Sounds ----

class Plate_CtrlVoices : public testing::Test {
protected:
    // Each group holds the common wood clip that plates without entries fall back on and a tile
    // clip that only a plate with its own entries asks for, so the clip name tells which way was
    // taken.
    void SetUp() override {
        made.scene.AddVoices("knock", {"wood_Common_Knock", "tile_Knock"});
        made.scene.AddVoices("broken", {"wood_Thin_Broken", "tile_Broken"});
    }
    // Needs at least one started sound, as back() on an empty list is undefined. Check
    // startedCount first.
    const platform::HeadlessAudio::Started& Last() const { return made.scene.audio.started().back(); }
    // A channel that has just played has OnOff false and refuses further sounds until its gap is
    // over.
    bool Closed(const std::string& channel) const { return !made.scene.sound->Pool.at(channel).OnOff; }

    PlateFixture made{PlateType::BrokenFrahemnt, {3, 3}};
};

TEST_F(Plate_CtrlVoices, WithoutEntriesThePlateSoundsOfCommonWood) {
    struct Case {
        std::string name;
        bool knock;
        bool withPlate;
        std::string clip;
        float volume, pitch;
        std::string channel;
    };
    const std::vector<Case> cases = {
        {"a knock without a plate", true, false, "wood_Common_Knock", 1, 1, "plateKnock"},
        {"a knock on a plate without entries", true, true, "wood_Common_Knock", 1, 1, "plateKnock"},
        {"a break without entries", false, true, "wood_Thin_Broken", 0.2f, 0.32f, "plateBroken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t before = made.scene.audio.startedCount();
        // The knock is a static call that accepts a null plate, so a knock that hits no plate
        // still sounds. The break needs a plate.
        if (c.knock) Plate_Ctrl::PlayKnockVoice(c.withPlate ? made.plate : nullptr);
        else made.plate->PlayBrokenVoice();
        ASSERT_EQ(made.scene.audio.startedCount(), before + 1);
        EXPECT_EQ(Last().clip, c.clip);
        EXPECT_FLOAT_EQ(Last().volume, c.volume);
        EXPECT_FLOAT_EQ(Last().pitch, c.pitch);
        EXPECT_EQ(made.scene.tasks->PoolCount("Audio", c.channel), 1);
        EXPECT_TRUE(Closed(c.channel));
        // Half a second is longer than either channel's gap, so the second knock, which uses the
        // same channel as the first, is not swallowed.
        made.scene.world.StepSeconds(0.5f);
    }
}

TEST_F(Plate_CtrlVoices, EntriesArePickedAtRandomAndEachChannelKeepsItsGap) {
    // Both entries name the same clip and differ in volume and pitch, so the volume of a started
    // sound tells which entry was picked.
    made.plate->knockVoiceDatas.voiceDataPacks = {{"tile_Knock", 0.9f, 1}, {"tile_Knock", 0.8f, 1.12f}};
    made.plate->brokenVoiceDatas.voiceDataPacks = {{"tile_Broken", 0.7f, 1}, {"tile_Broken", 0.6f, 1.1f}};
    std::vector<float> knockVolumes, brokenVolumes;
    // The scene's generator has a fixed seed, so the picks repeat from run to run; 24 rounds are
    // enough for both entries to turn up.
    for (int round = 0; round < 24; ++round) {
        Plate_Ctrl::PlayKnockVoice(made.plate);
        made.plate->PlayBrokenVoice();
        EXPECT_EQ(made.scene.audio.started().back().clip, "tile_Broken");
        // The knock was started just before the break, so it is the last but one in the list.
        knockVolumes.push_back(made.scene.audio.started()[made.scene.audio.started().size() - 2].volume);
        brokenVolumes.push_back(Last().volume);
        // 0.125 s later the knock channel is open again but the break channel (0.16 s) is not.
        made.scene.world.Step(8);
        EXPECT_FALSE(Closed("plateKnock"));
        EXPECT_TRUE(Closed("plateBroken"));
        const std::int64_t before = made.scene.audio.startedCount();
        // A call on a closed channel is dropped, not queued: the count stays the same now, and no
        // late sound disturbs the next round.
        made.plate->PlayBrokenVoice();
        EXPECT_EQ(made.scene.audio.startedCount(), before);
        // Together 11 frames, 0.171875 s, which is just past the gap of 0.16 s. The next round
        // therefore begins with both channels open.
        made.scene.world.Step(3);
        EXPECT_FALSE(Closed("plateBroken"));
    }
    // True when both values occur and no other does. Comparing floats with == works because the
    // volumes reach the audio log unchanged; an empty list gives false.
    auto both = [](const std::vector<float>& volumes, float a, float b) {
        bool sawA = false, sawB = false;
        for (float v : volumes) {
            sawA = sawA || v == a;
            sawB = sawB || v == b;
            if (v != a && v != b) return false;
        }
        return sawA && sawB;
    };
    EXPECT_TRUE(both(knockVolumes, 0.9f, 0.8f));
    EXPECT_TRUE(both(brokenVolumes, 0.7f, 0.6f));
}

TEST_F(Plate_CtrlVoices, AMissingClipStillClosesTheChannel) {
    // The name is in no voice group, so no sound starts, but the call still uses up the channel's
    // gap just as a sound would.
    made.plate->knockVoiceDatas.voiceDataPacks = {{"no_Such_Knock", 1, 1}};
    const std::int64_t before = made.scene.audio.startedCount();
    Plate_Ctrl::PlayKnockVoice(made.plate);
    EXPECT_EQ(made.scene.audio.startedCount(), before);
    EXPECT_TRUE(Closed("plateKnock"));
}

}  // namespace
