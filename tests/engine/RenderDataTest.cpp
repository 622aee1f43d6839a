/*
 * Tests the data side of rendering without drawing anything: cameras, scene-file components,
 * lighting settings, materials, meshes, trails and sprites. Camera and scene tests share fixtures
 * that own a fresh test world, and components are reached through its nodes. Material and mesh
 * files go through caches shared by the whole process, so the tests that read files first switch
 * to a scratch asset folder and empty those caches. Log captures count messages, which shows that
 * a failed load is remembered and reported once. Many tests walk a table of hand-computed cases,
 * so a new case is usually one more row.
 */
#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RegisterRenderComponents.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneLoader.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Camera;
using engine::Color;
using engine::Material;
using engine::MaterialRef;
using engine::Mesh;
using engine::PrimitiveType;
using engine::Vector3;

// Compares axis by axis, so the tolerance bounds each component and not the distance between the
// points. A tolerance of 0 demands equality. Failures do not stop the test, and the text in what
// tells table rows apart.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A scratch asset folder that replaces the real one for the length of a test.
class ScratchAssets {
public:
    // The process id and test name keep parallel runs out of each other's folder, and leftovers of
    // an earlier run are deleted first. The caches are emptied so that a material or mesh loaded
    // earlier under the same name is not handed out instead of the scratch file. Must be created
    // inside a running test, because current_test_info() is null elsewhere.
    ScratchAssets() {
        root = fs::temp_directory_path() / ("breakstack-render-" + std::to_string(getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        previous = engine::Resources::AssetRoot();
        engine::Resources::SetAssetRoot(root);
        Material::UnloadAll();
        Mesh::UnloadAll();
    }
    // Empties the caches before the old root returns, so nothing loaded from the scratch folder
    // outlives it under a name that a later test may use.
    ~ScratchAssets() {
        Material::UnloadAll();
        Mesh::UnloadAll();
        engine::Resources::SetAssetRoot(previous);
        fs::remove_all(root);
    }
    // Creates the folders on the way. Binary mode keeps line endings as given, and the temporary
    // stream closes at the end of the statement, so the file is complete when the test loads it.
    void Write(const std::string& relative, const std::string& text) const {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << text;
    }

private:
    fs::path root;
    // The asset root in force before, put back by the destructor.
    fs::path previous;
};

// ---- Camera ----

class CameraTest : public testing::Test {
protected:
    // Sets up the screen and the input service before the camera exists. Each call adds another
    // camera node to the same world and leaves the earlier ones in place, so tests work through
    // the returned pointer and not through Camera::main().
    Camera* MakeCamera(int width, int height, const Vector3& position, const Vector3& euler) {
        SetScreen(width, height);
        scene.world().SetService<engine::Input>(&input);
        engine::Node* node = scene.world().CreateNode("Camera");
        node->SetPosition(position);
        node->SetEulerAngles(euler);
        return node->AddComponent<Camera>();
    }

    // The back end reports the screen's size to the world's input.
    void SetScreen(int width, int height) { input.SetScreenSize(width, height); }

    test::TestWorld scene;
    // The world is given this object's address, so a later SetScreen reaches existing cameras
    // without registering the service again.
    engine::Input input;
};

// Screen points are pixels from the bottom left, with the depth in front of the camera as z. In
// the second row the aspect of 2 makes the half width 20 at depth 10, so (20, 10) lands on the top
// right corner (1000, 500). At depth 5 the half height shrinks to 5, so y = 5 already touches the
// top. In the orthographic rows the half height is 5 and the half width 5 x 800 / 600 = 6.67 at
// any depth.
TEST_F(CameraTest, HandWorkedPointsLandWherePixelsSay) {
    struct Case {
        bool orthographic;
        int width, height;
        float view;  // field of view or orthographic size
        Vector3 cameraEuler;
        Vector3 world;
        Vector3 screen;
    };
    // The camera stands at (0, 0, -10). With a 90 degree view the half height at depth 10 is 10 units.
    const std::vector<Case> cases = {
        {false, 1000, 500, 90, {0, 0, 0}, {0, 0, 0}, {500, 250, 10}},
        {false, 1000, 500, 90, {0, 0, 0}, {20, 10, 0}, {1000, 500, 10}},
        {false, 1000, 500, 90, {0, 0, 0}, {-20, -10, 0}, {0, 0, 10}},
        {false, 1000, 500, 90, {0, 0, 0}, {0, 5, -5}, {500, 500, 5}},
        // Turned 90 degrees to its right the camera looks along +x.
        {false, 1000, 500, 90, {0, 90, 0}, {10, 0, -10}, {500, 250, 10}},
        {false, 1000, 500, 90, {0, 90, 0}, {10, 0, -30}, {1000, 250, 10}},
        {true, 800, 600, 5, {0, 0, 0}, {0, 0, 3}, {400, 300, 13}},
        {true, 800, 600, 5, {0, 0, 0}, {20.0f / 3.0f, 5, 30}, {800, 600, 40}},
        {true, 800, 600, 5, {0, 0, 0}, {-20.0f / 3.0f, 0, 0}, {0, 300, 10}},
    };
    for (const Case& c : cases) {
        Camera* camera = MakeCamera(c.width, c.height, {0, 0, -10}, c.cameraEuler);
        camera->orthographic = c.orthographic;
        camera->fieldOfView = c.view;
        // The one number goes into both fields because the orthographic flag decides which of them
        // counts.
        camera->orthographicSize = c.view;
        ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, 1e-2f,
                   fmt::format("world ({}, {}, {})", c.world.x, c.world.y, c.world.z));
    }
}

// Checks the conversions against each other where the test above checks them against hand-worked
// numbers. The rows include tilted and rolled views and a screen of a single pixel.
TEST_F(CameraTest, WorldAndScreenRoundTripAcrossViewsAndScreenSizes) {
    struct Case {
        bool orthographic;
        int width, height;
        float view;
        Vector3 position, euler;
    };
    const std::vector<Case> cases = {
        {false, 1080, 1920, 60, {0, 3, -10}, {8, 0, 0}},   // the phone, menu tilt
        {false, 1920, 1080, 45, {2, 1, -20}, {8, 64, 0}},  // desktop, the drag mode's turn
        {false, 320, 240, 90, {0, 0, 0}, {0, 0, 0}},      {false, 1, 1, 30, {5, -2, 7}, {-30, 200, 15}},
        {true, 1080, 1920, 5, {0, 0, -10}, {0, 0, 0}},    {true, 800, 600, 3, {1, 2, -5}, {20, 30, 10}},
    };
    // Viewport points (x, y across the view, z depth) turned into world points and back.
    const std::vector<Vector3> viewportPoints = {{0.5f, 0.5f, 10}, {0, 0, 1}, {1, 1, 50}, {0.25f, 0.8f, 3.5f}};
    for (const Case& c : cases) {
        Camera* camera = MakeCamera(c.width, c.height, c.position, c.euler);
        camera->orthographic = c.orthographic;
        camera->fieldOfView = c.view;
        camera->orthographicSize = c.view;
        const std::string view = fmt::format("{}x{} {}", c.width, c.height, c.orthographic ? "ortho" : "persp");
        for (const Vector3& v : viewportPoints) {
            const Vector3 world = camera->ViewportToWorldPoint(v);
            // Viewport coordinates run from 0 to 1 across the view, so the matching screen point
            // is a plain multiplication by the screen size. Depth is the same in both spaces.
            const Vector3 screenPoint(v.x * static_cast<float>(c.width), v.y * static_cast<float>(c.height), v.z);
            // The tolerance is in pixels and grows with the width: about 2.2 at 1080 wide, 0.003
            // on the one-pixel screen.
            ExpectNear(camera->WorldToScreenPoint(world), screenPoint, 2e-3f * static_cast<float>(c.width) + 1e-3f,
                       view);
            // World-space error grows with distance from the camera, so the tolerance does too:
            // 0.002 at depth 1 and 0.051 at depth 50.
            ExpectNear(camera->ScreenToWorldPoint(screenPoint), world, 1e-3f * (1 + v.z), view);
            ExpectNear(camera->WorldToViewportPoint(world), v, 1e-3f * (1 + v.z), view);
        }
    }
}

// The matrices and the point conversions must describe the same view, otherwise what is drawn and
// what a screen position maps to drift apart. Both projections go through the same checks.
TEST_F(CameraTest, MatricesAgreeWithThePointConversions) {
    for (bool orthographic : {false, true}) {
        Camera* camera = MakeCamera(1280, 720, {1, 2, -15}, {8, 64, 0});
        camera->orthographic = orthographic;
        camera->orthographicSize = 4;
        camera->nearClipPlane = 0.5f;
        camera->farClipPlane = 200;
        // Vectors multiply from the right, so the world-to-camera step is applied first and the
        // projection second.
        const engine::Matrix4 toClip = camera->projectionMatrix() * camera->worldToCameraMatrix();
        // Takes a viewport point to world space with the camera's own conversion, then through the
        // matrices. Dividing by w turns clip space into normalised device coordinates.
        auto ndcOf = [&](const Vector3& viewport) {
            const engine::Vector4 clip = toClip * engine::Vector4(camera->ViewportToWorldPoint(viewport), 1);
            return Vector3(clip) / clip.w;
        };
        for (const Vector3& v : {Vector3(0.5f, 0.5f, 0.5f), Vector3(0.1f, 0.9f, 12), Vector3(1, 0, 200)}) {
            const Vector3 ndc = ndcOf(v);
            // Device coordinates run from -1 to 1 and viewport ones from 0 to 1, hence the shift
            // and halving: -0.8 becomes 0.1.
            EXPECT_NEAR((ndc.x + 1) * 0.5f, v.x, 1e-3f);
            EXPECT_NEAR((ndc.y + 1) * 0.5f, v.y, 1e-3f);
        }
        // Depth runs from -1 at the near plane to 1 at the far plane.
        EXPECT_NEAR(ndcOf({0.5f, 0.5f, 0.5f}).z, -1, 1e-3f);
        // The far corner is used here and the centre for the near plane, so depth must not depend
        // on where in the view the point lies.
        EXPECT_NEAR(ndcOf({1, 0, 200}).z, 1, 1e-3f);
    }
}

// The size is looked up when asked for: a changed screen shows at once, a target size overrides
// it, and resetting the target returns to the current screen and not to the one the camera started
// with.
TEST_F(CameraTest, SizeComesFromTheScreenUnlessATargetIsSet) {
    Camera* camera = MakeCamera(1080, 1920, {0, 0, -10}, {0, 0, 0});
    EXPECT_FLOAT_EQ(camera->aspect(), 1080.0f / 1920.0f);
    SetScreen(1920, 1080);
    EXPECT_FLOAT_EQ(camera->aspect(), 1920.0f / 1080.0f);
    camera->SetTargetSize(400, 400);
    EXPECT_FLOAT_EQ(camera->aspect(), 1);
    // The camera looks straight at the origin, so it lands in the middle: 400 / 2 = 200 with the
    // target, 1920 / 2 = 960 without.
    EXPECT_NEAR(camera->WorldToScreenPoint({0, 0, 0}).x, 200, 1e-3f);
    camera->ResetTargetSize();
    EXPECT_NEAR(camera->WorldToScreenPoint({0, 0, 0}).x, 960, 1e-3f);

    // A viewport on the right half of the screen centres its view there.
    camera->rect = {0.5f, 0, 0.5f, 1};
    // The right half of a 1920 pixel screen covers 960 to 1920, so its centre is 1440. Screen
    // points stay relative to the whole screen and not to the viewport.
    EXPECT_NEAR(camera->WorldToScreenPoint({0, 0, 0}).x, 1440, 1e-3f);
    EXPECT_NEAR(camera->ScreenToWorldPoint({1440, 540, 10}).x, 0, 1e-3f);
}

TEST_F(CameraTest, WithoutAnInputServiceAPortraitPhoneIsAssumed) {
    // Builds the node by hand because MakeCamera would register the input service.
    engine::Node* node = scene.world().CreateNode("Camera");
    Camera* camera = node->AddComponent<Camera>();
    EXPECT_EQ(camera->surfaceWidth(), 1080);
    EXPECT_EQ(camera->surfaceHeight(), 1920);
}

// Camera::main() is worked out from the current state at each call. The untagged camera was
// created first and is still never chosen, not even when no tagged one is available.
TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    engine::Node* untagged = scene.world().CreateNode("Other");
    untagged->AddComponent<Camera>();
    engine::Node* first = scene.world().CreateNode("First");
    first->SetTag("MainCamera");
    Camera* firstCamera = first->AddComponent<Camera>();
    engine::Node* second = scene.world().CreateNode("Second");
    second->SetTag("MainCamera");
    Camera* secondCamera = second->AddComponent<Camera>();

