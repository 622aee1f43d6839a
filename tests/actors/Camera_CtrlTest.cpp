/*
 * Steps the camera component through a small world frame by frame and checks what it leaves on its
 * node and in the render settings. Tests write `pos` or call Shake; on the next step the node
 * takes `pos` plus the offset in `differPos`, and the shadow distance follows `pos.z`. Tasks, the
 * shake's among them, run later in the same frame, so whatever they write shows one frame
 * afterwards. That delay is why many checks compare the node with values read before the step. The
 * last test builds its own world from scene text, without the fixture's helpers.
 */
#include "actors/Camera_Ctrl.h"

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLoader.h"
#include "foundation/Public_Ctrl.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;

// The fighting scene's camera with the scheduler, the render settings and a seeded generator lent to the world.
class Camera_CtrlTest : public testing::Test {
protected:
    // The camera's node is off while it gets its position, its engine camera and its stands, so
    // the component wakes only when all of them are in place. The scheduler and the render
    // settings exist before that.
    void SetUp() override {
        scene.world().SetRandom(&random);
        scene.world().CreateNode("Public")->AddComponent<Public_Ctrl>();
        settings = scene.world().CreateNode("Lighting")->AddComponent<engine::RenderSettings>();
        cameraNode = scene.world().CreateNode("GameCamera");
        cameraNode->SetActive(false);
        cameraNode->SetPosition({0, 3, -20});
        cameraNode->AddComponent<engine::Camera>();
        ctrl = cameraNode->AddComponent<Camera_Ctrl>();
        for (std::string_view stand : Camera_Ctrl::kStandNames)
            ctrl->cameraStands.vectorPacks.emplace_back(std::string(stand), Vector3(0, 1, -5));
        cameraNode->SetActive(true);
    }

    test::TestWorld scene{kFrame};
    engine::Random random{42};
    engine::RenderSettings* settings = nullptr;
    engine::Node* cameraNode = nullptr;
    Camera_Ctrl* ctrl = nullptr;
};

// The component reads `pos` from its node when it wakes, as the check before the first step shows.
// The step then writes the same place back, so an unshaken camera stays put.
TEST_F(Camera_CtrlTest, StartsWhereTheSceneStandsItAndKnowsItsCamera) {
    EXPECT_EQ(Camera_Ctrl::instance, ctrl);
    EXPECT_EQ(ctrl->pos, Vector3(0, 3, -20));
    EXPECT_EQ(ctrl->camera(), cameraNode->GetComponent<engine::Camera>());
    scene.Step();
    EXPECT_EQ(cameraNode->position(), Vector3(0, 3, -20));
    EXPECT_EQ(ctrl->cameraStands["Gaming"], Vector3(0, 1, -5));
}

TEST_F(Camera_CtrlTest, ShakesWithinItsRangeAndEndsAtZero) {
    struct Case {
        float time, range, speed;
    };
    // The shakes the game makes: impacts and breaks, the wind-up hold, the upgrade show.
    const std::vector<Case> cases = {{0.08f, 0.02f, 8}, {0.16f, 0.05f, 8},    {0.32f, 0.05f, 8},
                                     {0.8f, 0.2f, 8},   {0.5f, 0.032f, 3.2f}, {0.64f, 0.016f, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("Shake({}, {}, {})", c.time, c.range, c.speed));
        ctrl->pos = {1, 2, -10};
        ctrl->Shake(c.time, c.range, c.speed);
        // Shake takes its first step inside the call, so the offset may already differ from zero
        // here, and the first frame below shows this one.
        Vector3 previous = ctrl->differPos;
        bool moved = false;
        // Rounded up to whole frames: 0.08 s is 4.8 frames, so 5, of which the loop checks the
        // first 4 while the shake is surely still running.
        const int shakeFrames = static_cast<int>(std::ceil(c.time / kFrame));
        for (int i = 0; i < shakeFrames - 1; ++i) {
            scene.Step();
            // The node shows the offset that the last frame's shake step left.
            EXPECT_EQ(cameraNode->position(), ctrl->pos + previous);
            const Vector3 offset = ctrl->differPos;
            EXPECT_LE(std::fabs(offset.x), c.range + 1e-6f);
            EXPECT_LE(std::fabs(offset.y), c.range + 1e-6f);
            EXPECT_EQ(offset.z, 0);
            // The offset wanders at no more than `speed` units per second: at 8 that is about
            // 0.133 per frame. The small addend absorbs float rounding.
            EXPECT_LE(glm::distance(offset, previous), c.speed * kFrame + 1e-6f);
            moved = moved || offset != Vector3(0, 0, 0);
            previous = offset;
        }
        // The bounds above would also hold for a camera that never moved, so the shake must have
        // left zero at least once.
        EXPECT_TRUE(moved);
        // Two more frames pass the rounded-up end. The offset is zero then, but the node shows
        // that only after one further step.
        scene.Step(2);
        EXPECT_EQ(ctrl->differPos, Vector3(0, 0, 0));
        scene.Step();
        EXPECT_EQ(cameraNode->position(), ctrl->pos);
    }
}

