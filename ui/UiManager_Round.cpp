/*
 * Drives the displays shown over a running level: a strip of health bars, the damage numbers that
 * rise from them, two layouts of level progress and a row of round dots. The bars are copies held
 * in hpProgresses and addressed by index, so the strip has to be built before a bar can be filled,
 * moved to or hit. A hit sets the front image at once, and that new length places the damage
 * number while the image behind it drains later. The dots are built first and then lit one by one
 * through roundPoints. Movement runs as timed tasks whose callbacks receive the time remaining.
 */
#include "engine/core/Random.h"
#include "engine/core/Require.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/Public_Ctrl.h"
#include "ui/UiManager.h"
#include "ui/UiTweens.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

using namespace ui_tweens;

namespace {

constexpr std::string_view kPanel = "Game_Panel";
// The bar found under this name serves twice: it is the template the round bars are copied from,
// and its parent is the strip they sit on.
constexpr std::string_view kBar = "Hp_Progress";
constexpr std::string_view kLevelCase = "RoundLevel_Case";
constexpr std::string_view kLevelCase1 = "RoundLevel_Case_1";
constexpr std::string_view kPointSprites = "RoundLevelPointCase";

engine::RectTransform* RectOf(engine::Node* node) {
    return node ? node->GetComponent<engine::RectTransform>() : nullptr;
}

// Null is accepted here and in the helpers around it, so the result of a lookup that found nothing
// can be passed straight in.
void SetFill(engine::Image* image, float value) {
    if (image) image->SetFillAmount(value);
}

// A missing image reads as empty, so a tween that takes its start from here begins at 0.
float FillOf(const engine::Image* image) { return image ? image->fillAmount() : 0; }

void SetActive(engine::Node* node, bool value) {
    if (node) node->SetActive(value);
}

// Pads to at least two digits and does not cut longer numbers: 7 gives "07", 123 stays "123".
std::string TwoDigits(long long value) { return fmt::format("{:02d}", value); }

// The pulse of a level point that has just lit: about 1.64 times its size at the peak, back to 1 at the end.
void PulsePoint(engine::Node* point) {
    if (!point) return;
    constexpr float duration = 0.48f;
    // The end callback writes a scale of exactly 1, so the point does not keep whatever size the
    // last step gave it.
    Public_Ctrl::Instance->KeepTimeDoing(
        duration, TaskTime::Game, "RoundLevelPointSize",
        [point](float r) {
            const float y = Public_Ctrl::SinFunctionGetY(r / duration, 0, 0.32f, 6, 0.32f);
            point->SetLocalScale(engine::Vector3(1 + y, 1 + y, 1 + y));
        },
        [point] { point->SetLocalScale(engine::Vector3(1, 1, 1)); });
}

}  // namespace

// ---- Round bars ----

engine::RectTransform* UiManager::Bar(int index) const {
    // An index outside the list gives null, which callers treat as "no such round" and return
    // without drawing.
    if (index < 0 || index >= static_cast<int>(hpProgresses.size())) return nullptr;
    // Bars go when the level's things are freed; one that is no longer on the strip must not be touched.
    engine::Node* bar = Element(kPanel, kBar);
    engine::Node* strip = bar ? bar->parent() : nullptr;
    REQUIRE_OR_RETURN(strip, nullptr);
    for (int i = 0; i < strip->childCount(); ++i) {
        engine::Node* child = strip->GetChild(i);
        // The stored pointer is only compared, not followed, until a live child of the strip turns
        // out to own it. That makes the lookup usable even when the bar behind the pointer is
        // already gone.
        if (!child->isDestroyed() && child->GetComponent<engine::RectTransform>() == hpProgresses[index]) {
            return hpProgresses[index];
        }
    }
    return nullptr;
}

