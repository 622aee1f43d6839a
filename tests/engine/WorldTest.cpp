/*
 * Runs small worlds frame by frame and checks the order of the phases, deferred creation and
 * destruction, the two clocks, teardown and the random source. Components of type Recorder append
 * labelled lines to a log that the test owns, as the hooks do in the phase test, so the order of
 * the log is the order of the calls. Where a world lives to the end of a test that keeps a log,
 * the log is declared first, because teardown writes OnDestroy lines too.
 */
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Node;
using engine::World;

namespace {

// Writes a line such as "a.Update" for each callback it gets. onUpdate runs right after the Update
// line, so a test can change the world in the middle of the update phase.
class Recorder : public engine::Component {
public:
    Recorder(std::vector<std::string>* sink, std::string label) : log(sink), name(std::move(label)) {}
    void Start() override { log->push_back(name + ".Start"); }
    void Update() override {
        log->push_back(name + ".Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { log->push_back(name + ".LateUpdate"); }
    void OnDestroy() override { log->push_back(name + ".OnDestroy"); }

    // Borrowed: the vector has to outlive the component.
    std::vector<std::string>* log;
    std::string name;
    std::function<void()> onUpdate;
};

}  // namespace

TEST(WorldFrame, PhasesRunInOrder) {
    std::vector<std::string> log;  // outlives the world, whose teardown still reports
    World world;
    world.hooks().readInput = [&] { log.push_back("input"); };
    world.hooks().physicsStep = [&](float) { log.push_back("physics"); };
    world.hooks().taskPhase = [&] { log.push_back("tasks"); };
    world.hooks().render = [&] { log.push_back("render"); };
    world.CreateNode("a")->AddComponent<Recorder>(&log, "a");
    world.CreateNode("b")->AddComponent<Recorder>(&log, "b");

    world.Step(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "physics", "a.Start", "a.Update", "b.Start", "b.Update", "tasks",
                                             "a.LateUpdate", "b.LateUpdate", "render"}));
    log.clear();
    world.Step(0.016f);
    // Index 2 comes after "input" and "physics", so finding the first node's Update there shows
    // that Start is not called a second time.
    EXPECT_EQ(log[2], "a.Update");
}

TEST(WorldFrame, ComponentsCreatedDuringUpdateWaitForTheNextFrame) {
    std::vector<std::string> log;  // outlives the world, whose teardown still reports
    World world;
    auto* spawner = world.CreateNode("spawner")->AddComponent<Recorder>(&log, "s");
    spawner->onUpdate = [&] {
        world.CreateNode("late")->AddComponent<Recorder>(&log, "late");
        spawner->onUpdate = nullptr;
    };
    world.Step(0.016f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "late.Update"), 0);
    world.Step(0.016f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "late.Start"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "late.Update"), 1);
}

TEST(WorldFrame, DestructionWaitsForTheEndOfTheFrame) {
    std::vector<std::string> log;  // outlives the world, whose teardown still reports
    World world;
    Node* victim = world.CreateNode("victim");
    victim->AddComponent<Recorder>(&log, "v");
    auto* killer = world.CreateNode("killer")->AddComponent<Recorder>(&log, "k");
    killer->onUpdate = [&] {
        world.Destroy(victim);
        EXPECT_EQ(world.root()->Find("victim"), victim);  // still there for the rest of the frame
        killer->onUpdate = nullptr;
    };
    world.Step(0.016f);
    EXPECT_EQ(world.root()->Find("victim"), nullptr);
    EXPECT_EQ(log.back(), "v.OnDestroy");
    EXPECT_EQ(std::count(log.begin(), log.end(), "v.LateUpdate"), 1);  // it lived through the frame
}

TEST(WorldClock, TimeScaleScalesOnlyTheScaledClock) {
    struct Case {
        float scale;
        float frame;
        float expectedScaled;
    };
    // The last case caps a long frame: at scale 1, a frame of 1 s gives a scaled step of
    // 0.3333333, while the unscaled clock keeps the full 1.
    const Case cases[] = {{1, 0.02f, 0.02f}, {0.5f, 0.02f, 0.01f}, {0, 0.02f, 0}, {1, 1.0f, 0.3333333f}};
    for (const Case& c : cases) {
        World world;
        world.SetTimeScale(c.scale);
        world.Step(c.frame);
        EXPECT_FLOAT_EQ(world.time().deltaTime, c.expectedScaled);
        EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, c.frame);
        EXPECT_EQ(world.time().frameCount, 1);
    }
}

TEST(WorldLifetime, DestroyingTheWorldCallsOnDestroy) {
    std::vector<std::string> log;
    {
        World world;
        world.CreateNode("a")->AddComponent<Recorder>(&log, "a");
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a.OnDestroy"}));
}

// A Random with the same seed repeats the same values, so equal draws reveal the seed. Drawing
// once before Seed(7) also shows that seeding restarts the sequence.
TEST(WorldRandom, OwnsAGeneratorSeededWithZeroThatTheHostSeeds) {
    World world;
    engine::Random zero(0);
    EXPECT_EQ(world.random().NextUInt(), zero.NextUInt());
    world.random().Seed(7);
    engine::Random seven(7);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(world.random().NextUInt(), seven.NextUInt()) << "draw " << i;
}

TEST(WorldRandom, ALentGeneratorIsUsedUntilItIsGivenBack) {
    World world;
    world.random().Seed(5);
    // A twin with the same seed, drawn in step with the world's own generator, so equal values
    // show how far that sequence has moved.
    engine::Random five(5);
    EXPECT_EQ(world.random().NextUInt(), five.NextUInt());

    engine::Random lent(99);
    world.SetRandom(&lent);
    EXPECT_EQ(&world.random(), &lent);
    world.random().NextUInt();

    // Given back, the world's own sequence goes on where it stood, untouched by the lent one's draws.
    world.SetRandom(nullptr);
    EXPECT_NE(&world.random(), &lent);
    EXPECT_EQ(world.random().NextUInt(), five.NextUInt());
}
