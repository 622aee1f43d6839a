// The fly swarm: its start-up with 0 to 3 flies and the reuse of its fly list, the flies' curved legs and their
// facing of the camera.

#include "actors/Camera_Ctrl.h"
#include "actors/Fly_Ctrl.h"
#include "actors/Flys_Ctrl.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "foundation/Public_Ctrl.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using engine::Vector3;

// A power of two, so frame counts turn into seconds without rounding: 64 frames are exactly one
// second.
constexpr float kFrame = 1.0f / 64;

class FlySwarmTest : public testing::Test {
protected:
    void SetUp() override {
        scene.world().SetRandom(&random);
        scene.world().CreateNode("Public")->AddComponent<Public_Ctrl>();
        engine::Node* camera = scene.world().CreateNode("GameCamera");
        camera->SetActive(false);
        camera->SetPosition({0, 2, -12});
        camera->AddComponent<engine::Camera>();
        auto* stands = camera->AddComponent<Camera_Ctrl>();
        // Each name in `kStandNames` gets a stand, because the camera component warns about those
        // it misses. Their positions play no part in these tests.
        for (std::string_view stand : Camera_Ctrl::kStandNames)
            stands->cameraStands.vectorPacks.emplace_back(std::string(stand), Vector3());
        camera->SetActive(true);
        gameCamera = camera;

        engine::Node* fly = scene.world().CreateNode("Fly", scene.world().templates());
        fly->AddComponent<Fly_Ctrl>();
        fly->CreateChild("Wings");
        anchor = scene.world().CreateNode("Anchor");
        // The anchor stays off, so the swarm does not start before its prefab is set and a test
        // has picked the number of flies through StartUp.
        anchor->SetActive(false);
        swarm = anchor->AddComponent<Flys_Ctrl>();
        swarm->fly_prefab = fly->GetComponent<Fly_Ctrl>();
    }

    // Gives the next start-up an empty list to begin from. The nodes are destroyed first, while
    // the list still names them; clearing it afterwards keeps no pointer to a destroyed fly.
    void ForgetFlies() {
        for (Fly_Ctrl* fly : swarm->Flys) scene.world().Destroy(fly->node());
        swarm->Flys.clear();
        scene.Step();
    }

    // A seed whose first draw of 0..3 is `count`, so the next start-up shows that many flies.
    void NextStartUpShows(int count) {
        // The search has no upper bound: it ends because some seed yields each of 0 to 3, and
        // would run forever for a count outside that range.
        for (std::uint64_t seed = 1;; ++seed) {
            engine::Random probe(seed);
            if (probe.Range(0, 4) == count) {
                // Seeding again rewinds the shared generator, so the draw the probe just made is
                // the next one the world gets. Anything drawn before the swarm starts would use it
                // up.
                random.Seed(seed);
                return;
            }
        }
    }

    // Switching off first makes the activation a fresh start even when the swarm is already
    // running. The seed is set last before it, so that the swarm's count is the first draw.
    void StartUp(int count) {
        anchor->SetActive(false);
        NextStartUpShows(count);
        anchor->SetActive(true);
    }

    // Flies from earlier start-ups stay in the list switched off, so tests that need the visible
    // ones filter by the fly's own active flag. List order is kept.
    std::vector<Fly_Ctrl*> Shown() const {
        std::vector<Fly_Ctrl*> shown;
        for (Fly_Ctrl* fly : swarm->Flys) {
            if (fly->node()->activeSelf()) shown.push_back(fly);
        }
        return shown;
    }

    test::TestWorld scene{kFrame};
    engine::Random random{7};
    engine::Node* gameCamera = nullptr;
    engine::Node* anchor = nullptr;
    Flys_Ctrl* swarm = nullptr;
};

