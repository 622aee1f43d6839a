/*
 * Tests that build a small world, run it through the SDL and OpenGL front end and compare pixels
 * of the resulting picture with colours worked out from the scene. A test fills the world first,
 * then constructs the app, opens it, runs a fixed number of frames and takes a picture; sample
 * points come from the camera's projection or from the elements' laid-out rectangles, so they
 * follow the window's size. Counters kept by the scene and interface renderers show how the
 * picture was made, for example in how many draw calls. Tests that change the asset root put the
 * earlier one back once their drawing is done. The last two tests run the whole entry point
 * instead of the app object.
 */
#include "tests/sdl/SdlTestSupport.h"

#include "engine/audio/AudioBackend.h"
#include "engine/device/Haptics.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/GlShaders.h"
#include "platform/gl/UiRenderer.h"
#include "platform/sdl/DevOverlay.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlHaptics.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/TtfText.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Color;
using engine::MaterialRef;
using engine::Node;
using engine::PrimitiveType;
using engine::Vector2;
using engine::Vector3;
using sdltest::Near;
using sdltest::Picture;

// None of its channels is 0 or 1, so it differs clearly in at least one channel from each of the
// test colours below, and a sample can tell bare background from a drawn shape.
constexpr Color kBackground{0.1f, 0.2f, 0.6f, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kOrange{1, 0.5f, 0, 1};
constexpr Color kMagenta{1, 0, 1, 1};
constexpr Color kCyan{0, 1, 1, 1};
constexpr Color kYellow{1, 1, 0, 1};

// A picture file of one colour under `assets`, and a sprite of the whole of it.
std::shared_ptr<const engine::Sprite> SolidPicture(const std::filesystem::path& assets, const std::string& name,
                                                   int side, const Color& color) {
    // Four bytes per texel in the order red, green, blue, alpha. The cast cuts off fractions, so
    // 0.5 would become 127; the colours passed in this document have channels of 0 or 1, which
    // come out exactly as 0 or 255.
    std::vector<std::uint8_t> texels;
    for (int i = 0; i < side * side; ++i) {
        texels.insert(texels.end(), {static_cast<std::uint8_t>(color.r * 255), static_cast<std::uint8_t>(color.g * 255),
                                     static_cast<std::uint8_t>(color.b * 255), 255});
    }
    std::string problem;
    // Not fatal on failure, because the function has to return a sprite; the problem text is then
    // the first hint why later colour checks fail.
    EXPECT_TRUE(platform::screenshot::WritePng(assets / "textures" / (name + ".png"), side, side, texels, problem))
        << problem;
    engine::Sprite sprite;
    sprite.name = name;
    // The path is relative to the asset root and has no extension, while the file above is written
    // with ".png". The caller therefore has to point the asset root at the same `assets` folder
    // before the first frame draws the sprite.
    sprite.texture = "textures/" + name;
    // The cut is as large as the picture, so the sprite shows all of it.
    sprite.size = {static_cast<float>(side), static_cast<float>(side)};
    return std::make_shared<const engine::Sprite>(sprite);
}

// A colour that lights do not change, so that a pixel can be compared with it directly. A new
// material is made on each call, which lets a test set a value on one without touching another.
MaterialRef Unlit(const Color& color) {
    auto material = std::make_shared<engine::Material>("Test Unlit");
    material->shader = "Unlit/Color";
    material->color = color;
    return material;
}

// Leaves the shader at the material's default. The final shade depends on light and ambient, so
// tests compare such surfaces with each other or by channel, not with the exact colour given here.
MaterialRef Lit(const Color& color) {
    auto material = std::make_shared<engine::Material>("Test Lit");
    material->color = color;
    return material;
}

// Gives each test a fresh world and options. The app is a local of the test body, so it is
// destroyed before the world it refers to. Options have to be changed before the app is
// constructed from them.
class SdlRender : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::KeepGlDriverLoaded();
        options = sdltest::OffscreenOptions();
        // A fixed step makes particle ages and the length of the haptic flash depend on the number
        // of frames, not on the speed of the machine: four frames are 4/60 of a second, about
        // 0.07.
        options.fixedFrameSeconds = 1.0f / 60.0f;
        // Makes a haptic impact visible as a flash at the border, which the impact test looks for.
        options.showHapticPulses = true;
    }

    // The node and its component live in the world; the returned pointer is for adjusting the
    // camera and for projecting points, and must not be deleted.
    engine::Camera* AddCamera(const Vector3& position, const Vector3& target, engine::CameraClearFlags flags) {
        Node* node = world.CreateNode("Main Camera");
        node->SetTag("MainCamera");
        // The position comes before the look-at call, since the direction to the target is taken
        // from where the node stands.
        node->SetPosition(position);
        node->LookAt(target);
        auto* camera = node->AddComponent<engine::Camera>();
        camera->backgroundColor = kBackground;
        camera->clearFlags = flags;
        return camera;
    }

    // A negative scale component is allowed and gives a mirrored mesh, which two of the tests use
    // to check the winding.
    engine::MeshRenderer* AddMesh(PrimitiveType shape, const Vector3& position, const Vector3& scale,
                                  MaterialRef material, int layer = 0) {
        Node* node = world.CreateNode("Mesh");
        node->SetLayer(layer);
        node->SetPosition(position);
        node->SetLocalScale(scale);
        auto* renderer = node->AddComponent<engine::MeshRenderer>();
        renderer->mesh = engine::Mesh::Primitive(shape);
        renderer->sharedMaterial = std::move(material);
        return renderer;
    }

    // Also creates a RenderSettings component with flat ambient light, so that unlit sides do not
    // depend on a sky. The sky tests need settings of their own and do not call this, which keeps
    // one settings component in each world.
    engine::Light* AddLight(const Vector3& euler, bool shadows) {
        Node* node = world.CreateNode("Light");
        node->SetEulerAngles(euler);
        auto* light = node->AddComponent<engine::Light>();
        light->shadows = shadows ? engine::LightShadows::Hard : engine::LightShadows::None;
        world.CreateNode("Settings")->AddComponent<engine::RenderSettings>()->ambientMode = engine::AmbientMode::Flat;
        return light;
    }

    // A root canvas laid out for a 1080-unit-wide reference screen.
    Node* AddCanvas() {
        Node* node = world.CreateNode("Canvas");
        // Kept inactive while it is put together, so that the scaler already has its reference
        // resolution and the canvas component exists when the node comes alive.
        node->SetActive(false);
        // The scale follows the width: a window 540 pixels wide gives 540 / 1080 = 0.5 pixels per
        // canvas unit, and 300 units become 150 pixels.
        node->AddComponent<engine::CanvasScaler>()->referenceResolution = Vector2(1080, 1920);
        node->AddComponent<engine::Canvas>();
        node->SetActive(true);
        return node;
    }

    // An element pinned by its centre at `position` canvas units from the canvas's centre.
    template <class T>
    T* AddElement(Node* parent, const Vector2& position, const Vector2& size) {
        // The rectangle is added and sized before the component T, so T finds its RectTransform on
        // the node. The anchors stay at their defaults, which is what makes `position` count from
        // the parent's centre.
        Node* node = world.CreateNode("Element", parent);
        auto* shape = node->AddComponent<engine::RectTransform>();
        shape->SetSizeDelta(size);
        shape->SetAnchoredPosition(position);
        return node->AddComponent<T>();
    }

    // Drops the depth of the projected point. The result is in the pixel coordinates that
    // Picture::Around takes, with y growing upward.
    static Vector2 ScreenOf(const engine::Camera& camera, const Vector3& point) {
        return Vector2(camera.WorldToScreenPoint(point));
    }

    // Reads the laid-out rectangle, so it is meaningful only after a frame has run and the canvas
    // has been scaled to the window. The tests call it after RunFrame for that reason.
    static Vector2 CenterOf(const engine::Graphic& graphic) { return graphic.rectTransform()->ScreenRect().center(); }

    // Saves the current picture under the screenshot folder and reads it back from the file.
    Picture Shoot(platform::SdlApp& app, const std::string& name) {
        // An existing file of that name is replaced, so a test that shoots the same name twice
        // keeps only the last picture.
        const std::filesystem::path file = sdltest::ScreenshotFolder() / name;
        // These checks are not fatal because gtest's ASSERT macros cannot be used in a function
        // that returns a value. After a failed load the caller gets an empty picture.
        EXPECT_TRUE(app.SaveScreenshot(file));
        std::optional<Picture> picture = sdltest::LoadPicture(file);
        EXPECT_TRUE(picture.has_value()) << file;
        return picture ? std::move(*picture) : Picture{};
    }

    engine::World world;
    platform::SdlOptions options;
};

