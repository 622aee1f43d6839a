/*
 * Fits a root canvas to the screen. Refresh works out the scale factor, scales the node by it,
 * centres the node and sizes its rectangle, then keeps the factor and centre that ScreenToLocal
 * and LocalToScreen use to convert points. It runs on enabling and on Update, and leaves early
 * when neither screen nor factor has changed.
 */
#include "engine/ui/Canvas.h"

#include "engine/input/Input.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

float CanvasScaler::ScaleFactorFor(Vector2 screenSize) const {
    if (!(referenceResolution.x > 0 && referenceResolution.y > 0)) return 1;
    const float byWidth = screenSize.x / referenceResolution.x;
    const float byHeight = screenSize.y / referenceResolution.y;
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(byWidth, byHeight);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // The ends return early because a zero-sized axis would have a logarithm of minus infinity,
    // and zero times that is not a number.
    if (match <= 0) return byWidth;
    if (match >= 1) return byHeight;
    // Averaging logarithms gives a geometric blend: with ratios 2 and 1 and a match of 0.5, the
    // exponent is 0.5 and the factor about 1.41.
    return std::exp2(std::log2(byWidth) * (1 - match) + std::log2(byHeight) * match);
}

bool Canvas::isRootCanvas() const {
    for (const Node* n = node() ? node()->parent() : nullptr; n; n = n->parent()) {
        const Canvas* above = n->GetComponent<Canvas>();
        if (above && above->enabled()) return false;
    }
    return true;
}

void Canvas::Refresh() {
    if (!node() || !isRootCanvas()) return;
    const Input* input = world()->GetService<Input>();
    if (!input) return;
    const Vector2 size = input->screenSize();
    const CanvasScaler* scaler = node()->GetComponent<CanvasScaler>();
    float f = scaler && scaler->enabled() ? scaler->ScaleFactorFor(size) : 1.0f;
    // Negated so that not-a-number also falls back to 1; the factor is a divisor below and in
    // ScreenToLocal.
    if (!(f > 0) || !std::isfinite(f)) f = 1;
    if (laidOut && size == screen && f == factor) return;

    RectTransform* rectTransform = node()->GetComponent<RectTransform>();
    // Leaving before laidOut is set lets the next Refresh try again.
    if (!rectTransform) return;
    laidOut = true;
    screen = size;
    factor = f;
    origin = size * 0.5f;
    node()->SetLocalScale(Vector3(f, f, f));
    // Pinned at the parent's origin, so the anchored position is the local position: the screen's centre.
    rectTransform->SetAnchorMin(Vector2(0, 0));
    rectTransform->SetAnchorMax(Vector2(0, 0));
    rectTransform->SetPivot(Vector2(0.5f, 0.5f));
    // Dividing by the factor cancels the node's scale: 540 pixels at factor 0.5 become 1080 units.
    rectTransform->SetSizeDelta(size / f);
    rectTransform->SetAnchoredPosition(origin);
}

Vector3 Canvas::ScreenToLocal(Vector2 screenPoint) const { return Vector3((screenPoint - origin) / factor, 0); }

Vector2 Canvas::LocalToScreen(const Vector3& localPoint) const { return Vector2(localPoint) * factor + origin; }

void Canvas::Awake() {
    if (!node()->GetComponent<RectTransform>()) node()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    Refresh();
    if (EventSystem* events = world()->GetService<EventSystem>()) events->AddCanvas(*this);
}

void Canvas::OnDisable() {
    if (EventSystem* events = world()->GetService<EventSystem>()) events->RemoveCanvas(*this);
}

void Canvas::Update() { Refresh(); }

}  // namespace engine
