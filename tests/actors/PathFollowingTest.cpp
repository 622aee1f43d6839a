// The city's traffic: path nodes with their open and closed phases and queues, and the units that drive round
// their loops, run by PathFinding_Manager once per frame.

#include "actors/PathFinding_Manager.h"
#include "actors/Path_Ctrl.h"
#include "actors/UnitPathFinding_Ctrl.h"
#include "engine/scene/Node.h"
#include "foundation/Public_Ctrl.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using engine::Vector3;

// 1/64 s frames keep the times of a test exact in binary.
constexpr float kFrame = 1.0f / 64;

class PathFollowingTest : public testing::Test {
protected:
    void SetUp() override {
        scene.world().CreateNode("Public")->AddComponent<Public_Ctrl>();
        manager = scene.world().CreateNode("PathFinding")->AddComponent<PathFinding_Manager>();
        loop = scene.world().CreateNode("Loop");
    }

    // A node of the loop; it starts (and registers) in the next frame.
    Path_Ctrl* AddNode(Vector3 at, float open = 0, float closed = 0) {
        engine::Node* point = scene.world().CreateNode("Node", loop);
        point->SetPosition(at);
        auto* path = point->AddComponent<Path_Ctrl>();
        path->needIdleTime = open;
        path->needWaitTime = closed;
        return path;
    }

    // A unit that starts at once (its object becomes active with its loop set).
    UnitPathFinding_Ctrl* AddUnit(Vector3 at, float speed = 4) {
        engine::Node* body = scene.world().CreateNode("Unit");
        body->SetActive(false);
        body->SetPosition(at);
        auto* unit = body->AddComponent<UnitPathFinding_Ctrl>();
        unit->pathParent = loop;
        unit->speed = speed;
        body->SetActive(true);
        return unit;
    }

    static bool Queued(const Path_Ctrl& path, const UnitPathFinding_Ctrl& unit) {
        return std::count(path.waitUnits.begin(), path.waitUnits.end(), &unit) == 1;
    }

    // Frames until `done` holds (at most `limit`); -1 when it never does.
    template <class F>
    int FramesUntil(F done, int limit = 64 * 60) {
        for (int frame = 1; frame <= limit; ++frame) {
            scene.Step();
            if (done()) return frame;
        }
        return -1;
    }

    test::TestWorld scene{kFrame};
    PathFinding_Manager* manager = nullptr;
    engine::Node* loop = nullptr;
};