TEST_F(Camera_CtrlTest, AShakeOfRangeZeroNeverMoves) {
    ctrl->Shake(0.32f, 0, 8);
    for (int i = 0; i < 25; ++i) {
        scene.Step();
        ASSERT_EQ(ctrl->differPos, Vector3(0, 0, 0)) << "frame " << i;
        ASSERT_EQ(cameraNode->position(), ctrl->pos) << "frame " << i;
    }
}

TEST_F(Camera_CtrlTest, ANewShakeStartsFromTheCurrentOffsetAndEndsAtItsOwnDuration) {
    ctrl->Shake(0.8f, 0.2f, 1);
    scene.Step(10);
    const Vector3 held = ctrl->differPos;
    ASSERT_NE(held, Vector3(0, 0, 0));

    // The replacing shake takes its first step inside the call, from where the old one was.
    ctrl->Shake(0.16f, 0.2f, 1);
    EXPECT_LE(glm::distance(ctrl->differPos, held), 1 * kFrame + 1e-6f);
    EXPECT_NE(ctrl->differPos, Vector3(0, 0, 0));
    // The new shake lasts 9.6 frames, so it still runs after 8 and is over after 11.
    scene.Step(8);
    EXPECT_NE(ctrl->differPos, Vector3(0, 0, 0));  // not yet
    scene.Step(3);
    EXPECT_EQ(ctrl->differPos, Vector3(0, 0, 0));
    // The first shake, which would have run on, is gone.
    for (int i = 0; i < 40; ++i) {
        // The first shake would have lasted 48 frames. 21 have gone by, so these 40 reach well
        // past its end.
        scene.Step();
        ASSERT_EQ(ctrl->differPos, Vector3(0, 0, 0)) << "frame " << i;
    }
}

TEST_F(Camera_CtrlTest, ShakeRunsOnGameTime) {
    ctrl->Shake(0.16f, 0.05f, 8);
    scene.world().SetTimeScale(0);
    // The offset is sampled with the clock already stopped, so both values in the comparison come
    // from frames without game time.
    scene.Step(30);
    const Vector3 frozen = ctrl->differPos;
    scene.Step(5);
    EXPECT_EQ(ctrl->differPos, frozen);
    scene.world().SetTimeScale(1);
    // 12 frames are 0.2 s of game time, more than the whole shake of 0.16 s, however little of it
    // had run before the stop.
    scene.Step(12);
    EXPECT_EQ(ctrl->differPos, Vector3(0, 0, 0));
}

TEST_F(Camera_CtrlTest, ShadowDistanceFollowsTheCameraDepth) {
    struct Case {
        float z;
        float shadowDistance;
    };
    // The expected distance is the absolute depth plus 12, on either side of zero: -20 gives 32
    // and 15 gives 27.
    const std::vector<Case> cases = {{-20, 32}, {-32, 44}, {15, 27}, {0, 12}, {-100, 112}};
    for (const Case& c : cases) {
        ctrl->pos = {3, 7, c.z};
        scene.Step();
        EXPECT_FLOAT_EQ(settings->shadowDistance, c.shadowDistance) << "z " << c.z;
    }
    // The shake moves only x and y, so it leaves the shadows alone.
    ctrl->Shake(0.32f, 0.2f, 8);
    scene.Step(5);
    EXPECT_FLOAT_EQ(settings->shadowDistance, 112);
}

