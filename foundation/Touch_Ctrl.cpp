#include "foundation/Touch_Ctrl.h"

#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"

Touch_Ctrl* Touch_Ctrl::instance = nullptr;

void Touch_Ctrl::Awake() { instance = this; }

void Touch_Ctrl::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// A touch that was in progress while the component was off is not resumed.
void Touch_Ctrl::OnEnable() { Forget(); }

void Touch_Ctrl::Update() {
    if (!active) {
        Forget();
        return;
    }
    const engine::Input* input = world()->GetService<engine::Input>();
    if (!input) return;
    engine::EventSystem* events = world()->GetService<engine::EventSystem>();
    if (input->touchCount() > 0) {
        UpdateFinger(*input, events);
    } else {
        UpdateMouse(*input, events);
    }
}

void Touch_Ctrl::UpdateFinger(const engine::Input& input, engine::EventSystem* events) {
    // Only the first touch of the list counts; the others are never looked at.
    const engine::Touch& touch = input.GetTouch(0);
    const bool ends = touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
    // A finger that lifts is gone, wherever it lifts: a touch left unfinished over the interface (the settlement
    // card that opens under it) would hold the game's tap flag for every level after.
    if (ends && Follows(Source::Finger, touch.fingerId)) {
        Finish(touch.position);
        return;
    }
    if (events && events->IsPointerOverGameObject(touch.fingerId)) return;
    switch (touch.phase) {
        case engine::TouchPhase::Began: Begin(Source::Finger, touch.fingerId, touch.position); break;
        case engine::TouchPhase::Moved:
        case engine::TouchPhase::Stationary:
            if (Follows(Source::Finger, touch.fingerId)) Report(TouchBaseType::TouchMove, touch.position);
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Canceled:
            // Our own touch was finished above; another finger's end is not ours to report.
            break;
    }
}

void Touch_Ctrl::UpdateMouse(const engine::Input& input, engine::EventSystem* events) {
    // Nothing to begin, follow or finish: the interface need not be searched for the pointer.
    if (!input.GetMouseButton(0) && !Follows(Source::Mouse, 0)) return;
    if (events && events->IsPointerOverGameObject()) return;
    const engine::Vector2 position = input.mousePosition();
    if (input.GetMouseButton(0)) {
        if (input.GetMouseButtonDown(0)) {
            Begin(Source::Mouse, 0, position);
        } else if (Follows(Source::Mouse, 0)) {
            Report(TouchBaseType::TouchMove, position);
        }
    } else if (Follows(Source::Mouse, 0)) {
        // Checked in every frame with the button up, so a release over the interface finishes once the pointer
        // leaves it.
        Finish(position);
    }
}

bool Touch_Ctrl::Follows(Source from, int fingerId) const {
    return touchStarted && source == from && (from != Source::Finger || finger == fingerId);
}

void Touch_Ctrl::Begin(Source from, int fingerId, engine::Vector2 position) {
    source = from;
    finger = fingerId;
    initPos = position;
    touchStarted = true;
    Report(TouchBaseType::TouchBegan, position);
}

void Touch_Ctrl::Finish(engine::Vector2 position) {
    Forget();
    Report(TouchBaseType::TouchFinished, position);
}

void Touch_Ctrl::Report(TouchBaseType type, engine::Vector2 position) {
    if (!onTouched) return;
    // Called through a copy: the handler may assign a new one while it runs.
    const OnTouched handler = onTouched;
    handler(0, type, engine::Vector3(position, 0), 0.0f);
}

void Touch_Ctrl::Forget() {
    touchStarted = false;
    source = Source::None;
}