    EXPECT_EQ(Camera::main(), firstCamera);
    firstCamera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), secondCamera);
    // Deactivating the node rules its camera out just as disabling the component does.
    second->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    firstCamera->SetEnabled(true);
    // The first camera wins again once it is enabled, so switching it off did not cost it its
    // place in the order.
    EXPECT_EQ(Camera::main(), firstCamera);
}

TEST_F(CameraTest, CullingMaskSelectsLayers) {
    Camera* camera = MakeCamera(100, 100, {0, 0, 0}, {0, 0, 0});
    EXPECT_TRUE(camera->DrawsLayer(0));
    EXPECT_TRUE(camera->DrawsLayer(31));
    // Bit n of the mask stands for layer n, so this value, 288, draws layers 5 and 8 only.
    camera->cullingMask = (1u << 5) | (1u << 8);
    EXPECT_TRUE(camera->DrawsLayer(5));
    EXPECT_TRUE(camera->DrawsLayer(8));
    EXPECT_FALSE(camera->DrawsLayer(0));
    // Layers outside 0 to 31 have no bit. They must be answered without shifting by them, which
    // C++ leaves undefined for a 32-bit value.
    EXPECT_FALSE(camera->DrawsLayer(-1));
    EXPECT_FALSE(camera->DrawsLayer(32));
}