// Builds one full bar for each round, side by side and one strip width apart. The position in
// hpProgresses is the round index that the other bar methods take.
void UiManager::CreatRoundHpProgresses(int Count) {
    hpProgresses.clear();
    engine::Node* bar = Element(kPanel, kBar);
    engine::RectTransform* strip = bar ? RectOf(bar->parent()) : nullptr;
    REQUIRE_OR_RETURN(strip);
    const float w = strip->rect().width();
    // Parks the strip one width to the right, which puts bar 0 at x = w. A later move to index 0
    // then slides it in to x = 0.
    strip->SetAnchoredPosition(engine::Vector2(w, 0));
    for (int i = 0; i < Count; ++i) {
        engine::Node* made =
            Public_Ctrl::Instance->Create("Things", "hp_Progress", *bar, strip->node(), strip->node()->position(), 0);
        if (auto* rect = RectOf(made)) rect->SetAnchoredPosition(engine::Vector2(w * static_cast<float>(i), 320));
        SetFill(Public_Ctrl::GetChild<engine::Image>(made, "HpProgress_Image"), 1);
        SetFill(Public_Ctrl::GetChild<engine::Image>(made, "ViceHpProgress_Image"), 1);
        // Pushed even when the copy has no RectTransform, so that later bars keep their index. Bar
        // then gives null for that round.
        hpProgresses.push_back(RectOf(made));
    }
}

// Sets both images together, so no drain is seen, unlike in SetRoundHpProgresses. As fill is a
// whole number it can give an empty or a full bar but nothing between.
void UiManager::InitRoundHpProgresses(int index, int fill, int currentHp) {
    engine::RectTransform* bar = Bar(index);
    if (!bar) return;
    SetFill(Public_Ctrl::GetChild<engine::Image>(bar->node(), "HpProgress_Image"), static_cast<float>(fill));
    SetFill(Public_Ctrl::GetChild<engine::Image>(bar->node(), "ViceHpProgress_Image"), static_cast<float>(fill));
    if (auto* number = Public_Ctrl::GetChild<engine::Text>(bar->node(), "HpRate_Text")) {
        WriteNumber(number->text, currentHp);
    }
}

void UiManager::MoveRoundHpProgressCase(int index) {
    engine::Node* bar = Element(kPanel, kBar);
    engine::RectTransform* strip = bar ? RectOf(bar->parent()) : nullptr;
    REQUIRE_OR_RETURN(strip);
    const engine::Vector2 from = strip->anchoredPosition();
    // Bar i sits at w * i inside the strip, so shifting the strip by -w * index brings that bar to
    // 0. With w = 1000 and index 2, the bar at 2000 and the strip at -2000 cancel out.
    const engine::Vector2 to(-strip->rect().width() * static_cast<float>(index), 0);
    constexpr float duration = 0.16f;
    Public_Ctrl::Instance->KeepTimeDoing(duration, TaskTime::Game, "MoveHpProgressCase", [strip, from, to](float r) {
        strip->SetAnchoredPosition(Lerp(from, to, Progress(r, duration)));
    });
}

