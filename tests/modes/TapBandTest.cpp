/*
 * Plays a fresh chop game for each band and checks the answer to one tap while the finger is still
 * down. Every case lays a single band over the whole range from 0 to 1, so the exact moment of the
 * tap doesn't decide which answer is expected. The same bands go to the game and to the dial, and
 * the arcs' resting colour is read before the touch as the baseline for the flash.
 */
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/modes/ChopTestSupport.h"
#include "ui/Localization_Ctrl.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mode_test::ChopGame;

// A tap is answered within 100 ms: six frames at 60 frames a second.
constexpr int kAnswerFrames = 6;

struct Case {
    std::vector<ProgressPack> bands;
    std::string word;
    // Key handed to ui.Colour to get the arcs' resting colour.
    std::string arcColour;
    std::string clip;
};

}  // namespace

// Each tap shows its band's word over the dial, flashes the band's arcs and plays the band's own sound at once;
// the strike itself goes on as without it.
TEST(TapBand, EachTapShowsItsBandsWordFlashesItsArcsAndPlaysItsSoundWithinSixFrames) {
    const std::vector<Case> cases = {
        {{{"perfect", 0, 1}}, "Perfect!", "blue", "tap_Perfect"},
        {{{"good", 0, 1}}, "Good", "green", "tap_Good"},
        {{{"fail", 0, 1}}, "Miss", "red", "tap_Miss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        ChopGame game;
        auto* words = game.fixture.world().root()->CreateChild("Localization")->AddComponent<Localization_Ctrl>();
        // The expected words are English, so the language is set before the game starts.
        words->_language = LanguageType::English;
        ASSERT_NO_FATAL_FAILURE(game.Start());
        ASSERT_NO_FATAL_FAILURE(game.ChargePastLock());
        game.SetBands(c.bands);
        UiManager& ui = *game.fixture.ui;
        ui.RefreshForceProgress(100, c.bands, false);
        auto* word = ui.ChildAs<engine::Text>("Game_Panel", "Force_Progress", "TapBand_Text");
        ASSERT_NE(word, nullptr);
        EXPECT_FALSE(word->node()->activeInHierarchy()) << "no word before the tap";
        const engine::Color rest = ui.Colour(c.arcColour);
        const auto arcFlashes = [&] {
            engine::Node* arcCase = ui.Child("Game_Panel", "Force_Progress", "Progress_Image")->parent();
            for (int i = 0; i < arcCase->childCount(); ++i) {
                const auto* arc = arcCase->GetChild(i)->GetComponent<engine::Image>();
                // Hidden arcs don't count, nor does one that merely darkens: the colour must
                // differ from rest and have more green.
                if (arcCase->GetChild(i)->activeSelf() && arc && arc->color != rest && arc->color.g > rest.g)
                    return true;
            }
            return false;
        };
        const auto played = [&](int sinceFrame) {
            for (const auto& start : game.fixture.audio().started()) {
                if (start.frame >= sinceFrame && start.clip == c.clip) return true;
            }
            return false;
        };

        // Sounds from before the tap must not count: with frame() at 200, only starts from frame
        // 201 on do.
        const int tapFrame = game.fixture.frame() + 1;
        game.fixture.TouchDown();
        bool shown = false;
        bool flashed = false;
        bool heard = false;
        for (int i = 0; i < kAnswerFrames && !(shown && flashed && heard); ++i) {
            game.fixture.Step();
            // Each sign stays set once seen, so the three may come on different frames.
            shown = shown || (word->node()->activeInHierarchy() && word->text == c.word);
            flashed = flashed || arcFlashes();
            heard = heard || played(tapFrame);
        }
        // Released only after the loop, so the answer has to come from the press.
        game.fixture.TouchUp();
        EXPECT_TRUE(shown) << "the word reads \"" << word->text << "\"";
        EXPECT_TRUE(flashed);
        EXPECT_TRUE(heard);
        EXPECT_TRUE(game.fixture.fighter->isAttacking) << "the strike goes on";

        // The word goes within a second.
        game.fixture.StepSeconds(1);
        EXPECT_FALSE(word->node()->activeInHierarchy());
    }
}
