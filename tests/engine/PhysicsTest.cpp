#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RegisterPhysicsComponents.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/SceneLoader.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::ForceMode;
using engine::Node;
using engine::PhysicsWorld;
using engine::Quaternion;
using engine::RigidBody;
using engine::SphereCollider;
using engine::Vector3;

// Matches the default fixed step of the physics, so a world with this frame length runs one
// physics step per frame and 50 per second.
constexpr float kStep = 0.02f;

// Writes every callback it receives as "<kind> <other node>".
class Recorder : public engine::Component, public engine::TriggerListener, public engine::CollisionListener {
public:
    void OnTriggerEnter(Collider& other) override { log.push_back("enter " + other.node()->name()); }
    void OnTriggerStay(Collider& other) override { log.push_back("stay " + other.node()->name()); }
    void OnTriggerExit(Collider& other) override { log.push_back("exit " + other.node()->name()); }
    void OnCollisionEnter(Collider& other) override { log.push_back("hit " + other.node()->name()); }

    // Swapping hands over the lines and leaves the log empty, so each call returns just what was
    // heard since the one before.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    // Open to tests that want to look at the events without removing them.
    std::vector<std::string> log;
};

// A world with physics, one physics step per frame unless a test says otherwise.
struct Sandbox {
    // A node with a box collider: static scenery, or a body once it gets a RigidBody.
    BoxCollider* Box(const std::string& name, const Vector3& position, const Vector3& size = Vector3(1)) {
        Node* node = scene.world().CreateNode(name);
        node->SetPosition(position);
        auto* box = node->AddComponent<BoxCollider>();
        box->SetSize(size);
        return box;
    }
    // The collider comes first, with position and size already set, and the RigidBody is added
    // last to turn that box into a moving body.
    RigidBody* Body(const std::string& name, const Vector3& position, const Vector3& size = Vector3(1)) {
        return Box(name, position, size)->node()->AddComponent<RigidBody>();
    }
    // Reads the bottom of the collider's world bounds, which gives the lowest corner of a rotated
    // box. The body's node must carry a collider.
    static float Lowest(const RigidBody& body) { return body.node()->GetComponent<Collider>()->bounds().min().y; }
    // 1 − cos of the angle between world up and the body's most upright local axis.
    static float Tilt(const RigidBody& body) {
        // A piece may come to rest on any of its faces, so the best of the three axes counts, and
        // the absolute value accepts one lying upside down. 0 means perfectly flat.
        const Quaternion rotation = body.node()->rotation();
        float best = 0;
        for (const Vector3& axis : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)}) {
            best = std::max(best, std::abs((rotation * axis).y));
        }
        return 1 - best;
    }

    // Order matters: the physics is built from this world, and members are destroyed in reverse,
    // so the physics lets go before the world disappears.
    test::TestWorld scene{kStep};
    PhysicsWorld physics{scene.world()};
};

// Inheriting from Sandbox lets test bodies use scene, physics and the helpers directly.
class PhysicsTest : public testing::Test, public Sandbox {};

// Fixed step and clocks.

TEST_F(PhysicsTest, FreeFallFollowsTheFixedStep) {
    struct Case {
        int steps;
    };
    for (const Case& c : {Case{1}, Case{10}, Case{50}}) {
        SCOPED_TRACE(c.steps);
        RigidBody* body = Body("faller" + std::to_string(c.steps), Vector3(0, 100, 0));
        scene.Step(c.steps);
        // Velocity first, then position: after n steps the drop is g dt² n (n + 1) / 2.
        const float n = static_cast<float>(c.steps);
        // For 10 steps the speed is 9.81 · 0.02 · 10 = 1.962, and the drop is 9.81 · 0.0004 · 55,
        // about 0.216. The velocity tolerance grows with n because each step adds its own
        // rounding.
        EXPECT_NEAR(body->velocity().y, -9.81f * kStep * n, 1e-4f * n);
        EXPECT_NEAR(body->node()->position().y, 100 - 9.81f * kStep * kStep * n * (n + 1) / 2, 1e-3f);
        EXPECT_EQ(body->node()->position().x, 0);
        // Removed so that the next case falls alone from the same spot.
        scene.world().Destroy(body->node());
    }
}

TEST(PhysicsClock, FramesSpendTheirScaledTimeInFixedSteps) {
    struct Case {
        float frame;
        int frames;
        float timeScale;
        std::int64_t steps;
    };
    const Case cases[] = {
        {0.02f, 10, 1, 10},    // one step per frame
        {0.01f, 10, 1, 5},     // a step every other frame
        {1 / 60.0f, 6, 1, 5},  // 0.1 s
        {0.05f, 4, 1, 10},     // several steps in one frame
        {0.02f, 10, 0.5f, 5},  // slow motion
        {0.02f, 10, 0, 0},     // paused
        {1.0f, 2, 1, 33},      // frames are capped at a third of a second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " s x " << c.frames << " at scale " << c.timeScale);
        test::TestWorld local(c.frame);
        PhysicsWorld localPhysics(local.world());
        local.world().SetTimeScale(c.timeScale);
        local.Step(c.frames);
        EXPECT_EQ(localPhysics.stepCount(), c.steps);
    }
}

