// The city's camera rig through the shipped main scene: drags through the engine's touch input turn and zoom it
// within its limits, ignored touches, and the glides of a level-up in real time.

#include "tests/city/CityWorld.h"

#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include <cmath>

namespace city_test {
namespace {

// Brings the angle into [0, 360) so that equal directions compare equal. fmod keeps the sign of
// its input, so -90 stays -90 there and becomes 270 in the return.
float Yaw(const CityCamera_Ctrl& rig) {
    const float yaw = std::fmod(rig.node()->localEulerAngles().y, 360.0f);
    return yaw < 0 ? yaw + 360 : yaw;
}

TEST(CityCamera, ARigStartsAtItsYawAndOpensAtItsRestOrbit) {
    CityWorld w(Player(0, 0));
    CityCamera_Ctrl& rig = *w.rig;
    EXPECT_NEAR(Yaw(rig), std::fmod(rig.initRotateX + 360, 360.0f), 1e-3f);
    const float tilt = rig.node()->localEulerAngles().x;
    w.Press("GameManager", "ChangeToCityScene");
    // The turn of the rest orbit; the zoom follows the fighter, who stands on the ground on the menu.
    EXPECT_FLOAT_EQ(rig.vectorProgress.x, w.city->initPos.x);
    EXPECT_FLOAT_EQ(rig.vectorProgress.y, 0);
    EXPECT_EQ(rig.initVectorProgres, rig.vectorProgress);
    EXPECT_NEAR(rig.node()->localEulerAngles().x, tilt, 1e-3f);
    EXPECT_FLOAT_EQ(rig.mainCamera->node()->localPosition().z, -26) << "the rig's nearest distance, unzoomed";
}

TEST(CityCamera, DragsTurnTheViewAndZoomWithinItsRange) {
    CityWorld w(Player(0, 0));
    CityCamera_Ctrl& rig = *w.rig;
    w.Press("GameManager", "ChangeToCityScene");
    const engine::Vector2 at = w.FreePoint();

    // 500 pixels to the right turn the view by 0.5 x xSpeed degrees.
    const float turn = rig.vectorProgress.x;
    w.Drag(at, {500, 0});
    EXPECT_NEAR(rig.vectorProgress.x, turn + 0.5f, 1e-4f);
    EXPECT_NEAR(Yaw(rig), std::fmod((turn + 0.5f) * rig.xSpeed + 360, 360.0f), 1e-2f);
    EXPECT_FLOAT_EQ(rig.vectorProgress.y, 0);

    // Down zooms out, up zooms in, never past [0, 1]; the camera slides and the shadows reach with it. The
    // shipped rig slides from z = -26 unzoomed to -70 at full zoom: at 0.3, -26 - 0.3 x 44 = -39.2; the shadows
    // reach (zoom + 0.1) x 350: 140 at 0.3.
    struct Step {
        float pixels;
        float zoom;
        float z;
        float shadows;
    };
    for (const Step& step : {Step{-300, 0.3f, -39.2f, 140}, Step{-1200, 1, -70, 385}, Step{400, 0.6f, -52.4f, 245},
                             Step{1500, 0, -26, 35}}) {
        SCOPED_TRACE(step.pixels);
        w.Drag(at, {0, step.pixels});
        EXPECT_NEAR(rig.vectorProgress.y, step.zoom, 1e-4f);
        EXPECT_NEAR(rig.mainCamera->node()->localPosition().z, step.z, 1e-3f);
        EXPECT_NEAR(engine::RenderSettings::Of(&w.world())->shadowDistance, step.shadows, 1e-2f);
    }
}

TEST(CityCamera, TheScreenFadesOutWhileDraggingAndBackAfter) {
    CityWorld w(Player(0, 0));
    w.Press("GameManager", "ChangeToCityScene");
    auto* button = w.ui().ElementAs<engine::Button>("City_Panel", "Uplevel_Button");
    ASSERT_NE(button, nullptr);
    const engine::Vector2 at = w.FreePoint();
    // The touch is scheduled for the coming frame and takes effect during the steps below. Holding
    // the finger still is enough to fade the screen.
    w.input.TouchDown(w.input.currentFrame() + 1, 0, at);
    w.Step(20);
    // The button must stop taking touches as well as turn invisible, or it could still be pressed
    // while it cannot be seen.
    EXPECT_FALSE(button->image()->raycastTarget);
    EXPECT_FLOAT_EQ(button->image()->color.a, 0);
    w.input.TouchUp(w.input.currentFrame() + 1, 0, at);
    w.Step(20);
    EXPECT_TRUE(button->image()->raycastTarget);
    EXPECT_EQ(button->image()->color, engine::Color::White());
    EXPECT_TRUE(w.Shown("City_Panel", "Menu_Button"));
}

struct IgnoredCase {
    const char* name;
    int index;
    bool touchActive;
    bool cityOpen;
};

TEST(CityCamera, IgnoredTouchesMoveNothing) {
    for (const IgnoredCase& c :
         {IgnoredCase{"a third finger", 2, true, true}, IgnoredCase{"buildings still growing", 0, false, true},
          IgnoredCase{"the city left for the menu", 0, true, false}}) {
        SCOPED_TRACE(c.name);
        CityWorld w(Player(0, 0));
        CityMode_Manager& city = *w.city;
        w.Press("GameManager", "ChangeToCityScene");
        if (!c.cityOpen) w.Press("CityMode_Manager", "ReturnToMenu");
        city.touchActive = c.touchActive;
        const engine::Vector3 orbit = w.rig->vectorProgress;
        city.OnTouched(c.index, TouchBaseType::TouchBegan, {100, 100, 0}, 0);
        city.OnTouched(c.index, TouchBaseType::TouchMove, {600, -400, 0}, 0);
        city.OnTouched(c.index, TouchBaseType::TouchFinished, {600, -400, 0}, 0);
        EXPECT_EQ(w.rig->vectorProgress, orbit);
        EXPECT_FALSE(w.Shown("City_Panel", "CityScrollHelp"));
    }
}

TEST(CityCamera, GlidesStartFromTheTurnModuloOneAndRunInRealTime) {
    CityWorld w(Player(0, 0));
    CityCamera_Ctrl& rig = *w.rig;
    rig.SetX(2.25f);
    rig.SetY(0.5f);
    w.world().SetTimeScale(0);
    // The arguments are the seconds, the target zoom and the target turn, in that order. The rest
    // orbit takes the target at once, while the view is still gliding.
    rig.MovePerformance(1, 0.9f, -0.25f);
    EXPECT_EQ(rig.initVectorProgres, engine::Vector3(-0.25f, 0.9f, 0));
    w.StepSeconds(0.5f);
    // The turn 2.25 is first reduced to 0.25, so halfway to -0.25 it is at 0; without the
    // reduction it would be at 1. The zoom is halfway from 0.5 to 0.9. The tolerance allows for
    // the glide moving in whole frames.
    EXPECT_NEAR(rig.vectorProgress.x, 0.0f, 0.02f);
    EXPECT_NEAR(rig.vectorProgress.y, 0.7f, 0.02f);
    // Makes 1.05 s in total, past the end of the glide, so the targets must be reached and held.
    w.StepSeconds(0.55f);
    EXPECT_FLOAT_EQ(rig.vectorProgress.x, -0.25f);
    EXPECT_FLOAT_EQ(rig.vectorProgress.y, 0.9f);
    w.world().SetTimeScale(1);
}

}  // namespace
}  // namespace city_test
