#pragma once

#include "engine/anim/AnimationClip.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LoadContext;

enum class AnimatorParameterType { Int, Float, Bool, Trigger };

// For messages, with its article: "an int", "a float".
const char* ParameterTypeName(AnimatorParameterType type);

// A named parameter and its value at start. Triggers and bools use `boolValue`.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    int intValue = 0;
    float floatValue = 0;
    bool boolValue = false;
};

// equals: int parameter == intValue. greater / less: int or float parameter compared with threshold (strictly).
// isTrue / isFalse: bool parameter. trigger: the trigger is set; firing the transition consumes it.
enum class AnimatorConditionMode { Equals, Greater, Less, IsTrue, IsFalse, Trigger };

struct AnimatorCondition {
    int parameter = -1;  // index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::Trigger;
    int intValue = 0;
    float threshold = 0;
};

// A move to state `to` once every condition holds, cross-fading over `duration` seconds of animator time.
// Transitions from any state may also restart the state they lead to when `canTransitionToSelf` is set.
struct AnimatorTransition {
    int to = -1;
    float duration = 0;
    bool canTransitionToSelf = false;
    std::vector<AnimatorCondition> conditions;
};

// One child of a 1D blend tree: its clip is fully weighted at `threshold`.
struct BlendChild {
    float threshold = 0;
    int clip = -1;  // index into the controller's clips; -1 poses nothing
};

// A state plays one clip, or a 1D blend tree over a float parameter whose children are sorted by threshold.
// Blend-tree children play in step (by normalized time) and raise no events; only clip states raise events.
struct AnimatorState {
    std::string name;
    float speed = 1;
    int clip = -1;
    int blendParameter = -1;
    std::vector<BlendChild> blendChildren;
    std::vector<AnimatorTransition> transitions;

    bool isBlendTree() const { return blendParameter >= 0; }
};

// A controller asset: parameters with defaults, clips, states, transitions. Read-only once loaded and shared
// by every animator that uses it (AnimatorControllerRef).
//
// Asset form (assets/animation/*.json):
//   { "parameters": [ {"name": "id", "type": "int", "default": 0}, {"name": "Blend", "type": "float"},
//                     {"name": "changeAnime", "type": "trigger"} ],           types: int, float, bool, trigger
//     "clips": { "Idle": { clip, see AnimationClip }, ... },
//     "states": [ {"name": "Idle", "clip": "Idle", "speed": 1},
//                 {"name": "LowChop", "blend": {"parameter": "Blend",
//                                                "children": [{"threshold": 0, "clip": "LowChopDown"}, ...]}} ],
//     "defaultState": "Idle",                                                  (else the first state)
//     "transitions": [ {"from": "Idle", "to": "LowChop", "duration": 0.1,
//                       "conditions": [ {"parameter": "id", "mode": "equals", "value": 2} ]} ],
//     "anyStateTransitions": [ {"to": "Kick", "duration": 0.05, "canTransitionToSelf": true,
//                               "conditions": [ {"parameter": "changeAnime", "mode": "trigger"}, ... ]} ] }
//   condition modes: "equals" (int), "greater" / "less" (int or float), "true" / "false" (bool), "trigger".
// Any-state transitions are tried before the current state's own, each list in file order; the first whose
// conditions hold fires.
class AnimatorController {
public:
    // Reads the asset form. Every problem is logged with `fileName` and drops only the entry it is in (a
    // transition with an unknown parameter, a state with an unknown clip plays no pose, ...).
    static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& value, std::string_view fileName);
    static std::shared_ptr<const AnimatorController> FromText(std::string_view text, std::string_view fileName);
    // Loads "animation/Fighter" (".json" optional) from the asset folder. A missing or unreadable file logs one
    // line and gives an empty controller: animators using it pose nothing and ignore their parameters.
    static std::shared_ptr<const AnimatorController> Load(std::string_view path);

    // -1 when absent.
    int FindParameter(std::string_view parameterName) const;
    int FindState(std::string_view stateName) const;
    int FindClip(std::string_view clipName) const;

    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    int defaultState = -1;  // -1 only when there are no states
};

using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

// Scene files give a controller as its asset path ("animation/Fighter"), inline as an object of the asset
// form, or as null.
void ReadJson(const nlohmann::json& value, AnimatorControllerRef& controller, LoadContext& context);

}  // namespace engine