// Shows a hit in two stages: the front image jumps to the new health at once, and the image behind
// it follows after a pause, leaving the lost part visible meanwhile.
void UiManager::SetRoundHpProgresses(int index, int fullHp, int currentHp, engine::Vector2 pos, int damage,
                                     std::string_view state) {
    engine::RectTransform* bar = Bar(index);
    if (!bar) return;
    auto* main = Public_Ctrl::GetChild<engine::Image>(bar->node(), "HpProgress_Image");
    auto* vice = Public_Ctrl::GetChild<engine::Image>(bar->node(), "ViceHpProgress_Image");
    // Health below zero shows as an empty bar and health above fullHp as a full one. The cast to
    // float comes before the division, which would otherwise drop the fraction.
    const float f = std::clamp(static_cast<float>(currentHp) / static_cast<float>(fullHp), 0.0f, 1.0f);
    SetFill(main, f);
    const float g = FillOf(vice);
    // The distance doubles as the drain time in seconds: falling from 1 to 0.75 takes 0.25 s. Both
    // ends are read now, before the pause, and carried into the delayed task.
    const float d = std::abs(g - f);
    // Each round has its own pause, but the drain that follows is one task for all rounds.
    Public_Ctrl::Instance->WaitTimeToDo(
        0.64f, TaskTime::Game, "SetRoundHpProgresses" + std::to_string(index), [vice, g, f, d] {
            Public_Ctrl::Instance->KeepTimeDoing(d, TaskTime::Game, "SetRoundHpProgresses", [vice, g, f, d](float r) {
                SetFill(vice, Lerp(g, f, Progress(r, d)));
            });
        });
    if (auto* number = Public_Ctrl::GetChild<engine::Text>(bar->node(), "HpRate_Text")) {
        WriteNumber(number->text, currentHp);
    }
    // Comes after the front image was set, because the number is placed at the end of that image's
    // fill. A change without damage shows no number.
    if (damage != 0) HpProgressJumpDamage(index, engine::Vector3(pos, 0), damage, state);
}

void UiManager::HpProgressJumpDamage(int index, engine::Vector3, int damage, std::string_view state) {
    engine::RectTransform* bar = Bar(index);
    if (!bar) return;
    // These values stand for any state other than "good" and "perfect": a white number of size 48
    // that does not rise.
    int size = 48;
    engine::Color colour = engine::Color::White();
    float shift = 0;
    int rise = 0;
    if (state == "good") {
        size = 52;
        colour = Colour("red");
        shift = 32;
        rise = world()->random().Range(60, 80);
    } else if (state == "perfect") {
        size = 84;
        colour = Colour("red");
        shift = 64;
        rise = world()->random().Range(80, 120);
    }
    auto* main = Public_Ctrl::GetChild<engine::Image>(bar->node(), "HpProgress_Image");
    const float w = main && main->rectTransform() ? main->rectTransform()->rect().width() : 0;
    const float f = FillOf(main);
    // Finds the right end of the fill, measured from the middle of the bar, then moves left by
    // shift to leave room for larger text. With w = 400, f = 0.75 and "good", x is -200 + 300 - 32
    // = 68.
    const engine::Vector2 start(-0.5f * w + f * w - shift, 330);

    engine::Text* hint = CreateHint("-" + std::to_string(damage), size, start);
    if (!hint) return;
    hint->color = colour;
    engine::RectTransform* rect = hint->rectTransform();
    if (rect) {
        // Replaces the size CreateHint chose: the width fits the text exactly and the height is
        // the font size plus 10.
        rect->SetSizeDelta(
            engine::Vector2(static_cast<float>(Public_Ctrl::GetTextWidth(*hint)), static_cast<float>(size + 10)));
    }
    const engine::Color c0 = hint->color;
    const engine::Color opaque{c0.r, c0.g, c0.b, 1};
    const float height = static_cast<float>(rise);
    constexpr float duration = 0.8f;
    constexpr float fadeTime = 0.32f;
    Public_Ctrl::Instance->KeepTimeDoing(
        duration, TaskTime::Game, "",
        [hint, rect, start, height, c0, opaque](float r) {
            if (rect) rect->SetAnchoredPosition(start + engine::Vector2(0, height * Progress(r, duration)));
            if (r <= fadeTime) hint->color = ui_tweens::Lerp(opaque, c0, r / fadeTime);
        },
        [hint] { hint->node()->SetActive(false); });
}

