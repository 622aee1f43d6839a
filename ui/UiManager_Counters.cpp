// The money and diamond counters, the level label and the two experience fills.

#include "ui/UiManager.h"

#include "engine/core/Require.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "player/User_Ctrl.h"
#include "ui/InterfaceSounds.h"
#include "ui/Localization_Ctrl.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <utility>

namespace {

constexpr std::string_view kPublicPanel = "Public_Panel";
constexpr std::string_view kGamePanel = "Game_Panel";
constexpr std::string_view kExperienceCase = "Exp_Case";

// Real time, so that counters and flights keep their pace while the game is slowed or stopped.

// Progress of a countdown of `duration` with `remaining` left; a countdown of no length is complete at once.
float Progress(float remaining, float duration) { return duration > 0 ? 1 - remaining / duration : 1; }

float Ratio(int value, int maxValue) { return static_cast<float>(value) / static_cast<float>(maxValue); }

// The number a counter shows; anything that is not a whole number in decimal counts as 0.
int ShownValue(const engine::Text* text) {
    if (!text) return 0;
    int value = 0;
    const char* first = text->text.data();
    const char* last = first + text->text.size();
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last ? value : 0;
}

// The screen point, in pixels, of an interface element. The interface is drawn over the screen, so its root
// canvas converts between its own space and the screen; no 3D camera takes part.
engine::Vector3 ScreenPointOf(const engine::Node* element) {
    if (!element) return {0, 0, 0};
    const auto* rect = element->GetComponent<engine::RectTransform>();
    const engine::Canvas* canvas = rect ? rect->rootCanvas() : nullptr;
    if (!canvas) return element->position();
    const engine::Vector3 local = canvas->node()->InverseTransformPoint(element->position());
    const engine::Vector2 screen = canvas->LocalToScreen(local);
    return {screen.x, screen.y, 0};
}

void SetCounter(const UiManager& ui, std::string_view caseName, std::string_view textName, int value) {
    auto* text = ui.ChildAs<engine::Text>(kPublicPanel, caseName, textName);
    REQUIRE_OR_RETURN(text);
    text->text = fmt::format("{}", value);
    if (auto* counter = ui.ElementAs<engine::RectTransform>(kPublicPanel, caseName)) {
        const float width = static_cast<float>(Public_Ctrl::GetTextWidth(*text) + 80);
        counter->SetSizeDelta({width, counter->sizeDelta().y});
    }
}

// Counters only roll upwards; the old value is read back from the counter's own text.
void RollCounter(const UiManager& ui, std::string_view caseName, std::string_view textName, std::string_view taskName,
                 int value, float time) {
    const int old = ShownValue(ui.ChildAs<engine::Text>(kPublicPanel, caseName, textName));
    if (old >= value) {
        SetCounter(ui, caseName, textName, value);
        return;
    }
    const UiManager* manager = &ui;
    Public_Ctrl::Instance->KeepTimeDoing(
        time, TaskTime::Real, taskName, [manager, caseName, textName, old, value, time](float remaining) {
            const float shown =
                engine::Lerp(static_cast<float>(old), static_cast<float>(value), Progress(remaining, time));
            SetCounter(*manager, caseName, textName, WholePart(shown));
        });
}

void PlayCounterParticle(const UiManager& ui, std::string_view caseName) {
    if (auto* particle = ui.ChildAs<engine::ParticleSystem>(kPublicPanel, caseName, "Coin_Particle")) particle->Play();
}

// One step of the pending fill and its value/maximum text.
void SetViceExperienceAt(const UiManager& ui, float remaining, float duration, int initValue, int targetValue,
                         int maxValue) {
    const float p = Progress(remaining, duration);
    if (auto* fill = ui.ChildAs<engine::Image>(kGamePanel, kExperienceCase, "Exp_Vice_Progress")) {
        const float to = std::clamp(Ratio(targetValue, maxValue), 0.0f, 1.0f);
        fill->SetFillAmount(engine::Lerp(Ratio(initValue, maxValue), to, p));
    }
    if (auto* text = ui.ChildAs<engine::Text>(kGamePanel, kExperienceCase, "Exp_Text")) {
        int shown = WholePart(engine::Lerp(static_cast<float>(initValue), static_cast<float>(targetValue), p));
        // A full bar reads full: what passes the limit becomes the next level, and shows once it has.
        if (maxValue > 0) shown = std::min(shown, maxValue);
        text->text = fmt::format("{}/{}", shown, maxValue);
    }
}

// The last icon lets the current mode judge its round again.
void ReleaseViceExperienceLock() {
    GameManager* game = GameManager::instance;
    REQUIRE_OR_RETURN(game);
    if (!game->mode) return;
    std::vector<std::string>& locks = game->mode->roundLocks;
    const auto held = std::find(locks.begin(), locks.end(), "GetViceExperience");
    if (held != locks.end()) locks.erase(held);
}

// Icon `index` of `count` waits 0.1 s per place in the line, then rises from the meter to the bar's height in
// 0.5 s and bursts there.
void FlyViceExperienceIcon(UiManager& ui, int index, int count, engine::Vector3 from, engine::Vector3 to) {
    engine::Node* iconTemplate = ui.Element("Prefab", "ExpLogo_Image");
    REQUIRE_OR_RETURN(iconTemplate);
    const float scale = ui.canvas && ui.canvas->scaleFactor() > 0 ? ui.canvas->scaleFactor() : 1;
    // Screen pixels to canvas units: the icons' parent measures from the screen's lower-left corner.
    const auto place = [scale](engine::Node& icon, engine::Vector3 screenPoint) {
        const engine::Vector3 point = screenPoint / scale;
        if (auto* rect = icon.GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition({point.x, point.y});
        const engine::Vector3 local = icon.localPosition();
        icon.SetLocalPosition({local.x, local.y, point.z});
    };

    Public_Ctrl& tasks = *Public_Ctrl::Instance;
    engine::Node* icon =
        tasks.Create("UiEffect", "ExpLogo_Image", *iconTemplate, iconTemplate->parent(), iconTemplate->position(), 0);
    place(*icon, from);

    UiManager* manager = &ui;
    const std::string taskName = fmt::format("{}Move", icon->InstanceId());
    const bool last = index == count - 1;
    tasks.WaitTimeToDo(
        static_cast<float>(index) * 0.1f, TaskTime::Real, taskName, [manager, icon, taskName, from, to, last, place] {
            Public_Ctrl::Instance->KeepTimeDoing(
                0.5f, TaskTime::Real, taskName,
                [icon, from, to, place](float remaining) {
                    const float p = Progress(remaining, 0.5f);
                    place(*icon, {from.x, engine::Lerp(from.y, to.y, p), engine::Lerp(from.z, 0, p)});
                },
                [manager, icon, last] {
                    manager->viceExperienceArrived = true;
                    engine::Node* burst = manager->Child(kGamePanel, kExperienceCase, "ExpLogo_Particle");
                    if (last) {
                        ReleaseViceExperienceLock();
                        Public_Ctrl::Instance->WaitTimeToDo(0.32f, TaskTime::Real, "", [burst] {
                            if (burst) burst->SetActive(false);
                        });
                    }
                    icon->SetActive(false);
                    if (!burst) return;
                    burst->SetActive(true);
                    burst->SetPosition(icon->position());
                    if (auto* particle = burst->GetComponent<engine::ParticleSystem>()) particle->Play();
                });
        });
}

// While the bar drains in the body show, small experience icons leave its shrinking end, one each time the
// drained share passes another twentieth, and fly to the middle of the screen in 0.2 s.
FloatEvent ExperienceIconTrail(UiManager& ui) {
    auto next = std::make_shared<int>(0);
    UiManager* manager = &ui;
    return [manager, next](float p) {
        if (!(p > static_cast<float>(*next) * 0.05f)) return;
        ++*next;
        engine::Node* iconTemplate = manager->Element("Prefab", "ExpLogo_Image");
        engine::Node* bar = manager->Child(kGamePanel, kExperienceCase, "Exp_Progress");
        REQUIRE_OR_RETURN(iconTemplate && bar && Public_Ctrl::Instance);
        const float scale = manager->canvas && manager->canvas->scaleFactor() > 0 ? manager->canvas->scaleFactor() : 1;
        const auto* barRect = bar->GetComponent<engine::RectTransform>();
        const float barWidth = barRect ? barRect->rect().width() : 0;
        const engine::Vector3 barPoint = ScreenPointOf(bar) / scale;
        const engine::Vector2 start(barPoint.x + (0.5f - p) * barWidth, barPoint.y);
        const engine::Vector2 centre =
            manager->canvas ? manager->canvas->LocalToScreen({0, 0, 0}) / scale : engine::Vector2(0, 0);

        engine::Node* icon = Public_Ctrl::Instance->Create("UiEffect", "ExpLogo_Image", *iconTemplate,
                                                           iconTemplate->parent(), iconTemplate->position(), 0);
        auto* iconRect = icon->GetComponent<engine::RectTransform>();
        Public_Ctrl::Instance->KeepTimeDoing(
            0.2f, TaskTime::Game, "",
            [iconRect, start, centre](float remaining) {
                const float away = std::clamp(remaining / 0.2f, 0.0f, 1.0f);
                if (iconRect) iconRect->SetAnchoredPosition(centre + (start - centre) * away);
            },
            [icon] { icon->SetActive(false); });
    };
}

}  // namespace

// ---- Counters ----

void UiManager::ChangeMoneyCase(int value) { SetCounter(*this, "Money_Case", "Money_Text", value); }

void UiManager::ChangeDiamondCase(int value) { SetCounter(*this, "Diamond_Case", "Diamond_Text", value); }

void UiManager::ChangeMoneyPerformance(int value, float time) {
    RollCounter(*this, "Money_Case", "Money_Text", "ChangeMoney", value, time);
}

void UiManager::ChangeDiamondPerformance(int value, float time) {
    RollCounter(*this, "Diamond_Case", "Diamond_Text", "ChangeDiamond", value, time);
}

void UiManager::PlayCoinParticle() {
    PlayCounterParticle(*this, "Money_Case");
    interface_sounds::Play(interface_sounds::kCoin);
}

void UiManager::PlayDiamondParticle() {
    PlayCounterParticle(*this, "Diamond_Case");
    interface_sounds::Play(interface_sounds::kDiamond);
}

// ---- Level and experience ----

void UiManager::SetLevel(int level) {
    auto* label = ChildAs<engine::Text>(kGamePanel, kExperienceCase, "Level_Text");
    REQUIRE_OR_RETURN(label);
    const bool chinese = Localization_Ctrl::instance && Localization_Ctrl::instance->IsChinese();
    // Widened so that the largest level still shows one more than itself.
    label->text = fmt::format("{}{}", chinese ? "等级" : "LV", static_cast<std::int64_t>(level) + 1);
}

void UiManager::RefreshLevelAndExperience() {
    User_Ctrl* user = User_Ctrl::instance;
    REQUIRE_OR_RETURN(user);
    // Ends: every level-up takes at least 1 experience away.
    while (user->JudgeUpLevelAndUp()) {
    }
    const int experience = user->userData.experience;
    const int limit = user->currentExperienceLimit();
    if (auto* fill = ChildAs<engine::Image>(kGamePanel, kExperienceCase, "Exp_Progress"))
        fill->SetFillAmount(Ratio(experience, limit));
    if (auto* text = ChildAs<engine::Text>(kGamePanel, kExperienceCase, "Exp_Text"))
        text->text = fmt::format("{}/{}", experience, limit);
    SetLevel(user->userData.userLevel);
}

void UiManager::ChangeExperience(int initValue, int targetValue, int maxValue, float time) {
    auto* fill = ChildAs<engine::Image>(kGamePanel, kExperienceCase, "Exp_Progress");
    REQUIRE_OR_RETURN(fill);
    const engine::Color restColor = fill->color;
    const float from = Ratio(initValue, maxValue);
    const float to = Ratio(targetValue, maxValue);
    if (time == 0) {
        fill->SetFillAmount(std::clamp(to, 0.0f, 1.0f));
        return;
    }
    Public_Ctrl::Instance->KeepTimeDoing(
        time, TaskTime::Game, "ChangeExperience",
        [this, fill, restColor, from, to, time](float remaining) {
            const float p = Progress(remaining, time);
            fill->color = engine::Lerp(engine::Color::White(), restColor, p);
            fill->SetFillAmount(std::clamp(engine::Lerp(from, to, p), 0.0f, 1.0f));
            // A copy, so that a handler may rebind the event while it runs.
            const FloatEvent running = experienceRunningEvenet;
            running(p);
        },
        [this] {
            Public_Ctrl::Instance->WaitTimeToDo(2, TaskTime::Real, "ChangeExperience", [this] {
                const VoidEvent finished = experienceFinishEvenet;
                finished();
            });
        });
}

void UiManager::StartExperienceIconTrail() { experienceRunningEvenet = ExperienceIconTrail(*this); }

void UiManager::StopExperienceIconTrail() { experienceRunningEvenet.Clear(); }

void UiManager::OnExperienceFinish(VoidEvent hook) { experienceFinishEvenet = std::move(hook); }

void UiManager::ChangeViceExperience(int initValue, int targetValue, int maxValue, bool havePerformance, float time) {
    Public_Ctrl& tasks = *Public_Ctrl::Instance;
    if (!havePerformance) {
        if (time != 0) {
            tasks.KeepTimeDoing(time, TaskTime::Real, "ChangeViceExperience",
                                [this, time, initValue, targetValue, maxValue](float remaining) {
                                    SetViceExperienceAt(*this, remaining, time, initValue, targetValue, maxValue);
                                });
        } else {
            SetViceExperienceAt(*this, 0, 0, targetValue, targetValue, maxValue);
        }
        return;
    }

    const engine::Vector3 from = ScreenPointOf(Child(kGamePanel, "Force_Progress", "ExpLogo_Image"));
    const engine::Vector3 to = ScreenPointOf(Child(kGamePanel, kExperienceCase, "Exp_Progress"));
    // One icon for every 3 points gained, at least 3 and at most 20.
    const float share = (static_cast<float>(targetValue) - static_cast<float>(initValue)) / 3;
    const int count = WholePart(std::clamp(share, 3.0f, 20.0f));

    viceExperienceArrived = false;
    if (initValue >= targetValue) {
        viceExperienceArrived = true;
        ReleaseViceExperienceLock();
    } else {
        for (int i = 0; i < count; ++i) FlyViceExperienceIcon(*this, i, count, from, to);
    }

    // The pending fill grows once the first icon has arrived, for 0.1 s per icon.
    const float duration = static_cast<float>(count) * 0.1f;
    tasks.KeepTrueDoing("", [this, duration, initValue, targetValue, maxValue](bool) {
        if (!viceExperienceArrived) return true;
        Public_Ctrl::Instance->KeepTimeDoing(duration, TaskTime::Real, "ChangeViceExperience",
                                             [this, duration, initValue, targetValue, maxValue](float remaining) {
                                                 SetViceExperienceAt(*this, remaining, duration, initValue, targetValue,
                                                                     maxValue);
                                             });
        return false;
    });
}