TEST_F(FlySwarmTest, TheCurveRunsFromItsBeginToItsEndPulledTowardItsHandle) {
    // The weights are (1-t)², 2t(1-t) and t², so t = 0.25 gives 0.5625, 0.375 and 0.0625, and t =
    // 0.5 gives the point (2, 2, 0.5). A t outside 0..1 is held at the nearer end.
    const Vector3 begin(0, 0, 0), handle(2, 4, 0), end(4, 0, 2);
    struct Case {
        float t;
        Vector3 expected;
    };
    const Case cases[] = {
        {0, begin},
        {1, end},
        {0.5f, (begin + 2.0f * handle + end) / 4.0f},
        {0.25f, begin * 0.5625f + handle * 0.375f + end * 0.0625f},
        {-1, begin},
        {2, end},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(glm::distance(Fly_Ctrl::GetTriangleBezierByT(begin, handle, end, c.t), c.expected), 0, 1e-5f)
            << c.t;
}

TEST_F(FlySwarmTest, EachStartUpShowsItsDrawnCountAndReusesTheListAsItAlwaysDid) {
    struct Step {
        int count;
        std::size_t listed;  // flies in the list afterwards
    };
    struct Case {
        std::vector<Step> steps;
    };
    // A fly is reused only below the list's last fly; from the first new fly on, every further fly is new.
    const Case cases[] = {
        {{{0, 0}, {0, 0}}},
        {{{3, 3}, {3, 4}, {3, 4}, {1, 4}}},
        {{{2, 2}, {2, 3}, {3, 4}, {3, 4}}},
        {{{1, 1}, {1, 2}, {1, 2}, {3, 4}}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty list. In the last one, 1 listed fly leaves none to reuse,
        // so the second start-up makes another; with 2 listed, fly 0 is reused and the list stays
        // at 2; drawing 3 then reuses fly 0 and makes two, which gives 4.
        ForgetFlies();
        for (const Step& step : c.steps) {
            StartUp(step.count);
            EXPECT_EQ(Shown().size(), static_cast<std::size_t>(step.count));
            EXPECT_EQ(swarm->Flys.size(), step.listed);
            for (Fly_Ctrl* fly : swarm->Flys) EXPECT_EQ(fly->node()->parent(), anchor);
        }
    }
}

TEST_F(FlySwarmTest, WithThreeListedAndThreeDrawnFliesZeroAndOneAreReusedAndAFourthIsMade) {
    StartUp(3);
    const std::vector<Fly_Ctrl*> before = swarm->Flys;
    ASSERT_EQ(before.size(), 3u);
    StartUp(3);
    ASSERT_EQ(swarm->Flys.size(), 4u);
    EXPECT_EQ(swarm->Flys[0], before[0]);
    EXPECT_EQ(swarm->Flys[1], before[1]);
    EXPECT_EQ(swarm->Flys[2], before[2]);
    // The old third fly stays in the list but is switched off; the new one at index 3 is shown in
    // its place.
    const std::vector<Fly_Ctrl*> expected = {before[0], before[1], swarm->Flys[3]};
    EXPECT_EQ(Shown(), expected);
}

TEST_F(FlySwarmTest, AFlyIsTinyAndSometimesMirrored) {
    int mirrored = 0;
    int upright = 0;
    for (int i = 0; i < 10; ++i) {
        ForgetFlies();
        StartUp(3);
        for (Fly_Ctrl* fly : Shown()) {
            const Vector3 scale = fly->node()->localScale();
            // Mirroring is a negative x scale, so the size is compared without its sign.
            EXPECT_FLOAT_EQ(std::fabs(scale.x), 0.08f);
            EXPECT_FLOAT_EQ(scale.y, 0.08f);
            EXPECT_FLOAT_EQ(scale.z, 0.08f);
            (scale.x < 0 ? mirrored : upright) += 1;
        }
    }
    EXPECT_GT(mirrored, 3);
    EXPECT_GT(upright, 3);
}

TEST_F(FlySwarmTest, LegsLastOneOverTheirSpeedAndEachStartsWhereTheLastEnded) {
    StartUp(3);
    for (Fly_Ctrl* fly : Shown()) EXPECT_EQ(fly->t, 0);
    std::vector<float> legStart(swarm->Flys.size(), 0);
    std::vector<Vector3> lastEnd(swarm->Flys.size());
    // The first leg's end is noted before any step, since the first change of leg is checked
    // against it.
    for (std::size_t i = 0; i < swarm->Flys.size(); ++i) lastEnd[i] = swarm->Flys[i]->endPoint;
    int legs = 0;
    for (int frame = 1; frame <= 64 * 20; ++frame) {
        std::vector<float> speeds;
        // A fly that begins a new leg during the step also gets a new speed, so the speed that
        // timed the finished leg has to be read beforehand.
        for (Fly_Ctrl* fly : swarm->Flys) speeds.push_back(fly->speed);
        scene.Step();
        for (std::size_t i = 0; i < swarm->Flys.size(); ++i) {
            Fly_Ctrl& fly = *swarm->Flys[i];
            // `t` is back at 0 only in the frame that begins a leg. In frame 1 a zero would still
            // belong to the first leg, with no finished one to measure.
            if (fly.t != 0 || frame == 1) continue;
            // A new leg: it began in this frame, without a move.
            const float lasted = static_cast<float>(frame) * kFrame - legStart[i];
            // A speed of 0.4 needs 2.5 s, or 160 frames, plus the frame that starts the next leg
            // without moving. The speed range of 0.32 to 0.42 gives the limits below.
            EXPECT_NEAR(lasted, 1 / speeds[i] + kFrame, kFrame + 1e-4f) << "fly " << i;
            EXPECT_GE(lasted, 2.38f);
            EXPECT_LE(lasted, 3.16f);
            EXPECT_EQ(fly.startPoint, lastEnd[i]);
            EXPECT_GE(fly.speed, 0.32f);
            EXPECT_LE(fly.speed, 0.42f);
            legStart[i] = static_cast<float>(frame) * kFrame;
            lastEnd[i] = fly.endPoint;
            ++legs;
        }
    }
    // In 20 s, legs of at most 3.16 s let each of the three flies finish at least 6.
    EXPECT_GE(legs, 3 * 6);
}

TEST_F(FlySwarmTest, FliesBuzzCloseAboveTheirAnchorWhereverItStands) {
    for (const Vector3 at : {Vector3(0, 0, 0), Vector3(-1000, 0.4f, 3)}) {
        anchor->SetPosition(at);
        StartUp(3);
        for (Fly_Ctrl* fly : Shown()) {
            // Start points are relative to the anchor, so the same limits hold with the anchor
            // 1000 units away.
            EXPECT_LE(std::fabs(fly->startPoint.x), 0.64f);
            EXPECT_GE(fly->startPoint.y, 0.5f - 0.64f);
            EXPECT_LE(fly->startPoint.y, 0.5f + 0.64f);
        }
        // 8 s covers at least two changes of leg per fly, so later legs are held to the distance
        // limit too.
        for (int frame = 0; frame < 64 * 8; ++frame) {
            scene.Step();
            for (Fly_Ctrl* fly : Shown())
                ASSERT_LT(glm::distance(fly->node()->position(), at + Vector3(0, 0.5f, 0)), 5.0f) << at.x;
        }
    }
}

TEST_F(FlySwarmTest, AFlyTurnsItsFaceToTheGameCameraOrWhileThatIsOffToTheCameraThatIsOn) {
    engine::Node* other = scene.world().CreateNode("CityCamera");
    // Seen from the anchor, the two cameras lie more than a right angle apart, so a fly facing the
    // wrong one cannot pass.
    other->SetPosition({30, 10, 5});
    other->AddComponent<engine::Camera>();
    anchor->SetPosition({3, 0, 4});
    StartUp(3);
    for (const bool gameCameraOn : {true, false}) {
        gameCamera->SetActive(gameCameraOn);
        const engine::Node* viewer = gameCameraOn ? gameCamera : other;
        scene.Step(5);
        for (Fly_Ctrl* fly : Shown()) {
            const Vector3 toCamera = glm::normalize(viewer->position() - fly->node()->position());
            // 0.999 allows about 2.5 degrees between the fly's forward direction and the line to
            // the camera.
            EXPECT_GT(glm::dot(fly->node()->forward(), toCamera), 0.999f) << gameCameraOn;
        }
    }
}

}  // namespace