TEST_F(PathFollowingTest, QueuePlacesLieOnTheLineToTheUnitUnlessItIsCloseEnough) {
    Path_Ctrl* node = AddNode({0, 0, 0}, 1, 1);
    scene.Step();
    // Three units chose the node: within 3 x 2.4 = 7.2 units every unit stops on the node itself.
    for (int i = 0; i < 3; ++i) AddUnit({0, 0, -30.0f - static_cast<float>(i)});
    ASSERT_EQ(node->waitUnits.size(), 3u);
    struct Case {
        Vector3 from;
        int index;
        Vector3 expected;
    };
    const Case cases[] = {
        {{0, 0, -10}, 0, {0, 0, 0}},   {{0, 0, -10}, 1, {0, 0, -2.4f}}, {{0, 0, -10}, 2, {0, 0, -4.8f}},
        {{10, 0, 0}, 2, {4.8f, 0, 0}}, {{0, 0, -5}, 2, {0, 0, 0}},      {{0, 0, -7.2f}, 2, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 place = node->GetPos(c.from, c.index);
        EXPECT_NEAR(glm::distance(place, c.expected), 0, 1e-5f) << c.from.x << "," << c.from.z << " #" << c.index;
    }
}

TEST_F(PathFollowingTest, ALightIsOpenThenClosedForItsTimesOverAndOver) {
    struct Case {
        float open, closed;
    };
    for (const Case c : {Case{1, 0.5f}, Case{0.25f, 2}}) {
        Path_Ctrl* node = AddNode({0, 0, 0}, c.open, c.closed);
        scene.Step();
        ASSERT_TRUE(node->canPass());
        for (int cycle = 0; cycle < 3; ++cycle) {
            const float open = static_cast<float>(FramesUntil([&] { return !node->canPass(); })) * kFrame;
            const float closed = static_cast<float>(FramesUntil([&] { return node->canPass(); })) * kFrame;
            EXPECT_NEAR(open, c.open, kFrame + 1e-6f) << "cycle " << cycle;
            EXPECT_NEAR(closed, c.closed, kFrame + 1e-6f) << "cycle " << cycle;
        }
    }
}

TEST_F(PathFollowingTest, ANodeWithoutOpenTimeIsAlwaysOpenAndLeadsStraightOn) {
    Path_Ctrl* node = AddNode({0, 0, 0}, 0, 5);
    Path_Ctrl* next = AddNode({0, 0, 10}, 0, 5);
    scene.Step();
    UnitPathFinding_Ctrl* unit = AddUnit({0, 0, -3});
    ASSERT_GT(FramesUntil([&] {
                  EXPECT_TRUE(node->canPass());
                  EXPECT_TRUE(unit->canMove);
                  return unit->currentPath() == next;
              }),
              0);
    // An always open node is driven to itself, never to a queue place.
    EXPECT_EQ(unit->targetPos, Vector3(0, 0, 10));
}

TEST_F(PathFollowingTest, AUnitArrivingAtAnOpenNodeGoesOnAtOnceAndTheLastLeadsToTheFirst) {
    Path_Ctrl* nodes[] = {AddNode({0, 0, 0}), AddNode({4, 0, 0}), AddNode({4, 0, 4})};
    scene.Step();
    UnitPathFinding_Ctrl* unit = AddUnit({0, 0, 0});
    ASSERT_EQ(unit->pathIndex, 0);
    ASSERT_TRUE(Queued(*nodes[0], *unit));
    // Standing on node 0, the unit takes node 1 in its first run, without a move.
    scene.Step();
    EXPECT_EQ(unit->pathIndex, 1);
    EXPECT_EQ(unit->node()->position(), Vector3(0, 0, 0));
    EXPECT_TRUE(Queued(*nodes[1], *unit));
    EXPECT_FALSE(Queued(*nodes[0], *unit));
    for (int expected : {2, 0, 1}) {
        ASSERT_GT(FramesUntil([&] { return unit->pathIndex == expected; }), 0) << expected;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Queued(*nodes[k], *unit), k == expected) << k;
    }
}

TEST_F(PathFollowingTest, AUnitAtAClosedNodeStandsUntilTheNodeLetsItGo) {
    Path_Ctrl* light = AddNode({0, 0, 0}, 0.25f, 10);
    AddNode({0, 0, 20});
    scene.Step();
    UnitPathFinding_Ctrl* unit = AddUnit({0, 0, -3});
    // It reaches the light while the light is closed and stands there.
    ASSERT_GT(FramesUntil([&] { return !unit->canMove; }), 0);
    EXPECT_FALSE(light->canPass());
    const Vector3 stand = unit->node()->position();
    EXPECT_LE(glm::distance(stand, Vector3(0, 0, 0)), 0.01f);
    EXPECT_EQ(unit->speedVelocity, 0);
    scene.StepSeconds(1);
    EXPECT_EQ(unit->node()->position(), stand);
    ASSERT_GT(FramesUntil([&] { return light->canPass(); }), 0);
    // Released 0.1 s after the light opened, it drives on to the next node.
    ASSERT_GT(FramesUntil([&] { return unit->canMove; }), 0);
    scene.StepSeconds(0.5f);
    EXPECT_GT(unit->node()->position().z, 0);
    EXPECT_EQ(unit->pathIndex, 1);
}