// ---- Scene files ----

class RenderSceneTest : public testing::Test {
protected:
    // Runs once before the suite's first test; the loader needs the component types registered to
    // resolve the "type" names in the scene text.
    static void SetUpTestSuite() { engine::RegisterRenderComponents(); }

    engine::Node* Load(const std::string& text) {
        return engine::SceneLoader(scene.world()).LoadFromText(text, "render-test", nullptr);
    }

    test::TestWorld scene;
};

// Enums are written as numbers in scene files, so these checks also fix the numbering: clear flags
// 1 is SolidColor, ambient mode 1 is Gradient, shadows 2 is Soft. Reordering an enum would change
// the meaning of existing files. The light has a field called "type" as well, kept apart from the
// component's type by sitting under "fields".
TEST_F(RenderSceneTest, CameraLightAndSettingsReadTheirAuthoredFields) {
    engine::Node* root = Load(R"({
        "name": "Root",
        "components": [{ "type": "RenderSettings", "fields": {
            "ambientMode": 1, "ambientSkyColor": "#FF0000", "shadowDistance": 40, "fog": true } }],
        "children": [
            { "name": "Camera", "tag": "MainCamera", "components": [{ "type": "Camera", "fields": {
                "backgroundColor": [0.1, 0.2, 0.3, 1], "clearFlags": 1, "orthographic": true,
                "orthographicSize": 7, "cullingMask": 3 } }] },
            { "name": "Sun", "components": [{ "type": "Light", "fields": {
                "type": 0, "color": "#FFEEDD", "intensity": 1.5, "shadows": 2 } }] }
        ]})");
    ASSERT_NE(root, nullptr);
    const Camera* camera = root->Find("Camera")->GetComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->backgroundColor, (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(camera->clearFlags, engine::CameraClearFlags::SolidColor);
    EXPECT_TRUE(camera->orthographic);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 7);
    // The value 3 has bits 0 and 1 set, so the camera draws the first two layers.
    EXPECT_EQ(camera->cullingMask, 3u);
    EXPECT_EQ(Camera::main(), camera);

    const engine::Light* light = root->Find("Sun")->GetComponent<engine::Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->intensity, 1.5f);
    EXPECT_EQ(light->shadows, engine::LightShadows::Soft);
    EXPECT_TRUE(light->castsShadows());

    engine::RenderSettings* settings = engine::RenderSettings::Of(&scene.world());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->ambientMode, engine::AmbientMode::Gradient);
    // A six-digit colour carries no alpha, which then reads as 1.
    EXPECT_EQ(settings->ambientSkyColor, (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(settings->shadowDistance, 40);
    EXPECT_TRUE(settings->fog);
}

// The world has one current settings object, and the latest one added takes over. On removal a
// component may give up the service only if it still holds it; clearing it unconditionally would
// leave the world without settings although the second node is alive.
TEST_F(RenderSceneTest, SettingsServiceEndsWithItsNode) {
    engine::Node* first = scene.world().CreateNode("First");
    auto* firstSettings = first->AddComponent<engine::RenderSettings>();
    EXPECT_EQ(engine::RenderSettings::Of(&scene.world()), firstSettings);
    engine::Node* second = scene.world().CreateNode("Second");
    auto* secondSettings = second->AddComponent<engine::RenderSettings>();
    EXPECT_EQ(engine::RenderSettings::Of(&scene.world()), secondSettings);
    // The older one going away leaves the newer in place.
    scene.world().Destroy(first);
    EXPECT_EQ(engine::RenderSettings::Of(&scene.world()), secondSettings);
    scene.world().Destroy(second);
    EXPECT_EQ(engine::RenderSettings::Of(&scene.world()), nullptr);
}

// Bones are stored as references to nodes, and the paths in the file name nodes under Figure, not
// under Body. Copying the figure has to redirect those references to the copy's own nodes, or the
// copied skin would be moved by the original's skeleton.
TEST_F(RenderSceneTest, SkinnedBonesFollowTheCopy) {
    engine::Node* figure = Load(R"({
        "name": "Figure",
        "children": [
            { "name": "Body", "components": [{ "type": "SkinnedMeshRenderer", "fields": {
                "mesh": "Capsule", "rootBone": "Hips", "bones": ["Hips", "Hips/Hand"] } }] },
            { "name": "Hips", "children": [{ "name": "Hand" }] }
        ]})");
    ASSERT_NE(figure, nullptr);
    engine::Node* copy = scene.world().Instantiate(*figure);
    const auto* skin = copy->Find("Body")->GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    // The mesh, unlike the bones, is an asset, so the copy refers to the very same object.
    EXPECT_EQ(skin->mesh, Mesh::Primitive(PrimitiveType::Capsule));
    EXPECT_EQ(skin->rootBone, copy->Find("Hips"));
    ASSERT_EQ(skin->bones.size(), 2u);
    EXPECT_EQ(skin->bones[1], copy->Find("Hips/Hand"));
}

