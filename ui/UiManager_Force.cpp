/*
 * Draws a force meter and a drag circle by writing straight into scene nodes, with the moving
 * parts run as named timed tasks on Public_Ctrl. Refreshing the meter lays out its coloured arcs;
 * charging then turns the needle and writes the score until a call with the performance flag sends
 * the needle back. The drag circle is redrawn from two points and folded back by its counterpart.
 * Charging and redrawing first stop the opposite animation by its task name, so those names must
 * stay the same on both sides.
 */
#include "engine/core/Require.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/Public_Ctrl.h"
#include "ui/UiManager.h"
#include "ui/UiTweens.h"

#include <cmath>
#include <string>

using namespace ui_tweens;

namespace {

constexpr std::string_view kPanel = "Game_Panel";
constexpr std::string_view kMeter = "Force_Progress";

// Pairs the name a ProgressPack carries with the colour name that is passed to Colour() for its
// arc.
struct Band {
    std::string_view name;
    std::string_view colour;
};
// The order matters: arcs are made band by band in this order, and that decides which one ends up
// on top. Packs with a name that is not listed here get no arc.
constexpr Band kBands[] = {{"fail", "red"}, {"good", "green"}, {"perfect", "blue"}};

// Passes a null node through as a null result, so callers need a single check.
engine::RectTransform* RectOf(engine::Node* node) {
    return node ? node->GetComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

// Rolls the maximum label to its new number and builds one arc per matching pack from the template
// node. With havePerformance the arcs sweep open over 0.32 seconds; without it they take their
// final shape at once.
void UiManager::RefreshForceProgress(int maxValue, const std::vector<ProgressPack>& progressPacks,
                                     bool havePerformance) {
    Public_Ctrl* ctrl = Public_Ctrl::Instance;
    // The arcs below are created under this same class name, so the call addresses those left by
    // an earlier refresh before new ones are made.
    ctrl->HideClass("gameProgress");

    // The label keeps the only copy of the number shown, so the roll starts from what it reads.
    if (auto* label = Public_Ctrl::GetChild<engine::Text>(Child(kPanel, kMeter, "MaxValue_Case"), "Text")) {
        const int old = ReadNumber(label->text);
        // An unchanged maximum starts no roll.
        if (old != maxValue) {
            constexpr float duration = 0.32f * 3.2f;
            ctrl->KeepTimeDoing(duration, TaskTime::Game, "maxValue_Case_Move", [label, old, maxValue](float r) {
                WriteWholePart(label->text,
                               Lerp(static_cast<float>(old), static_cast<float>(maxValue), Progress(r, duration)));
            });
        }
    }

    // Looked up after the label is handled, so a missing template stops the arcs but not the
    // number.
    engine::Node* arcTemplate = Child(kPanel, kMeter, "Progress_Image");
    REQUIRE_OR_RETURN(arcTemplate);
    for (const Band& band : kBands) {
        const engine::Color colour = Colour(band.colour);
        for (const ProgressPack& pack : progressPacks) {
            if (pack.name != band.name) continue;
            engine::Node* arc = ctrl->Create("gameProgress", band.name, *arcTemplate, arcTemplate->parent(),
                                             arcTemplate->position(), 0);
            // Later siblings draw on top: good over fail, perfect over both.
            if (band.name != "fail") arc->SetAsLastSibling();
            // A pack's range becomes a start angle and a length: minValue 0.5 and maxValue 0.8
            // give a turn of -60 degrees and a fill of 0.3 * 0.6666, about 0.2.
            const engine::Quaternion rotation = engine::TurnAboutZ(-120 * pack.minValue);
            const float fill = (pack.maxValue - pack.minValue) * 0.6666f;
            auto* image = arc->GetComponent<engine::Image>();
            if (havePerformance) {
                constexpr float duration = 0.32f;
                // The instance id gives each arc a task name of its own, as several arcs animate
                // at the same time.
                ctrl->KeepTimeDoing(duration, TaskTime::Game, std::to_string(arc->InstanceId()) + "Move",
                                    [arc, image, rotation, fill](float r) {
                                        const float p = Progress(r, duration);
                                        arc->SetLocalRotation(Nlerp(engine::Quaternion(1, 0, 0, 0), rotation, p));
                                        if (image) image->SetFillAmount(Lerp(0, fill, p));
                                    });
            } else {
                arc->SetLocalRotation(rotation);
                if (image) image->SetFillAmount(fill);
            }
            // Colour, position and size are set at once in both cases; only rotation and fill are
            // animated.
            if (image) image->color = colour;
            if (auto* rect = RectOf(arc)) {
                rect->SetAnchoredPosition(engine::Vector2(0, 0));
                rect->SetSizeDelta(engine::Vector2(0, 0));
            }
        }
    }
}

// Looks the node up on first use and keeps the pointer. A failed lookup is not remembered, so the
// next call tries again.
engine::Node* UiManager::MeterArrow() {
    if (!meterArrow) meterArrow = Child(kPanel, kMeter, "Arrow_Case");
    return meterArrow;
}

// Cached in the same way as the arrow, so the per-call updates of the score avoid a search by
// name.
engine::Text* UiManager::MeterScore() {
    if (!meterScore) meterScore = ChildAs<engine::Text>(kPanel, kMeter, "Score_Text");
    return meterScore;
}

// With isPerformance set, value and maxValue are ignored and the needle goes back. Otherwise value
// is the share of maxValue reached, with 1 as the top of the scale.
void UiManager::ChargeForceProgress(float value, int maxValue, bool isPerformance) {
    if (isPerformance) {
        ReturnNeedle();
        return;
    }
    // The needle's swing back to the start, if one was set going since the last stop.
    if (needleReturning) Public_Ctrl::Instance->StopIE("ChargeForceProgress", ToDoType::KeepTimeToDO);
    needleReturning = false;
    if (engine::Node* arrow = MeterArrow()) {
        // The angle runs from 60 at value 0 through 0 at 0.5 to -60 at 1. A value of 1.2 stays at
        // -60, while with a maxValue of 100 the score shows 120.
        arrow->SetLocalRotation(engine::TurnAboutZ(60 - std::clamp(120 * value, 0.0f, 120.0f)));
    }
    // The number is not clamped: a swing past the top shows a little more than the maximum.
    if (engine::Text* score = MeterScore()) WriteWholePart(score->text, static_cast<float>(maxValue) * value);
}

void UiManager::ReturnNeedle() {
    // The score drops to zero at once, even if the arrow is missing; only the needle takes time.
    if (engine::Text* score = MeterScore()) score->text = "0";
    engine::Node* arrow = MeterArrow();
    REQUIRE_OR_RETURN(arrow);
    // Taken once before the task starts, so the swing begins wherever the last charge left the
    // needle.
    const engine::Quaternion from = arrow->localRotation();
    constexpr float duration = 0.2f;
    // Tells the next charge that there is a task to stop. The end of the swing does not clear it;
    // ChargeForceProgress does.
    needleReturning = true;
    Public_Ctrl::Instance->KeepTimeDoing(duration, TaskTime::Game, "ChargeForceProgress", [arrow, from](float r) {
        arrow->SetRotation(Nlerp(from, engine::TurnAboutZ(60), Progress(r, duration)));
    });
}

// Writes value as it is, without scaling it by a maximum, and on request pulses the size of the
// number for 0.8 seconds.
void UiManager::ChargeForceProgressText(float value, bool isZoom) {
    engine::Text* score = MeterScore();
    REQUIRE_OR_RETURN(score);
    WriteWholePart(score->text, value);
    if (!isZoom) return;
    engine::Node* number = score->node();
    constexpr float duration = 0.8f;
    Public_Ctrl::Instance->KeepTimeDoing(
        duration, TaskTime::Game, "ZoomForceProgressText",
        [number](float r) {
            const float y = Public_Ctrl::QuadraticFunctionGetY(r / duration, 1.6f, 1);
            number->SetLocalScale(engine::Vector3(1 + y, 1 + y, 1 + y));
        },
        [number] { number->SetLocalScale(engine::Vector3(1, 1, 1)); });
}

// Places circle, handle and line for a drag from initPos to pos. Both points are multiplied by
// canvasRate() before they become anchored positions. Each widget is optional and is skipped when
// missing.
void UiManager::RefreshHandCircleCase(engine::Vector2 initPos, engine::Vector2 pos, float maxDistance, float fillAmout,
                                      engine::Color color) {
    // A hide still running would go on moving the handle and line, and would end by deactivating
    // the node that is shown next.
    Public_Ctrl::Instance->StopIE("HideHandCircleCase", ToDoType::KeepTimeToDO);
    if (handCircleCase) handCircleCase->SetActive(true);
    const float k = canvasRate();
    const engine::Vector2 d = pos - initPos;
    const float length = glm::length(d);

    if (auto* circle = handCircleParent ? handCircleParent->rectTransform() : nullptr) {
        circle->SetAnchoredPosition(initPos * k);
    }
    // A fillAmout of exactly -1 asks for the fill to be worked out from the drag: a length of 50
    // with maxDistance 100 gives 0.5. In that case maxDistance must not be zero.
    const float fill = fillAmout != -1 ? fillAmout : length / maxDistance;
    if (handCircleProgress) {
        handCircleProgress->SetFillAmount(fill);
        const engine::Color blue{0, 0, 1, 1};
        const engine::Color red{1, 0, 0, 1};
        // Clear stands for "no colour given" and selects the blend from blue to red, which at a
        // fill of 0.5 is half of each. Any other colour is used unchanged.
        handCircleProgress->color = color == engine::Color::Clear() ? ui_tweens::Lerp(blue, red, fill) : color;
    }

    engine::Vector2 lineCentre = initPos + d * 0.5f;
    engine::Vector2 knob = pos;
    // Past the limit the handle stops on the rim while keeping its direction. From (0, 0) to (30,
    // 40) with maxDistance 25, the direction is (0.6, 0.8), the handle sits at (15, 20) and the
    // line's centre at (7.5, 10).
    if (length > maxDistance) {
        const engine::Vector2 n = d / length;
        lineCentre = initPos + n * maxDistance * 0.5f;
        knob = initPos + n * maxDistance;
    }
    if (auto* handle = handCircleHandle ? handCircleHandle->rectTransform() : nullptr) {
        handle->SetAnchoredPosition(knob * k);
    }
    if (auto* line = handLineCase ? handLineCase->rectTransform() : nullptr) {
        line->SetAnchoredPosition(lineCentre * k);
        line->node()->SetRotation(engine::TurnAboutZ(std::atan2(d.y, d.x) * engine::kRad2Deg));
        line->SetSizeDelta(engine::Vector2(std::clamp(length * k, 0.0f, maxDistance), line->sizeDelta().y));
    }
}

// Folds handle and line back into the circle's centre over time seconds, then deactivates the
// whole group. A time of zero or less hides it at once, without a task.
void UiManager::HideHandCircleCase(float time) {
    if (time <= 0) {
        if (handCircleCase) handCircleCase->SetActive(false);
        return;
    }
    auto* handle = handCircleHandle ? handCircleHandle->rectTransform() : nullptr;
    auto* circle = handCircleParent ? handCircleParent->rectTransform() : nullptr;
    auto* line = handLineCase ? handLineCase->rectTransform() : nullptr;
    // The animation needs all three transforms, so if one is missing no task is started.
    REQUIRE_OR_RETURN(handle && circle && line);
    const engine::Vector2 h0 = handle->anchoredPosition();
    const engine::Vector2 c = circle->anchoredPosition();
    const engine::Vector2 size0 = line->sizeDelta();
    const engine::Vector2 l0 = line->anchoredPosition();
    engine::Node* root = handCircleCase;
    Public_Ctrl::Instance->KeepTimeDoing(
        time, TaskTime::Real, "HideHandCircleCase",
        [handle, line, h0, c, size0, l0, time](float r) {
            const float p = Progress(r, time);
            handle->SetAnchoredPosition(Lerp(h0, c, p));
            line->SetSizeDelta(engine::Vector2(size0.x * (1 - p), size0.y));
            line->SetAnchoredPosition(Lerp(l0, c, p));
        },
        [root] {
            if (root) root->SetActive(false);
        });
}