TEST_F(PathFollowingTest, AQueueGoesOneUnitAfterAnotherAfterTheClosedPhase) {
    Path_Ctrl* light = AddNode({0, 0, 0}, kFrame, 14);
    AddNode({0, 0, 40});
    scene.Step();
    // Units 0 and 1 come to stand on the light (within 3 x 2.4 units when it closed); unit 2 two places before it.
    UnitPathFinding_Ctrl* units[] = {AddUnit({0, 0, -2}), AddUnit({0, 0, -6}), AddUnit({0, 0, -10})};
    ASSERT_GT(FramesUntil([&] { return !light->canPass(); }), 0);
    ASSERT_GT(FramesUntil(
                  [&] { return std::none_of(std::begin(units), std::end(units), [](auto* u) { return u->canMove; }); }),
              0);
    EXPECT_NEAR(glm::distance(units[2]->node()->position(), Vector3(0, 0, -4.8f)), 0, 0.011f);
    for (auto* unit : units) EXPECT_TRUE(unit->isSlowDown);
    // The next open phase lasts long enough for the whole queue to pass.
    light->needIdleTime = 5;

    ASSERT_GT(FramesUntil([&] { return light->canPass(); }), 0);
    // Unit 1 stands on unit 0 (within 1 unit): it loses its slow mode at once; unit 2 stands 4.8 units back.
    EXPECT_TRUE(units[0]->isSlowDown);
    EXPECT_FALSE(units[1]->isSlowDown);
    EXPECT_TRUE(units[2]->isSlowDown);
    const float releases[] = {0.1f, 0.74f, 1.38f};
    float released[3] = {-1, -1, -1};
    for (int frame = 1; frame <= 128; ++frame) {
        for (int i = 0; i < 3; ++i) {
            if (released[i] < 0 && units[i]->canMove) released[i] = static_cast<float>(frame) * kFrame;
        }
        scene.Step();
    }
    for (int i = 0; i < 3; ++i) {
        // The release frame counts as the first frame of each wait, which fires in the frame after its time ran out.
        EXPECT_NEAR(released[i], releases[i], 2 * kFrame) << "unit " << i;
        EXPECT_FALSE(Queued(*light, *units[i])) << "unit " << i;
        EXPECT_FALSE(units[i]->isSlowDown) << "unit " << i;
    }
}

TEST_F(PathFollowingTest, NearAClosedNodeAndUntilReleasedAUnitGoesAtHalfSpeedWithHalfSteps) {
    struct Case {
        bool closed;
        float distance;
        bool alreadySlow;
        bool slow;
    };
    const Case cases[] = {
        {true, 5, false, true},
        {true, 10, false, false},
        {false, 5, false, false},
        {false, 10, true, true},
    };
    for (const Case& c : cases) {
        Path_Ctrl* node = AddNode({100, 0, 0}, c.closed ? kFrame : 0, 100);
        scene.Step(3);
        ASSERT_EQ(node->canPass(), !c.closed);
        UnitPathFinding_Ctrl* unit = AddUnit({100 - c.distance, 0, 0});
        unit->isSlowDown = c.alreadySlow;
        unit->currentSpeed = 4;
        scene.Step();
        const float step = 100 - c.distance - unit->node()->position().x;
        EXPECT_EQ(unit->isSlowDown, c.slow) << c.distance;
        if (c.slow) {
            // The speed eases toward 2 and the step is half of it.
            EXPECT_LT(unit->currentSpeed, 4);
            EXPECT_GT(unit->currentSpeed, 3);
            EXPECT_NEAR(-step, unit->currentSpeed * 0.5f * kFrame, 1e-5f);
        } else {
            EXPECT_FLOAT_EQ(unit->currentSpeed, 4);
            EXPECT_NEAR(-step, 4 * kFrame, 1e-5f);
        }
        unit->node()->SetActive(false);
        node->node()->SetActive(false);
        loop->GetChild(0)->SetParent(nullptr);
    }
}

TEST_F(PathFollowingTest, AUnitNeverOvershootsItsTargetAndSettlesOnItsCruisingSpeed) {
    AddNode({0, 0, 30});
    scene.Step();
    UnitPathFinding_Ctrl* unit = AddUnit({0, 0, 0}, 6);
    float last = 0;
    for (int frame = 0; frame < 64 * 8; ++frame) {
        scene.Step();
        const float z = unit->node()->position().z;
        EXPECT_GE(z, last);
        EXPECT_LE(z, 30);
        last = z;
        if (z == 30) break;
    }
    EXPECT_EQ(last, 30);
    EXPECT_NEAR(unit->currentSpeed, 6, 0.3f);
}