// Flat gives the sky colour whatever the normal, and Gradient goes from ground through equator to
// sky with the normal's height. The normal (0, 2, 0) shows that the input need not have unit
// length.
TEST(RenderSettingsTest, AmbientLightFollowsTheMode) {
    engine::RenderSettings settings;
    settings.ambientSkyColor = {0, 0, 1, 1};
    settings.ambientEquatorColor = {0, 1, 0, 1};
    settings.ambientGroundColor = {1, 0, 0, 1};
    // Scales the Skybox mode only: Flat and Gradient return their colours at full strength in the
    // table, while white comes out as 0.5.
    settings.ambientIntensity = 0.5f;
    struct Case {
        engine::AmbientMode mode;
        Vector3 normal;
        Color expected;
    };
    const std::vector<Case> cases = {
        {engine::AmbientMode::Flat, {0, -1, 0}, {0, 0, 1, 1}},
        {engine::AmbientMode::Gradient, {0, 2, 0}, {0, 0, 1, 1}},
        {engine::AmbientMode::Gradient, {1, 0, 0}, {0, 1, 0, 1}},
        {engine::AmbientMode::Gradient, {0, -1, 0}, {1, 0, 0, 1}},
        {engine::AmbientMode::Skybox, {0, 1, 0}, {0.5f, 0.5f, 0.5f, 1}},  // no sky material: white
    };
    for (const Case& c : cases) {
        settings.ambientMode = c.mode;
        EXPECT_EQ(settings.AmbientColor(c.normal), c.expected) << static_cast<int>(c.mode);
    }
    settings.ambientMode = engine::AmbientMode::Skybox;
    settings.skybox = std::make_shared<Material>("Sky");
    settings.skybox->color = {0.2f, 0.4f, 0.8f, 1};
    // The sky material's colour times 0.5 gives (0.1, 0.2, 0.4); alpha is not scaled.
    EXPECT_EQ(settings.AmbientColor({0, 1, 0}), (Color{0.1f, 0.2f, 0.4f, 1}));
}

TEST(RenderSettingsTest, FogThickensWithDistance) {
    engine::RenderSettings settings;
    // Fog is off by default, and then no distance produces any.
    EXPECT_EQ(settings.FogAmount(1000), 0);
    settings.fog = true;
    settings.fogMode = engine::FogMode::Linear;
    settings.fogStartDistance = 10;
    settings.fogEndDistance = 30;
    // Linear fog is (distance - start) / (end - start), held between 0 and 1: distance 20 gives 10
    // / 20 = 0.5, while 5 lies before the start and 40 past the end.
    EXPECT_FLOAT_EQ(settings.FogAmount(5), 0);
    EXPECT_FLOAT_EQ(settings.FogAmount(20), 0.5f);
    EXPECT_FLOAT_EQ(settings.FogAmount(40), 1);
    settings.fogMode = engine::FogMode::Exponential;
    settings.fogDensity = 0.1f;
    // The exponent is density x distance, here 0.1 x 10 = 1. The squared mode below squares that
    // product: (0.1 x 20)^2 = 4.
    EXPECT_NEAR(settings.FogAmount(10), 1 - std::exp(-1.0f), 1e-6f);
    settings.fogMode = engine::FogMode::ExponentialSquared;
    EXPECT_NEAR(settings.FogAmount(20), 1 - std::exp(-4.0f), 1e-6f);
}

// ---- Materials ----

TEST(MaterialTest, NamedPropertiesKeepWhatWasSet) {
    Material material("Coin");
    struct Case {
        std::string property;
        float value;
    };
    // "_Threshold" appears twice so that the second write must replace the first; reading "_Blend"
    // after the loop shows that the other entry was left alone.
    const std::vector<Case> cases = {{"_Threshold", 0.36f}, {"_Blend", -0.5f}, {"_Threshold", 1}};
    EXPECT_FALSE(material.HasProperty("_Threshold"));
    // Reading a float that was never set gives 0, so only HasProperty tells an unset property from
    // one set to 0.
    EXPECT_EQ(material.GetFloat("_Threshold"), 0);
    for (const Case& c : cases) {
        material.SetFloat(c.property, c.value);
        EXPECT_TRUE(material.HasProperty(c.property));
        EXPECT_EQ(material.GetFloat(c.property), c.value) << c.property;
    }
    EXPECT_EQ(material.GetFloat("_Blend"), -0.5f);

    // "_Color" exists without being set because it is another way to reach the color field, as the
    // write below shows.
    EXPECT_TRUE(material.HasProperty("_Color"));
    material.SetColor("_Color", {1, 0, 0, 1});
    EXPECT_EQ(material.color, (Color{1, 0, 0, 1}));
    // An unset colour reads as white, not as black or transparent.
    EXPECT_EQ(material.GetColor("_EdgeColor"), Color::White());
    material.SetColor("_EdgeColor", {0, 1, 0, 0.5f});
    EXPECT_TRUE(material.HasProperty("_EdgeColor"));
    EXPECT_EQ(material.GetColor("_EdgeColor"), (Color{0, 1, 0, 0.5f}));
}

TEST(MaterialTest, ACloneIsIndependent) {
    Material coin("Coin");
    coin.SetFloat("_Threshold", 0);
    // Both the named properties and the plain fields must be copied by value, so writes to the
    // clone leave the source as it was. The name gains a suffix that marks the instance.
    const MaterialRef melt = coin.Clone();
    melt->SetFloat("_Threshold", 0.8f);
    melt->color = Color::Black();
    EXPECT_EQ(coin.GetFloat("_Threshold"), 0);
    EXPECT_EQ(coin.color, Color::White());
    EXPECT_EQ(melt->GetFloat("_Threshold"), 0.8f);
    EXPECT_EQ(melt->name, "Coin (Instance)");
}