// One scene with something of each kind: lit and unlit meshes, a layer drawn in front, particles,
// images and texts. Everything is placed so that each sample point belongs to one of them.
TEST_F(SdlRender, DrawsTheSceneAndTheInterfaceWhereTheyBelong) {
    engine::Camera* camera = AddCamera({0, 6, -10}, {0, 0.5f, 0}, engine::CameraClearFlags::SolidColor);
    AddLight({50, -30, 0}, true);
    AddMesh(PrimitiveType::Plane, {0, 0, 0}, {1, 1, 1}, Lit({0.5f, 0.5f, 0.5f, 1}));
    AddMesh(PrimitiveType::Cube, {0, 0.5f, 0}, {1, 1, 1}, Unlit(kRed));
    AddMesh(PrimitiveType::Sphere, {-2.5f, 0.6f, 0}, {1.2f, 1.2f, 1.2f}, Lit({0.1f, 0.9f, 0.1f, 1}));
    // Behind the red cube on the camera's line of sight, yet drawn over it: the forward layer clears the depth.
    const Vector3 eye = camera->node()->position();
    // The eye is at (0, 6, -10), so the unit direction to the cube's centre is about (0, -0.48,
    // 0.88). Two units further on is about (0, -0.46, 1.75), which projects to the same pixel as
    // the red cube's centre and lies below the ground as well. With an ordinary depth test it
    // would be hidden.
    const Vector3 behind = Vector3(0, 0.5f, 0) + glm::normalize(Vector3(0, 0.5f, 0) - eye) * 2.0f;
    AddMesh(PrimitiveType::Cube, behind, {0.3f, 0.3f, 0.3f}, Unlit(kOrange), engine::LayerFromName("ForwardThings"));

    Node* burst = world.CreateNode("Burst");
    // The system is configured while inactive, so that its start settings and its burst are in
    // place when it begins to play.
    burst->SetActive(false);
    burst->SetPosition({2.5f, 1.2f, 0});
    auto* particles = burst->AddComponent<engine::ParticleSystem>();
    particles->looping = false;
    // With no steady rate and no looping, the burst is the only source of particles.
    particles->rateOverTime = 0;
    particles->bursts = {engine::ParticleBurst{0, 60, 1, 0.01f}};
    // No speed and ten seconds of life: over the four frames run below the dots stay within 0.3
    // units of the node and none of them dies before the picture is taken.
    particles->startSpeed = {0, 0};
    particles->startLifetime = {10, 10};
    particles->startSize = {0.5f, 0.5f};
    particles->startColor = {kYellow, kYellow};
    particles->shape.type = engine::ParticleShapeType::Sphere;
    particles->shape.radius = 0.3f;
    // White, so that the yellow start colour decides what is seen.
    particles->material = Unlit(Color::White());
    burst->SetActive(true);

    Node* canvas = AddCanvas();
    auto* panel = AddElement<engine::Image>(canvas, {-300, 700}, {300, 200});
    panel->color = kCyan;
    // The ring has no sprite; its type is set to Filled, so the radial cut applies to the plain
    // rectangle.
    auto* ring = AddElement<engine::Image>(canvas, {250, -600}, {400, 400});
    ring->color = kMagenta;
    ring->type = engine::ImageType::Filled;
    ring->fillMethod = engine::FillMethod::Radial360;
    ring->fillOrigin = 2;
    ring->fillClockwise = true;
    ring->SetFillAmount(0.25f);
    auto* missing = AddElement<engine::Image>(canvas, {-250, -600}, {300, 300});
    missing->color = kYellow;
    engine::Sprite absent;
    absent.name = "Sprites/NoSuchPicture";
    absent.texture = absent.name;
    missing->sprite = std::make_shared<const engine::Sprite>(absent);
    auto* label = AddElement<engine::Text>(canvas, {150, 700}, {500, 160});
    label->text = "Score 128";
    label->fontSize = 90;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->color = Color::White();
    auto* scripts = AddElement<engine::Text>(canvas, {0, 450}, {900, 160});
    // Thai and Chinese in one string, with a list of font files behind it, so glyphs have to be
    // looked up beyond a single file. No colour is set here, so the count of bright pixels below
    // relies on the text's default colour being light.
    scripts->text = "ไทย 中文";
    scripts->fontSize = 90;
    scripts->alignment = engine::TextAnchor::MiddleCenter;
    // The paths are absolute, so these fonts have to be installed there on the machine that runs
    // the test.
    scripts->font = engine::Font::FromFiles("Scripts", {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
                                                        {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
                                                        {"/usr/share/fonts/truetype/tlwg/Loma.ttf", 0}});

    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    for (int i = 0; i < 4; ++i) app.RunFrame();
    const Picture shot = Shoot(app, "sdl_scene.png");
    // Fatal, because the sample points below are in pixels of the drawable area and would be wrong
    // on a picture of another size.
    ASSERT_EQ(shot.width(), app.drawableWidth());
    ASSERT_EQ(shot.height(), app.drawableHeight());

    // The sky above the ground is the camera's background.
    EXPECT_TRUE(Near(shot.Around(static_cast<float>(shot.width()) * 0.75f, static_cast<float>(shot.height()) - 8),
                     kBackground));
    // The red cube beside its middle, where the small forward cube does not reach; the forward cube in front.
    const Vector2 cube = ScreenOf(*camera, {0, 0.5f, 0});
    EXPECT_TRUE(Near(shot.Around(cube.x + 24, cube.y), kRed));
    EXPECT_TRUE(Near(shot.Around(cube.x, cube.y, 1), kOrange));
    // The lit sphere is green and brighter than it is red.
    const Vector2 ball = ScreenOf(*camera, {-2.5f, 0.6f, 0});
    const sdltest::Rgb sphere = shot.Around(ball.x, ball.y);
    // A green of 0.9 against a red of 0.1 leaves a wide gap on a lit surface, so a margin of 60
    // out of 255 needs no exact shade.
    EXPECT_GT(sphere.g, sphere.r + 60);
    // The particle burst glows yellow at its centre.
    ASSERT_GT(particles->particleCount(), 0);
    const Vector2 glow = ScreenOf(*camera, {2.5f, 1.2f, 0});
    // A radius of 1 keeps the sample within the middle of the cluster. Yellow needs red and green
    // high and blue low, which a grey or white surface would not give.
    const sdltest::Rgb spark = shot.Around(glow.x, glow.y, 1);
    EXPECT_GT(spark.r, 200);
    EXPECT_GT(spark.g, 200);
    EXPECT_LT(spark.b, 100);

    // Interface: a plain image is its colour; a quarter radial fill from the top covers only the upper right.
    EXPECT_TRUE(Near(shot.Around(CenterOf(*panel).x, CenterOf(*panel).y), kCyan));
    const engine::Rect ringRect = ring->rectTransform()->ScreenRect();
    // A quarter of the size away from the centre is the middle of a quadrant: for 400 units that
    // is 100 units right and 100 up, as far from the centre lines as from the outer edges.
    const Vector2 quarter = ringRect.size * 0.25f;
    EXPECT_TRUE(Near(shot.Around(ringRect.center().x + quarter.x, ringRect.center().y + quarter.y), kMagenta));
    // The signs of the other three quadrants, upper left, lower left and lower right, where the
    // fill must not have drawn.
    for (const Vector2 elsewhere : {Vector2(-1, 1), Vector2(-1, -1), Vector2(1, -1)}) {
        EXPECT_FALSE(Near(
            shot.Around(ringRect.center().x + quarter.x * elsewhere.x, ringRect.center().y + quarter.y * elsewhere.y),
            kMagenta))
            << "quadrant " << elsewhere.x << ", " << elsewhere.y;
    }
    // A sprite whose texture is missing is a rounded rectangle of the image's colour.
    const engine::Rect box = missing->rectTransform()->ScreenRect();
    EXPECT_TRUE(Near(shot.Around(box.center().x, box.center().y), kYellow));
    // One pixel in from the corner, read without neighbours: a square-cornered rectangle would be
    // yellow here, while the rounding leaves it bare.
    EXPECT_FALSE(Near(shot.Around(box.min.x + 1, box.min.y + 1, 0), kYellow));

    // Texts put bright pixels inside their rectangles, but do not fill them.
    for (const engine::Text* text : {label, scripts}) {
        const engine::Rect area = text->rectTransform()->ScreenRect();
        // Counts near-white pixels one by one. The lower limit catches missing glyphs; the upper
        // one, half of the area, catches a text drawn as a solid block. At 0.5 pixels per unit the
        // 500 by 160 label has about 20000 pixels, so between 150 and 10000 may be bright.
        int bright = 0;
        int total = 0;
        for (float y = area.min.y; y < area.max().y; y += 1) {
            for (float x = area.min.x; x < area.max().x; x += 1) {
                const sdltest::Rgb p = shot.Around(x, y, 0);
                bright += (p.r > 200 && p.g > 200 && p.b > 200) ? 1 : 0;
                ++total;
            }
        }
        EXPECT_GT(bright, 150) << text->text;
        EXPECT_LT(bright, total / 2) << text->text;
    }
}

// Pictures come from PNG files of the asset folder; a sprite shows only its cut of the picture.
TEST_F(SdlRender, SpritesShowTheirCutOfAPictureFromTheAssets) {
    const std::filesystem::path assets = sdltest::ScreenshotFolder() / "assets";
    // The asset root is static and shared by all tests of the process, so the old value is kept to
    // be put back.
    const std::filesystem::path before = engine::Resources::AssetRoot();
    // Four by two texels, rows from the bottom: the left half red, the right half blue.
    std::vector<std::uint8_t> texels;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x)
            texels.insert(texels.end(), {std::uint8_t(x < 2 ? 255 : 0), 0, std::uint8_t(x < 2 ? 0 : 255), 255});
    }
    std::string problem;
    ASSERT_TRUE(platform::screenshot::WritePng(assets / "textures" / "halves.png", 4, 2, texels, problem)) << problem;
    engine::Resources::SetAssetRoot(assets);
    // Cuts two by two texels starting at column x: cut(0) takes the red half and cut(2) the blue
    // one. At one pixel per unit the scene sprite is two world units wide.
    auto cut = [](float x) {
        engine::Sprite sprite;
        sprite.name = "half";
        sprite.texture = "textures/halves";
        sprite.offset = {x, 0};
        sprite.size = {2, 2};
        sprite.pixelsPerUnit = 1;
        return std::make_shared<const engine::Sprite>(sprite);
    };

    engine::Camera* camera = AddCamera({0, 0, -10}, {0, 0, 0}, engine::CameraClearFlags::SolidColor);
    Node* board = world.CreateNode("Board");
    // Below the middle of the view, while the image on the canvas is above it, so the two do not
    // cover each other.
    board->SetPosition({0, -2, 0});
    auto* sprite = board->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = cut(2);
    Node* canvas = AddCanvas();
    auto* image = AddElement<engine::Image>(canvas, {0, 500}, {300, 300});
    image->sprite = cut(0);

    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    app.RunFrame();
    const Picture shot = Shoot(app, "sdl_sprites.png");
    // Only after the picture is taken: the textures are looked up under this root while the app
    // runs.
    engine::Resources::SetAssetRoot(before);

    // Red from cut(0) and blue from cut(2) also show that the same texture file can serve two
    // different cuts, one in the interface and one in the scene.
    EXPECT_TRUE(Near(shot.Around(CenterOf(*image).x, CenterOf(*image).y), kRed));
    const Vector2 board2d = ScreenOf(*camera, {0, -2, 0});
    EXPECT_TRUE(Near(shot.Around(board2d.x, board2d.y), {0, 0, 1, 1}));
    // The scene renderer counts only the SpriteRenderer; the image with a sprite belongs to the
    // interface renderer.
    EXPECT_EQ(app.renderer()->stats().sprites, 1);
}

