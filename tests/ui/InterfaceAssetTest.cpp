#include "app/RegisterGameComponents.h"
#include "engine/core/Debug.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

// The shipped interface root: every panel loads, every table fragment applies, and nothing is reported missing.
TEST(ShippedInterface, LoadsEveryPanelAndTableWithoutAWarning) {
    RegisterGameComponents();
    engine::Debug::Capture capture;
    {
        engine::World world;
        engine::SceneLoader loader(world);
        engine::Node* root = loader.Load("ui/Interface", nullptr);
        ASSERT_NE(root, nullptr);
        ASSERT_NE(UiManager::instance, nullptr);
        // The screens that switch; the counters and the popups stay above them and are not screens.
        for (const char* panel : {"Game_Panel", "Top_Panel", "Menu_Panel", "City_Panel", "Settlement_Panel"}) {
            EXPECT_NE(UiManager::instance->Element("Panel", panel), nullptr) << panel;
        }
        EXPECT_NE(UiManager::instance->Element("Public_Panel", "Money_Case"), nullptr);
        EXPECT_NE(UiManager::instance->Element("Popup_Panel", "Option_Case"), nullptr);
    }
    for (const auto& line : capture.Lines()) {
        EXPECT_EQ(line.level, engine::Debug::Level::Info) << line.text;
    }
}