TEST_F(Camera_CtrlTest, APositionWrittenByATaskShowsFromTheNextFrame) {
    // A mover like the modes' "CameraMove": its first step runs at the start, its next in frame 1's task phase.
    int steps = 0;
    Public_Ctrl::Instance->KeepTrueDoing("CameraMove", [&](bool) {
        // The second call moves the camera and returns false, which ends the task, so `pos` is
        // written exactly once.
        if (++steps == 2) ctrl->pos = {0, 0, -30};
        return steps < 2;
    });
    scene.Step();
    EXPECT_EQ(ctrl->pos, Vector3(0, 0, -30));
    // The camera had already placed its node and set the shadows when the task ran, so both still
    // belong to the old depth: 20 + 12 = 32. The next frame gives 30 + 12 = 42.
    EXPECT_EQ(cameraNode->position(), Vector3(0, 3, -20));
    EXPECT_FLOAT_EQ(settings->shadowDistance, 32);
    scene.Step();
    EXPECT_EQ(cameraNode->position(), Vector3(0, 0, -30));
    EXPECT_FLOAT_EQ(settings->shadowDistance, 42);
}

TEST_F(Camera_CtrlTest, GoingAwayMidShakeStopsTheShake) {
    ctrl->Shake(0.8f, 0.2f, 8);
    scene.Step(3);
    const int running = Public_Ctrl::Instance->RunningTaskCount();
    scene.world().Destroy(cameraNode);
    EXPECT_EQ(Camera_Ctrl::instance, nullptr);
    // Destroying the node must end the shake's task at once, not when its time is up. The 60 steps
    // that follow outlast the 45 frames it had left, so a task still holding the destroyed camera
    // would run here.
    EXPECT_EQ(Public_Ctrl::Instance->RunningTaskCount(), running - 1);
    scene.Step(60);
}

TEST(Camera_CtrlSetupTest, StandsComeFromTheSceneAndMissingOnesAreNamedOnce) {
    // The loader creates components by their type name, so the type has to be registered before
    // the text is loaded.
    engine::ComponentRegistry::Instance().Register<Camera_Ctrl>("Camera_Ctrl");
    test::TestWorld scene;
    // Capturing starts before the load because the warnings about missing stands are logged during
    // it.
    engine::Debug::Capture log;
    engine::Node* root = engine::SceneLoader(scene.world())
                             .LoadFromText(R"({
        "name": "GameCamera", "position": [0, 4, -12],
        "components": [{ "type": "Camera_Ctrl", "fields": { "cameraStands": { "name": "stands", "vectorPacks": [
            { "name": "Menu", "vector": [0, 3, -10] }, { "name": "Gaming", "vector": [0, 2, -8] },
            { "name": "GamingFar", "vector": [0, 4, -16] }, { "name": "GamingLeft", "vector": [-6, 2, -6] },
            { "name": "FigureLevelUp", "vector": [0, 1.5, -3] }, { "name": "HelmetLevelUp", "vector": [0, 2, -2] },
            { "name": "Menu", "vector": [0, 3.5, -11] } ] } } }]
        })",
                                           "camera-test", nullptr);
    ASSERT_NE(root, nullptr);
    auto* ctrl = root->GetComponent<Camera_Ctrl>();
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(ctrl->cameraStands["GamingLeft"], Vector3(-6, 2, -6));
    // "Menu" is listed twice in the text, and the later entry wins.
    EXPECT_EQ(ctrl->cameraStands["Menu"], Vector3(0, 3.5f, -11));
    EXPECT_EQ(ctrl->camera(), nullptr);
    EXPECT_EQ(log.Count("\"GloveLevelUp\"", engine::Debug::Level::Warning), 1);
    EXPECT_EQ(log.Count("\"Gaming\"", engine::Debug::Level::Warning), 0);

    // Without render settings or a scheduler the camera still stands, and says once what is missing.
    scene.Step(3);
    EXPECT_EQ(root->position(), Vector3(0, 4, -12));
    EXPECT_EQ(log.Count("RenderSettings", engine::Debug::Level::Warning), 1);
    // With no scheduler to run it, the shake is refused before its first step, so no offset is
    // left standing on the camera.
    ctrl->Shake(0.1f, 0.1f, 8);
    EXPECT_EQ(ctrl->differPos, Vector3(0, 0, 0));
    EXPECT_EQ(log.Count("Public_Ctrl", engine::Debug::Level::Error), 1);
}

}  // namespace
