// The city as a player sees it, drawn in a real window (SDL's offscreen driver): at two city levels its cars and
// passers-by spread along the roads, some wait at a light, and flies buzz in view. The pictures are kept in
// build/screenshots/ (city_level_<k>.png).

#ifdef BREAKSTACK_HAVE_SDL

#include "actors/Fly_Ctrl.h"
#include "actors/Flys_Ctrl.h"
#include "actors/UnitPathFinding_Ctrl.h"
#include "app/GameHost.h"
#include "city/CityMode_Manager.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "flow/GameManager.h"
#include "platform/sdl/SdlApp.h"
#include "player/ProfileJson.h"
#include "tests/app/AppTestSupport.h"
#include "tests/sdl/SdlTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;

struct OnScreen {
    int x = 0;
    int y = 0;  // from the top
};

// Where the city camera shows `world` in the 540 x 960 picture; nothing when it is off the picture or behind.
std::optional<OnScreen> Project(const engine::Camera& camera, const engine::Vector3& world, int width, int height) {
    const engine::Vector3 viewport = camera.WorldToViewportPoint(world);
    if (viewport.z <= 0 || viewport.x < 0.02f || viewport.x > 0.98f || viewport.y < 0.02f || viewport.y > 0.98f)
        return std::nullopt;
    return OnScreen{static_cast<int>(viewport.x * static_cast<float>(width)),
                    static_cast<int>((1 - viewport.y) * static_cast<float>(height))};
}

// How many pixels of the square of `radius` around `at` differ clearly between the two pictures.
int Changed(const apptest::Picture& a, const apptest::Picture& b, OnScreen at, int radius) {
    const std::vector<unsigned char> left = a.Region(at.x - radius, at.y - radius, at.x + radius, at.y + radius);
    const std::vector<unsigned char> right = b.Region(at.x - radius, at.y - radius, at.x + radius, at.y + radius);
    int changed = 0;
    for (std::size_t i = 0; i + 2 < left.size() && i + 2 < right.size(); i += 3) {
        const int difference =
            std::abs(left[i] - right[i]) + std::abs(left[i + 1] - right[i + 1]) + std::abs(left[i + 2] - right[i + 2]);
        if (difference > 45) ++changed;
    }
    return changed;
}

class CityScreenshot : public testing::TestWithParam<int> {};

TEST_P(CityScreenshot, ShowsTheTrafficOnTheRoadsAUnitAtALightAndFlies) {
    const int level = GetParam();
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("breakstack_city_" + std::to_string(getpid()) + "_" + std::to_string(level));
    std::filesystem::remove_all(data);
    sdltest::KeepGlDriverLoaded();

    GameHost host({data, 5});
    host.Open();
    UserData profile;
    profile.gameLevel = 3;
    profile.cityLevel = level;
    host.store().SetString("userData", ProfileJson::Write(profile));
    platform::SdlOptions options;
    options.allowOffscreen = true;
    options.fixedFrameSeconds = kFrame;
    options.maxFramesPerSecond = 0;
    options.vsync = false;
    options.developerPanel = false;
    platform::SdlApp app(host.world(), options);
    ASSERT_EQ(app.Open(), platform::SdlApp::OpenResult::Ok);
    ASSERT_TRUE(host.StartUp());
    app.RunFrame();
    ASSERT_NE(GameManager::instance, nullptr);
    GameManager::instance->ChangeToCityScene(false);
    CityMode_Manager& city = *CityMode_Manager::instance;
    ASSERT_NE(city.main_Camara, nullptr);

    std::vector<UnitPathFinding_Ctrl*> units;
    city.currentScene->GetComponentsInChildren(units);
    ASSERT_GE(units.size(), 4u);
    // Past the black fade, on until somebody stands at a light.
    for (int frame = 0; frame < 60 * 3; ++frame) app.RunFrame();
    bool waiting = false;
    for (int frame = 0; frame < 60 * 20 && !waiting; ++frame) {
        app.RunFrame();
        for (const UnitPathFinding_Ctrl* unit : units) waiting = waiting || !unit->canMove;
    }
    EXPECT_TRUE(waiting) << "nobody stood at a light in 20 s";

    const std::filesystem::path shot = apptest::ScreenshotDir() / ("city_level_" + std::to_string(level) + ".png");
    ASSERT_TRUE(app.SaveScreenshot(shot));
    const apptest::Picture with = apptest::Load(shot);
    ASSERT_GT(with.width, 0);

    // The same moment without the traffic and the flies: what changes is where they were drawn.
    const engine::Camera& camera = *city.main_Camara;
    std::vector<OnScreen> unitSpots;
    std::vector<engine::Node*> hidden;
    for (UnitPathFinding_Ctrl* unit : units) {
        if (auto spot =
                Project(camera, unit->node()->position() + engine::Vector3(0, 0.2f, 0), with.width, with.height))
            unitSpots.push_back(*spot);
        hidden.push_back(unit->node());
    }
    std::vector<OnScreen> flySpots;
    std::vector<Flys_Ctrl*> swarms;
    city.currentScene->GetComponentsInChildren(swarms);
    for (const Flys_Ctrl* swarm : swarms) {
        for (Fly_Ctrl* fly : swarm->Flys) {
            if (!fly->node()->activeSelf()) continue;
            if (auto spot = Project(camera, fly->node()->position(), with.width, with.height))
                flySpots.push_back(*spot);
            hidden.push_back(fly->node());
        }
    }
    for (engine::Node* node : hidden) node->SetActive(false);
    const std::filesystem::path bare = apptest::ScreenshotDir() / ("city_level_" + std::to_string(level) + "_bare.png");
    ASSERT_TRUE(app.SaveScreenshot(bare));
    const apptest::Picture without = apptest::Load(bare);

    int unitsSeen = 0;
    for (const OnScreen& spot : unitSpots) unitsSeen += Changed(with, without, spot, 6) >= 4 ? 1 : 0;
    int fliesSeen = 0;
    for (const OnScreen& spot : flySpots) fliesSeen += Changed(with, without, spot, 4) >= 1 ? 1 : 0;
    EXPECT_GE(unitSpots.size(), units.size() / 2) << "most units stand in the view";
    EXPECT_GE(unitsSeen, static_cast<int>(unitSpots.size()) * 2 / 3) << "units drawn";
    EXPECT_GE(fliesSeen, 1) << "no fly seen among " << flySpots.size();
    std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(TwoLevels, CityScreenshot, testing::Values(1, 4));

}  // namespace

#endif