// Copies the hint template, fills it in and returns its text for the caller to colour and animate.
// The result is null if the template is not found or the copy has no Text, so callers must check
// it.
engine::Text* UiManager::CreateHint(std::string_view content, int size, engine::Vector2 pos) {
    engine::Node* hintTemplate = Element("Prefab", "Hint_Text");
    REQUIRE_OR_RETURN(hintTemplate, nullptr);
    engine::Node* made = Public_Ctrl::Instance->Create("Scene", "Hint", *hintTemplate, hintTemplate->parent(),
                                                       hintTemplate->position(), 0);
    auto* hint = made->GetComponent<engine::Text>();
    REQUIRE_OR_RETURN(hint, nullptr);
    hint->text = std::string(content);
    hint->fontSize = size;
    if (auto* rect = hint->rectTransform()) {
        const float s = static_cast<float>(size);
        // Measured only after the text and font size are set, since the width depends on both. A
        // quarter of the font size is added each way: size 48 gives the text width plus 12, and a
        // height of 60.
        rect->SetSizeDelta(
            engine::Vector2(0.25f * s + static_cast<float>(Public_Ctrl::GetTextWidth(*hint)), 0.25f * s + s));
        rect->SetAnchoredPosition(pos);
    }
    return hint;
}

// ---- Top displays ----

void UiManager::SetTopPanel(std::string_view name) {
    engine::Node* single = Element(kPanel, kLevelCase);
    engine::Node* segments = Element(kPanel, kLevelCase1);
    engine::Node* meter = Element(kPanel, "Force_Progress");
    // Everything is turned off first and each mode turns on only what it needs, so nothing of the
    // previous mode remains. An empty or unknown name therefore leaves these displays hidden.
    SetActive(single, false);
    SetActive(segments, false);
    SetActive(meter, false);
    HideHandCircleCase(0);
    if (name.empty()) return;

    auto showMeter = [&](bool labels) {
        SetActive(meter, true);
        // The labels are set both ways, not just turned on, because the meter is shared and an
        // earlier mode may have left them in the other state.
        SetActive(Public_Ctrl::GetChild(meter, "InitValue_Case"), labels);
        SetActive(Public_Ctrl::GetChild(meter, "MaxValue_Case"), labels);
    };
    if (name == "Mode_0" || name == "Mode_0_2") {
        SetActive(single, true);
        showMeter(true);
    } else if (name == "Mode_0_1") {
        SetActive(segments, true);
        showMeter(false);
    } else if (name == "Plus") {
        SetActive(single, true);
        showMeter(false);
    } else if (name == "Mode_1") {
        SetActive(single, true);
    }
}

// ---- Single-bar level progress ----

void UiManager::RefreshRoundLevelCase(int currentLevel, float fillAmount) {
    engine::Node* current = Child(kPanel, kLevelCase, "CurrentRoundPoint_Case");
    engine::Node* next = Child(kPanel, kLevelCase, "NextRoundPoint_Case");
    if (auto* text = Public_Ctrl::GetChild<engine::Text>(current, "Text")) text->text = TwoDigits(currentLevel);
    if (auto* text = Public_Ctrl::GetChild<engine::Text>(next, "Text")) {
        // Widened before adding 1, so the largest int does not overflow.
        text->text = TwoDigits(static_cast<long long>(currentLevel) + 1);
    }
    SetFill(ChildAs<engine::Image>(kPanel, kLevelCase, "Progress_Image"), fillAmount);
    if (auto* point = next ? next->GetComponent<engine::Image>() : nullptr) {
        // Lit only at exactly 1; a fill of 0.999 still shows the point as off.
        point->sprite = Sprite(kPointSprites, fillAmount == 1 ? "On" : "Off");
    }
}