TEST(MaterialTest, RendererInstanceIsMadeOnDemandAndSharedOneStaysShared) {
    test::TestWorld scene;
    const auto shared = std::make_shared<Material>("Coin");
    auto* first = scene.world().CreateNode("A")->AddComponent<engine::MeshRenderer>();
    auto* second = scene.world().CreateNode("B")->AddComponent<engine::MeshRenderer>();
    first->sharedMaterial = shared;
    second->sharedMaterial = shared;

    // Writing through sharedMaterial reaches everyone holding it.
    first->sharedMaterial->SetFloat("_Blend", 0.25f);
    EXPECT_EQ(second->sharedMaterial->GetFloat("_Blend"), 0.25f);

    // material() copies once, then keeps handing out the same copy.
    const MaterialRef own = first->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(first->material(), own);
    // The copy takes the place of the shared material in this renderer, so both ways of reading
    // now give the same object. The second renderer keeps the original.
    EXPECT_EQ(first->sharedMaterial, own);
    own->SetFloat("_Blend", 0.75f);
    EXPECT_EQ(shared->GetFloat("_Blend"), 0.25f);
    EXPECT_EQ(second->sharedMaterial, shared);

    // A copied renderer does not write into the original's instance.
    engine::Node* copy = scene.world().Instantiate(*first->node());
    auto* copied = copy->GetComponent<engine::MeshRenderer>();
    // The copied node starts out with the same material object, but that instance belongs to the
    // first renderer. Asking the copy for material() therefore has to make a new one.
    EXPECT_EQ(copied->sharedMaterial, own);
    EXPECT_NE(copied->material(), own);

    // A material given with SetMaterial is used as it is, shared with whoever else holds it.
    const auto melt = std::make_shared<Material>("Melt");
    first->SetMaterial(melt);
    second->SetMaterial(melt);
    // No copy is made after SetMaterial, so two renderers can deliberately share one material and
    // still call material().
    EXPECT_EQ(first->material(), melt);
    EXPECT_EQ(second->material(), melt);

    // Assigning another shared material makes the next material() copy that one.
    first->sharedMaterial = shared;
    // sharedMaterial is a plain field, so no setter runs on this assignment. material() has to
    // notice that the field no longer holds the renderer's own material.
    EXPECT_NE(first->material(), shared);
    // 0.25 is the shared material's value; 0.75 would mean that the earlier instance had been
    // handed out again.
    EXPECT_EQ(first->material()->GetFloat("_Blend"), 0.25f);
}

TEST(MaterialTest, FilesAreLoadedOnceAndShared) {
    ScratchAssets assets;
    assets.Write("materials/Coin.json", R"({
        "shader": "Dissolve", "color": "#FFCC00", "texture": "textures/Coin.png",
        "floats": { "_Threshold": 0, "_Glow": 2 }, "colors": { "_EdgeColor": [1, 0.5, 0, 1] } })");
    const MaterialRef coin = Material::Load("Coin");
    EXPECT_EQ(coin->name, "Coin");
    EXPECT_EQ(coin->shader, "Dissolve");
    // The hex byte CC is 204, and 204 / 255 = 0.8.
    EXPECT_EQ(coin->color, (Color{1, 0.8f, 0, 1}));
    EXPECT_EQ(coin->texture, "textures/Coin.png");
    // The file sets this one to 0, so presence is checked instead of the value, which would read 0
    // anyway.
    EXPECT_TRUE(coin->HasProperty("_Threshold"));
    EXPECT_EQ(coin->GetFloat("_Glow"), 2);
    EXPECT_EQ(coin->GetColor("_EdgeColor"), (Color{1, 0.5f, 0, 1}));
    // The same pointer and not just equal content: a change made through one holder of a loaded
    // material is seen by the others.
    EXPECT_EQ(Material::Load("Coin"), coin);

    // Scene files name it and get the same shared material.
    engine::LoadContext context;
    MaterialRef fromScene;
    engine::ReadJson(nlohmann::json("Coin"), fromScene, context);
    EXPECT_EQ(fromScene, coin);
}

TEST(MaterialTest, BadOrMissingFilesGiveAPlainMaterialAndOneLogLine) {
    ScratchAssets assets;
    assets.Write("materials/Broken.json", "{ not json");
    assets.Write("materials/Odd.json", R"({ "floats": { "_Blend": "high", "_Threshold": 0.5 },
                                             "colors": { "_Tint": "red" } })");
    // Has to exist before the loads, since it counts the messages logged from here on.
    engine::Debug::Capture log;
    for (const char* name : {"Missing", "Broken"}) {
        const MaterialRef material = Material::Load(name);
        ASSERT_NE(material, nullptr) << name;
        EXPECT_EQ(material->name, name);
        EXPECT_EQ(material->shader, "Standard");
        // The fallback material is cached like a real one. The second load returns the same object
        // and logs nothing more, which keeps the count below at one.
        EXPECT_EQ(Material::Load(name), material) << name;
        EXPECT_EQ(log.Count(name, engine::Debug::Level::Error), 1) << name;
    }
    // Bad values are skipped one by one; the good ones are kept.
    const MaterialRef odd = Material::Load("Odd");
    EXPECT_FALSE(odd->HasProperty("_Blend"));
    EXPECT_EQ(odd->GetFloat("_Threshold"), 0.5f);
    EXPECT_FALSE(odd->HasProperty("_Tint"));
    // A name cannot leave the asset folder.
    EXPECT_EQ(Material::Load("../outside")->shader, "Standard");
}

// ---- Meshes ----

// The volume enclosed by a closed surface, from the sum over its triangles of a . (b x c) / 6; negative when its
// faces point inwards.
float SignedVolume(const Mesh& mesh) {
    // For a closed surface the result does not depend on where the origin lies, because the parts
    // outside the shape cancel out. The triangle list must hold whole triples.
    float sum = 0;
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const Vector3& a = mesh.vertices[mesh.triangles[t]];
        const Vector3& b = mesh.vertices[mesh.triangles[t + 1]];
        const Vector3& c = mesh.vertices[mesh.triangles[t + 2]];
        sum += glm::dot(a, glm::cross(b, c));
    }
    return sum / 6;
}