TEST_F(PathFollowingTest, AUnitTurnsSmoothlyToFaceWhereItDrivesUnlessItMayNotTurn) {
    AddNode({20, 0, 0});
    scene.Step();
    for (const bool canRotate : {true, false}) {
        UnitPathFinding_Ctrl* unit = AddUnit({0, 0, 0}, 4);
        unit->canRotate = canRotate;
        ASSERT_NEAR(unit->node()->forward().z, 1, 1e-5f);
        scene.Step();
        // One frame turns it only a little of the way...
        EXPECT_LT(unit->node()->forward().x, 0.5f);
        // ... and within three times the smooth time of 2 / speed = 0.5 s it faces along +x.
        scene.StepSeconds(1.5f);
        if (canRotate) {
            EXPECT_GT(unit->node()->forward().x, 0.99f);
        } else {
            EXPECT_NEAR(unit->node()->forward().z, 1, 1e-5f);
        }
        unit->node()->SetActive(false);
    }
}

TEST_F(PathFollowingTest, AUnitStartsAtTheNearestNodeTheEarlierOnATie) {
    AddNode({0, 0, 0});
    AddNode({10, 0, 0});
    AddNode({10, 0, 10});
    AddNode({0, 0, 10});
    scene.Step();
    struct Case {
        Vector3 at;
        int index;
    };
    const Case cases[] = {{{1, 0, 1}, 0}, {{9, 0, 2}, 1}, {{5, 0, 12}, 2}, {{0, 0, 5}, 0}, {{-1, 0, 9}, 3}};
    for (const Case& c : cases) {
        UnitPathFinding_Ctrl* unit = AddUnit(c.at);
        EXPECT_EQ(unit->pathIndex, c.index) << c.at.x << "," << c.at.z;
        EXPECT_TRUE(unit->canMove);
        unit->node()->SetActive(false);
    }
}

TEST_F(PathFollowingTest, AUnitRestartsFromTheNodeNearestToItWheneverItBecomesActive) {
    Path_Ctrl* first = AddNode({0, 0, 0});
    AddNode({10, 0, 0});
    Path_Ctrl* last = AddNode({10, 0, 10});
    scene.Step();
    UnitPathFinding_Ctrl* unit = AddUnit({0, 0, 0});
    ASSERT_GT(FramesUntil([&] { return unit->pathIndex == 2; }), 0);

    unit->node()->SetActive(false);
    EXPECT_TRUE(std::find(manager->units.begin(), manager->units.end(), unit) == manager->units.end());
    const Vector3 parked = unit->node()->position();
    scene.Step(10);
    EXPECT_EQ(unit->node()->position(), parked);

    unit->node()->SetPosition({-1, 0, 1});
    unit->node()->SetActive(true);
    EXPECT_EQ(std::count(manager->units.begin(), manager->units.end(), unit), 1);
    EXPECT_EQ(unit->pathIndex, 0);
    EXPECT_EQ(unit->currentPath(), first);
    EXPECT_TRUE(Queued(*first, *unit));
    // Started twice, it is still listed once.
    unit->Init();
    EXPECT_EQ(std::count(manager->units.begin(), manager->units.end(), unit), 1);
    EXPECT_EQ(std::count(first->waitUnits.begin(), first->waitUnits.end(), unit), 1);
    (void)last;
}

TEST_F(PathFollowingTest, AUnitWithoutALoopStandsStill) {
    scene.Step();
    UnitPathFinding_Ctrl* unit = AddUnit({3, 0, 3});
    EXPECT_TRUE(unit->paths.empty());
    EXPECT_EQ(unit->currentPath(), nullptr);
    scene.Step(64);
    EXPECT_EQ(unit->node()->position(), Vector3(3, 0, 3));
}

TEST_F(PathFollowingTest, AReleaseThatFiresAfterItsUnitIsGoneDoesNothing) {
    Path_Ctrl* light = AddNode({0, 0, 0}, kFrame, 3);
    AddNode({0, 0, 30});
    scene.Step();
    UnitPathFinding_Ctrl* first = AddUnit({0, 0, -0.5f});
    UnitPathFinding_Ctrl* second = AddUnit({0, 0, -1});
    ASSERT_GT(FramesUntil([&] { return !first->canMove && !second->canMove; }), 0);
    ASSERT_GT(FramesUntil([&] { return light->canPass(); }), 0);
    // The second unit's release is 0.74 s away; its unit goes before it.
    scene.world().Destroy(second->node());
    scene.StepSeconds(1);
    EXPECT_TRUE(first->canMove);
    EXPECT_FALSE(Queued(*light, *first));
    EXPECT_EQ(manager->units.size(), 1u);
}

}  // namespace