TEST_F(PhysicsTest, TimeScaleZeroFreezesEveryBody) {
    RigidBody* body = Body("piece", Vector3(0, 5, 0));
    body->SetVelocity(Vector3(1, 2, 3));
    body->SetAngularVelocity(Vector3(0, 0, 4));
    scene.world().SetTimeScale(0);
    scene.Step(50);
    // Compared exactly: a paused body must not drift even by a rounding error, and its velocity
    // must survive the pause so that motion resumes from it.
    EXPECT_EQ(body->node()->position(), Vector3(0, 5, 0));
    EXPECT_EQ(body->velocity(), Vector3(1, 2, 3));
    EXPECT_EQ(body->node()->rotation(), Quaternion(1, 0, 0, 0));

    scene.world().SetTimeScale(1);
    scene.Step();
    EXPECT_NE(body->node()->position(), Vector3(0, 5, 0));
}

TEST_F(PhysicsTest, BadSettingsAreRefusedWithALogLine) {
    // The capture is set up before the calls so that it receives their messages. Two refused step
    // lengths and two refused masses make the 4 expected errors, and the earlier values stay in
    // force.
    engine::Debug::Capture log;
    physics.SetFixedDeltaTime(0);
    physics.SetFixedDeltaTime(-1);
    EXPECT_EQ(physics.fixedDeltaTime(), kStep);
    RigidBody* body = Body("piece", Vector3(0, 5, 0));
    body->SetMass(0);
    body->SetMass(-2);
    EXPECT_EQ(body->mass(), 1);
    EXPECT_EQ(log.Count("must be above 0", engine::Debug::Level::Error), 4);
}

// Bodies.

TEST_F(PhysicsTest, KinematicBodiesMoveOnlyWhenCodeMovesThem) {
    // Velocity, spin and both kinds of force are tried on a kinematic body, and none may move it.
    // It still acts as an obstacle for other bodies.
    RigidBody* held = Body("held", Vector3(0, 3, 0));
    held->SetKinematic(true);
    held->SetVelocity(Vector3(5, 0, 0));
    held->SetAngularVelocity(Vector3(0, 3, 0));
    held->AddForce(Vector3(0, 100, 0), ForceMode::Impulse);
    held->AddForce(Vector3(0, 100, 0), ForceMode::Force);
    RigidBody* falling = Body("falling", Vector3(0, 5, 0));
    scene.StepSeconds(3);

    EXPECT_EQ(held->node()->position(), Vector3(0, 3, 0));
    EXPECT_EQ(held->velocity(), Vector3(0));
    // The falling box came to rest on top of the held one without pushing it.
    EXPECT_NEAR(falling->node()->position().y, 4, 0.02f);

    // Moving the node directly is the way to place a kinematic body, and the next step must leave
    // it there.
    held->node()->SetPosition(Vector3(0, 2, 0));
    scene.Step();
    EXPECT_EQ(held->node()->position(), Vector3(0, 2, 0));
}

TEST_F(PhysicsTest, MakingABodyKinematicDropsItsVelocity) {
    RigidBody* body = Body("piece", Vector3(0, 5, 0));
    body->SetVelocity(Vector3(3, 0, 0));
    // Going kinematic and back must not bring the old velocity back to life.
    body->SetKinematic(true);
    body->SetKinematic(false);
    EXPECT_EQ(body->velocity(), Vector3(0));
}

