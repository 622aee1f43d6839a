// The revive card's countdown as the window draws it, from the shipped settlement panel.

#include "tests/sdl/SdlTestSupport.h"

#include "app/RegisterGameComponents.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/Public_Ctrl.h"
#include "platform/sdl/SdlApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The ring picture's hole: its inner edge lies at 45 of the picture's 64-pixel radius.
constexpr float kHoleShare = 45.0f / 64.0f;

struct Ink {
    int pixels = 0;
    int outsideTheHole = 0;
    int outsideTheRing = 0;
};

// The card's nearest other white (the revive button's label) lies further from the ring than this share of it.
constexpr float kMarginShare = 0.12f;

// The number's white pixels on and about the ring: how many lie outside its hole and outside its rectangle.
Ink InkAround(const sdltest::Picture& shot, const engine::Rect& ring) {
    Ink ink;
    const engine::Vector2 centre = ring.center();
    const float hole = ring.width() * 0.5f * kHoleShare;
    const float margin = ring.width() * kMarginShare;
    const int bottom = static_cast<int>(ring.min.y - margin);
    const int left = static_cast<int>(ring.min.x - margin);
    const float top = ring.max().y + margin;
    const float right = ring.max().x + margin;
    for (int y = bottom; static_cast<float>(y) < top; ++y) {
        for (int x = left; static_cast<float>(x) < right; ++x) {
            if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) continue;
            const std::uint8_t* p = &shot.image.rgba[(static_cast<std::size_t>(y) * shot.width() + x) * 4];
            if (p[0] < 240 || p[1] < 240 || p[2] < 240) continue;
            ++ink.pixels;
            const engine::Vector2 at(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            if (glm::distance(at, centre) > hole) ++ink.outsideTheHole;
            if (!ring.Contains(at)) ++ink.outsideTheRing;
        }
    }
    return ink;
}

class ReviveCountdown : public testing::TestWithParam<std::string> {};

// The countdown beats between 192 and 320 pixels per em: even "10" at the top of a beat stays inside the ring.
TEST_P(ReviveCountdown, TheNumberStaysInsideTheHeartRingAtTheTopOfABeat) {
    sdltest::KeepGlDriverLoaded();
    RegisterGameComponents();
    engine::World world;
    world.CreateNode("Main Camera")->AddComponent<engine::Camera>();
    engine::Node* canvas = world.CreateNode("Canvas");
    canvas->SetActive(false);
    canvas->AddComponent<engine::CanvasScaler>();
    canvas->AddComponent<engine::Canvas>();
    engine::SceneLoader loader(world);
    engine::Node* panel = loader.Load("ui/panels/Settlement_Panel", canvas);
    ASSERT_NE(panel, nullptr);
    panel->SetActive(true);
    engine::Node* revive = Public_Ctrl::GetChild(panel, "Revive_Case");
    ASSERT_NE(revive, nullptr);
    revive->SetActive(true);
    auto* number = Public_Ctrl::GetChild<engine::Text>(revive, "CountDown_Text");
    auto* ring = Public_Ctrl::GetChild<engine::Image>(revive, "CountDown_Case");
    ASSERT_NE(number, nullptr);
    ASSERT_NE(ring, nullptr);
    number->fontSize = 320;
    number->text = GetParam();
    canvas->SetActive(true);

    platform::SdlOptions options = sdltest::OffscreenOptions();
    options.fixedFrameSeconds = 1.0f / 60.0f;
    platform::SdlApp app(world, options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    for (int i = 0; i < 2; ++i) app.RunFrame();
    const std::filesystem::path file = sdltest::ScreenshotFolder() / ("revive_countdown_" + GetParam() + ".png");
    ASSERT_TRUE(app.SaveScreenshot(file));
    const std::optional<sdltest::Picture> shot = sdltest::LoadPicture(file);
    ASSERT_TRUE(shot.has_value());

    const Ink ink = InkAround(*shot, ring->rectTransform()->ScreenRect());
    EXPECT_GT(ink.pixels, 200) << "the number is drawn";
    EXPECT_EQ(ink.outsideTheRing, 0);
    EXPECT_EQ(ink.outsideTheHole, 0) << "the number spills over the ring";
}

INSTANTIATE_TEST_SUITE_P(Numbers, ReviveCountdown, testing::Values("10", "8", "0"));

}  // namespace