// Animates the single bar from its present fill to the new one, then lights and pulses the next
// point if the bar is full. RefreshRoundLevelCase sets the same bar without movement.
void UiManager::ChangeRoundLevelProgressPerformance(float fillAmount) {
    auto* bar = ChildAs<engine::Image>(kPanel, kLevelCase, "Progress_Image");
    engine::Node* next = Child(kPanel, kLevelCase, "NextRoundPoint_Case");
    const float f0 = FillOf(bar);
    // A whole bar takes a second.
    const float d = fillAmount - f0;
    // Looked up before the tween starts and carried into its end callback, which then only has to
    // assign it.
    const engine::SpriteRef on = Sprite(kPointSprites, "On");
    Public_Ctrl::Instance->KeepTimeDoing(
        d, TaskTime::Game, "",
        [bar, f0, fillAmount, d](float r) { SetFill(bar, Lerp(f0, fillAmount, Progress(r, d))); },
        [bar, next, fillAmount, on] {
            if (fillAmount == 1) {
                if (auto* point = next ? next->GetComponent<engine::Image>() : nullptr) point->sprite = on;
                PulsePoint(next);
            }
            // Writes the exact target, so the result does not depend on where the last step of the
            // tween fell.
            SetFill(bar, fillAmount);
        });
}

// ---- Three-segment level progress ----

void UiManager::RefreshRoundLevelCase_1(int currentLevel, float fillAmount) {
    const float F = fillAmount;
    // Each segment covers a third of F, stretched to a fill of its own. The results are not
    // limited here: F = 0.5 gives about 1.5, 0.5 and -0.5.
    const float fills[3] = {F / 0.3333f, (F - 0.3333f) / 0.3333f, (F - 0.6666f) / 0.3333f};
    for (int k = 0; k < 3; ++k) {
        SetFill(ChildAs<engine::Image>(kPanel, kLevelCase1, "Progress_Image", fmt::format("Round_Progress_{}", k)),
                fills[k]);
        engine::Node* point = Child(kPanel, kLevelCase1, fmt::format("RoundPoint_{}_Case", k + 1));
        if (!point) continue;
        // A pulse may have left the point enlarged, so a refresh puts it back to its normal size.
        point->SetLocalScale(engine::Vector3(1, 1, 1));
        // As authored: "F below its own segment fill", which holds for F > 0 on the first point only.
        if (auto* image = point->GetComponent<engine::Image>()) {
            image->sprite = Sprite(kPointSprites, F < fills[k] ? "On" : "Off");
        }
    }
    if (auto* text = ChildAs<engine::Text>(kPanel, kLevelCase1, "Text", "RoundPoint_3_Case")) {
        WriteNumber(text->text, static_cast<long long>(currentLevel) + 1);
    }
}

// Points count from 1 and segments from 0, so the point at the end of segment 0 is point 1.
void UiManager::SetRoundLevelPoint(int point, float target, float initial) {
    engine::Node* node = Child(kPanel, kLevelCase1, fmt::format("RoundPoint_{}_Case", point));
    auto* image = node ? node->GetComponent<engine::Image>() : nullptr;
    if (target >= 1) {
        if (image) image->sprite = Sprite(kPointSprites, "On");
        // Pulses only when this run made the segment grow to full. One that was full already stays
        // lit without a second pulse.
        if (target > initial) PulsePoint(node);
    } else if (image) {
        image->sprite = Sprite(kPointSprites, "Off");
    }
}

void UiManager::RunRoundLevelSegment(int segment, float target, float durationPerFill, VoidEvent next) {
    auto* fill =
        ChildAs<engine::Image>(kPanel, kLevelCase1, "Progress_Image", fmt::format("Round_Progress_{}", segment));
    const float initial = FillOf(fill);
    // Time follows the distance left, so the speed stays the same: at 0.333 s per fill, going from
    // 0.25 to 1 takes about 0.25 s.
    const float d = (target - initial) * durationPerFill;
    Public_Ctrl::Instance->KeepTimeDoing(
        d, TaskTime::Game, "",
        [fill, initial, target, d](float r) { SetFill(fill, Lerp(initial, target, Progress(r, d))); },
        [this, fill, segment, target, initial, next = std::move(next)] {
            SetRoundLevelPoint(segment + 1, target, initial);
            SetFill(fill, target);
            // Runs last, once the point and the final fill are in place, so the following segment
            // starts from a finished one.
            next.Invoke();
        });
}

