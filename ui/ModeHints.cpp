/*
 * Shows a short hint the first time a level starts in one of the listed modes. Start subscribes to
 * the game manager's level event; OnLevelStart picks the text and consults the key-value store,
 * and Show fades the panel element in and out through a timed task. The stored key keeps a hint
 * from returning.
 */
#include "ui/ModeHints.h"

#include "engine/core/Require.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "foundation/Public_Ctrl.h"
#include "ui/Localization_Ctrl.h"
#include "ui/UiManager.h"
#include "ui/UiTweens.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kCase = "ModeHint_Case";

// The modes a player meets after the chop whose input or rounds work otherwise.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kHints = {{
    {"Mode_0_1", "Hint_Kick"},
    {"Mode_1", "Hint_Carousel"},
    {"Mode_1_1", "Hint_CarouselMiss"},
    {"Mode_2", "Hint_Drag"},
}};

// The share of full opacity at `elapsed` seconds into the hint.
float Opacity(float elapsed) {
    // The lower of two ramps wins: 0 at the start, 0 again at kShowSeconds. If both fades together
    // outlasted the hint, the peak would stay below 1.
    const float in = std::clamp(elapsed / ModeHints::kFadeInSeconds, 0.0f, 1.0f);
    const float out = std::clamp((ModeHints::kShowSeconds - elapsed) / ModeHints::kFadeOutSeconds, 0.0f, 1.0f);
    return std::min(in, out);
}

}  // namespace

// Matches whole names, so "Mode_1" and "Mode_1_1" get different hints. An empty result means the
// mode has none.
std::string_view ModeHints::HintOf(std::string_view mode) {
    for (const auto& [name, id] : kHints) {
        if (name == mode) return id;
    }
    return {};
}

std::string ModeHints::KeyOf(std::string_view mode) { return "hintShown." + std::string(mode); }

void ModeHints::Awake() { instance = this; }

void ModeHints::OnDestroy() {
    // Leaves the pointer alone if another instance has taken it over.
    if (instance == this) instance = nullptr;
}

void ModeHints::Start() {
    GameManager* game = GameManager::instance;
    REQUIRE_OR_RETURN(game);
    // Goes through `instance` instead of capturing `this`, since the listener is not removed when
    // the component is destroyed.
    game->levelStartEvent.Add([](const std::string& mode) {
        if (ModeHints* hints = ModeHints::instance) hints->OnLevelStart(mode);
    });
}

void ModeHints::OnLevelStart(const std::string& mode) {
    const std::string_view id = HintOf(mode);
    if (id.empty()) return;
    engine::KeyValueStore* store = world()->GetService<engine::KeyValueStore>();
    REQUIRE_OR_RETURN(store);
    REQUIRE_OR_RETURN(Localization_Ctrl::instance);
    const std::string key = KeyOf(mode);
    // Only a key known to be absent lets the hint through; any other read status suppresses it.
    if (store->Read(key).status != engine::KeyValueStore::ReadStatus::Absent) return;
    const std::optional<std::string> text = Localization_Ctrl::instance->GetText(id);
    REQUIRE_OR_RETURN(text);
    Show(*text);
    store->SetString(key, "1");
}

void ModeHints::Show(const std::string& text) {
    UiManager* ui = UiManager::instance;
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    REQUIRE_OR_RETURN(ui && tasks);
    engine::Node* hint = ui->Element("Game_Panel", kCase);
    REQUIRE_OR_RETURN(hint);
    auto* line = Public_Ctrl::GetChild<engine::Text>(hint, "ModeHint_Text");
    REQUIRE_OR_RETURN(line);
    line->text = text;
    // Authored alphas are recorded once, before the first fade(0); read later, they could be faded
    // values.
    if (graphics.empty()) {
        std::vector<engine::Graphic*> found;
        hint->GetComponentsInChildren(found, true);
        for (engine::Graphic* graphic : found) graphics.emplace_back(graphic, graphic->color.a);
    }
    // Scales the authored alpha: 0.8 at share 0.5 gives 0.4.
    const auto fade = [shown = graphics](float share) {
        for (const auto& [graphic, alpha] : shown) graphic->color.a = alpha * share;
    };
    // Precedes activation so that the hint does not appear at full opacity first.
    fade(0);
    hint->SetActive(true);
    tasks->KeepTimeDoing(
        kShowSeconds, TaskTime::Real, "ModeHint", [fade](float remaining) { fade(Opacity(kShowSeconds - remaining)); },
        [hint, fade] {
            hint->SetActive(false);
            // Restores the authored alphas once the hint is hidden.
            fade(1);
        });
}