// With mass 2 the inertia is 1/3, so a torque impulse of 1 gives a spin of 3. A velocity change
// ignores mass, and a force is multiplied by the step: 100 / 2 · 0.02 = 1, and for torque 10 · 3 ·
// 0.02 = 0.6.
TEST_F(PhysicsTest, ForcesChangeVelocityByMode) {
    struct Case {
        const char* name;
        ForceMode mode;
        bool torque;
        float mass;
        Vector3 amount;
        Vector3 change;  // after one step
    };
    // A unit box of mass m turns with inertia m · 0.75 · 2/9 = m / 6.
    const Case cases[] = {
        {"impulse", ForceMode::Impulse, false, 2, Vector3(4, 0, -6), Vector3(2, 0, -3)},
        {"velocity change", ForceMode::VelocityChange, false, 2, Vector3(4, 0, -6), Vector3(4, 0, -6)},
        {"force", ForceMode::Force, false, 2, Vector3(100, 0, 0), Vector3(100 / 2.0f * kStep, 0, 0)},
        {"torque impulse", ForceMode::Impulse, true, 2, Vector3(0, 0, 1), Vector3(0, 0, 3)},
        {"torque velocity change", ForceMode::VelocityChange, true, 2, Vector3(0, 0, 1), Vector3(0, 0, 1)},
        {"torque force", ForceMode::Force, true, 2, Vector3(0, 0, 10), Vector3(0, 0, 10 * 3 * kStep)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigidBody* body = Body(c.name, Vector3(0, 50, 0));
        // Gravity and angular drag would add their own changes to the measured ones. The height of
        // 50 keeps the ground out of the two steps.
        body->SetUseGravity(false);
        body->SetAngularDrag(0);
        body->SetMass(c.mass);
        if (c.torque) {
            body->AddTorque(c.amount, c.mode);
        } else {
            body->AddForce(c.amount, c.mode);
        }
        scene.Step();
        const Vector3 measured = c.torque ? body->angularVelocity() : body->velocity();
        EXPECT_NEAR(measured.x, c.change.x, 1e-4f);
        EXPECT_NEAR(measured.y, c.change.y, 1e-4f);
        EXPECT_NEAR(measured.z, c.change.z, 1e-4f);
        // A force acts for one step only.
        scene.Step();
        // The second step is run without a new call, so a force left over from the first would
        // show up as a further change.
        const Vector3 later = c.torque ? body->angularVelocity() : body->velocity();
        EXPECT_NEAR(glm::length(later - measured), 0, 1e-4f);
        scene.world().Destroy(body->node());
    }
}

// Resting on the ground and on each other.

TEST(PhysicsSettling, DroppedPiecesComeToRestFlatAndSleepAboveTheGround) {
    // For the ball, size.x is used as the radius. Each piece starts 3 above its ground, so the
    // raised and lowered grounds test the same drop at another height.
    struct Case {
        const char* name;
        float ground;
        bool sphere;
        Vector3 size;
        Vector3 euler;
        Vector3 velocity;
        Vector3 spin;
    };
    const Case cases[] = {
        {"plain drop", 0, false, Vector3(1), Vector3(0), Vector3(0), Vector3(0)},
        {"launched fragment", 0, false, Vector3(0.4f, 0.1f, 0.3f), Vector3(0), Vector3(4, 4, -4), Vector3(0, 0, 16)},
        {"tilted board", 0, false, Vector3(1, 0.1f, 0.5f), Vector3(30, 20, 40), Vector3(0, -3, 0), Vector3(0)},
        {"coin on a raised ground", 1.5f, false, Vector3(0.3f, 0.3f, 0.05f), Vector3(90, 0, 0), Vector3(2, 6, -3),
         Vector3(0)},
        {"fast fall", 0, false, Vector3(0.2f), Vector3(0), Vector3(0, -40, 0), Vector3(0)},
        {"ball", -1, true, Vector3(0.5f), Vector3(0), Vector3(1, 2, 0), Vector3(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate sandbox per case, because the ground height is set on the whole physics and
        // pieces must not meet each other.
        Sandbox local;
        local.physics.SetGroundHeight(c.ground);
        Node* node = local.scene.world().CreateNode("piece");
        node->SetPosition(Vector3(0, c.ground + 3, 0));
        node->SetEulerAngles(c.euler);
        if (c.sphere) {
            node->AddComponent<SphereCollider>()->SetRadius(c.size.x);
        } else {
            node->AddComponent<BoxCollider>()->SetSize(c.size);
        }
        auto* body = node->AddComponent<RigidBody>();
        body->SetVelocity(c.velocity);
        body->SetAngularVelocity(c.spin);

        float lowest = 1e9f;
        int frames = 0;
        // Ends as soon as the body sleeps, or after 250 frames, which are 5 s. The lowest point is
        // taken in each frame, since a brief sink into the ground would be gone by the time the
        // piece rests. The fast fall is the hard case: at 40 per second it covers 0.8 in a step,
        // four times its own height.
        for (; frames < 250 && !body->IsSleeping(); ++frames) {
            local.scene.Step();
            lowest = std::min(lowest, Sandbox::Lowest(*body));
        }
        EXPECT_TRUE(body->IsSleeping()) << "still moving after 5 s";
        EXPECT_GE(lowest, c.ground - 0.02f);
        EXPECT_NEAR(Sandbox::Lowest(*body), c.ground, 0.01f);
        // A ball has no flat side to rest on. For boxes the limit corresponds to a tilt of just
        // under one degree.
        if (!c.sphere) {
            EXPECT_LT(Sandbox::Tilt(*body), 1.5e-4f);
        }

        // Asleep means still.
        const Vector3 restingAt = node->position();
        local.scene.StepSeconds(2);
        // An exact comparison, since a sleeping body must not creep at all.
        EXPECT_EQ(node->position(), restingAt);
    }
}

TEST(PhysicsSettling, StacksSettleWithoutJitter) {
    for (int count : {2, 4}) {
        SCOPED_TRACE(count);
        Sandbox local;
        std::vector<RigidBody*> boxes;
        boxes.reserve(count);
        for (int i = 0; i < count; ++i) {
            // Dropped from a little above their resting places.
            boxes.push_back(local.Body("box" + std::to_string(i), Vector3(0, 0.5f + 1.05f * static_cast<float>(i), 0)));
        }
        float fastest = 0;
        for (int frame = 0; frame < 250; ++frame) {
            local.scene.Step();
            if (frame < 25) continue;
            for (RigidBody* box : boxes) fastest = std::max(fastest, glm::length(box->velocity()));
        }
        EXPECT_LT(fastest, 0.2f);
        for (int i = 0; i < count; ++i) {
            const Vector3 at = boxes[static_cast<std::size_t>(i)]->node()->position();
            EXPECT_TRUE(boxes[static_cast<std::size_t>(i)]->IsSleeping()) << i;
            EXPECT_NEAR(at.y, 0.5f + static_cast<float>(i), 0.03f) << i;
            EXPECT_NEAR(at.x, 0, 1e-3f) << i;
            EXPECT_NEAR(at.z, 0, 1e-3f) << i;
        }
    }
}

TEST_F(PhysicsTest, AHeapOfAHundredPiecesSettles) {
    // A fixed seed repeats the same heap on each run. A hundred pieces in a space of 2 by 3 by 2
    // may overlap at the start, so the solver also has to push them apart.
    engine::Random random(7);
    std::vector<RigidBody*> pieces;
    for (int i = 0; i < 100; ++i) {
        RigidBody* piece = Body("piece" + std::to_string(i),
                                Vector3(random.Range(-1.0f, 1.0f), random.Range(1.0f, 4.0f), random.Range(-1.0f, 1.0f)),
                                Vector3(0.3f, 0.1f, 0.2f));
        piece->SetVelocity(Vector3(random.Range(-4.0f, 4.0f), 4, random.Range(-4.0f, 4.0f)));
        piece->SetAngularVelocity(Vector3(0, 0, random.Range(-4.0f, 4.0f)));
        pieces.push_back(piece);
    }
    float lowest = 1e9f;
    for (int frame = 0; frame < 250; ++frame) {
        scene.Step();
        // Checked for each piece in each frame, so one pushed through the ground by the weight
        // above it is noticed even if it comes back.
        for (RigidBody* piece : pieces) lowest = std::min(lowest, Lowest(*piece));
    }
    EXPECT_GE(lowest, -0.02f);
    int sleeping = 0;
    for (RigidBody* piece : pieces) sleeping += piece->IsSleeping() ? 1 : 0;
    EXPECT_EQ(sleeping, 100);
}

TEST_F(PhysicsTest, StaticCollidersHoldBodiesUp) {
    Box("platform", Vector3(0, 2, 0), Vector3(4, 1, 4));
    RigidBody* body = Body("piece", Vector3(0, 5, 0));
    scene.StepSeconds(3);
    // The platform's top is at 2.5, which puts the centre of a resting unit box at 3.
    EXPECT_NEAR(body->node()->position().y, 3, 0.02f);
    EXPECT_TRUE(body->IsSleeping());
}

TEST_F(PhysicsTest, SleepersWakeWhenTheirSupportGoesOrTheyAreMoved) {
    BoxCollider* platform = Box("platform", Vector3(0, 2, 0), Vector3(4, 1, 4));
    RigidBody* body = Body("piece", Vector3(0, 3, 0));
    scene.StepSeconds(1);
    ASSERT_TRUE(body->IsSleeping());

    // Disabling the support must wake the sleeper immediately, before another step; a body left
    // asleep would hang in the air.
    platform->SetEnabled(false);
    EXPECT_FALSE(body->IsSleeping());
    scene.StepSeconds(2);
    EXPECT_NEAR(body->node()->position().y, 0.5f, 0.02f);
    ASSERT_TRUE(body->IsSleeping());

    body->SetVelocity(Vector3(0, 3, 0));
    EXPECT_FALSE(body->IsSleeping());
    scene.Step();
    // Setting a velocity wakes the body as well, and the following step must already carry it
    // above its resting height of 0.5.
    EXPECT_GT(body->node()->position().y, 0.5f);

    // A body dropped onto a sleeper wakes it when it lands.
    scene.StepSeconds(2);
    ASSERT_TRUE(body->IsSleeping());
    RigidBody* dropped = Body("dropped", Vector3(0.3f, 3, 0));
    // Sampled after each frame because the woken body can fall asleep again, so a look at the end
    // alone could miss it. The drop from 3 takes a little over half a second, well inside the 100
    // frames.
    bool woke = false;
    for (int frame = 0; frame < 100 && !woke; ++frame) {
        scene.Step();
        woke = !body->IsSleeping();
    }
    EXPECT_TRUE(woke);
    scene.StepSeconds(3);
    // The offset of 0.3 keeps the dropped box's centre over the one below, so it stays on top at
    // 1.5 and does not tip off.
    EXPECT_NEAR(dropped->node()->position().y, 1.5f, 0.02f);
}

TEST_F(PhysicsTest, ASleeperWokenByALandingBodyGoesOnFromWhereItLay) {
    const Vector3 lying(2, 0.5f, -1);
    RigidBody* sleeper = Body("sleeper", lying);
    scene.StepSeconds(1);
    ASSERT_TRUE(sleeper->IsSleeping());
    Body("dropped", lying + Vector3(0.2f, 2, 0));
    int frame = 0;
    for (; frame < 100 && sleeper->IsSleeping(); ++frame) scene.Step();
    ASSERT_LT(frame, 100) << "the landing never woke the sleeper";
    // Pushed down onto the ground, it may only have moved by what one step's push gives.
    const Vector3 now = sleeper->node()->position();
    EXPECT_NEAR(now.x, lying.x, 0.05f);
    EXPECT_NEAR(now.y, lying.y, 0.05f);
    EXPECT_NEAR(now.z, lying.z, 0.05f);
}

// Membership.

TEST(PhysicsMembership, DisabledCollidersAreIgnored) {
    struct Case {
        const char* name;
        bool disableOwn;       // the falling body's own collider
        bool disablePlatform;  // the static platform under it
    };
    const Case cases[] = {
        {"both enabled", false, false},
        {"own collider disabled", true, false},
        {"platform disabled", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox local;
        // The ground is moved far down so that it cannot catch a piece that is not held. In 2 s
        // such a piece falls almost 20, from 2 to about -18, well past the -10 checked below.
        local.physics.SetGroundHeight(-100);
        local.Box("platform", Vector3(0), Vector3(4, 1, 4))->SetEnabled(!c.disablePlatform);
        Node* piece = local.Body("piece", Vector3(0, 2, 0))->node();
        piece->GetComponent<BoxCollider>()->SetEnabled(!c.disableOwn);
        local.scene.StepSeconds(2);
        // Contact needs both colliders enabled. A held piece rests at 1: the platform's top at 0.5
        // plus half its own height.
        const bool held = c.disableOwn == false && c.disablePlatform == false;
        if (held) {
            EXPECT_NEAR(piece->position().y, 1, 0.02f);
        } else {
            EXPECT_LT(piece->position().y, -10);
        }
    }
}

TEST_F(PhysicsTest, ColliderlessBodiesFallThroughTheGround) {
    Node* node = scene.world().CreateNode("vanishing");
    node->SetPosition(Vector3(0, 1, 0));
    node->AddComponent<RigidBody>();
    scene.StepSeconds(2);
    // Without a collider there is no shape for the ground to stop, though gravity still applies,
    // so the body passes 0 and keeps falling.
    EXPECT_LT(node->position().y, -10);
}

TEST_F(PhysicsTest, BodiesOnInactiveNodesAreIgnored) {
    Node* parent = scene.world().CreateNode("case");
    Node* child = scene.world().CreateNode("piece", parent);
    child->SetPosition(Vector3(0, 5, 0));
    child->AddComponent<BoxCollider>();
    auto* body = child->AddComponent<RigidBody>();
    Node* own = Body("own", Vector3(3, 5, 0))->node();

    // Covers both ways of being inactive: through the parent and on the node itself.
    parent->SetActive(false);
    own->SetActive(false);
    scene.StepSeconds(1);
    EXPECT_EQ(child->position(), Vector3(0, 5, 0));
    EXPECT_EQ(own->position(), Vector3(3, 5, 0));

    // Only the child gets moving again; the other node is still switched off itself and must stay
    // exactly where it was.
    parent->SetActive(true);
    scene.StepSeconds(0.5f);
    EXPECT_LT(child->position().y, 5);
    EXPECT_EQ(own->position(), Vector3(3, 5, 0));
    EXPECT_LT(body->velocity().y, 0);
}

TEST_F(PhysicsTest, DisabledBodiesLeaveTheirCollidersStatic) {
    RigidBody* frozen = Body("frozen", Vector3(0, 2, 0));
    // Disabling the RigidBody takes away the motion but not the collider, which then acts like
    // scenery: the falling box lands on it at 2 + 0.5 + 0.5 = 3.
    frozen->SetEnabled(false);
    RigidBody* falling = Body("falling", Vector3(0, 5, 0));
    scene.StepSeconds(3);
    EXPECT_EQ(frozen->node()->position(), Vector3(0, 2, 0));
    EXPECT_NEAR(falling->node()->position().y, 3, 0.02f);
}

TEST(PhysicsInstall, InstallingTakesInWhatIsAlreadyEnabledAndUninstallingLetsGo) {
    test::TestWorld scene(kStep);
    Node* node = scene.world().CreateNode("early");
    node->SetPosition(Vector3(0, 5, 0));
    node->AddComponent<BoxCollider>();
    node->AddComponent<RigidBody>();
    {
        // The components above were enabled before this physics existed, so it has to find them
        // when it is built. The inner block destroys it while the world lives on.
        PhysicsWorld physics(scene.world());
        EXPECT_EQ(scene.world().GetService<PhysicsWorld>(), &physics);
        scene.Step();
        EXPECT_LT(node->position().y, 5);
    }
    EXPECT_EQ(scene.world().GetService<PhysicsWorld>(), nullptr);
    const Vector3 at = node->position();
    scene.Step(5);
    // After the physics is gone, the world's frames no longer move the body, not even by the
    // velocity it had.
    EXPECT_EQ(node->position(), at);
    // Leaving a physics that is gone is harmless.
    node->SetActive(false);
    scene.world().Destroy(node);
}

// Triggers and collisions.

TEST_F(PhysicsTest, TriggerCallbacksFollowTheOverlapFrameByFrame) {
    // Neither box has a RigidBody; the visitor is placed by hand before each frame. The half sizes
    // 0.5 and 0.25 make the boxes touch at a distance of 0.75, so 0.7 still overlaps and 0.75 does
    // not. A new overlap reports enter and stay in the same frame, and leaving reports exit
    // without a stay.
    BoxCollider* zone = Box("zone", Vector3(0), Vector3(1));
    zone->SetTrigger(true);
    auto* zoneLog = zone->node()->AddComponent<Recorder>();
    BoxCollider* visitor = Box("visitor", Vector3(-3, 0, 0), Vector3(0.5f));
    auto* visitorLog = visitor->node()->AddComponent<Recorder>();

    struct Frame {
        float x;
        std::vector<std::string> zoneHears;
    };
    const Frame frames[] = {
        {-3, {}},
        {-0.6f, {"enter visitor", "stay visitor"}},
        {0, {"stay visitor"}},
        {0.7f, {"stay visitor"}},
        {0.75f, {"exit visitor"}},  // touching is not overlapping
        {3, {}},
        {0, {"enter visitor", "stay visitor"}},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.x);
        visitor->node()->SetPosition(Vector3(frame.x, 0, 0));
        scene.Step();
        EXPECT_EQ(zoneLog->TakeLog(), frame.zoneHears);
        std::vector<std::string> mirrored;
        // Both sides hear the same events, each with the other's name, so the visitor's lines are
        // made by keeping the first word and swapping the name.
        for (const std::string& line : frame.zoneHears) mirrored.push_back(line.substr(0, line.find(' ')) + " zone");
        EXPECT_EQ(visitorLog->TakeLog(), mirrored);
    }
}

TEST_F(PhysicsTest, TriggersIgnoreWhatIsDisabledOrInactive) {
    BoxCollider* zone = Box("zone", Vector3(0), Vector3(2));
    zone->SetTrigger(true);
    auto* zoneLog = zone->node()->AddComponent<Recorder>();
    BoxCollider* visitor = Box("visitor", Vector3(0), Vector3(0.5f));
    scene.Step();
    EXPECT_EQ(zoneLog->TakeLog(), (std::vector<std::string>{"enter visitor", "stay visitor"}));

    // Leaving by being disabled ends the overlap without an exit.
    visitor->SetEnabled(false);
    scene.Step(3);
    EXPECT_TRUE(zoneLog->TakeLog().empty());
    // The earlier overlap was forgotten when the visitor was disabled, so coming back begins a new
    // one with an enter, although nothing moved.
    visitor->SetEnabled(true);
    scene.Step();
    EXPECT_EQ(zoneLog->TakeLog(), (std::vector<std::string>{"enter visitor", "stay visitor"}));

    visitor->node()->SetActive(false);
    scene.Step(2);
    EXPECT_TRUE(zoneLog->TakeLog().empty());
    visitor->node()->SetActive(true);

    // A disabled listener hears nothing; a disabled trigger reports nothing.
    zoneLog->SetEnabled(false);
    // The visitor is active and overlapping again here, so the silence is due to the disabled
    // listener and not to a missing overlap.
    scene.Step(2);
    EXPECT_TRUE(zoneLog->log.empty());
    zoneLog->SetEnabled(true);
    // The listener is enabled again, but the zone goes off before the next step, so no event is
    // produced for it to hear.
    zone->SetEnabled(false);
    scene.Step(2);
    EXPECT_TRUE(zoneLog->log.empty());
}

// Switches itself off in the middle of its first overlap.
class Quitter : public engine::Component, public engine::TriggerListener {
public:
    void OnTriggerEnter(Collider&) override {
        ++calls;
        // Takes the node out while the physics is still delivering events, so delivery has to
        // check again before each further call.
        node()->SetActive(false);
    }
    void OnTriggerStay(Collider&) override { ++calls; }
    int calls = 0;
};

TEST_F(PhysicsTest, ACallbackMayTakeItsOwnColliderOut) {
    BoxCollider* zone = Box("zone", Vector3(0), Vector3(2));
    zone->SetTrigger(true);
    auto* quitter = zone->node()->AddComponent<Quitter>();
    Box("first", Vector3(0), Vector3(0.5f));
    Box("second", Vector3(0.1f, 0, 0), Vector3(0.5f));
    // With the zone left on, two visitors over three steps would make 8 calls: two enters and six
    // stays.
    scene.Step(3);
    // One enter, then nothing: neither its stay nor the second visitor's events reach it.
    EXPECT_EQ(quitter->calls, 1);
}

TEST_F(PhysicsTest, CollisionEnterIsReportedOnceToBothSides) {
    BoxCollider* floor = Box("floor", Vector3(0, 0.5f, 0), Vector3(4, 1, 4));
    auto* floorLog = floor->node()->AddComponent<Recorder>();
    RigidBody* body = Body("piece", Vector3(0, 3, 0));
    auto* pieceLog = body->node()->AddComponent<Recorder>();
    // Three seconds include the landing and a long rest on the floor. The continuing contact must
    // not be reported again, and the floor hears the hit although it has no RigidBody.
    scene.StepSeconds(3);
    EXPECT_EQ(floorLog->log, (std::vector<std::string>{"hit piece"}));
    EXPECT_EQ(pieceLog->log, (std::vector<std::string>{"hit floor"}));
}

// A world where nothing moves repeats its last pair search instead of searching again; every change that the
// search would see must show in the very next callbacks.
TEST(PhysicsStillWorld, EveryChangeASearchWouldSeeShowsInTheNextCallbacks) {
    struct Scene : Sandbox {
        Scene() {
            zone = Box("zone", {0, 1, 0}, {2, 2, 2});
            zone->SetTrigger(true);
            zoneLog = zone->node()->AddComponent<Recorder>();
            sleeper = Body("sleeper", {0.7f, 0.25f, 0}, Vector3(0.5f));
            sleeperLog = sleeper->node()->AddComponent<Recorder>();
            spare = Box("spare", {0, 1.5f, 0}, Vector3(0.3f));
            spare->SetEnabled(false);
            wall = Box("wall", {-3, 0.25f, 3}, Vector3(0.5f));
            visitor = Box("visitor", {-0.5f, 1, 0}, Vector3(0.5f));  // last, so that it may come back in its slot
        }
        BoxCollider* zone;
        Recorder* zoneLog;
        BoxCollider* visitor;
        RigidBody* sleeper;
        Recorder* sleeperLog;
        BoxCollider* spare;
        BoxCollider* wall;
    };
    using Log = std::vector<std::string>;
    struct Case {
        const char* change;
        std::function<void(Scene&)> act;
        int frames;  // the logs are those of the last frame
        Log zoneHears;
        Log sleeperHears;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Scene&) {}, 1, {"stay sleeper", "stay visitor"}, {"stay zone"}},
        {"a static collider moves out",
         [](Scene& s) {
             s.visitor->node()->SetPosition({-3, 1, 0});
         },
         1,
         {"stay sleeper", "exit visitor"},
         {"stay zone"}},
        {"a static collider moves against the sleeper",
         [](Scene& s) {
             s.wall->node()->SetPosition({1.2f, 0.25f, 0});
         },
         1,
         {"stay sleeper", "enter wall", "stay wall", "stay visitor"},
         {"stay zone", "hit wall"}},
        {"a collider is added",
         [](Scene& s) {
             s.Box("newcomer", {0, 1.5f, -0.5f}, Vector3(0.3f));
         },
         1,
         {"stay sleeper", "stay visitor", "enter newcomer", "stay newcomer"},
         {"stay zone"}},
        {"a collider is enabled",
         [](Scene& s) { s.spare->SetEnabled(true); },
         1,
         {"stay sleeper", "stay visitor", "enter spare", "stay spare"},
         {"stay zone"}},
        {"a collider is switched off and on again",
         [](Scene& s) {
             s.visitor->SetEnabled(false);
             s.visitor->SetEnabled(true);
         },
         1,
         {"stay sleeper", "enter visitor", "stay visitor"},
         {"stay zone"}},
        {"a collider is disabled", [](Scene& s) { s.visitor->SetEnabled(false); }, 1, {"stay sleeper"}, {"stay zone"}},
        {"the trigger turns solid",
         [](Scene& s) { s.zone->SetTrigger(false); },
         1,
         {"exit sleeper", "exit visitor", "hit sleeper"},
         {"exit zone", "hit zone"}},
        {"the sleeper is woken and slides out",
         [](Scene& s) {
             s.sleeper->SetVelocity({5, 0, 0});
         },
         20,
         {"stay visitor"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Scene scene;
        scene.scene.StepSeconds(1);
        ASSERT_TRUE(scene.sleeper->IsSleeping());
        scene.scene.Step(3);
        c.act(scene);
        scene.scene.Step(c.frames - 1);
        scene.zoneLog->TakeLog();
        scene.sleeperLog->TakeLog();
        scene.scene.Step();
        EXPECT_EQ(scene.zoneLog->TakeLog(), c.zoneHears);
        EXPECT_EQ(scene.sleeperLog->TakeLog(), c.sleeperHears);
    }
}

TEST_F(PhysicsTest, ASleeperWokenInAStillWorldIsHeldByWhatItLiesOn) {
    Box("platform", Vector3(0, 2, 0), Vector3(4, 1, 4));
    RigidBody* body = Body("piece", Vector3(0, 3, 0));
    scene.StepSeconds(1);
    ASSERT_TRUE(body->IsSleeping());
    scene.Step(3);
    body->WakeUp();
    scene.Step();
    // Unheld, one step of gravity would give it −0.196 m/s.
    EXPECT_NEAR(body->velocity().y, 0, 0.01f);
}

// Determinism.

std::vector<float> RunScenario() {
    test::TestWorld scene(1 / 60.0f);
    PhysicsWorld physics(scene.world());
    engine::Random random(42);
    std::vector<RigidBody*> pieces;
    for (int i = 0; i < 40; ++i) {
        Node* node = scene.world().CreateNode("piece");
        node->SetPosition(Vector3(random.Range(-0.5f, 0.5f), random.Range(0.5f, 3.0f), random.Range(-0.5f, 0.5f)));
        // Every third piece is a ball, which mixes contacts between balls and boxes: 14 balls and
        // 26 boxes.
        if (i % 3 == 0) {
            node->AddComponent<SphereCollider>()->SetRadius(0.15f);
        } else {
            node->AddComponent<BoxCollider>()->SetSize(Vector3(0.3f, 0.1f, 0.2f));
        }
        auto* body = node->AddComponent<RigidBody>();
        body->SetVelocity(Vector3(random.Range(-4.0f, 4.0f), 4, random.Range(-4.0f, 4.0f)));
        body->SetAngularVelocity(Vector3(0, 0, random.Range(-4.0f, 4.0f)));
        pieces.push_back(body);
    }
    // Placements before and after, piece by piece.
    std::vector<float> state;
    auto record = [&] {
        for (RigidBody* piece : pieces) {
            const Vector3 p = piece->node()->position();
            const Quaternion q = piece->node()->rotation();
            // Seven numbers per piece in a fixed order. The check on movement below depends on
            // this layout, with y second in each group.
            state.insert(state.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
    };
    record();
    scene.StepSeconds(1.5f);
    record();
    return state;
}

// The bits of a value, so that a placement compares as the very same number (0 and -0 differ here).
std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST(PhysicsDeterminism, EqualRunsGiveBitIdenticalPlacements) {
    const std::vector<float> first = RunScenario();
    const std::vector<float> second = RunScenario();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(Bits(first[i]), Bits(second[i])) << "value " << i;
    }
    // Every piece moved: equal results do not come from nothing happening.
    const std::size_t half = first.size() / 2;
    for (std::size_t i = 0; i < half; i += 7) EXPECT_NE(first[i + 1], first[half + i + 1]) << "piece " << i / 7;
}

// Scene files.

TEST(PhysicsComponents, LoadFromSceneFilesAndCopyWithoutTheirMotion) {
    // The component types are registered before loading because the scene text refers to them by
    // name.
    engine::RegisterPhysicsComponents();
    test::TestWorld scene(kStep);
    PhysicsWorld physics(scene.world());
    engine::SceneLoader loader(scene.world());
    Node* root = loader.LoadFromText(R"({"name": "Piece", "position": [0, 4, 0], "components": [
        {"type": "RigidBody", "fields": {"mass": 2.5, "drag": 0.1, "angularDrag": 0.2, "useGravity": false,
                                         "isKinematic": true}},
        {"type": "MeshCollider", "enabled": false, "fields": {"convex": true, "isTrigger": true,
                                                              "center": [0, 0.5, 0], "size": [1, 2, 3]}},
        {"type": "BoxCollider", "fields": {"size": [2, 2, 2]}},
        {"type": "SphereCollider", "fields": {"radius": 0.75}}]})",
                                     "piece.json", nullptr);
    ASSERT_NE(root, nullptr);
    auto* body = root->GetComponent<RigidBody>();
    auto* mesh = root->GetComponent<engine::MeshCollider>();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(body->mass(), 2.5f);
    EXPECT_EQ(body->drag(), 0.1f);
    EXPECT_EQ(body->angularDrag(), 0.2f);
    EXPECT_FALSE(body->useGravity());
    EXPECT_TRUE(body->isKinematic());
    EXPECT_TRUE(mesh->convex());
    EXPECT_TRUE(mesh->isTrigger());
    EXPECT_FALSE(mesh->enabled());
    EXPECT_EQ(mesh->center(), Vector3(0, 0.5f, 0));
    // The bounds are in world space: the node's height of 4 plus the collider's centre offset of
    // 0.5 gives 4.5, and the extents are half the size. They are available even though this
    // collider is disabled.
    EXPECT_EQ(mesh->bounds().center, Vector3(0, 4.5f, 0));
    EXPECT_EQ(mesh->bounds().extents, Vector3(0.5f, 1, 1.5f));
    EXPECT_EQ(root->GetComponent<BoxCollider>()->size(), Vector3(2));
    EXPECT_EQ(root->GetComponent<SphereCollider>()->radius(), 0.75f);

    // The body was loaded kinematic and without gravity. It is set free first, so that it really
    // holds a velocity that the copy could wrongly take over.
    body->SetKinematic(false);
    body->SetUseGravity(true);
    body->SetVelocity(Vector3(1, 0, 0));
    Node* copy = scene.world().Instantiate(*root, Vector3(10, 4, 0), Quaternion(1, 0, 0, 0), nullptr);
    auto* copied = copy->GetComponent<RigidBody>();
    EXPECT_EQ(copied->mass(), 2.5f);
    EXPECT_EQ(copied->velocity(), Vector3(0));
    EXPECT_FALSE(copy->GetComponent<engine::MeshCollider>()->enabled());
    scene.Step();
    // The copy falls, so it took the settings the original had when it was copied and not those in
    // the scene text. It is placed at x = 10 to keep clear of the original.
    EXPECT_LT(copy->position().y, 4);
}

}  // namespace

