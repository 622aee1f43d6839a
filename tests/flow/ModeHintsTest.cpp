// The first-time hints of the modes whose input differs, through the shipped main scene.

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "tests/flow/MainScene.h"
#include "ui/ModeHints.h"

namespace {

constexpr int kSecond = 64;

const engine::Text* HintLine(MainScene& main) {
    return main.ui() ? main.ui()->ChildAs<engine::Text>("Game_Panel", "ModeHint_Case", "ModeHint_Text") : nullptr;
}

}  // namespace

TEST(ModeHints, ANewModeShowsItsLineOnceAndTheChopNone) {
    struct Case {
        const char* mode;
        const char* line;  // the English text, empty for a mode without a hint
    };
    const Case cases[] = {
        {"Mode_2", "Drag back and let go to strike\nA longer drag hits harder"},
        {"Mode_1", "Tap as a stack swings in front\nYour chop breaks every stack it hits"},
        {"Mode_1_1", "Tap as a stack swings in front\nA chop that hits nothing loses"},
        {"Mode_0_1", "Chop then head-butt then kick\nTap inside the blue band"},
        {"Mode_0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MainScene main(Returning(5, {ShippedRowOf(c.mode)}));
        ASSERT_NE(ModeHints::instance, nullptr);
        const std::string key = ModeHints::KeyOf(c.mode);
        main.Press("StartGame");
        const bool hinted = *c.line != '\0';
        EXPECT_EQ(main.Shown("Game_Panel", "ModeHint_Case"), hinted);
        EXPECT_EQ(main.saves().Read(key).status,
                  hinted ? engine::KeyValueStore::ReadStatus::Found : engine::KeyValueStore::ReadStatus::Absent);
        // The profile's own record keeps its form: nothing of the hints goes into it.
        EXPECT_EQ(main.saves().Read("userData").value.find("hint"), std::string::npos);
        if (!hinted) continue;
        ASSERT_NE(HintLine(main), nullptr);
        EXPECT_EQ(HintLine(main)->text, c.line);

        // Touches pass through it to the game.
        main.Step();
        engine::Node* hint = main.ui()->Element("Game_Panel", "ModeHint_Case");
        const engine::Vector2 centre = hint->GetComponent<engine::RectTransform>()->ScreenRect().center();
        const engine::Graphic* under = main.world().GetService<engine::EventSystem>()->Raycast(centre);
        EXPECT_TRUE(!under || !under->node()->IsChildOf(*hint)) << "the hint takes touches";

        // It fades in, stays and goes after a few seconds.
        const float shown = HintLine(main)->color.a;
        main.Step(kSecond);
        EXPECT_GT(HintLine(main)->color.a, shown);
        main.Step(static_cast<int>(ModeHints::kShowSeconds * kSecond));
        EXPECT_FALSE(main.Shown("Game_Panel", "ModeHint_Case"));

        // A level of the mode started again shows nothing.
        ModeHints::instance->OnLevelStart(c.mode);
        EXPECT_FALSE(main.Shown("Game_Panel", "ModeHint_Case"));
    }
}

TEST(ModeHints, AProfileThatHasSeenTheHintIsNotShownItAgain) {
    MainScene main(Returning(5, {ShippedRowOf("Mode_2")}));
    ASSERT_TRUE(main.saves().SetString(ModeHints::KeyOf("Mode_2"), "1"));
    main.Press("StartGame");
    main.Step();
    EXPECT_FALSE(main.Shown("Game_Panel", "ModeHint_Case"));
}
