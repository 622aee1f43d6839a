// This file also counts heap allocations for the whole test_engine program (the replaced global operator new);
// no other file of tests/engine may include the counting allocator.
#include "bench/CountingAllocator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RegisterRenderComponents.h"
#include "engine/scene/SceneLoader.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::ParticleBurst;
using engine::ParticleShapeType;
using engine::ParticleSystem;
using engine::Vector3;

// At this step a rate of 8 per second comes to exactly one particle per step, which keeps the
// expected counts below easy to work out by hand.
constexpr float kFrame = 0.125f;  // a binary fraction, so lifetimes and cycle times add up exactly

// A particle system on an inactive node, configured by the test and then switched on by hand with Play;
// it is stepped with Simulate, never by the world.
class ParticleSystemTest : public testing::Test {
protected:
    // The node is switched off before the component is added, so neither activation nor the
    // world's own frames can start or advance the system. Rate, speed and box size are zeroed, so
    // whatever a test sees comes from what it configured itself. The 100 s lifetime outlasts these
    // runs, so particles die only where a test shortens it.
    ParticleSystem* MakeSystem() {
        engine::Node* node = scene.world().CreateNode("Effect");
        node->SetActive(false);
        auto* system = node->AddComponent<ParticleSystem>();
        system->playOnAwake = false;
        system->rateOverTime = 0;
        system->startLifetime = {100, 100};
        system->startSpeed = {0, 0};
        system->shape.type = ParticleShapeType::Box;
        system->shape.boxSize = {0, 0, 0};
        return system;
    }

    // Each count is read after its step, so entry 0 is the state after one Simulate. The system is
    // not restarted, so a call carries on from wherever earlier steps left it.
    std::vector<int> CountsOverFrames(ParticleSystem& system, int frames) {
        std::vector<int> counts;
        for (int i = 0; i < frames; ++i) {
            system.Simulate(kFrame);
            counts.push_back(system.particleCount());
        }
        return counts;
    }

    // The world's frame equals kFrame, so a test that steps the world instead of calling Simulate
    // can expect the same counts per step.
    test::TestWorld scene{kFrame};
};

TEST_F(ParticleSystemTest, RateEmitsFrameByFrame) {
    struct Case {
        float rate;
        float lifetime;
        std::vector<int> counts;
    };
    const std::vector<Case> cases = {
        {8, 100, {1, 2, 3, 4, 5}},
        {8, 0.25f, {1, 2, 2, 2, 2}},   // each particle lives two steps
        {3, 100, {0, 0, 1, 1, 1, 2}},  // the fractions carry over
        {0, 100, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        ParticleSystem* system = MakeSystem();
        system->rateOverTime = c.rate;
        system->startLifetime = {c.lifetime, c.lifetime};
        system->Play();
        EXPECT_EQ(CountsOverFrames(*system, static_cast<int>(c.counts.size())), c.counts) << "rate " << c.rate;
    }
}

TEST_F(ParticleSystemTest, ACycleThatDoesNotLoopPlaysUntilItsLastParticleDies) {
    ParticleSystem* system = MakeSystem();
    system->looping = false;
    system->duration = 0.25f;
    system->startLifetime = {0.5f, 0.5f};
    system->bursts = {ParticleBurst{0, 3, 1, 0.01f}};
    system->Play();
    struct Frame {
        int count;
        bool playing, emitting;
    };
    // Born in step 1 with 0.5 s, a particle is aged by steps 2 to 5 and dies in step 5.
    const std::vector<Frame> frames = {{3, true, true},  {3, true, false},  {3, true, false},
                                       {3, true, false}, {0, false, false}, {0, false, false}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        system->Simulate(kFrame);
        EXPECT_EQ(system->particleCount(), frames[i].count) << "frame " << i;
        EXPECT_EQ(system->isPlaying(), frames[i].playing) << "frame " << i;
        EXPECT_EQ(system->isEmitting(), frames[i].emitting) << "frame " << i;
    }
    EXPECT_TRUE(system->isStopped());
}

// A step covers its start time but not its end: a burst at 0.25 fires in step 3, which runs from
// 0.25 to 0.375, and not in step 2. A cycle of 0.5 s is four steps long, so its burst at 0 fires
// in steps 1, 5 and 9. The one at 0.6 lies beyond a 0.5 s cycle and does not fire. One 0.5 s step
// contains the firings at 0, 0.1, 0.2 and 0.3, hence 4 at once.
TEST_F(ParticleSystemTest, BurstsFireAtTheirTimesInEachCycle) {
    struct Case {
        std::string name;
        std::vector<ParticleBurst> bursts;
        float duration;
        bool looping;
        float frame;
        std::vector<int> counts;
    };
    const std::vector<Case> cases = {
        {"later burst", {{0.25f, 5, 1, 0.01f}}, 5, true, kFrame, {0, 0, 5, 5}},
        {"repeats", {{0, 2, 3, kFrame}}, 5, true, kFrame, {2, 4, 6, 6}},
        {"every cycle", {{0, 1, 1, 0.01f}}, 0.5f, true, kFrame, {1, 1, 1, 1, 2, 2, 2, 2, 3}},
        {"past the end", {{0, 1, 1, 0.01f}, {0.6f, 7, 1, 0.01f}}, 0.5f, false, kFrame, {1, 1, 1, 1, 1, 1}},
        {"long frame", {{0, 1, 4, 0.1f}}, 5, true, 0.5f, {4, 4}},
        {"two bursts", {{0, 1, 1, 0.01f}, {0.125f, 10, 1, 0.01f}}, 5, true, kFrame, {1, 11, 11}},
    };
    for (const Case& c : cases) {
        ParticleSystem* system = MakeSystem();
        system->bursts = c.bursts;
        system->duration = c.duration;
        system->looping = c.looping;
        system->Play();
        // Counted here and not with CountsOverFrames, which steps by kFrame, because the frame
        // length differs between cases.
        std::vector<int> counts;
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            system->Simulate(c.frame);
            counts.push_back(system->particleCount());
        }
        EXPECT_EQ(counts, c.counts) << c.name;
    }
}