TEST(MeshTest, PrimitivesHaveTheirShapeCountsAndBounds) {
    constexpr float kPi = 3.14159265f;
    struct Case {
        PrimitiveType type;
        int vertices;
        int triangles;
        Vector3 extents;
        float volume;  // 0 for the open, flat shapes
    };
    // The cube has 24 vertices and not 8 because each of its 6 faces needs 4 corners with its own
    // normal. The plane's 121 vertices and 200 triangles fit a grid of 11 x 11 points with 10 x 10
    // squares of two triangles. The capsule's volume is a cylinder of height 1 plus a sphere of
    // radius 0.5, 0.785 + 0.524 = 1.309.
    const std::vector<Case> cases = {
        {PrimitiveType::Cube, 24, 12, {0.5f, 0.5f, 0.5f}, 1},
        {PrimitiveType::Sphere, 425, 720, {0.5f, 0.5f, 0.5f}, 4.0f / 3.0f * kPi * 0.125f},
        {PrimitiveType::Cylinder, 102, 96, {0.5f, 1, 0.5f}, kPi * 0.25f * 2},
        {PrimitiveType::Capsule, 450, 768, {0.5f, 1, 0.5f}, kPi * 0.25f + 4.0f / 3.0f * kPi * 0.125f},
        {PrimitiveType::Plane, 121, 200, {5, 0, 5}, 0},
        {PrimitiveType::Quad, 4, 2, {0.5f, 0.5f, 0}, 0},
    };
    for (const Case& c : cases) {
        const Mesh& mesh = *Mesh::Primitive(c.type);
        SCOPED_TRACE(mesh.name);
        EXPECT_EQ(Mesh::PrimitiveFromName(mesh.name), c.type);
        EXPECT_EQ(mesh.Problem(), std::nullopt);
        EXPECT_EQ(mesh.vertexCount(), c.vertices);
        EXPECT_EQ(static_cast<int>(mesh.normals.size()), c.vertices);
        EXPECT_EQ(static_cast<int>(mesh.uv.size()), c.vertices);
        EXPECT_EQ(mesh.triangleCount(), c.triangles);
        ExpectNear(mesh.bounds().center, {0, 0, 0}, 1e-5f, "centre");
        ExpectNear(mesh.bounds().extents, c.extents, 1e-5f, "extents");
        for (int i = 0; i < mesh.vertexCount(); ++i) {
            const auto index = static_cast<std::size_t>(i);
            EXPECT_NEAR(glm::length(mesh.normals[index]), 1, 1e-5f);
            EXPECT_GE(mesh.uv[index].x, 0);
            EXPECT_LE(mesh.uv[index].x, 1);
            // Normals point away from the centre (the flat shapes: the side they face).
            if (c.volume > 0) {
                // This test of direction works because the closed shapes are convex and centred on
                // the origin, so a vertex position itself points outwards.
                EXPECT_GT(glm::dot(mesh.normals[index], mesh.vertices[index]), 0) << i;
            }
        }
        // Every triangle faces the way its normals point.
        for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
            const Vector3& a = mesh.vertices[mesh.triangles[t]];
            const Vector3 facing =
                glm::cross(mesh.vertices[mesh.triangles[t + 1]] - a, mesh.vertices[mesh.triangles[t + 2]] - a);
            // The cross product follows the winding order. A reversed triangle gives a negative
            // result and one without area gives 0, so both fail.
            EXPECT_GT(glm::dot(facing, mesh.normals[mesh.triangles[t]]), 0) << "triangle " << t / 3;
        }
        // A closed surface whose faces all point out encloses its volume (a little less, being faceted).
        if (c.volume > 0) {
            // Flat facets cut inside the curved surface, hence the 3 percent of room below. The
            // sliver above is for rounding, as the cube reaches its full volume of 1.
            EXPECT_GT(SignedVolume(mesh), c.volume * 0.97f);
            EXPECT_LE(SignedVolume(mesh), c.volume * 1.0001f);
        }
    }
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::Quad)->normals[0], Vector3(0, 0, -1));
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::Plane)->normals[0], Vector3(0, 1, 0));
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::Cube), Mesh::Primitive(PrimitiveType::Cube));
    // Primitive names are case-sensitive.
    EXPECT_EQ(Mesh::PrimitiveFromName("cube"), std::nullopt);
}

