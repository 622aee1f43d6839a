#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;

// Plays a controller on the node it sits on: keeps the parameter values, moves between states by the
// controller's transitions, poses the nodes its clips name (paths below this node) and raises clip events.
//
// When it runs: at the start of its LateUpdate, so that parameters written in Update and by the tasks of the
// same frame show in that frame's pose. Time is the world's scaled delta times `speed` (0 freezes everything:
// state time, fades and events; transitions are still chosen). A component that reads the posed bones in its
// own LateUpdate (secondary motion) sits after the animator on the node.
//
// Each frame: (1) at most one transition fires, any-state transitions first, consuming the triggers it tested;
// (2) the current state's time moves on; (3) the pose is written; (4) the current state's clip events that
// playback passed are raised, in time order. An event at time t is raised when the state's time moves from
// before t to t or past it (an event at 0 on the first frame that moves); a looping clip raises it again on
// every loop, for at most eight loops in one frame. Events belong to the state being entered: a transition ends
// the events of the state it leaves. Blend-tree states raise no events.
//
// Raising an event calls, through the component registry's named operations, the operation of that name on
// every component of this node that offers it, in component order. While it runs, CurrentEvent() gives the
// event and its arguments.
//
// Cross-fades start from the pose held when the transition fired and blend to the new state over the
// transition's duration, so a transition that interrupts another never jumps.
//
// The pose: a bone property (position, rotation, scale) that some clip of the controller keys is written every
// frame; where the current state does not key it, it goes back to its rest value (its transform when the
// animator bound its nodes). Properties no clip keys are never touched, so the game may move the animated
// object itself. Bound nodes must live as long as this node; call Rebind() after changing the rig.
//
// Disabling the component (or its node) stops it; the next time it runs it restarts: parameters at their
// defaults (or as set while it was off) and the default state from its start.
//
// After the first frame nothing here allocates, except one log line the first time an unknown parameter,
// a missing node or an event without receiver is met.
class Animator : public Component {
public:
    Animator() = default;
    // A copy shares the controller and the speed and starts afresh on its own nodes.
    Animator(const Animator& other);

    const AnimatorControllerRef& controller() const { return controllerAsset; }
    // Restarts with `value`'s defaults and default state, and binds its nodes anew, taking their current
    // transforms as the rest pose.
    void SetController(AnimatorControllerRef value);

    // Playback rate; 0 freezes, negative values count as 0.
    float speed = 1;

    // Parameters by name. Unknown names and values of the wrong type are ignored with one log line per name;
    // getters then give 0 / false. GetBool also reads a trigger: true from SetTrigger until a transition
    // consumes it (or ResetTrigger).
    // The setters are inline: the charge pose sets its blend every frame, and a name written where it is set
    // compares without a call.
    void SetInteger(std::string_view parameterName, int value) {
        if (ParameterValue* slot = Slot(parameterName, AnimatorParameterType::Int)) slot->intValue = value;
    }
    void SetFloat(std::string_view parameterName, float value) {
        if (ParameterValue* slot = Slot(parameterName, AnimatorParameterType::Float)) slot->floatValue = value;
    }
    void SetBool(std::string_view parameterName, bool value) {
        if (ParameterValue* slot = Slot(parameterName, AnimatorParameterType::Bool)) slot->boolValue = value;
    }
    void SetTrigger(std::string_view parameterName) {
        if (ParameterValue* slot = Slot(parameterName, AnimatorParameterType::Trigger)) slot->boolValue = true;
    }
    void ResetTrigger(std::string_view parameterName) {
        if (ParameterValue* slot = Slot(parameterName, AnimatorParameterType::Trigger)) slot->boolValue = false;
    }
    int GetInteger(std::string_view parameterName) const;
    float GetFloat(std::string_view parameterName) const;
    bool GetBool(std::string_view parameterName) const;
    bool HasParameter(std::string_view parameterName) const;

    // The state being played (during a cross-fade, the one faded to); "" without a controller or states.
    std::string_view CurrentStateName() const;
    // Plays of the current state so far: 0 at its start, 1 at the end of its first play, above 1 past the end of
    // a clip that holds its last frame or after loops. 1 for a state whose clips have no length.
    float NormalizedTime() const;
    // Seconds one play of the current state takes at its own speed (the animator's speed aside); a state of
    // speed 0 gives its clip's length.
    float CurrentStateLength() const;
    bool IsInTransition() const { return fading; }
    // The event being raised, for its receivers; nullptr outside event calls.
    const AnimationEvent* CurrentEvent() const { return raising; }

