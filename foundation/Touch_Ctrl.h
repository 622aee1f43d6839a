#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <functional>

namespace engine {
class EventSystem;
class Input;
}  // namespace engine

enum class TouchBaseType { TouchBegan = 0, TouchMove = 1, TouchFinished = 2 };

enum class ArrowType { Null = 0, Up = 1, Right = 2, Down = 3, Left = 4 };

// Turns the first finger on the screen into the game's three touch reports: began, moved or held (every frame,
// moving or not), finished. Touches that begin on the interface are never reported, so that a press on a button
// never also strikes.
//
// Fingers and mouse: in a frame with touches on the screen the first touch of the frame's list is followed; in a
// frame without, the left mouse button stands in for a finger (a desktop during development). The choice is
// made every frame instead of once per build, so one program serves phones, browsers with touch screens and the
// desktop. Each source only continues and finishes the touch it began: a mouse release never ends a finger's
// touch, and a finger's moves and end are reported only for the finger whose begin was reported, so a touch
// whose begin was not reported is never reported even when it becomes the first of the list.
//
// A finger or pointer over the interface is skipped in that frame and the state is left as it is, with one
// exception: a finger that lifts finishes its touch wherever it lifts, since nothing could finish it later. The
// mouse finishes its touch once the pointer, button up, is off the interface.
//
// While `active` is false nothing is reported, and a touch in progress is dropped without a finish, so that it is
// not resumed when the component is switched on again. The reports run in Update, from the Input of the world
// read at the start of the frame; the interface is asked through the world's EventSystem (none: no interface).
class Touch_Ctrl : public engine::Component {
public:
    // `index` is the finger (always 0), `touchPos` the screen position in pixels with z 0, `value` always 0.
    using OnTouched = std::function<void(int index, TouchBaseType touchType, engine::Vector3 touchPos, float value)>;
    // Slots for a long tap and a swipe; nothing detects or raises them.
    using OnLongTap = std::function<void(TouchBaseType touchType, engine::Vector3 touchPos)>;
    using OnGesture = std::function<void(TouchBaseType touchType, ArrowType arrowType, engine::Vector3 touchPos)>;

    // The component of the running scene, set when it is created.
    static Touch_Ctrl* instance;

    bool active = true;
    // A single handler, assigned directly (the last assignment wins); may be empty. It may replace itself.
    OnTouched onTouched;
    // A reported touch is in progress.
    bool touchStarted = false;
    // Where the current touch began, in pixels.
    engine::Vector2 initPos{0, 0};

    Touch_Ctrl() = default;
    // A copy takes the authored switch only; handler and touch state belong to the running original.
    Touch_Ctrl(const Touch_Ctrl& other) : Component(other), active(other.active) {}

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("active", active);
    }

private:
    enum class Source { None, Finger, Mouse };

    void UpdateFinger(const engine::Input& input, engine::EventSystem* events);
    void UpdateMouse(const engine::Input& input, engine::EventSystem* events);
    bool Follows(Source from, int fingerId) const;
    void Begin(Source from, int fingerId, engine::Vector2 position);
    void Finish(engine::Vector2 position);
    void Report(TouchBaseType type, engine::Vector2 position);
    void Forget();

    Source source = Source::None;
    int finger = 0;
};