// Fills the segments in turn, each started by the end of the one before. A state of 1 or more
// forces the first segment's target to full, and 2 or more the second's as well, whatever F says.
void UiManager::ChangeRoundLevel_1ProgressPerformance(int state, float fillAmount) {
    const float F = fillAmount;
    const float t0 = state > 0 ? 1 : std::clamp(F / 0.333f, 0.0f, 1.0f);
    // With state 0 and F = 0.5 the first target is 1, this one about 0.5 and the third 0. The
    // clamp keeps segments that F has not reached at 0.
    const float t1 = state >= 2 ? 1 : std::clamp((F - 0.333f) / 0.333f, 0.0f, 1.0f);
    const float t2 = std::clamp((F - 0.666f) / 0.333f, 0.0f, 1.0f);
    // The first segment runs at 0.333 s per fill, the later ones at 0.3333 s.
    RunRoundLevelSegment(0, t0, 0.333f, [this, F, t1, t2] {
        // When F lies within the first third the run ends here: with state 0 and F = 0.2 the first
        // segment stops at about 0.6 and the others are not touched.
        if (!(F > 0.3333f)) return;
        RunRoundLevelSegment(1, t1, 0.3333f, [this, F, t2] {
            if (!(F < (F - 0.3333f) / 0.3333f)) return;
            RunRoundLevelSegment(2, t2, 0.3333f, {});
        });
    });
}

// ---- Round dots ----

void UiManager::SetRoundPointCount(int count) {
    // Hides the previous dots and empties the list, otherwise NextRoundPoint would go on walking
    // the old ones.
    ClearRoundPoint();
    engine::Node* dotTemplate = Element("Prefab", "RoundPoint_Case");
    REQUIRE_OR_RETURN(dotTemplate);
    // Makes count + 1 dots, since both ends are included. Only the first starts with its mark on.
    for (int i = 0; i <= count; ++i) {
        engine::Node* dot = Public_Ctrl::Instance->Create("Ui", "RoundPoint_Case", *dotTemplate, dotTemplate->parent(),
                                                          dotTemplate->position(), 0);
        engine::RectTransform* rect = RectOf(dot);
        roundPoints.push_back(rect);
        if (dot->childCount() > 0) dot->GetChild(0)->SetActive(i == 0);
        if (!rect) continue;
        const float side = i == 0 || i == count ? 40.0f : 32.0f;
        rect->SetSizeDelta(engine::Vector2(side, side));
        // Spaces the dots 64 apart and centres the row on 0: with count = 4 they stand at -128,
        // -64, 0, 64 and 128.
        rect->SetAnchoredPosition(
            engine::Vector2(64.0f * static_cast<float>(i) - 32.0f * static_cast<float>(count), 0));
    }
}

void UiManager::ClearRoundPoint() {
    // The group and name must match those SetRoundPointCount creates the dots under, or the old
    // dots would stay on screen.
    Public_Ctrl::Instance->HideGroup("Ui", "RoundPoint_Case");
    roundPoints.clear();
}

// Lights the first dot whose mark is still off, so the marks themselves record how far the player
// has come. Once all are lit, a call does nothing.
void UiManager::NextRoundPoint() {
    for (engine::RectTransform* dot : roundPoints) {
        engine::Node* node = dot ? dot->node() : nullptr;
        // The list can hold null for a dot without a RectTransform, and such entries are passed
        // over.
        if (!node || node->childCount() == 0) continue;
        engine::Node* mark = node->GetChild(0);
        if (mark->activeSelf()) continue;
        mark->SetActive(true);
        if (engine::Node* burst = Child(kPanel, "Round_Case", "RoundPoint_Particle")) {
            // Woken first, so that the place it wakes at does not override the dot's.
            burst->SetActive(true);
            burst->SetPosition(node->position());
            Public_Ctrl::Instance->WaitTimeToDo(0.8f, TaskTime::Real, "", [burst] { burst->SetActive(false); });
        }
        return;
    }
}