// Pictures and texts share an atlas page, so that elements drawn one after the other in tree order, of any kind,
// make one draw call; only a call of opaque quads at full alpha skips blending.
TEST_F(SdlRender, PicturesTextsAndPlainColoursInTreeOrderDrawInOneCall) {
    const std::filesystem::path before = engine::Resources::AssetRoot();
    const std::filesystem::path assets = sdltest::ScreenshotFolder() / "assets";
    AddCamera({0, 0, -10}, {0, 0, 0}, engine::CameraClearFlags::SolidColor);
    Node* canvas = AddCanvas();
    auto* panel = AddElement<engine::Image>(canvas, {0, 500}, {800, 300});
    panel->color = kCyan;
    // The picture folder below has no fonts.
    const auto font = engine::Font::FromFiles("Plain", {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0}});
    // A child of the panel, so it is drawn right after it. The tree order is panel, title, coin,
    // counter: a picture and a text by turns, which would need four calls if each kind were drawn
    // by itself.
    auto* title = AddElement<engine::Text>(panel->node(), {0, 0}, {600, 120});
    title->font = font;
    title->text = "Coins";
    title->fontSize = 80;
    title->color = Color::White();
    auto* coin = AddElement<engine::Image>(canvas, {-200, -300}, {200, 200});
    coin->sprite = SolidPicture(assets, "solid_red", 16, kRed);
    auto* counter = AddElement<engine::Text>(canvas, {200, -300}, {300, 120});
    counter->text = "x3";
    counter->font = font;
    counter->fontSize = 80;
    counter->color = Color::White();
    // Set after SolidPicture has written its file and before the app draws, so the coin's texture
    // is found.
    engine::Resources::SetAssetRoot(assets);

    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    app.RunFrame();
    const Picture shot = Shoot(app, "sdl_one_call.png");
    // A reference to the renderer's own counters, not a copy: the checks after the later frames
    // read the new values through it.
    const platform::UiRenderer::Stats& drawn = app.interfaceRenderer()->stats();
    EXPECT_EQ(drawn.images, 2);
    EXPECT_EQ(drawn.texts, 2);
    EXPECT_EQ(drawn.draws, 1);
    // Glyph edges are partly transparent, so the one call that holds all four elements has to
    // blend.
    EXPECT_EQ(drawn.blendedDraws, 1);
    EXPECT_EQ(drawn.atlasPages, 1);
    EXPECT_TRUE(Near(shot.Around(CenterOf(*coin).x, CenterOf(*coin).y), kRed));
    // Lies on the panel but off the title. At 0.5 pixels per unit the panel reaches 200 by 75
    // pixels from its centre and the title's rectangle 150 by 30, so the point 180 left and 60
    // down is between the two edges.
    EXPECT_TRUE(Near(shot.Around(CenterOf(*panel).x - 180, CenterOf(*panel).y - 60), kCyan));

    // A counter that changes is written again into the same page.
    counter->text = "x4";
    app.RunFrame();
    EXPECT_EQ(drawn.draws, 1);
    EXPECT_EQ(drawn.atlasPages, 1);

    // Without the texts, every quad covers what lies under it.
    title->node()->SetActive(false);
    counter->node()->SetActive(false);
    app.RunFrame();
    const Picture opaque = Shoot(app, "sdl_one_call_opaque.png");
    // The last picture has been taken, so the root is no longer needed by this app.
    engine::Resources::SetAssetRoot(before);
    EXPECT_EQ(drawn.draws, 1);
    EXPECT_EQ(drawn.blendedDraws, 0);
    EXPECT_TRUE(Near(opaque.Around(CenterOf(*coin).x, CenterOf(*coin).y), kRed));
    // With the title switched off, the panel's centre can be sampled directly.
    EXPECT_TRUE(Near(opaque.Around(CenterOf(*panel).x, CenterOf(*panel).y), kCyan));
}

