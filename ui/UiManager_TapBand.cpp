// The word, the flash and the sound that tell the player which band a tap landed in.

#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Public_Ctrl.h"
#include "ui/InterfaceSounds.h"
#include "ui/Localization_Ctrl.h"
#include "ui/UiManager.h"
#include "ui/UiTweens.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

struct TapBand {
    std::string_view band;    // the judged state
    std::string_view arcs;    // the arcs it flashes, by their colour
    std::string_view textId;  // its word in the localization table
    std::string_view clip;    // its sound in the "interface" voice group
};
// A tap outside every band ("none") is a miss, as is one in a "fail" band.
constexpr std::array kTapBands = {
    TapBand{"perfect", "blue", "Tap_Perfect", "tap_Perfect"},
    TapBand{"good", "green", "Tap_Good", "tap_Good"},
    TapBand{"fail", "red", "Tap_Miss", "tap_Miss"},
};

const TapBand& BandOf(std::string_view state) {
    for (const TapBand& band : kTapBands) {
        if (band.band == state) return band;
    }
    return kTapBands.back();
}

// The word shows at once, pops and fades over this long, in real time so that a slowed game keeps it short.
constexpr float kWordSeconds = 0.6f;
constexpr float kFlashSeconds = 0.3f;
constexpr float kPop = 0.35f;

}  // namespace

void UiManager::ShowTapBand(std::string_view state) {
    const TapBand& band = BandOf(state);
    const engine::Color colour = Colour(band.arcs);
    Public_Ctrl* tasks = Public_Ctrl::Instance;

    // The word, in the band's colour.
    if (auto* word = ChildAs<engine::Text>("Game_Panel", "Force_Progress", "TapBand_Text")) {
        const std::optional<std::string> text =
            Localization_Ctrl::instance ? Localization_Ctrl::instance->GetText(band.textId) : std::nullopt;
        word->text = text.value_or(std::string());
        word->color = colour;
        engine::Node* node = word->node();
        node->SetActive(true);
        if (tasks) {
            tasks->KeepTimeDoing(
                kWordSeconds, 2, "TapBandWord",
                [word, node, colour](float r) {
                    const float p = ui_tweens::Progress(r, kWordSeconds);
                    const float size = 1 + kPop * (1 - p) * (1 - p);
                    node->SetLocalScale(engine::Vector3(size, size, 1));
                    word->color = engine::Color{colour.r, colour.g, colour.b, colour.a * (1 - p * p)};
                },
                [node] {
                    node->SetLocalScale(engine::Vector3(1, 1, 1));
                    node->SetActive(false);
                });
        }
    }

    // The arcs of the band flash white and settle back to their colour.
    std::vector<engine::Graphic*> arcs;
    if (engine::Node* arc = Child("Game_Panel", "Force_Progress", "Progress_Image"); arc && arc->parent()) {
        engine::Node* arcCase = arc->parent();
        for (int i = 0; i < arcCase->childCount(); ++i) {
            engine::Node* sibling = arcCase->GetChild(i);
            auto* graphic = sibling->GetComponent<engine::Graphic>();
            if (sibling->activeSelf() && graphic && graphic->color == colour) arcs.push_back(graphic);
        }
    }
    if (tasks && !arcs.empty()) {
        tasks->KeepTimeDoing(kFlashSeconds, 2, "TapBandFlash", [arcs, colour](float r) {
            const float p = ui_tweens::Progress(r, kFlashSeconds);
            for (engine::Graphic* arc : arcs) arc->color = engine::Lerp(engine::Color::White(), colour, p);
        });
    }

    interface_sounds::Play(band.clip);
}
