// The game's developer panel drawn in a real Dear ImGui context without a window or GL: which actions it offers,
// that its buttons run them, and that they are in reach at the overlay's first size.

#ifdef BREAKSTACK_HAVE_SDL

#include "app/DevGamePanel.h"
#include "devtools/DeveloperActions.h"
#include "flow/GameManager.h"
#include "player/User_Ctrl.h"
#include "tests/app/PanelFrames.h"
#include "tests/support/GameFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <memory>
#include <string_view>

namespace {

using apptest::kDisplay;

// The game panel's frames, and a click on the button the last frame drew for `label`.
class PanelFrames : public apptest::PanelFrames {
public:
    PanelFrames() : apptest::PanelFrames("Game", &DevGamePanel::Draw) {}

    // The rectangle is the one the panel kept from its last drawing, so a frame must have been
    // drawn first. A failed assertion leaves only this helper: the test goes on without the click.
    void Click(engine::World& world, std::string_view label) {
        const std::optional<DevGamePanel::ButtonRect> rect = DevGamePanel::LastButtonRect(label);
        ASSERT_TRUE(rect) << label << " is not offered";
        apptest::PanelFrames::Click(world, rect->minX, rect->minY, rect->maxX, rect->maxY);
    }
};

// The whole button has to fit. Touching the edge still counts as inside, while a button that is
// partly cut off does not.
bool Inside(const DevGamePanel::ButtonRect& button, const ImRect& area) {
    return button.minX >= area.Min.x && button.maxX <= area.Max.x && button.minY >= area.Min.y &&
           button.maxY <= area.Max.y;
}

TEST(DevGamePanel, OffersEveryPossibleActionWithinTheWindowAtItsFirstSize) {
    test::GameFixture game;
    PanelFrames frames;
    frames.Frame(game.world());
    // ImGui carries a window's measurements from one frame into the next, so positions are judged
    // on the second frame, not on the one that creates the window.
    const ImGuiWindow& window = frames.Frame(game.world());
    EXPECT_TRUE(ImRect(ImVec2(0, 0), kDisplay).Contains(window.Rect()));
    for (const DeveloperAction& action : DeveloperActions::All()) {
        const std::optional<DevGamePanel::ButtonRect> button = DevGamePanel::LastButtonRect(action.label);
        ASSERT_TRUE(button) << action.label;
        EXPECT_TRUE(Inside(*button, window.InnerClipRect)) << action.label << " needs scrolling or is cut off";
    }
}

TEST(DevGamePanel, LeavesOutTheActionsOfAMissingPartAndAllWithoutAGame) {
    PanelFrames frames;
    {
        test::GameFixture::Options options;
        options.loadInterface = false;
        test::GameFixture game(options);
        frames.Frame(game.world());
        // The check runs both ways: an action that needs the interface must be absent, and every
        // other one must still be there.
        for (const DeveloperAction& action : DeveloperActions::All())
            EXPECT_EQ(DevGamePanel::LastButtonRect(action.label).has_value(), !action.needs.ui) << action.label;
    }
    // The block above has ended its game, so no manager is left. The same frames object draws on,
    // which shows that rectangles of the earlier game are not reported again.
    ASSERT_EQ(GameManager::instance, nullptr);
    test::TestWorld empty(1.0f / 60);
    frames.Frame(empty.world());
    for (const DeveloperAction& action : DeveloperActions::All())
        EXPECT_FALSE(DevGamePanel::LastButtonRect(action.label)) << action.label;
}

TEST(DevGamePanel, InALevelAClickRunsTheActionUnderThePointer) {
    test::GameFixture game;
    game.game->StartGame();
    game.Step(2);
    ASSERT_EQ(game.game->gameState, GameState::Gaming);
    PanelFrames frames;
    const int money = game.user->userData.money;
    // Two frames without a click: drawing the buttons must not run their actions.
    frames.Frame(game.world());
    frames.Frame(game.world());
    EXPECT_EQ(game.user->userData.money, money);

    frames.Click(game.world(), "+100 money");
    EXPECT_EQ(game.user->userData.money, money + 100);
    EXPECT_FALSE(game.game->isGameFinish);

    // Losing comes last because it finishes the level, which the money click had to leave running.
    frames.Click(game.world(), "Lose level");
    EXPECT_TRUE(game.game->isGameFinish);
}

}  // namespace

#endif