    // Finds the bound nodes again and takes their current transforms as the rest pose.
    void Rebind();

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    template <class V>
    void Fields(V& v) {
        v("controller", controllerAsset);
        v("speed", speed);
    }

private:
    struct ParameterValue {
        int intValue = 0;
        float floatValue = 0;
        bool boolValue = false;
    };

    // A node that the controller's clips animate, with its rest pose and this frame's sums.
    struct BoneBinding {
        std::string path;
        Node* target = nullptr;
        bool drivesPosition = false;
        bool drivesRotation = false;
        bool drivesScale = false;
        Vector3 restPosition{0, 0, 0};
        Quaternion restRotation{1, 0, 0, 0};
        Vector3 restEuler{0, 0, 0};
        Vector3 restScale{1, 1, 1};
        Vector3 fromPosition{0, 0, 0};
        Quaternion fromRotation{1, 0, 0, 0};
        Vector3 fromScale{1, 1, 1};
        Vector3 sumPosition{0, 0, 0};
        Vector4 sumRotation{0, 0, 0, 0};
        Vector3 sumScale{0, 0, 0};
        float positionWeight = 0;
        float rotationWeight = 0;
        float scaleWeight = 0;
    };

    // Brings the parameter values and the state in line with the controller; false without one. Inline, since
    // every parameter setter asks and the answer seldom changes.
    bool PrepareParameters() {
        if (playing == controllerAsset && !restartPending) return playing != nullptr;
        return RestartParameters();
    }
    bool RestartParameters();
    const AnimatorController* PreparedController() const;
    void Bind();
    void Advance(float deltaTime);
    void EnterState(int state);
    void EvaluateTransitions();
    bool ConditionsHold(const AnimatorTransition& transition) const;
    void StartTransition(const AnimatorTransition& transition);
    float BlendWeights(const AnimatorState& state, int& lower, int& upper) const;
    float StateLength(const AnimatorState& state) const;
    void Pose(const AnimatorState& state);
    void AccumulateClip(int clip, float sampleTime, float weight);
    float WalkClip(const AnimationClip& clip, float from, float step, bool includeFrom, int& loops, bool raise);
    bool RaiseRange(const AnimationClip& clip, float from, float to, bool includeFrom, unsigned generation);
    void Raise(const AnimationEvent& event);
    // Index of a parameter of `type` (or a trigger, when `orTrigger`), or -1 with one log line per name. The
    // parameter last found answers inline when it is asked for again as the type it is.
    int ParameterIndex(std::string_view parameterName, AnimatorParameterType type, bool orTrigger = false) const {
        if (lastFound.index >= 0 && lastFound.controller == controllerAsset && lastFound.type == type &&
            lastFound.name == parameterName) {
            return lastFound.index;
        }
        return SearchParameter(parameterName, type, orTrigger);
    }
    int SearchParameter(std::string_view parameterName, AnimatorParameterType type, bool orTrigger) const;
    // The value a setter writes: the parameter's, with the values prepared; nullptr when there is none.
    ParameterValue* Slot(std::string_view parameterName, AnimatorParameterType type) {
        const int index = ParameterIndex(parameterName, type);
        return index >= 0 && PrepareParameters() ? &values[static_cast<std::size_t>(index)] : nullptr;
    }
    void ReportOnce(std::string_view key, const std::string& message) const;

    AnimatorControllerRef controllerAsset;

    // The parameter last found by name, with the controller it was found in: a caller that sets the same
    // parameter every frame (the charge pose's blend) finds it without a search.
    struct FoundParameter {
        AnimatorControllerRef controller;
        std::string name;
        int index = -1;
        AnimatorParameterType type{};
    };
    mutable FoundParameter lastFound;

    // Runtime state, never copied.
    AnimatorControllerRef playing;  // the controller the values and the state below belong to
    bool restartPending = false;
    bool bindingsStale = true;
    std::vector<ParameterValue> values;
    int currentState = -1;
    float playSeconds = 0;      // clip states: time within the clip (wrapped when it loops)
    int completedLoops = 0;     // clip states: loops finished, for the normalized time
    float blendNormalized = 0;  // blend-tree states: normalized time
    bool atStateStart = true;   // no time has passed in the current state yet
    bool fading = false;
    float fadeElapsed = 0;
    float fadeDuration = 0;
    unsigned playGeneration = 0;  // changes whenever the state restarts, so event calls can see it
    const AnimationEvent* raising = nullptr;
    std::vector<BoneBinding> bones;
    std::vector<int> trackBones;              // per clip track, flattened: the index into bones, or -1
    std::vector<std::size_t> clipTrackStart;  // per clip: where its tracks start in trackBones
    mutable std::vector<std::string> reported;
};

}  // namespace engine