// Walks one system through its states in order, each part relying on the particles and time left
// by the one before.
TEST_F(ParticleSystemTest, StopLetsParticlesPlayOutAndClearRemovesThem) {
    ParticleSystem* system = MakeSystem();
    system->rateOverTime = 8;
    system->startLifetime = {0.25f, 0.25f};
    EXPECT_TRUE(system->isStopped());
    system->Play();
    system->Simulate(kFrame);
    system->Simulate(kFrame);
    ASSERT_EQ(system->particleCount(), 2);

    // Play while playing changes nothing.
    system->Play();
    EXPECT_FLOAT_EQ(system->time(), 2 * kFrame);

    system->Stop();
    EXPECT_FALSE(system->isPlaying());
    // With particles still in flight the system is neither playing nor stopped. Of the two alive,
    // the older dies in the next step and the younger in the one after, giving 1, 0, 0; then it
    // counts as stopped.
    EXPECT_FALSE(system->isStopped());
    EXPECT_EQ(CountsOverFrames(*system, 3), (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(system->isStopped());

    system->Play();
    // Play after a full stop starts a new cycle from time 0, whereas the earlier Play during
    // playback left the time at 0.25.
    EXPECT_FLOAT_EQ(system->time(), 0);
    system->Simulate(kFrame);
    EXPECT_EQ(system->particleCount(), 1);
    system->Clear();
    EXPECT_EQ(system->particleCount(), 0);
    // Clear removes particles without ending playback. That leaves nothing to play out, so the
    // Stop that follows reaches the stopped state at once, without another step.
    EXPECT_TRUE(system->isPlaying());
    system->Stop();
    EXPECT_TRUE(system->isStopped());
}

// The burst asks for 10 particles but the pool takes 5 and drops the rest. Emit is bound by the
// same limit, so 3 more change nothing.
TEST_F(ParticleSystemTest, PoolCapsTheParticlesAndEmitWorksWhilePlayingOrNot) {
    ParticleSystem* system = MakeSystem();
    system->maxParticles = 5;
    system->bursts = {ParticleBurst{0, 10, 1, 0.01f}};
    system->Play();
    system->Simulate(kFrame);
    EXPECT_EQ(system->particleCount(), 5);
    system->Emit(3);
    EXPECT_EQ(system->particleCount(), 5);

    ParticleSystem* idle = MakeSystem();
    // Emit works on a system that was not started and does not start it. Simulate still ages such
    // particles, as the zero-lifetime one shows by being gone after a single step.
    idle->Emit(2);
    EXPECT_EQ(idle->particleCount(), 2);
    EXPECT_FALSE(idle->isPlaying());
    idle->startLifetime = {0, 0};
    idle->Clear();
    idle->Emit(1);
    idle->Simulate(kFrame);
    EXPECT_EQ(idle->particleCount(), 0);
    EXPECT_TRUE(idle->isStopped());
}

// The node's scale of 2 doubles speed and size: 4 becomes 8 and 0.5 becomes 1. Gravity is not
// scaled with it: the expected fall is plain kGravity times the step.
TEST_F(ParticleSystemTest, ParticlesFlyAlongTheNodeUnderGravityScaledByTheNode) {
    ParticleSystem* system = MakeSystem();
    engine::Node* node = system->node();
    node->SetPosition({1, 2, 3});
    node->SetEulerAngles({0, 90, 0});  // forward is +x
    node->SetLocalScale({2, 2, 2});
    system->startSpeed = {4, 4};
    system->startSize = {0.5f, 0.5f};
    system->gravityModifier = 1;
    system->Emit(1);
    const engine::Particle born = system->particles()[0];
    EXPECT_FLOAT_EQ(born.size, 1);
    EXPECT_NEAR(glm::distance(born.position, Vector3(1, 2, 3)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(born.velocity, Vector3(8, 0, 0)), 0, 1e-5f);

    system->Simulate(kFrame);
    const engine::Particle moved = system->particles()[0];
    // Velocity is updated before position, so the first step already moves the particle by the new
    // fall speed times kFrame. Updating position first would leave y at 2 after this step.
    const float fall = -ParticleSystem::kGravity * kFrame;
    EXPECT_NEAR(moved.velocity.y, fall, 1e-5f);
    EXPECT_NEAR(moved.position.x, 1 + 8 * kFrame, 1e-5f);
    EXPECT_NEAR(moved.position.y, 2 + fall * kFrame, 1e-5f);
    EXPECT_FLOAT_EQ(moved.remainingLifetime, 100 - kFrame);
}

TEST_F(ParticleSystemTest, ParticlesTurnSlowByDragFadeOutAndMayFallByTheNodesScale) {
    ParticleSystem* system = MakeSystem();
    system->node()->SetLocalScale({2, 2, 2});
    system->startLifetime = {2, 2};
    system->startSpeed = {4, 4};  // along +z, 8 per second at the node's scale
    system->startRotation = {30, 30};
    system->rotationSpeed = {80, 80};
    system->drag = 2;
    system->fadeOut = 0.5f;
    system->gravityModifier = 1;
    system->scaleGravity = true;
    system->Emit(1);
    const engine::Particle born = system->particles()[0];
    EXPECT_FLOAT_EQ(born.rotation, 30);
    EXPECT_FLOAT_EQ(system->ColorOf(born).a, 1);

    system->Simulate(kFrame);
    const engine::Particle moved = system->particles()[0];
    EXPECT_FLOAT_EQ(moved.rotation, 30 + 80 * kFrame);
    // Gravity at twice its pull for a node of scale 2, then a quarter of the speed lost to drag (2 per second).
    const float fallen = -ParticleSystem::kGravity * 2 * kFrame * 0.75f;
    EXPECT_NEAR(moved.velocity.y, fallen, 1e-4f);
    EXPECT_NEAR(moved.velocity.z, 8 * 0.75f, 1e-5f);
    EXPECT_NEAR(moved.position.z, 8 * 0.75f * kFrame, 1e-5f);

    // It fades over its last second: full until then, half with half a second left, gone at the end.
    const struct {
        float left;
        float alpha;
    } fades[] = {{1.25f, 1}, {1, 1}, {0.5f, 0.5f}, {0.25f, 0.25f}};
    for (const auto& fade : fades) {
        engine::Particle at = moved;
        at.remainingLifetime = fade.left;
        EXPECT_FLOAT_EQ(system->ColorOf(at).a, fade.alpha) << fade.left << " s left";
    }
}

// The nodes stay unmoved and unrotated, so particle positions can be compared with the shape
// directly and forward is +z. A start speed of 1 makes each velocity a unit direction, whose z is
// the cosine of its angle to forward.
TEST_F(ParticleSystemTest, ShapesPlaceAndAimTheirParticles) {
    struct Case {
        ParticleShapeType type;
        float radius, angle;
        Vector3 box;
    };
    const std::vector<Case> cases = {
        {ParticleShapeType::Sphere, 2, 0, {}},
        {ParticleShapeType::Cone, 1, 30, {}},
        {ParticleShapeType::Cone, 0, 10, {}},
        {ParticleShapeType::Box, 0, 0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        ParticleSystem* system = MakeSystem();
        system->shape.type = c.type;
        system->shape.radius = c.radius;
        system->shape.angle = c.angle;
        system->shape.boxSize = c.box;
        system->startSpeed = {1, 1};
        // Placement is random, so the checks are bounds that have to hold for each of 200 samples.
        // The default pool size must leave room for all of them.
        system->Emit(200);
        ASSERT_EQ(system->particleCount(), 200);
        for (const engine::Particle& p : system->particles()) {
            EXPECT_NEAR(glm::length(p.velocity), 1, 1e-4f);
            switch (c.type) {
                case ParticleShapeType::Sphere:
                    EXPECT_LE(glm::length(p.position), c.radius + 1e-4f);
                    // A dot product of zero or more means the particle moves away from the centre,
                    // or at least not back towards it.
                    EXPECT_GE(glm::dot(p.velocity, p.position), 0);
                    break;
                case ParticleShapeType::Cone:
                    // Cone particles start on a disc in the plane z = 0 and spread by at most the
                    // angle. For 30 degrees z must be at least about 0.866; radius 0 makes the
                    // disc a single point.
                    EXPECT_NEAR(p.position.z, 0, 1e-6f);
                    EXPECT_LE(std::hypot(p.position.x, p.position.y), c.radius + 1e-4f);
                    EXPECT_GE(p.velocity.z, std::cos(c.angle * engine::kDeg2Rad) - 1e-4f);
                    break;
                case ParticleShapeType::Box:
                    // The box is centred on the node, so a size of 1, 2, 3 allows offsets up to
                    // 0.5, 1 and 1.5. Its particles all fly straight forward.
                    EXPECT_LE(std::fabs(p.position.x), c.box.x / 2 + 1e-5f);
                    EXPECT_LE(std::fabs(p.position.y), c.box.y / 2 + 1e-5f);
                    EXPECT_LE(std::fabs(p.position.z), c.box.z / 2 + 1e-5f);
                    EXPECT_NEAR(p.velocity.z, 1, 1e-6f);
                    break;
            }
        }
    }
}

TEST_F(ParticleSystemTest, CollisionPlanesBounceParticles) {
    engine::Node* ground = scene.world().CreateNode("Ground");
    struct Case {
        bool enabled;
        float bounce, dampen, lifetimeLoss;
        float y, velocityY, remaining;
    };
    // Falling at 10 from y = 1, a step of 0.125 would take the particle to -0.25.
    const std::vector<Case> cases = {
        {false, 1, 0, 0, -0.25f, -10, 100 - kFrame}, {true, 1, 0, 0, 0, 10, 100 - kFrame},
        {true, 0.5f, 0, 0, 0, 5, 100 - kFrame},      {true, 1, 0.5f, 0, 0, 5, 100 - kFrame},
        {true, 0, 0, 0.5f, 0, 0, 50 - kFrame},
    };
    for (const Case& c : cases) {
        ParticleSystem* system = MakeSystem();
        system->node()->SetPosition({0, 1, 0});
        system->node()->SetEulerAngles({90, 0, 0});  // forward points down
        system->startSpeed = {10, 10};
        system->collision.enabled = c.enabled;
        system->collision.bounce = c.bounce;
        system->collision.dampen = c.dampen;
        system->collision.lifetimeLoss = c.lifetimeLoss;
        system->SetCollisionPlane(0, ground);
        system->Emit(1);
        system->Simulate(kFrame);
        ASSERT_EQ(system->particleCount(), 1);
        const engine::Particle& p = system->particles()[0];
        EXPECT_NEAR(p.position.y, c.y, 1e-5f) << c.bounce << " " << c.dampen;
        EXPECT_NEAR(p.velocity.y, c.velocityY, 1e-4f) << c.bounce << " " << c.dampen;
        EXPECT_NEAR(p.remainingLifetime, c.remaining, 1e-4f);
    }
    ParticleSystem* system = MakeSystem();
    system->SetCollisionPlane(3, ground);
    system->SetCollisionPlane(0, nullptr);
    EXPECT_EQ(system->collision.planes, (std::vector<engine::Node*>{nullptr}));
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
    // Position, velocity and size are folded into one vector per particle, so a difference in one
    // of them normally shows in the comparison. The comparison is exact, with no tolerance.
    auto run = [&](ParticleSystem& system) {
        system.Play();
        for (int i = 0; i < 6; ++i) system.Simulate(kFrame);
        std::vector<Vector3> positions;
        for (const engine::Particle& p : system.particles()) positions.push_back(p.position + p.velocity * p.size);
        return positions;
    };
    // Speed and size need real ranges and the shape needs some volume; with MakeSystem's fixed
    // values the seed would have nothing to influence.
    auto configure = [&](std::uint32_t seed) {
        ParticleSystem* system = MakeSystem();
        system->randomSeed = seed;
        system->rateOverTime = 20;
        system->shape.type = ParticleShapeType::Sphere;
        system->startSpeed = {1, 3};
        system->startSize = {0.1f, 0.4f};
        return system;
    };
    ParticleSystem* first = configure(7);
    const std::vector<Vector3> firstRun = run(*first);
    ASSERT_FALSE(firstRun.empty());
    EXPECT_EQ(run(*configure(7)), firstRun);
    EXPECT_NE(run(*configure(8)), firstRun);
    // Started again from rest, it replays itself.
    first->Stop();
    first->Clear();
    EXPECT_EQ(run(*first), firstRun);
}

// MakeSystem is not used because it turns playOnAwake off, and this test depends on the default.
// Activation starts playback, and the world's steps take the place of Simulate.
TEST_F(ParticleSystemTest, PlayOnAwakeFollowsActivationOnTheWorldClock) {
    engine::Node* node = scene.world().CreateNode("Effect");
    node->SetActive(false);
    auto* system = node->AddComponent<ParticleSystem>();
    system->rateOverTime = 8;
    system->startLifetime = {100, 100};
    EXPECT_TRUE(system->isStopped());

    node->SetActive(true);
    EXPECT_TRUE(system->isPlaying());
    scene.Step(3);
    EXPECT_EQ(system->particleCount(), 3);

    // Game time stands still at time scale 0 unless the system runs on real time.
    scene.world().SetTimeScale(0);
    scene.Step();
    EXPECT_EQ(system->particleCount(), 3);
    // The switch takes effect during playback: the next world step adds one particle although the
    // time scale is still 0.
    system->useUnscaledTime = true;
    scene.Step();
    EXPECT_EQ(system->particleCount(), 4);
    scene.world().SetTimeScale(1);

    // Deactivating stops the system and drops its particles at once. Activating it again starts
    // afresh, so one step gives 1 particle and not 4.
    node->SetActive(false);
    EXPECT_TRUE(system->isStopped());
    EXPECT_EQ(system->particleCount(), 0);
    node->SetActive(true);
    scene.Step();
    EXPECT_EQ(system->particleCount(), 1);

    // A copy starts at rest, whatever the original was doing.
    system->playOnAwake = false;
    engine::Node* copy = scene.world().Instantiate(*node);
    auto* copied = copy->GetComponent<ParticleSystem>();
    EXPECT_TRUE(copied->isStopped());
    EXPECT_EQ(copied->particleCount(), 0);
    EXPECT_FLOAT_EQ(copied->rateOverTime, 8);
}

// Combines continuous emission, bursts, random lifetimes, gravity and collisions, so that births,
// deaths and bounces all happen while allocations are counted.
TEST_F(ParticleSystemTest, SteppingAllocatesNothingAfterWarmUp) {
    engine::Node* ground = scene.world().CreateNode("Ground");
    ParticleSystem* system = MakeSystem();
    system->maxParticles = 300;
    system->rateOverTime = 100;
    system->startLifetime = {0.2f, 1.5f};
    system->startSpeed = {1, 4};
    system->gravityModifier = 1;
    system->shape.type = ParticleShapeType::Cone;
    system->duration = 1;
    system->bursts = {ParticleBurst{0, 50, 2, 0.25f}};
    system->collision.enabled = true;
    system->SetCollisionPlane(0, ground);
    system->Play();
    system->Simulate(kFrame);  // warm-up
    const std::size_t capacity = system->poolCapacity();

    // Counting begins after the warm-up step, which may allocate. Anything else in the loop that
    // allocated would be counted along with Simulate, so the loop only steps and keeps the
    // maximum.
    bench::AllocationScope allocations;
    int most = 0;
    // 200 steps of 1/60 s are about 3.3 s, which takes the 1 s cycle through three restarts and
    // their bursts.
    for (int i = 0; i < 200; ++i) {
        system->Simulate(1.0f / 60.0f);
        most = std::max(most, system->particleCount());
    }
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_EQ(system->poolCapacity(), capacity);
    // Guards against an idle run passing. The rate alone keeps about 85 alive (100 per second
    // times a mean life of 0.85 s), and the bursts add to that.
    EXPECT_GT(most, 100);
}

TEST(ParticleSystemSceneTest, SceneFilesAuthorEveryPart) {
    engine::RegisterRenderComponents();
    test::TestWorld scene;
    engine::Node* root = engine::SceneLoader(scene.world())
                             .LoadFromText(R"({
        "name": "Break",
        "children": [
            { "name": "Sparks", "active": false, "components": [{ "type": "ParticleSystem", "fields": {
                "duration": 2, "looping": false, "startLifetime": [0.5, 1.5], "startSpeed": 3,
                "startColor": { "min": "#FF0000", "max": "#FFFF00" }, "startSize": [0.1, 0.2],
                "gravityModifier": 0.5, "rateOverTime": 0, "maxParticles": 64, "randomSeed": 9,
                "bursts": [{ "time": 0, "count": 12 }],
                "shape": { "type": 0, "radius": 0.25 },
                "collision": { "enabled": true, "planes": ["Floor"], "bounce": 0.4 } } }] },
            { "name": "Floor" }
        ]})",
                                           "particle-test", nullptr);
    ASSERT_NE(root, nullptr);
    auto* system = root->Find("Sparks")->GetComponent<ParticleSystem>();
    ASSERT_NE(system, nullptr);
    EXPECT_FLOAT_EQ(system->startLifetime.min, 0.5f);
    EXPECT_FLOAT_EQ(system->startLifetime.max, 1.5f);
    EXPECT_FLOAT_EQ(system->startSpeed.min, 3);
    EXPECT_FLOAT_EQ(system->startSpeed.max, 3);
    EXPECT_EQ(system->startColor.max, (engine::Color{1, 1, 0, 1}));
    EXPECT_EQ(system->shape.type, ParticleShapeType::Sphere);
    ASSERT_EQ(system->bursts.size(), 1u);
    EXPECT_EQ(system->bursts[0].count, 12);
    ASSERT_EQ(system->collision.planes.size(), 1u);
    EXPECT_EQ(system->collision.planes[0], root->Find("Floor"));

    // The effect template's plane moves to the copy; switching the copy on plays it.
    engine::Node* copy = scene.world().Instantiate(*root);
    auto* copied = copy->Find("Sparks")->GetComponent<ParticleSystem>();
    EXPECT_EQ(copied->collision.planes[0], copy->Find("Floor"));
    copy->Find("Sparks")->SetActive(true);
    scene.Step();
    EXPECT_EQ(copied->particleCount(), 12);
    for (const engine::Particle& p : copied->particles()) {
        EXPECT_GE(p.lifetime, 0.5f);
        EXPECT_LE(p.lifetime, 1.5f);
        EXPECT_FLOAT_EQ(p.color.r, 1);
    }
}

}  // namespace
