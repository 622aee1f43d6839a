// The back-end panel of the shipped main scene driven through the developer overlay's window, in a real Dear
// ImGui context without a window or GL: typing a level and setting it makes the next level played the row of
// that level, of every mode of the shipped level table; the step buttons, the money field and the reset.

#ifdef BREAKSTACK_HAVE_SDL

#include "app/DevBackEndPanel.h"
#include "devtools/BackEnd_Ctrl.h"
#include "flow/GameManager.h"
#include "levels/LevelDataConfig.h"
#include "modes/Mode_Base.h"
#include "tests/app/PanelFrames.h"
#include "tests/city/CityWorld.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <map>
#include <string>
#include <string_view>

namespace {

using city_test::CityWorld;

class BackEndFrames : public apptest::PanelFrames {
public:
    BackEndFrames() : apptest::PanelFrames("Back end", &DevBackEndPanel::Draw) {}

    void Click(engine::World& world, std::string_view label) {
        const std::optional<DevBackEndPanel::Rect> rect = DevBackEndPanel::LastRect(label);
        ASSERT_TRUE(rect) << label << " is not drawn";
        apptest::PanelFrames::Click(world, rect->minX, rect->minY, rect->maxX, rect->maxY);
    }

    // Clicks into the field (which selects its text) and types over it.
    void Enter(engine::World& world, std::string_view field, const std::string& text) {
        Click(world, field);
        Type(world, text);
        Frame(world);
    }
};

UserData Returning() {
    UserData data;
    data.gameLevel = 3;
    data.money = 100;
    data.experience = 40;
    return data;
}

BackEnd_Ctrl& Panel(CityWorld& w) { return *w.world().root()->GetComponentInChildren<BackEnd_Ctrl>(true); }

TEST(DevBackEndPanel, EveryControlIsInReachAtTheOverlaysFirstSize) {
    CityWorld w(Returning());
    BackEndFrames frames;
    frames.Frame(w.world());
    const ImGuiWindow& window = frames.Frame(w.world());
    for (std::string_view label :
         {DevBackEndPanel::kLevelField, DevBackEndPanel::kLevelDown, DevBackEndPanel::kLevelUp,
          DevBackEndPanel::kSetLevel, DevBackEndPanel::kMoneyField, DevBackEndPanel::kAddMoney,
          DevBackEndPanel::kExperienceField, DevBackEndPanel::kAddExperience, DevBackEndPanel::kReset}) {
        const std::optional<DevBackEndPanel::Rect> rect = DevBackEndPanel::LastRect(label);
        ASSERT_TRUE(rect) << label;
        EXPECT_TRUE(window.InnerClipRect.Contains(ImRect(rect->minX, rect->minY, rect->maxX, rect->maxY))) << label;
    }
    // The field shows the level being played, counted from 1.
    EXPECT_EQ(Panel(w).levelNumb_Ctrl->inputField->text(), "4");
}

TEST(DevBackEndPanel, TheLevelSetInThePanelIsPlayedNextInTheModeOfItsRow) {
    CityWorld w(Returning());
    const std::vector<LevelData>& rows = LevelDataConfig::instance->levelDatas;
    // The first row of each mode of the shipped table.
    std::map<std::string, int> firstRow;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        firstRow.emplace(rows[static_cast<std::size_t>(i)].modeName, i);
    ASSERT_GE(firstRow.size(), 5u);
    BackEndFrames frames;
    frames.Frame(w.world());
    for (const auto& [mode, row] : firstRow) {
        SCOPED_TRACE(mode);
        frames.Enter(w.world(), DevBackEndPanel::kLevelField, std::to_string(row + 1));
        EXPECT_EQ(Panel(w).levelNumb_Ctrl->inputField->text(), std::to_string(row + 1));
        frames.Click(w.world(), DevBackEndPanel::kSetLevel);
        EXPECT_EQ(w.profile().gameLevel, row);
        EXPECT_EQ(w.profile().experience, 0);

        w.Press("GameManager", "StartGame");
        w.Step(2);
        ASSERT_NE(w.game().mode, nullptr);
        EXPECT_EQ(w.game().mode->type().name, mode);
        EXPECT_EQ(w.game().gameState, GameState::Gaming);
        w.game().ReturnToMenu();
        w.Step(2);
    }
}

TEST(DevBackEndPanel, TheStepButtonsMoveTheLevelAndTheMoneyFieldPays) {
    CityWorld w(Returning());
    BackEndFrames frames;
    frames.Frame(w.world());
    frames.Click(w.world(), DevBackEndPanel::kLevelUp);
    frames.Click(w.world(), DevBackEndPanel::kLevelUp);
    frames.Click(w.world(), DevBackEndPanel::kLevelDown);
    EXPECT_EQ(Panel(w).levelNumb_Ctrl->inputField->text(), "5");
    frames.Frame(w.world());

    frames.Enter(w.world(), DevBackEndPanel::kMoneyField, "250");
    frames.Click(w.world(), DevBackEndPanel::kAddMoney);
    EXPECT_EQ(w.profile().money, 350);
    EXPECT_EQ(w.Stored().money, 350);
}

TEST(DevBackEndPanel, ResetDeletesTheStoredProfile) {
    CityWorld w(Returning());
    BackEndFrames frames;
    frames.Frame(w.world());
    frames.Click(w.world(), DevBackEndPanel::kReset);
    // The test world cannot reload its scene; the stored profile is gone all the same.
    EXPECT_EQ(w.Stored().gameLevel, UserData{}.gameLevel);
    EXPECT_EQ(w.Stored().money, UserData{}.money);
}

}  // namespace

#endif