// A collider keeps its body between steps, and finds the right one again when bodies come and go above it or its
// node moves to another parent.
TEST_F(PhysicsTest, AColliderFindsItsBodyAgainWhenBodiesOrParentsChange) {
    BoxCollider* box = Box("part", {0, 5, 0});
    Node* part = box->node();
    EXPECT_EQ(box->attachedRigidbody(), nullptr);

    Node* holder = scene.world().CreateNode("holder");
    auto* holderBody = holder->AddComponent<RigidBody>();
    EXPECT_EQ(box->attachedRigidbody(), nullptr) << "the body is not above the part yet";
    part->SetParent(holder, true);
    EXPECT_EQ(box->attachedRigidbody(), holderBody);

    part->SetParent(nullptr, true);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);

    auto* ownBody = part->AddComponent<RigidBody>();
    EXPECT_EQ(box->attachedRigidbody(), ownBody);
    part->SetParent(holder, true);
    EXPECT_EQ(box->attachedRigidbody(), ownBody) << "the nearer body wins";
}

// A collider keeps its volume while nothing moves; every change of its node, of a node above it or of its shape
// shows in the bounds read next.
TEST_F(PhysicsTest, AColliderVolumeFollowsEveryMoveAndEveryChangeOfShape) {
    BoxCollider* box = Box("part", {0, 5, 0});
    Node* part = box->node();
    Node* holder = scene.world().CreateNode("holder");
    holder->SetPosition({2, 0, 0});
    auto* ball = holder->CreateChild("ball")->AddComponent<SphereCollider>();
    struct Case {
        const char* change;
        std::function<void()> act;
        Collider* collider;
        engine::Bounds expected;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, box, {{0, 5, 0}, {0.5f, 0.5f, 0.5f}}},
        {"the part moves",
         [&] {
             part->SetPosition({0, 6, 0});
         },
         box,
         {{0, 6, 0}, {0.5f, 0.5f, 0.5f}}},
        {"the part goes under the holder",
         [&] { part->SetParent(holder, false); },
         box,
         {{2, 6, 0}, {0.5f, 0.5f, 0.5f}}},
        {"the holder grows",
         [&] {
             holder->SetLocalScale({2, 2, 2});
         },
         box,
         {{2, 12, 0}, {1, 1, 1}}},
        {"the box is resized",
         [&] {
             box->SetSize({1, 2, 3});
         },
         box,
         {{2, 12, 0}, {1, 2, 3}}},
        {"the part turns a quarter about z",
         [&] {
             part->SetLocalEulerAngles({0, 0, 90});
         },
         box,
         {{2, 12, 0}, {2, 1, 3}}},
        {"the box's centre moves",
         [&] {
             box->SetCenter({0, 1, 0});
         },
         box,
         {{0, 12, 0}, {2, 1, 3}}},
        {"the holder moves",
         [&] {
             holder->SetPosition({0, 0, 0});
         },
         box,
         {{-2, 12, 0}, {2, 1, 3}}},
        {"the ball's radius changes", [&] { ball->SetRadius(2); }, ball, {{0, 0, 0}, {4, 4, 4}}},
        {"the ball's node moves",
         [&] {
             ball->node()->SetLocalPosition({1, 0, 0});
         },
         ball,
         {{2, 0, 0}, {4, 4, 4}}},
    };
    for (const Case& c : cases) {
        static_cast<void>(c.collider->bounds());  // kept from here on
        c.act();
        SCOPED_TRACE(c.change);
        const engine::Bounds bounds = c.collider->bounds();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(bounds.center[axis], c.expected.center[axis], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(bounds.extents[axis], c.expected.extents[axis], 1e-5f) << "axis " << axis;
        }
    }
}