// With pages too small for more than one picture, each picture opens a page of its own, and one bigger than a
// page keeps a texture of its own: all of them still show where they belong.
TEST_F(SdlRender, PicturesThatFillAnAtlasPageGoToTheNextOrToATextureOfTheirOwn) {
    const std::filesystem::path before = engine::Resources::AssetRoot();
    const std::filesystem::path assets = sdltest::ScreenshotFolder() / "assets";
    AddCamera({0, 0, -10}, {0, 0, 0}, engine::CameraClearFlags::SolidColor);
    Node* canvas = AddCanvas();
    const Color colours[4] = {kRed, kCyan, kMagenta, kYellow};
    // Three pictures fit a page of 64 texels one at a time; the fourth, with 100 texels a side, is
    // larger than a page.
    const int sides[4] = {20, 20, 20, 100};
    std::vector<engine::Image*> images;
    for (int i = 0; i < 4; ++i) {
        // Centres at -375, -125, 125 and 375 units. Each image is 200 wide, which leaves gaps of
        // 50 so that they do not overlap.
        auto* image = AddElement<engine::Image>(canvas, {-375.0f + 250.0f * static_cast<float>(i), 0}, {200, 200});
        image->sprite = SolidPicture(assets, "solid_" + std::to_string(i), sides[i], colours[i]);
        images.push_back(image);
    }
    engine::Resources::SetAssetRoot(assets);

    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    app.RunFrame();
    // A second renderer with caches of its own, so that nothing is shared with the app's. These
    // objects need the app's GL context: they are created after Open and, being declared after the
    // app, are destroyed before it. The renderer is declared last because it refers to the other
    // two.
    platform::GlTextureCache textures;
    platform::TtfText text;
    // 64 texels: the plain colours' white texel, then no room for a 20-texel picture and its frame.
    platform::UiRenderer small(textures, text, 64);
    const int width = app.drawableWidth();
    const int height = app.drawableHeight();
    // Draws to the default framebuffer. The clear to black removes what the app's frame left
    // there, since that frame already showed the same pictures in the same places and would hide a
    // failure of the small renderer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    small.Render(world, width, height);
    // The picture is filled by hand from the pixels just drawn, without running another frame of
    // the app, which would draw over them.
    Picture shot;
    shot.image.width = width;
    shot.image.height = height;
    shot.image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Rows are packed without padding, matching the buffer of width * height * 4 bytes.
    // glReadPixels gives the bottom row first, in line with sample points whose y grows upward.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, shot.image.rgba.data());
    engine::Resources::SetAssetRoot(before);

    // The first page holds the white texel and the next three hold one 20-texel picture each. The
    // big picture does not count, as it is in a texture of its own.
    EXPECT_EQ(small.stats().atlasPages, 4);
    // Neighbours in the tree use different textures here, so no two of them can share a call.
    EXPECT_EQ(small.stats().draws, 4);
    for (int i = 0; i < 4; ++i) {
        const Vector2 at = CenterOf(*images[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(Near(shot.Around(at.x, at.y), colours[i])) << "picture " << i;
        // At 0.5 pixels per unit an image reaches 50 pixels from its centre, so 45 up is just
        // inside its edge. A cut that was off by a few texels could still be right in the middle
        // but would show here.
        EXPECT_TRUE(Near(shot.Around(at.x, at.y + 45), colours[i])) << "picture " << i << " by its edge";
    }
}

// A screen's dimming backdrop is left out under an opaque card over it, and the picture stays the same: dimmed
// around the card, the card's own colour on it. A card that lets the backdrop through leaves it whole.
TEST_F(SdlRender, ADimmingBackdropIsLeftOutOnlyUnderAnOpaqueCardOverIt) {
    AddCamera({0, 0, -10}, {0, 0, 0}, engine::CameraClearFlags::SolidColor);
    Node* canvas = AddCanvas();
    // As large as the reference screen, so it covers the canvas at a window of the same shape.
    auto* backdrop = AddElement<engine::Image>(canvas, {0, 0}, {1080, 1920});
    // Black at half alpha: what lies below keeps half of each channel.
    backdrop->color = {0, 0, 0, 0.5f};
    auto* card = AddElement<engine::Image>(canvas, {0, 0}, {600, 800});
    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);

    struct Case {
        float cardAlpha;
        int cuts;
    };
    // The opaque card must cause one cut and the half transparent one none. Both cases run in the
    // same app, so the second also checks that the decision is made anew when only the colour
    // changes.
    for (const Case& c : {Case{1, 1}, Case{0.5f, 0}}) {
        card->color = {kYellow.r, kYellow.g, kYellow.b, c.cardAlpha};
        app.RunFrame();
        const Picture shot = Shoot(app, "sdl_backdrop.png");
        EXPECT_EQ(app.interfaceRenderer()->stats().coveredCuts, c.cuts) << "card alpha " << c.cardAlpha;
        // The backdrop halves the background; the card goes over that by its alpha.
        const Color dimmed{kBackground.r / 2, kBackground.g / 2, kBackground.b / 2, 1};
        // Ordinary blending of the card over the dimmed background, which is (0.05, 0.1, 0.3).
        // With alpha 1 the result is the card's yellow; with 0.5 it is (0.525, 0.55, 0.15). If the
        // backdrop were left out under the half transparent card, blue would be 0.3 instead of
        // 0.15.
        const auto over = [&c](float top, float below) { return top * c.cardAlpha + below * (1 - c.cardAlpha); };
        const Color onCard{over(kYellow.r, dimmed.r), over(kYellow.g, dimmed.g), over(kYellow.b, dimmed.b), 1};
        const engine::Rect box = card->rectTransform()->ScreenRect();
        // The centre and three pixels inside two opposite corners, where the card has to be free
        // of the backdrop's edge.
        for (const Vector2& at : {box.center(), box.min + Vector2(3), box.max() - Vector2(3)})
            EXPECT_TRUE(Near(shot.Around(at.x, at.y, 1), onCard, 8)) << "card alpha " << c.cardAlpha;
        // Three pixels outside the same corners and near the corner of the screen. A hole larger
        // than the card would leave undimmed background here.
        for (const Vector2& at : {box.min - Vector2(3), box.max() + Vector2(3), Vector2(10, 10)})
            EXPECT_TRUE(Near(shot.Around(at.x, at.y, 1), dimmed, 8)) << "card alpha " << c.cardAlpha;
    }
}

// A mask and a reverse mask side by side, each with a child much larger than itself, so that every
// sample is either inside or outside the mask but still on the child.
TEST_F(SdlRender, MasksClipTheirChildrenAndReverseMasksCutAHole) {
    AddCamera({0, 0, -10}, {0, 0, 0}, engine::CameraClearFlags::SolidColor);
    Node* canvas = AddCanvas();
    auto* window = AddElement<engine::Image>(canvas, {-250, 300}, {200, 200});
    // The mask's own image gives only the shape of the clip and is not drawn, so its colour cannot
    // be taken for the child's.
    window->node()->AddComponent<engine::Mask>()->showMaskGraphic = false;
    auto* inside = AddElement<engine::Image>(window->node(), {0, 0}, {600, 600});
    inside->color = kRed;
    auto* hole = AddElement<engine::Image>(canvas, {250, -300}, {200, 200});
    hole->node()->AddComponent<engine::ReverseMask>()->showMaskGraphic = false;
    auto* overlay = AddElement<engine::Image>(hole->node(), {0, 0}, {600, 600});
    overlay->color = kMagenta;
    // Spans 210 to 290 units below the window's centre: outside the mask, which ends at 100, yet
    // within the red child's unclipped area. Cyan there shows that an element with maskable off
    // escapes the mask although it is below it in the tree.
    auto* unmasked = AddElement<engine::Image>(window->node(), {0, -250}, {80, 80});
    unmasked->color = kCyan;
    unmasked->maskable = false;

    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    for (int i = 0; i < 2; ++i) app.RunFrame();
    const Picture shot = Shoot(app, "sdl_masks.png");

    const Vector2 w = CenterOf(*window);
    // The mask's full width of 200 units, measured from its centre: the mask ends at 100 and the
    // child at 300, so this point is on the child but outside the mask.
    const float reach = window->rectTransform()->ScreenRect().size.x;  // the child spills this far past the mask
    EXPECT_TRUE(Near(shot.Around(w.x, w.y), kRed));
    EXPECT_TRUE(Near(shot.Around(w.x + reach, w.y), kBackground));
    EXPECT_TRUE(Near(shot.Around(CenterOf(*unmasked).x, CenterOf(*unmasked).y), kCyan));
    // The opposite result from the plain mask: background within the hole's rectangle, the child's
    // colour around it.
    const Vector2 h = CenterOf(*hole);
    EXPECT_TRUE(Near(shot.Around(h.x, h.y), kBackground));
    EXPECT_TRUE(Near(shot.Around(h.x + reach, h.y), kMagenta));
    // The counter includes both kinds, one mask and one reverse mask.
    EXPECT_EQ(app.interfaceRenderer()->stats().masks, 2);
}

TEST_F(SdlRender, InterfaceParticlesDrawOverTheirElementAndUnderItsChildren) {
    AddCamera({0, 0, -10}, {0, 0, 0}, engine::CameraClearFlags::SolidColor);
    Node* canvas = AddCanvas();
    // Prepares a system that does not start by itself. With a box of no size and no speed, each
    // dot is born at the element's centre and stays there, so its place can be worked out from the
    // layout.
    const auto burst = [&](Node* at, const Color& color, float size) {
        auto* system = at->AddComponent<engine::ParticleSystem>();
        system->playOnAwake = false;
        system->shape.type = engine::ParticleShapeType::Box;
        system->shape.boxSize = {0, 0, 0};
        system->startSpeed = {0, 0};
        system->startSize = {size, size};
        system->startColor = {color, color};
        return system;
    };
    // A dot on its own, and one on a magenta card under a cyan badge.
    Node* alone = world.CreateNode("Alone", canvas);
    // Only a RectTransform and no graphic: particles must show on an element that draws nothing
    // itself.
    alone->AddComponent<engine::RectTransform>()->SetAnchoredPosition({-250, 300});
    engine::ParticleSystem* red = burst(alone, kRed, 240);
    auto* card = AddElement<engine::Image>(canvas, {250, -300}, {400, 400});
    card->color = kMagenta;
    engine::ParticleSystem* yellow = burst(card->node(), kYellow, 240);
    auto* badge = AddElement<engine::Image>(card->node(), {0, 0}, {60, 60});
    badge->color = kCyan;

    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    // Particles are born where their element is laid out on the screen, from the first frame on.
    app.RunFrame();
    // Called after the first frame, when the elements have their places on the screen. The second
    // frame then draws one dot for each system.
    red->Emit(1);
    yellow->Emit(1);
    app.RunFrame();
    const Picture shot = Shoot(app, "sdl_interface_particles.png");

    // The dots are 240 canvas units across, in pixels at the canvas's scale; the card is 400.
    const float half = 120 * canvas->GetComponent<engine::Canvas>()->scaleFactor();
    const Vector2 a = alone->GetComponent<engine::RectTransform>()->ScreenRect().center();
    EXPECT_TRUE(Near(shot.Around(a.x, a.y), kRed));
    EXPECT_TRUE(Near(shot.Around(a.x + half * 0.6f, a.y), kRed));
    // A dot without a picture is round: the square's corner stays clear.
    EXPECT_TRUE(Near(shot.Around(a.x + half * 0.85f, a.y + half * 0.85f), kBackground));
    const Vector2 c = CenterOf(*card);
    // 0.6 of the radius is 72 units from the centre: past the badge, which ends at 30, and inside
    // the dot, so the dot lies over the card.
    EXPECT_TRUE(Near(shot.Around(c.x + half * 0.6f, c.y), kYellow));
    // The badge is a child of the card and must come after the card's particles.
    EXPECT_TRUE(Near(shot.Around(c.x, c.y), kCyan));
    // 1.4 times the radius is 168 units: past the dot's 120 and still on the card, which ends at
    // 200.
    EXPECT_TRUE(Near(shot.Around(c.x + half * 1.4f, c.y), kMagenta));
    EXPECT_EQ(app.interfaceRenderer()->stats().particles, 2);
}

// Checks both the picture and the way it is clipped: upright rectangles by scissor boxes, a turned
// one by its shape.
TEST_F(SdlRender, UprightRectangleMasksClipByBoxesThatNestAndTurnedOnesByTheirShape) {
    AddCamera({0, 0, -10}, {0, 0, 0}, engine::CameraClearFlags::SolidColor);
    Node* canvas = AddCanvas();
    // An upright mask inside another, offset so that only a quarter of the inner one lies in the outer one.
    auto* outer = AddElement<engine::Image>(canvas, {-200, 300}, {300, 300});
    outer->node()->AddComponent<engine::Mask>()->showMaskGraphic = false;
    // In canvas units the outer mask covers x -350 to -50 and y 150 to 450, the inner one x -200
    // to 100 and y 300 to 600. They share x -200 to -50 and y 300 to 450, the upper right quarter
    // of the outer one.
    auto* inner = AddElement<engine::Image>(outer->node(), {150, 150}, {300, 300});
    inner->node()->AddComponent<engine::Mask>()->showMaskGraphic = false;
    // Large enough to cover both masks completely, so a missing red is due to clipping and not to
    // the child's size.
    auto* fill = AddElement<engine::Image>(inner->node(), {0, 0}, {900, 900});
    fill->color = kRed;
    // A mask turned by 45 degrees: its child shows in the diamond, not in the corners of the box around it.
    auto* turned = AddElement<engine::Image>(canvas, {200, -300}, {300, 300});
    turned->node()->SetLocalEulerAngles({0, 0, 45});
    turned->node()->AddComponent<engine::Mask>()->showMaskGraphic = false;
    auto* diamond = AddElement<engine::Image>(turned->node(), {0, 0}, {900, 900});
    diamond->color = kCyan;

    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    for (int i = 0; i < 2; ++i) app.RunFrame();
    const Picture shot = Shoot(app, "sdl_box_masks.png");

    const engine::Rect box = outer->rectTransform()->ScreenRect();
    // 75 canvas units. From the outer centre, one step up and right is in both masks, one step
    // down and left only in the outer one, and three steps (225) up and right only in the inner
    // one.
    const Vector2 quarter = box.size * 0.25f;
    const Vector2 c = box.center();
    EXPECT_TRUE(Near(shot.Around(c.x + quarter.x, c.y + quarter.y), kRed));                 // in both
    EXPECT_TRUE(Near(shot.Around(c.x - quarter.x, c.y - quarter.y), kBackground));          // in the outer one only
    EXPECT_TRUE(Near(shot.Around(c.x + 3 * quarter.x, c.y + 3 * quarter.y), kBackground));  // in the inner only
    const Vector2 t = CenterOf(*turned);
    // The turned mask has the same 300-unit size. Turned by 45 degrees, its points reach 150 *
    // 1.414 = 212 units, or 0.707 of a side, along the axes.
    const float side = box.size.x;
    EXPECT_TRUE(Near(shot.Around(t.x, t.y), kCyan));
    // 0.6 of a side is 180 units: inside the diamond's 212 but outside an upright square, which
    // would end at 150.
    EXPECT_TRUE(Near(shot.Around(t.x + 0.6f * side, t.y), kCyan));  // a point of the diamond, past the square's side
    // 135 units both ways add up to 270, more than 212, so the point is outside the diamond,
    // though still within its bounding box. Clipping by that box would leave cyan here.
    EXPECT_TRUE(Near(shot.Around(t.x + 0.45f * side, t.y + 0.45f * side), kBackground));  // the box's corner
    EXPECT_EQ(app.interfaceRenderer()->stats().masks, 3);
    // All three masks are counted above, but only the two upright ones can be expressed as scissor
    // boxes.
    EXPECT_EQ(app.interfaceRenderer()->stats().scissorMasks, 2);
}

// Each sky has one colour for all its three parts, so the expected colour is the same wherever it
// is sampled and only the blend matters.
TEST_F(SdlRender, SkyBlendsByItsBlendValueAndDissolvedMeshesDisappear) {
    engine::Camera& camera = *AddCamera({0, 0, -10}, {0, 0, 0}, engine::CameraClearFlags::Skybox);
    auto sky = std::make_shared<engine::Material>("Test Sky");
    const Color first{1, 0, 0, 1};
    const Color second{0, 0, 1, 1};
    for (const char* part : {"_TopColor", "_HorizonColor", "_BottomColor"}) {
        sky->SetColor(part, first);
        // The second sky uses the same names with a "2" at the end.
        sky->SetColor(std::string(part) + "2", second);
    }
    sky->SetFloat("_Blend", 0.5f);
    auto* settings = world.CreateNode("Settings")->AddComponent<engine::RenderSettings>();
    settings->skybox = sky;
    settings->ambientMode = engine::AmbientMode::Flat;
    auto intact = Unlit(kCyan);
    // Threshold 0 leaves the whole mesh, 1 dissolves all of it. Each cube needs a material of its
    // own, because the value is set on the material.
    intact->SetFloat("_Threshold", 0);
    auto gone = Unlit(kYellow);
    gone->SetFloat("_Threshold", 1);
    AddMesh(PrimitiveType::Cube, {-2, 0, 0}, {2, 2, 2}, intact);
    AddMesh(PrimitiveType::Cube, {2, 0, 0}, {2, 2, 2}, gone);

    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    app.RunFrame();
    const Picture half = Shoot(app, "sdl_sky_half.png");
    EXPECT_TRUE(Near(half.Around(20, 20), {0.5f, 0, 0.5f, 1}, 6));
    EXPECT_TRUE(Near(half.Around(ScreenOf(camera, {-2, 0, 0}).x, ScreenOf(camera, {-2, 0, 0}).y), kCyan));
    // The sky's colour where the dissolved cube stands: neither its yellow nor a dark cut-out is
    // left over.
    EXPECT_TRUE(Near(half.Around(ScreenOf(camera, {2, 0, 0}).x, ScreenOf(camera, {2, 0, 0}).y), {0.5f, 0, 0.5f, 1}, 6));

    // The blend is clamped: the sky table writes values below 0 while a sky is shown alone.
    sky->SetFloat("_Blend", -3);
    app.RunFrame();
    const Picture alone = Shoot(app, "sdl_sky_first.png");
    EXPECT_TRUE(Near(alone.Around(20, 20), first, 6));
}

// The sky from a camera looking at the horizon: the horizon's colour across the middle, toward the top colour above
// it and the bottom colour below by the height of the view ray to the power 0.6, out to every edge of the screen.
TEST_F(SdlRender, TheSkyRunsFromItsHorizonTowardItsTopAndBottomOverTheWholeScreen) {
    // The camera stands at the origin so that a world point under a pixel, once normalised, is the
    // direction of the view ray.
    engine::Camera& camera = *AddCamera({0, 0, 0}, {0, 0, 10}, engine::CameraClearFlags::Skybox);
    auto sky = std::make_shared<engine::Material>("Test Sky");
    const Color top = kRed;
    const Color horizon{0, 1, 0, 1};
    const Color bottom{0, 0, 1, 1};
    sky->SetColor("_TopColor", top);
    sky->SetColor("_HorizonColor", horizon);
    sky->SetColor("_BottomColor", bottom);
    auto* settings = world.CreateNode("Settings")->AddComponent<engine::RenderSettings>();
    settings->skybox = sky;

    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    app.RunFrame();
    const Picture shot = Shoot(app, "sdl_sky_gradient.png");
    const auto w = static_cast<float>(shot.width());
    const auto h = static_cast<float>(shot.height());
    // The middle, the top and bottom edges, all four corners and one point off the centre lines.
    // The corners catch a sky that does not cover the whole screen, or rays that are wrong away
    // from the middle.
    for (const Vector2 at :
         {Vector2(w / 2, h / 2), Vector2(w / 2, 10), Vector2(w / 2, h - 10), Vector2(10, 10), Vector2(w - 10, 10),
          Vector2(10, h - 10), Vector2(w - 10, h - 10), Vector2(w / 4, h / 3)}) {
        // The point ten units deep under the pixel. Its normalised y is the height of the ray: 0
        // at the horizon, positive above, negative below.
        const float up = glm::normalize(camera.ScreenToWorldPoint({at.x, at.y, 10})).y;
        const Color toward = up >= 0 ? top : bottom;
        // For a ray of height 0.1 this is 0.1 to the power 0.6, about 0.25, so the expected colour
        // above the horizon is about (0.25, 0.75, 0). The absolute value is needed because a
        // negative base with a fractional power gives NaN.
        const float rise = std::pow(std::abs(up), 0.6f);
        const Color expected{horizon.r + (toward.r - horizon.r) * rise, horizon.g + (toward.g - horizon.g) * rise,
                             horizon.b + (toward.b - horizon.b) * rise, 1};
        EXPECT_TRUE(Near(shot.Around(at.x, at.y), expected, 8)) << at.x << ", " << at.y;
    }
}

TEST_F(SdlRender, CastersDarkenTheGroundBelowThemWithinTheShadowDistance) {
    engine::Camera* camera = AddCamera({0, 6, -10}, {0, 0, 0}, engine::CameraClearFlags::SolidColor);
    // Shines straight down, so a shadow falls exactly below its caster.
    AddLight({90, 0, 0}, true);
    AddMesh(PrimitiveType::Plane, {0, 0, 0}, {1, 1, 1}, Lit({0.8f, 0.8f, 0.8f, 1}));
    // Held above the ground with a gap, so the camera can look under it to the shadowed ground.
    AddMesh(PrimitiveType::Cube, {-2.5f, 2.5f, 2}, {1.5f, 0.5f, 1.5f}, Lit(kRed));
    // Shadows reach only so far from the camera: this caster (about 15 units away) lies beyond it.
    AddMesh(PrimitiveType::Cube, {2.5f, 2.5f, 4.5f}, {1.5f, 0.5f, 1.5f}, Lit(kRed));
    // The near caster's centre is about 12.7 units from the camera, the far one's about 15.1, so
    // 13 separates them with little to spare on the near side. Moving the camera or the cubes
    // means checking these distances again.
    engine::RenderSettings::Of(&world)->shadowDistance = 13;

    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    app.RunFrame();
    const Picture shot = Shoot(app, "sdl_shadows.png");

    const Vector2 under = ScreenOf(*camera, {-2.5f, 0, 2});
    // Open ground in front of the near caster, used as the lit shade that both other points are
    // compared with.
    const Vector2 beside = ScreenOf(*camera, {-2.5f, 0, -2});
    const Vector2 underFar = ScreenOf(*camera, {2.5f, 0, 4.5f});
    EXPECT_LT(shot.Around(under.x, under.y).r + 40, shot.Around(beside.x, beside.y).r);
    // The ground below the far caster has to match the lit ground within a small tolerance, since
    // distance and view angle can shift the shade a little.
    EXPECT_NEAR(shot.Around(underFar.x, underFar.y).r, shot.Around(beside.x, beside.y).r, 12);
    EXPECT_EQ(app.renderer()->stats().shadows, 1);
}

// A light from a slant reaches three faces of a cube: only their six triangles are flattened into its shadow.
TEST_F(SdlRender, AShadowIsDrawnFromTheFacesTurnedToTheLight) {
    engine::Camera* camera = AddCamera({0, 6, -10}, {0, 0, 0}, engine::CameraClearFlags::SolidColor);
    const engine::Light* light = AddLight({60, 30, 0}, true);
    AddMesh(PrimitiveType::Plane, {0, 0, 0}, {1, 1, 1}, Lit({0.8f, 0.8f, 0.8f, 1}));
    const Vector3 centre(0, 1.5f, 0);
    AddMesh(PrimitiveType::Cube, centre, {1, 1, 1}, Lit(kRed));

    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    app.RunFrame();
    const Picture shot = Shoot(app, "sdl_shadow_faces.png");

    const Vector3 down = glm::normalize(light->direction());
    // Follows the light from the cube's centre to the ground at y = 0. The light is pitched by 60
    // degrees, so down.y is about -0.87 and the way is 1.5 / 0.87, about 1.73 units. A horizontal
    // light would make the divisor zero.
    const Vector2 shadow = ScreenOf(*camera, centre + down * (centre.y / -down.y));
    const Vector2 beside = ScreenOf(*camera, {-3, 0, -2});
    EXPECT_LT(shot.Around(shadow.x, shadow.y).r + 40, shot.Around(beside.x, beside.y).r);
    EXPECT_EQ(app.renderer()->stats().shadowTriangles, 6);
}

// Puts meshes that differ only in place, colour and mirroring into one batch, then checks that
// each still looks right by itself.
TEST_F(SdlRender, MeshesOfOneKindDrawInOneCallEachInItsOwnPlaceColourAndWinding) {
    engine::Camera* camera = AddCamera({0, 8, -12}, {0, 0, 0}, engine::CameraClearFlags::SolidColor);
    // Pitched down and away from the camera, so the cubes' near faces are lit and their far faces
    // are not.
    AddLight({60, 0, 0}, true);
    AddMesh(PrimitiveType::Plane, {0, 0, 0}, {2, 1, 2}, Lit({0.8f, 0.8f, 0.8f, 1}));
    // A row of lit cubes in pairs of a colour, the second of each pair mirrored (a negative scale turns its
    // winding around): one program and no texture, so one batch. With the winding wrong, the mirrored cube would
    // show its far face, turned from the light, instead of its near one.
    const Color colours[3] = {kRed, kCyan, kYellow};
    std::vector<Vector3> places;
    for (int i = 0; i < 6; ++i) {
        // Centres run from -3.25 to 3.25 in steps of 1.3, which leaves gaps of 0.3 between cubes
        // one unit wide.
        const Vector3 place(-3.25f + 1.3f * static_cast<float>(i), 1.5f, 0);
        // Odd places are mirrored. Together with colours[i / 2] the order is red, red mirrored,
        // cyan, cyan mirrored, yellow, yellow mirrored.
        const float mirror = i % 2 == 1 ? -1.0f : 1.0f;
        AddMesh(PrimitiveType::Cube, place, {mirror, 1, 1}, Lit(colours[i / 2]));
        places.push_back(place);
    }

    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    app.RunFrame();
    const Picture shot = Shoot(app, "sdl_batches.png");
    auto nearFace = [&](std::size_t i) {
        // The centre of the face toward the camera, which is half a unit nearer along z.
        const Vector2 at = ScreenOf(*camera, places[i] + Vector3(0, 0, -0.5f));
        return shot.Around(at.x, at.y);
    };
    for (std::size_t pair = 0; pair < 3; ++pair) {
        const sdltest::Rgb plain = nearFace(2 * pair);
        const sdltest::Rgb mirrored = nearFace(2 * pair + 1);
        // The plain cube is the reference for its mirrored partner, so no exact lit shade has to
        // be known. Dividing by 255 turns the sampled bytes back into the 0 to 1 range of Color.
        EXPECT_TRUE(Near(mirrored, {plain.r / 255, plain.g / 255, plain.b / 255, 1}, 8)) << "pair " << pair;
        // Each pair in its own colour: the channels that the colour lacks stay dark, the others are lit.
        const Color& c = colours[pair];
        for (const auto& [channel, wanted] : {std::pair{plain.r, c.r}, {plain.g, c.g}, {plain.b, c.b}}) {
            if (wanted > 0) EXPECT_GT(channel, 60) << "pair " << pair;
            else EXPECT_LT(channel, 30) << "pair " << pair;
        }
    }
    const platform::GlRenderer::Stats& drawn = app.renderer()->stats();
    // The six cubes and the ground.
    EXPECT_EQ(drawn.meshes, 7);
    EXPECT_EQ(drawn.meshDraws, 1);  // the ground and the cubes: one program, no texture
    // Only the cubes: the ground plane casts no shadow of its own.
    EXPECT_EQ(drawn.shadows, 6);
    EXPECT_EQ(drawn.shadowDraws, 1);
}

// A particle without a picture is a round dot, solid in its middle, fading out toward its rim.
TEST_F(SdlRender, SceneParticlesWithoutAPictureAreRoundDots) {
    engine::Camera* camera = AddCamera({0, 0, -10}, {0, 0, 0}, engine::CameraClearFlags::SolidColor);
    Node* dot = world.CreateNode("Dot");
    // Inactive until its burst and start values are set, as the single dot is made when it starts
    // to play.
    dot->SetActive(false);
    auto* particles = dot->AddComponent<engine::ParticleSystem>();
    particles->looping = false;
    particles->rateOverTime = 0;
    particles->bursts = {engine::ParticleBurst{0, 1, 1, 0.01f}};
    particles->startSpeed = {0, 0};
    particles->startLifetime = {10, 10};
    // Four units across, so the dot's edge is two units from the node; the radius below is
    // measured by projecting that point.
    particles->startSize = {4, 4};
    particles->startColor = {kYellow, kYellow};
    particles->shape.type = engine::ParticleShapeType::Sphere;
    // A shape of no size puts the dot exactly on the node.
    particles->shape.radius = 0;
    particles->material = Unlit(Color::White());
    dot->SetActive(true);

    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    app.RunFrame();
    const Picture shot = Shoot(app, "sdl_round_dot.png");
    // Fatal: the checks of its outline mean nothing unless exactly one dot was drawn.
    ASSERT_EQ(app.renderer()->stats().particles, 1);
    const Vector2 middle = ScreenOf(*camera, {0, 0, 0});
    const float radius = glm::length(ScreenOf(*camera, {2, 0, 0}) - middle);
    // Takes a point in units of the dot's radius, so the checks do not depend on the window's
    // size.
    auto at = [&](float x, float y) { return shot.Around(middle.x + x * radius, middle.y + y * radius); };
    // Solid out to past half its radius, along the axes and the diagonals alike.
    for (const Vector2 way : {Vector2(1, 0), Vector2(0, -1), Vector2(0.7071f, 0.7071f), Vector2(-0.7071f, 0.7071f)}) {
        EXPECT_TRUE(Near(at(0.5f * way.x, 0.5f * way.y), kYellow)) << way.x << ", " << way.y;
        // Faded toward the rim: between the dot's colour and the background.
        const sdltest::Rgb rim = at(0.85f * way.x, 0.85f * way.y);
        EXPECT_FALSE(Near(rim, kYellow)) << way.x << ", " << way.y;
        EXPECT_FALSE(Near(rim, kBackground)) << way.x << ", " << way.y;
    }
    // The corners of the square around it are clear.
    EXPECT_TRUE(Near(at(0.9f, 0.9f), kBackground));
    EXPECT_TRUE(Near(at(-0.9f, -0.9f), kBackground));
}

// Seen from outside every pair of its faces' planes, a cube shows three faces: six of its twelve triangles.
TEST_F(SdlRender, OnlyTheTrianglesFacingTheCameraAreDrawnAndMirroredMeshesKeepTheirNearFaces) {
    engine::Camera* camera = AddCamera({0, 3, -6}, {0, 0, 0}, engine::CameraClearFlags::SolidColor);
    // The cubes are far enough to the sides for the camera at x = 0 to see an inner side face as
    // well: the left cube's ends at -0.7. Within half a unit of the middle only the front and the
    // top would show, and the count below would be different.
    AddMesh(PrimitiveType::Cube, {-1.2f, 0, 0}, {1, 1, 1}, Unlit(kRed));
    // Mirrored along x. If its winding were not corrected, its near faces would be dropped and the
    // far ones drawn.
    AddMesh(PrimitiveType::Cube, {1.2f, 0, 0}, {-1, 1, 1}, Unlit(kCyan));

    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    app.RunFrame();
    const Picture shot = Shoot(app, "sdl_facing.png");
    for (const auto& [place, colour] : {std::pair{Vector3(-1.2f, 0, 0), kRed}, {Vector3(1.2f, 0, 0), kCyan}}) {
        const Vector2 at = ScreenOf(*camera, place + Vector3(0, 0, -0.5f));
        EXPECT_TRUE(Near(shot.Around(at.x, at.y), colour)) << place.x;
    }
    // Six triangles for each of the two cubes.
    EXPECT_EQ(app.renderer()->stats().triangles, 12);
}

TEST_F(SdlRender, EveryShaderBuildsAsCoreAndAsEsGlsl) {
    platform::SdlApp app(world, options);
    // The app is opened only for its GL context, without which no shader can be compiled; no frame
    // is run.
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    for (const platform::ShaderPair& pair : platform::AllShaders()) {
        // Both dialects are built in the same context, so its driver has to accept ES 3.00 shaders
        // as well.
        for (const platform::GlslDialect dialect : {platform::GlslDialect::Core330, platform::GlslDialect::Es300}) {
            const platform::GlProgram program(pair.name, pair.vertex, pair.fragment, dialect);
            EXPECT_TRUE(program.valid()) << pair.name << ": " << program.problem();
        }
    }
    // Every combination of the mesh's features is a program of its own.
    for (unsigned features = 0; features < platform::mesh_feature::kCombinations; ++features) {
        const std::string defines = platform::MeshFeatureDefines(features);
        for (const platform::GlslDialect dialect : {platform::GlslDialect::Core330, platform::GlslDialect::Es300}) {
            // The defines go in front of both stages, so that the vertex and the fragment shader
            // agree on the features and can be linked.
            const platform::GlProgram program("mesh", defines + std::string(platform::shaders::kMesh.vertex),
                                              defines + std::string(platform::shaders::kMesh.fragment), dialect);
            EXPECT_TRUE(program.valid()) << "mesh features " << features << ": " << program.problem();
        }
    }
    for (unsigned features = 0; features < platform::sky_feature::kCombinations; ++features) {
        const std::string defines = platform::SkyFeatureDefines(features);
        for (const platform::GlslDialect dialect : {platform::GlslDialect::Core330, platform::GlslDialect::Es300}) {
            const platform::GlProgram program("sky", defines + std::string(platform::shaders::kSky.vertex),
                                              defines + std::string(platform::shaders::kSky.fragment), dialect);
            EXPECT_TRUE(program.valid()) << "sky features " << features << ": " << program.problem();
        }
    }
    for (const platform::GlslDialect dialect : {platform::GlslDialect::Core330, platform::GlslDialect::Es300}) {
        // Here the define goes to the fragment stage alone; the vertex stage is the plain one.
        const platform::GlProgram program(
            "rounded interface", platform::shaders::kInterface.vertex,
            std::string(platform::shaders::kRoundedDefine) + std::string(platform::shaders::kInterface.fragment),
            dialect);
        EXPECT_TRUE(program.valid()) << "rounded interface: " << program.problem();
        const platform::GlProgram dots(
            "soft dots", platform::shaders::kDynamic.vertex,
            std::string(platform::shaders::kSoftDiscDefine) + std::string(platform::shaders::kDynamic.fragment),
            dialect);
        EXPECT_TRUE(dots.valid()) << "soft dots: " << dots.problem();
    }
}

TEST_F(SdlRender, AResizedWindowResizesTheScreenAndTheCanvasScale) {
    Node* canvas = AddCanvas();
    // Set before the app is constructed, which takes its first window size from the options.
    options.width = 540;
    options.height = 960;
    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    app.RunFrame();
    const auto* input = world.GetService<engine::Input>();
    ASSERT_NE(input, nullptr);
    // Compared with the drawable area as the app reports it and not with 540 by 960, since the two
    // need not be equal on each display.
    EXPECT_EQ(input->screenSize(), Vector2(app.drawableWidth(), app.drawableHeight()));
    EXPECT_FLOAT_EQ(canvas->GetComponent<engine::Canvas>()->scaleFactor(),
                    static_cast<float>(app.drawableWidth()) / 1080);

    SDL_SetWindowSize(app.window(), 720, 1280);
    // Two frames give the size change time to pass through the event queue before the screen and
    // the canvas are checked.
    app.RunFrame();
    app.RunFrame();
    EXPECT_EQ(app.drawableWidth(), 720);
    EXPECT_EQ(input->screenSize(), Vector2(720, 1280));
    // The width alone sets the scale: 720 / 1080, about 0.67.
    EXPECT_FLOAT_EQ(canvas->GetComponent<engine::Canvas>()->scaleFactor(), 720.0f / 1080);
}

TEST_F(SdlRender, BackquoteTogglesTheDeveloperPanelWithoutReachingTheGame) {
    AddCamera({0, 0, -10}, {0, 0, 0}, engine::CameraClearFlags::SolidColor);
    options.developerPanel = true;
    bool added = false;
    // The hook gets the overlay to add its own panels. It writes to a local through a reference,
    // so the flag has to outlive the call made while the app opens.
    options.addPanels = [&added](platform::DevOverlay& overlay) {
        overlay.AddPanel("Game", [](engine::World&) {});
        added = true;
    };
    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    // Checked before any frame has run: the panels are added by Open.
    EXPECT_TRUE(added);
    app.RunFrame();
    const Picture hidden = Shoot(app, "sdl_panel_hidden.png");
    // Near the upper left corner, where the panel appears once it is shown. The bare background
    // here proves that the check after the key press sees a change.
    EXPECT_TRUE(Near(hidden.Around(60, static_cast<float>(hidden.height()) - 40), kBackground));

    // A made-up key press. SDL copies the event into its queue, and the next frame picks it up as
    // it would a real one.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKQUOTE;
    SDL_PushEvent(&key);
    app.RunFrame();
    const Picture shown = Shoot(app, "sdl_panel_shown.png");
    EXPECT_FALSE(Near(shown.Around(60, static_cast<float>(shown.height()) - 40), kBackground));
    EXPECT_TRUE(app.overlay()->visible());
}

TEST_F(SdlRender, ALightImpactFlashesTheBorderBriefly) {
    AddCamera({0, 0, -10}, {0, 0, 0}, engine::CameraClearFlags::SolidColor);
    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    // The impact is triggered in the frame's callback, where the haptics service that the app has
    // put into the world can be reached.
    app.RunFrame([this] { world.GetService<engine::Haptics>()->LightImpact(); });
    const Picture pulse = Shoot(app, "sdl_pulse.png");
    const float middle = static_cast<float>(pulse.height()) / 2;
    // One pixel from the left edge, halfway up: on the flashing border. The centre, checked next,
    // must stay clear.
    EXPECT_FALSE(Near(pulse.Around(1, middle, 1), kBackground));
    EXPECT_TRUE(Near(pulse.Around(static_cast<float>(pulse.width()) / 2, middle), kBackground));
    EXPECT_EQ(app.haptics()->impactCount(), 1);

    // Twelve frames of 1/60 second are 0.2 seconds, after which the flash has to be over.
    for (int i = 0; i < 12; ++i) app.RunFrame();
    const Picture after = Shoot(app, "sdl_pulse_after.png");
    EXPECT_TRUE(Near(after.Around(1, middle, 1), kBackground));
}

// Runs the complete entry point with a world of its own and checks three things: the number and
// length of the frames, the screenshot, and that the world is afterwards as it was before.
TEST(SdlBackend, RunsTheAskedFramesWritesTheScreenshotAndGivesTheWorldBack) {
    sdltest::KeepGlDriverLoaded();
    engine::World world;
    Node* node = world.CreateNode("Camera");
    node->SetPosition({0, 0, -10});
    auto* camera = node->AddComponent<engine::Camera>();
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = kMagenta;
    bool oldRenderRan = false;
    // A render hook that the world had before the run. It must stay silent while the backend draws
    // and work again afterwards.
    world.hooks().render = [&oldRenderRan] { oldRenderRan = true; };

    platform::SdlOptions options;
    options.allowOffscreen = true;
    options.frames = 3;
    options.fixedFrameSeconds = 0.5f;
    options.screenshotPath = sdltest::ScreenshotFolder() / "sdl_entry.png";
    // Removes the file of an earlier run, so that the picture loaded below can only come from this
    // one.
    std::filesystem::remove(options.screenshotPath);
    int hookCalls = 0;
    EXPECT_EQ(platform::RunSdl(world, options, [&hookCalls] { ++hookCalls; }), platform::kSdlOk);

    EXPECT_EQ(hookCalls, 3);
    EXPECT_EQ(world.time().frameCount, 3);
    // Three frames of half a second each.
    EXPECT_FLOAT_EQ(world.time().unscaledTime, 1.5f);
    const std::optional<Picture> shot = sdltest::LoadPicture(options.screenshotPath);
    ASSERT_TRUE(shot.has_value());
    // No size is set in the options, so these are the default width and height.
    EXPECT_EQ(shot->width(), 540);
    EXPECT_EQ(shot->height(), 960);
    EXPECT_TRUE(Near(shot->Around(270, 480), kMagenta));

    // The services belong to the backend and end with it. Left in the world, they would be
    // pointers to destroyed objects.
    EXPECT_EQ(world.GetService<engine::Input>(), nullptr);
    EXPECT_EQ(world.GetService<engine::AudioBackend>(), nullptr);
    EXPECT_EQ(world.GetService<engine::Haptics>(), nullptr);
    EXPECT_FALSE(oldRenderRan);
    // A step made by the caller after the run reaches the old hook again, which shows that it was
    // put back and not merely dropped.
    world.Step(0.1f);
    EXPECT_TRUE(oldRenderRan);
}

// Offscreen drawing is not allowed in these options, unlike in the test above, so without a
// display the run has to end with its own result code before the first frame.
TEST(SdlBackend, SaysSoWhenThereIsNoDisplay) {
    sdltest::UseHeadlessDrivers();
    engine::World world;
    platform::SdlOptions options;
    options.frames = 1;
    EXPECT_EQ(platform::RunSdl(world, options), platform::kSdlNoDisplay);
    EXPECT_EQ(world.time().frameCount, 0);
}

}  // namespace
