// The burst over the settlement card of a won level, through the shipped main scene.

#include "engine/render/ParticleSystem.h"
#include "engine/ui/UiParticles.h"
#include "tests/flow/MainScene.h"

#include <vector>

namespace {

struct Burst {
    int systems = 0;
    int playing = 0;
    int alive = 0;
    std::vector<engine::ScreenParticle> onScreen;
};

// The particle systems under the win burst, and their particles as the interface draws them.
Burst Look(MainScene& main, engine::Node& burst) {
    Burst seen;
    std::vector<engine::ParticleSystem*> systems;
    burst.GetComponentsInChildren(systems, true);
    const auto* canvas = main.ui()->node()->GetComponent<engine::Canvas>();
    for (const engine::ParticleSystem* system : systems) {
        ++seen.systems;
        if (system->isPlaying()) ++seen.playing;
        seen.alive += system->particleCount();
        if (canvas && system->isActiveAndEnabled())
            engine::PlaceParticlesOnScreen(*system, engine::ScreenFromWorld(*canvas), seen.onScreen);
    }
    return seen;
}

int InsideTheScreen(const std::vector<engine::ScreenParticle>& particles) {
    int inside = 0;
    for (const engine::ScreenParticle& p : particles) {
        if (p.center.x >= 0 && p.center.x <= 1080 && p.center.y >= 0 && p.center.y <= 1920 && p.size > 4) ++inside;
    }
    return inside;
}

}  // namespace

TEST(WinBurst, AWonLevelBurstsOverTheSettlementCardAndALostOneDoesNot) {
    struct Case {
        const char* label;
        bool win;
    };
    for (const Case c : {Case{"won", true}, Case{"lost", false}}) {
        SCOPED_TRACE(c.label);
        MainScene main(Returning(2));
        ASSERT_TRUE(main.ui());
        engine::Node* burst = main.ui()->Element("Settlement_Panel", "Win_Particle");
        engine::Node* panel = main.ui()->Element("Panel", "Settlement_Panel");
        ASSERT_NE(burst, nullptr) << "the settlement panel has no win burst";
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(burst->IsChildOf(*panel));
        EXPECT_GE(Look(main, *burst).systems, 3);

        main.Press("StartGame");
        if (c.win) {
            ASSERT_TRUE(main.PlayToTheEnd());
        } else {
            ASSERT_TRUE(main.TapInBand("none"));
            ASSERT_TRUE(main.StepUntil([&] { return main.game().isGameFinish; }));
        }
        // Set at the level's end, it waits for the card: nothing bursts while the coins fly.
        EXPECT_EQ(burst->activeSelf(), c.win);
        EXPECT_EQ(Look(main, *burst).alive, 0);
        ASSERT_TRUE(main.StepUntil([&] { return main.Shown("Settlement_Panel", "Settlement_Case"); }));
        main.Step(24);

        const Burst seen = Look(main, *burst);
        if (c.win) {
            EXPECT_TRUE(burst->activeInHierarchy());
            EXPECT_EQ(seen.playing, seen.systems) << "every part of the burst plays as the card shows";
            EXPECT_GE(seen.alive, 100);
            EXPECT_GE(InsideTheScreen(seen.onScreen), 100) << "drawn on the screen";
        } else {
            EXPECT_FALSE(burst->activeInHierarchy());
            EXPECT_EQ(seen.alive, 0);
            EXPECT_TRUE(seen.onScreen.empty());
        }

        // Continuing hides the card and takes the burst off the screen with it.
        main.Press("OnContinue");
        main.Step();
        EXPECT_EQ(Look(main, *burst).alive, 0);
    }
}