// Normals and texture coordinates may be left out and are then filled in, but lists that are given
// must fit the vertices. The rejected rows are, in order: an index past the last vertex, an
// incomplete triangle, a negative index, a vertex with two numbers, too few normals, no vertices,
// a document that is not an object, and broken JSON.
TEST(MeshTest, JsonMeshesAreCheckedAndCompleted) {
    struct Case {
        std::string text;
        bool ok;
    };
    const std::vector<Case> cases = {
        {R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0,2,1]})", true},
        {R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0,2,1], "normals": [[0,0,-2],[0,0,-1],[0,0,-1]],
             "uv": [[0,0],[1,0],[0,1]]})",
         true},
        {R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0,2,3]})", false},
        {R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0,2]})", false},
        {R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0,-2,1]})", false},
        {R"({"vertices": [[0,0,0],[1,0]], "triangles": []})", false},
        {R"({"vertices": [[0,0,0]], "triangles": [], "normals": []})", false},
        {R"({"triangles": []})", false},
        {R"([1, 2, 3])", false},
        {"{ broken", false},
    };
    for (const Case& c : cases) {
        std::string problem;
        const std::optional<Mesh> mesh = Mesh::ParseJson(c.text, "Piece", problem);
        EXPECT_EQ(mesh.has_value(), c.ok) << c.text << " — " << problem;
        if (!mesh) {
            // A rejected mesh has to say why.
            EXPECT_FALSE(problem.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(mesh->name, "Piece");
        // The triangle faces -z: its normals are computed so, or normalised from the file's.
        ExpectNear(mesh->normals[0], {0, 0, -1}, 1e-6f, c.text);
        // One texture coordinate per vertex, also for the row whose file has none.
        EXPECT_EQ(mesh->uv.size(), 3u);
        ExpectNear(mesh->bounds().max(), {1, 1, 0}, 1e-6f, c.text);
    }
}

// The square mixes in a comment, an object name and a line ending in a carriage return, none of
// which may disturb the parser. Its one face has four corners and becomes two triangles.
TEST(MeshTest, ObjCornersAndPolygonsBecomeIndexedTriangles) {
    const std::string square =
        "# a unit square facing -z\n"
        "o Square\r\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "vn 0 0 -1\n"
        "f 1/1/1 4/4/1 3/3/1 2/2/1\n";
    std::string problem;
    std::optional<Mesh> mesh = Mesh::ParseObj(square, "Square", problem);
    ASSERT_TRUE(mesh) << problem;
    EXPECT_EQ(mesh->vertexCount(), 4);
    EXPECT_EQ(mesh->triangleCount(), 2);
    // The third corner listed is 3/3/1, and OBJ counts from 1, so it takes the third vt line, (1,
    // 1).
    EXPECT_EQ(mesh->uv[2], engine::Vector2(1, 1));
    ExpectNear(mesh->normals[3], {0, 0, -1}, 1e-6f, "given normal");

    // Negative indices count back from the last vertex; corners without normals get computed ones; a corner
    // used twice is one vertex.
    mesh = Mesh::ParseObj("v 0 0 0\nv 0 1 0\nv 1 0 0\nv 1 1 0\nf -4 -3 -2\nf -2 -3 -1\n", "Pair", problem);
    ASSERT_TRUE(mesh) << problem;
    // With four vertices, -4 is the first and -1 the last, so the faces are 1 2 3 and 3 2 4. Their
    // six corners use only four distinct vertices.
    EXPECT_EQ(mesh->vertexCount(), 4);
    EXPECT_EQ(mesh->triangleCount(), 2);
    ExpectNear(mesh->normals[0], {0, 0, -1}, 1e-6f, "computed normal");

    // In order: a face with only two corners, an index past the last vertex, a coordinate that is
    // not a number, a texture index without any vt line, index 0 although OBJ starts at 1, and an
    // empty text.
    for (const char* bad : {"v 0 0 0\nf 1 1\n", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "v 0 0 x\n",
                            "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/2 2 3\n", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", ""}) {
        EXPECT_FALSE(Mesh::ParseObj(bad, "Bad", problem)) << bad;
    }
}

TEST(MeshTest, FilesLoadByPathOnceAndMissingOnesGiveNothing) {
    ScratchAssets assets;
    assets.Write("meshes/Shard.obj", "v 0 0 0\nv 0 2 0\nv 3 0 0\nf 1 2 3\n");
    assets.Write("meshes/Chip.json", R"({"vertices": [[0,0,0],[0,1,0],[1,0,0]], "triangles": [0,1,2]})");
    assets.Write("meshes/Bad.json", R"({"vertices": [[0,0,0]], "triangles": [0,0,5]})");

    // The path has no extension: here it finds an .obj file, and for Chip a .json one. Writing the
    // extension out works as well.
    const engine::MeshRef shard = Mesh::Load("meshes/Shard");
    ASSERT_NE(shard, nullptr);
    ExpectNear(shard->bounds().size(), {3, 2, 0}, 1e-6f, "shard");
    EXPECT_EQ(Mesh::Load("meshes/Shard"), shard);
    EXPECT_NE(Mesh::Load("meshes/Chip"), nullptr);
    EXPECT_NE(Mesh::Load("meshes/Chip.json"), nullptr);

    engine::Debug::Capture log;
    EXPECT_EQ(Mesh::Load("meshes/Bad"), nullptr);
    // The failure is remembered too, so the second attempt returns null without a second error.
    EXPECT_EQ(Mesh::Load("meshes/Bad"), nullptr);
    EXPECT_EQ(log.Count("Bad", engine::Debug::Level::Error), 1);
    EXPECT_EQ(Mesh::Load("meshes/None"), nullptr);
    EXPECT_EQ(Mesh::Load("../meshes/Shard"), nullptr);

    // Scene files name primitives and files alike.
    engine::LoadContext context;
    engine::MeshRef named;
    // A primitive's name gives the built-in mesh, the same object as Mesh::Primitive returns,
    // although no such file was written.
    engine::ReadJson(nlohmann::json("Sphere"), named, context);
    EXPECT_EQ(named, Mesh::Primitive(PrimitiveType::Sphere));
    engine::ReadJson(nlohmann::json("meshes/Shard"), named, context);
    EXPECT_EQ(named, shard);
}

TEST(MeshRendererTest, WorldBoundsFollowThePlacement) {
    test::TestWorld scene;
    engine::Node* parent = scene.world().CreateNode("Parent");
    parent->SetLocalScale({2, 2, 2});
    engine::Node* node = scene.world().CreateNode("Cube", parent);
    node->SetLocalPosition({1, 0, 0});
    node->SetLocalEulerAngles({0, 45, 0});
    auto* renderer = node->AddComponent<engine::MeshRenderer>();
    // Without a mesh the box has no size at all, checked with a tolerance of 0.
    ExpectNear(renderer->worldBounds().size(), {0, 0, 0}, 0, "no mesh");
    renderer->mesh = Mesh::Primitive(PrimitiveType::Cube);
    const engine::Bounds bounds = renderer->worldBounds();
    // The parent's scale of 2 also applies to the child's offset, so local (1, 0, 0) ends up at
    // (2, 0, 0).
    ExpectNear(bounds.center, {2, 0, 0}, 1e-5f, "centre");
    // A cube of side 2 turned 45 degrees is 2 x sqrt(2) across in x and z.
    ExpectNear(bounds.extents, {std::sqrt(2.0f), 1, std::sqrt(2.0f)}, 1e-5f, "extents");
    node->SetLayer(8);
    EXPECT_EQ(renderer->layer(), 8);
}

// ---- Trails ----

TEST(TrailRendererTest, HistoryFollowsTheNodeAndAgesOut) {
    // A step of 0.125 and a lifetime of 0.5 are exact in binary, so a point's age reaches the
    // limit exactly and no rounding shifts the frame in which it expires.
    test::TestWorld scene(0.125f);
    engine::Node* hand = scene.world().CreateNode("Trail");
    auto* trail = hand->AddComponent<engine::TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.1f;

    // One point per frame while the hand moves a unit per frame; at most time / frame of them stay.
    struct Frame {
        float x;
        int points;
        float oldestX;
    };
    // Four points fit, as 0.5 / 0.125 = 4. In frame 4 the point from frame 0 is exactly 0.5 old
    // and goes, so a point expires on reaching the limit. From frame 6 the hand has moved only
    // 0.05, less than 0.1, so nothing is added while the old points run out one by one.
    const std::vector<Frame> frames = {
        {0, 1, 0},     {1, 2, 0},     {2, 3, 0},         {3, 4, 0},
        {4, 4, 1},     {5, 4, 2},     {5.05f, 3, 3},      // too close to record; the oldest drops off
        {5.05f, 2, 4}, {5.05f, 1, 5}, {5.05f, 1, 5.05f},  // the last point expired, so the streak starts again at the
                                                          // hand
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        hand->SetPosition({frames[i].x, 0, 0});
        scene.Step();
        ASSERT_EQ(trail->positionCount(), frames[i].points) << "frame " << i;
        if (frames[i].points > 0) {
            EXPECT_FLOAT_EQ(trail->GetPosition(0).x, frames[i].oldestX) << "frame " << i;
        }
    }
    // Times must strictly increase, oldest first.
    for (std::size_t i = 1; i < trail->history().size(); ++i)
        EXPECT_LT(trail->history()[i - 1].time, trail->history()[i].time);
}

TEST(TrailRendererTest, ClearTimeZeroAndSwitchingOff) {
    test::TestWorld scene(0.1f);
    engine::Node* hand = scene.world().CreateNode("Trail");
    auto* trail = hand->AddComponent<engine::TrailRenderer>();
    for (int i = 0; i < 5; ++i) {
        hand->SetPosition({static_cast<float>(i), 0, 0});
        scene.Step();
    }
    EXPECT_EQ(trail->positionCount(), 5);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    scene.Step();
    // The hand has not moved since, but with an empty history there is no last point to be too
    // close to, so one is recorded at once.
    EXPECT_EQ(trail->positionCount(), 1);

    // Not emitting: nothing new, the old points still age out.
    trail->emitting = false;
    hand->SetPosition({10, 0, 0});
    scene.Step();
    // The hand jumped to x = 10, far beyond the minimum distance, so only the emitting flag can
    // have kept a new point out.
    EXPECT_EQ(trail->positionCount(), 1);
    trail->emitting = true;

    // A disabled trail records nothing.
    trail->SetEnabled(false);
    hand->SetPosition({20, 0, 0});
    scene.Step();
    // Disabling does not wipe the history either: the point from before is still there.
    EXPECT_EQ(trail->positionCount(), 1);
    trail->SetEnabled(true);

    // Time 0 (the fighter's resting trail) keeps no history.
    trail->time = 0;
    scene.Step();
    // The trail is enabled and emitting again here, so the zero lifetime alone empties it.
    EXPECT_EQ(trail->positionCount(), 0);

    // The argument runs from 0 to 1 along the trail, and the end values must come back even with
    // no points recorded.
    EXPECT_FLOAT_EQ(trail->WidthAt(0), trail->startWidth);
    EXPECT_FLOAT_EQ(trail->WidthAt(1), trail->endWidth);
    EXPECT_EQ(trail->ColorAt(1), trail->endColor);
}

TEST(TrailRendererTest, HistoryIsBoundedAndCopiesStartEmpty) {
    test::TestWorld scene;
    engine::Node* hand = scene.world().CreateNode("Trail");
    auto* trail = hand->AddComponent<engine::TrailRenderer>();
    // Long enough that the point limit and not age trims the history.
    trail->time = 1000;
    for (int i = 0; i < engine::TrailRenderer::kMaxPoints + 10; ++i) {
        hand->SetPosition({static_cast<float>(i), 0, 0});
        scene.Step();
    }
    EXPECT_EQ(trail->positionCount(), engine::TrailRenderer::kMaxPoints);
    // The points went in at x = 0, 1, 2 and so on, ten more than fit, so 0 to 9 were dropped from
    // the old end.
    EXPECT_FLOAT_EQ(trail->GetPosition(0).x, 10);
    engine::Node* copy = scene.world().Instantiate(*hand);
    auto* copied = copy->GetComponent<engine::TrailRenderer>();
    // A copy takes over the settings but not the recorded points, which would otherwise draw a
    // streak where the copy has never been.
    EXPECT_EQ(copied->positionCount(), 0);
    EXPECT_FLOAT_EQ(copied->time, 1000);
}

// ---- Sprites ----

TEST(SpriteTest, SceneFilesDescribeTheCutAndThePivotPlacesIt) {
    engine::LoadContext context;
    engine::SpriteRef sprite;
    engine::ReadJson(nlohmann::json::parse(R"({"name": "Coin", "size": [200, 100], "offset": [10, 20],
        "pivot": [0, 0.5], "pixelsPerUnit": 100, "border": [4, 4, 8, 8]})"),
                     sprite, context);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture, "Coin");
    EXPECT_EQ(sprite->offset, engine::Vector2(10, 20));
    EXPECT_EQ(sprite->border, engine::Vector4(4, 4, 8, 8));
    // Pixels divided by pixels per unit: 200 / 100 by 100 / 100.
    EXPECT_EQ(sprite->worldSize(), engine::Vector2(2, 1));

    test::TestWorld scene;
    auto* renderer = scene.world().CreateNode("Sprite")->AddComponent<engine::SpriteRenderer>();
    EXPECT_EQ(renderer->localSize(), engine::Vector2(0, 0));
    renderer->sprite = sprite;
    struct Case {
        bool flipX, flipY;
        engine::Vector2 min;
    };
    for (const Case& c :
         std::vector<Case>{{false, false, {0, -0.5f}}, {true, false, {-2, -0.5f}}, {true, true, {-2, -0.5f}}}) {
        renderer->flipX = c.flipX;
        renderer->flipY = c.flipY;
        // The lower corner lies at minus pivot times size, (0, -0.5) for this pivot on the left
        // edge. Flipping mirrors around the pivot and not around the middle, so flipX moves the
        // image to the other side, from -2 to 0. With the pivot halfway up, flipY changes nothing.
        EXPECT_EQ(renderer->localMin(), c.min) << c.flipX << c.flipY;
    }

    engine::Debug::Capture log;
    // Zero pixels per unit would mean dividing by zero when the world size is computed, so the
    // reader uses 100 instead and logs a warning. The sprite itself is still created.
    engine::ReadJson(nlohmann::json::parse(R"({"name": "Bad", "pixelsPerUnit": 0})"), sprite, context);
    EXPECT_FLOAT_EQ(sprite->pixelsPerUnit, 100);
    EXPECT_EQ(log.Count("pixelsPerUnit", engine::Debug::Level::Warning), 1);
}

}  // namespace
