/*
 * Turns JSON into an AnimatorController in which names have been resolved to vector indexes, so
 * states, blend children, conditions and transitions refer to each other by number. A path is
 * loaded as text, the text is parsed, and each section of the parsed value goes to a reader that
 * appends to one shared controller. The later readers look names up in what the earlier ones
 * stored. Bad entries are logged and then dropped or given a default, and an unreadable or
 * unparsable file yields an empty controller rather than null. Only a JSON null in a scene field
 * sets the reference to null.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Fields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

using nlohmann::json;

// Logs each problem of one file as one line that names the file.
class Problems {
public:
    // Keeps a view, not a copy, so the text behind `file` must outlive this object. FromJson meets
    // this by using it only within its own call.
    explicit Problems(std::string_view file) : fileName(file) {}
    template <class... Args>
    void Add(fmt::format_string<Args...> format, Args&&... args) {
        // The message is formatted first and then passed as an argument, so braces in names taken
        // from the JSON are printed as they are and not read as placeholders.
        Debug::LogWarning("{}: {}", fileName, fmt::format(format, std::forward<Args>(args)...));
    }

private:
    std::string_view fileName;
};

// The type test must come first, because converting a JSON string or object to double throws.
bool IsFiniteNumber(const json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

// Appends the usable parameters in file order. A dropped entry leaves no gap: if entry 0 is
// dropped, entry 1 gets index 0, while messages without a name still count by position in the
// file.
void ReadParameters(const json& list, AnimatorController& controller, Problems& problems) {
    if (!list.is_array()) return problems.Add("\"parameters\" expects an array");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& entry = list[i];
        // For an entry that is not an object both lookups become entry.end(), and the test below
        // stops before it dereferences either of them.
        const auto name = entry.is_object() ? entry.find("name") : entry.end();
        const auto type = entry.is_object() ? entry.find("type") : entry.end();
        if (!entry.is_object() || name == entry.end() || !name->is_string() || name->get<std::string>().empty() ||
            type == entry.end() || !type->is_string()) {
            problems.Add("parameter {} needs a \"name\" and a \"type\"; it is dropped", i);
            continue;
        }
        AnimatorParameter parameter;
        parameter.name = name->get<std::string>();
        const std::string typeText = type->get<std::string>();
        if (typeText == "int") parameter.type = AnimatorParameterType::Int;
        else if (typeText == "float") parameter.type = AnimatorParameterType::Float;
        else if (typeText == "bool") parameter.type = AnimatorParameterType::Bool;
        else if (typeText == "trigger") parameter.type = AnimatorParameterType::Trigger;
        else {
            problems.Add("parameter \"{}\" has the unknown type \"{}\"; it is dropped", parameter.name, typeText);
            continue;
        }
        // The entry being read is not in the list yet, so any match is an earlier declaration. The
        // check comes after the type check, so a first declaration with an unknown type does not
        // block a later valid one of the same name.
        if (controller.FindParameter(parameter.name) >= 0) {
            problems.Add("parameter \"{}\" is declared twice; the first is kept", parameter.name);
            continue;
        }
        // The default is optional. One of the wrong kind costs only the value: the parameter is
        // still added below with its zero or false, so conditions that name it keep working.
        if (const auto value = entry.find("default"); value != entry.end()) {
            bool fits = false;
            switch (parameter.type) {
                case AnimatorParameterType::Int:
                    // Tests how the number is stored, not its value: 2 fits an int parameter, 2.0
                    // does not.
                    fits = value->is_number_integer();
                    if (fits) parameter.intValue = value->get<int>();
                    break;
                case AnimatorParameterType::Float:
                    fits = IsFiniteNumber(*value);
                    if (fits) parameter.floatValue = value->get<float>();
                    break;
                case AnimatorParameterType::Bool:
                    fits = value->is_boolean();
                    if (fits) parameter.boolValue = value->get<bool>();
                    break;
                // A trigger can only start unset, so false is accepted and needs no assignment,
                // while true is reported.
                case AnimatorParameterType::Trigger: fits = value->is_boolean() && !value->get<bool>(); break;
            }
            if (!fits)
                problems.Add("parameter \"{}\": the default does not suit {} parameter; it starts at zero",
                             parameter.name, ParameterTypeName(parameter.type));
        }
        controller.parameters.push_back(std::move(parameter));
    }
}

// JSON objects keep their keys sorted here, so clip indexes follow the names and not the order in
// the file. Other data should therefore reach a clip through FindClip and not through an assumed
// position.
void ReadClips(const json& map, AnimatorController& controller, Problems& problems) {
    if (!map.is_object()) return problems.Add("\"clips\" expects an object of clips by name");
    std::vector<std::string> clipProblems;
    for (const auto& [clipName, clip] : map.items()) {
        controller.clips.push_back(AnimationClip::FromJson(clip, clipName, clipProblems));
    }
    // Add wants a format string known at compile time, so text built at run time has to go in
    // through a "{}".
    for (const std::string& problem : clipProblems) problems.Add("{}", problem);
}

// The clip named by `value`, -1 with a problem when there is none.
int ClipIndex(const json& value, const AnimatorController& controller, std::string_view where, Problems& problems) {
    if (!value.is_string()) {
        problems.Add("{}: \"clip\" expects a clip name; it poses nothing", where);
        return -1;
    }
    const int index = controller.FindClip(value.get<std::string>());
    if (index < 0)
        problems.Add("{} names the clip \"{}\", which does not exist; it poses nothing", where,
                     value.get<std::string>());
    return index;
}

// Fills in the blend part of a state. It gives up in two ways: without a valid float parameter the
// state does not count as a blend tree at all, while without children `blendParameter` is already
// set, so isBlendTree() is true with an empty child list. Code that samples a blend tree has to
// allow for an empty list.
void ReadBlendTree(const json& blend, AnimatorState& state, const AnimatorController& controller, Problems& problems) {
    const std::string where = fmt::format("state \"{}\"", state.name);
    const auto parameter = blend.is_object() ? blend.find("parameter") : blend.end();
    const int index = (parameter != blend.end() && parameter->is_string())
                          ? controller.FindParameter(parameter->get<std::string>())
                          : -1;
    // The range test comes first, since -1 cast to std::size_t would index far outside the vector.
    if (index < 0 || controller.parameters[static_cast<std::size_t>(index)].type != AnimatorParameterType::Float) {
        problems.Add("{}: the blend tree needs the name of a float parameter; the state poses nothing", where);
        return;
    }
    state.blendParameter = index;
    const auto children = blend.find("children");
    if (children == blend.end() || !children->is_array() || children->empty()) {
        problems.Add("{}: the blend tree has no \"children\"; the state poses nothing", where);
        return;
    }
    for (std::size_t i = 0; i < children->size(); ++i) {
        const json& child = (*children)[i];
        const auto threshold = child.is_object() ? child.find("threshold") : child.end();
        const auto clip = child.is_object() ? child.find("clip") : child.end();
        // Since NaN fails this test, the thresholds can be ordered by the sort below.
        if (threshold == child.end() || !IsFiniteNumber(*threshold) || clip == child.end()) {
            problems.Add("{}: blend child {} needs a \"threshold\" number and a \"clip\"; it is dropped", where, i);
            continue;
        }
        const std::string childName = fmt::format("{}, blend child {}", where, i);
        // A child whose clip is unknown is kept with clip -1, so its threshold still takes its
        // place between the neighbours. Only a missing clip key or a bad threshold removes a
        // child.
        state.blendChildren.push_back({threshold->get<float>(), ClipIndex(*clip, controller, childName, problems)});
    }
    // Thresholds given as 1, 0, 0.5 end up as 0, 0.5, 1. The stable sort keeps children with equal
    // thresholds in file order. Sorting comes last so that the child numbers in messages match the
    // file.
    std::stable_sort(state.blendChildren.begin(), state.blendChildren.end(),
                     [](const BlendChild& a, const BlendChild& b) { return a.threshold < b.threshold; });
}

// Appends states in file order, and a state's position in the vector becomes the index used by
// `defaultState` and by transitions. Clips and parameters must already be loaded, because their
// names are resolved here.
void ReadStates(const json& list, AnimatorController& controller, Problems& problems) {
    if (!list.is_array()) return problems.Add("\"states\" expects an array");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& entry = list[i];
        const auto name = entry.is_object() ? entry.find("name") : entry.end();
        if (name == entry.end() || !name->is_string() || name->get<std::string>().empty()) {
            problems.Add("state {} needs a \"name\"; it is dropped", i);
            continue;
        }
        AnimatorState state;
        state.name = name->get<std::string>();
        if (controller.FindState(state.name) >= 0) {
            problems.Add("state \"{}\" is declared twice; the first is kept", state.name);
            continue;
        }
        if (const auto speed = entry.find("speed"); speed != entry.end()) {
            // Zero is a valid speed. A negative or non-numeric one leaves the state's initial 1 in
            // place.
            if (IsFiniteNumber(*speed) && speed->get<float>() >= 0) state.speed = speed->get<float>();
            else problems.Add("state \"{}\": \"speed\" expects a number of at least 0; it plays at 1", state.name);
        }
        const auto clip = entry.find("clip");
        const auto blend = entry.find("blend");
        if (clip != entry.end() && blend != entry.end()) {
            problems.Add("state \"{}\" has both a clip and a blend tree; the clip is used", state.name);
        }
        // Presence decides, not validity: when both keys exist and the clip name is unknown, the
        // state gets clip -1 and the blend tree is still not read. A state with neither key is
        // kept without a message and also has clip -1.
        if (clip != entry.end()) {
            state.clip = ClipIndex(*clip, controller, fmt::format("state \"{}\"", state.name), problems);
        } else if (blend != entry.end()) {
            ReadBlendTree(*blend, state, controller, problems);
        }
        controller.states.push_back(std::move(state));
    }
}

// Fills `condition` and returns true, or puts the reason in `problem` and returns false. It logs
// nothing itself, so that the caller can add which transition is affected. After a failure
// `condition` may be partly filled and should be discarded.
bool ReadCondition(const json& entry, const AnimatorController& controller, AnimatorCondition& condition,
                   std::string& problem) {
    const auto parameter = entry.is_object() ? entry.find("parameter") : entry.end();
    const auto mode = entry.is_object() ? entry.find("mode") : entry.end();
    if (parameter == entry.end() || !parameter->is_string() || mode == entry.end() || !mode->is_string()) {
        problem = "a condition needs a \"parameter\" and a \"mode\"";
        return false;
    }
    condition.parameter = controller.FindParameter(parameter->get<std::string>());
    if (condition.parameter < 0) {
        problem = fmt::format("the parameter \"{}\" does not exist", parameter->get<std::string>());
        return false;
    }
    const AnimatorParameterType type = controller.parameters[static_cast<std::size_t>(condition.parameter)].type;
    const std::string modeText = mode->get<std::string>();
    const auto value = entry.find("value");
    // Ordering modes suit both number types, whereas "equals" is limited to int parameters with an
    // integer value.
    const bool numeric = type == AnimatorParameterType::Int || type == AnimatorParameterType::Float;
    if (modeText == "equals" && type == AnimatorParameterType::Int && value != entry.end() &&
        value->is_number_integer()) {
        condition.mode = AnimatorConditionMode::Equals;
        condition.intValue = value->get<int>();
    } else if ((modeText == "greater" || modeText == "less") && numeric && value != entry.end() &&
               IsFiniteNumber(*value)) {
        condition.mode = modeText == "greater" ? AnimatorConditionMode::Greater : AnimatorConditionMode::Less;
        // The threshold is a float even for an int parameter, so "greater" with 1.5 is allowed on
        // an int and holds from 2 upwards.
        condition.threshold = value->get<float>();
    } else if ((modeText == "true" || modeText == "false") && type == AnimatorParameterType::Bool) {
        // The mode alone says what is expected, so a "value" given with "true", "false" or
        // "trigger" is ignored.
        condition.mode = modeText == "true" ? AnimatorConditionMode::IsTrue : AnimatorConditionMode::IsFalse;
    } else if (modeText == "trigger" && type == AnimatorParameterType::Trigger) {
        condition.mode = AnimatorConditionMode::Trigger;
    } else {
        problem = fmt::format("the mode \"{}\" does not suit \"{}\", {} parameter (or its \"value\" is missing)",
                              modeText, parameter->get<std::string>(), ParameterTypeName(type));
        return false;
    }
    return true;
}

// One transition; false with a problem logged when it cannot be used.
bool ReadTransition(const json& entry, const std::string& where, const AnimatorController& controller,
                    AnimatorTransition& transition, Problems& problems) {
    const auto to = entry.find("to");
    // The target is looked up among the states that were kept, so a transition to a dropped state
    // is dropped as well.
    transition.to = (to != entry.end() && to->is_string()) ? controller.FindState(to->get<std::string>()) : -1;
    if (transition.to < 0) {
        problems.Add("{}: \"to\" must name a state; the transition is dropped", where);
        return false;
    }
    if (const auto duration = entry.find("duration"); duration != entry.end()) {
        if (IsFiniteNumber(*duration) && duration->get<float>() >= 0) {
            transition.duration = duration->get<float>();
        } else {
            // A bad duration is not fatal: the transition keeps its initial 0 and goes on to be
            // checked.
            problems.Add("{}: \"duration\" expects seconds, at least 0; it cuts at once", where);
        }
    }
    if (const auto self = entry.find("canTransitionToSelf"); self != entry.end()) {
        if (self->is_boolean()) transition.canTransitionToSelf = self->get<bool>();
        else problems.Add("{}: \"canTransitionToSelf\" expects true or false", where);
    }
    const auto conditions = entry.find("conditions");
    // An empty list would count as all conditions holding, so it is refused just like a missing
    // one.
    if (conditions == entry.end() || !conditions->is_array() || conditions->empty()) {
        problems.Add("{}: a transition without conditions would fire every frame; it is dropped", where);
        return false;
    }
    for (const json& item : *conditions) {
        AnimatorCondition condition;
        std::string problem;
        if (!ReadCondition(item, controller, condition, problem)) {
            problems.Add("{}: {}; the transition is dropped", where, problem);
            // One bad condition rejects the whole transition. Skipping just that condition would
            // leave fewer to satisfy, and the transition would fire in situations the file
            // excludes.
            return false;
        }
        transition.conditions.push_back(condition);
    }
    return true;
}

// Handles both transition lists, which differ only in "from" and in where the result is stored.
// States must be complete by now, because both ends are stored as indexes into that vector.
void ReadTransitions(const json& list, bool fromAnyState, AnimatorController& controller, Problems& problems) {
    const char* key = fromAnyState ? "anyStateTransitions" : "transitions";
    if (!list.is_array()) return problems.Add("\"{}\" expects an array", key);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& entry = list[i];
        const std::string where = fmt::format("{} {}", key, i);
        if (!entry.is_object()) {
            problems.Add("{}: expects an object; it is dropped", where);
            continue;
        }
        // For any-state transitions this stays -1 and is not used as an index; a "from" key in
        // such an entry is ignored.
        int from = -1;
        if (!fromAnyState) {
            const auto fromName = entry.find("from");
            from = (fromName != entry.end() && fromName->is_string())
                       ? controller.FindState(fromName->get<std::string>())
                       : -1;
            if (from < 0) {
                problems.Add("{}: \"from\" must name a state; the transition is dropped", where);
                continue;
            }
        }
        AnimatorTransition transition;
        if (!ReadTransition(entry, where, controller, transition, problems)) continue;
        // Appending keeps file order within each list, and that order is the priority when several
        // transitions could fire.
        if (fromAnyState) controller.anyStateTransitions.push_back(std::move(transition));
        else controller.states[static_cast<std::size_t>(from)].transitions.push_back(std::move(transition));
    }
}

}  // namespace

// Returns a controller even when the value is unusable; in that case it has a name, no states and
// a `defaultState` of -1. It is filled through a non-const pointer and becomes read-only for
// callers on return.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const json& value, std::string_view fileName) {
    auto controller = std::make_shared<AnimatorController>();
    controller->name = std::string(fileName);
    Problems problems(fileName);
    if (!value.is_object()) {
        Debug::LogError("{}: an animator controller must be a JSON object; it animates nothing", fileName);
        return controller;
    }
    // Order matters: states name clips and parameters, transitions name states.
    if (const auto it = value.find("parameters"); it != value.end()) ReadParameters(*it, *controller, problems);
    if (const auto it = value.find("clips"); it != value.end()) ReadClips(*it, *controller, problems);
    if (const auto it = value.find("states"); it != value.end()) ReadStates(*it, *controller, problems);
    if (controller->states.empty()) problems.Add("the controller has no states; it animates nothing");

    // Falls back to the first kept state before the key is looked at, so a missing or wrong
    // "defaultState" needs no further handling. With states Idle and Kick, "Kick" changes 0 to 1,
    // and an unknown name leaves 0.
    if (!controller->states.empty()) controller->defaultState = 0;
    if (const auto it = value.find("defaultState"); it != value.end()) {
        const int index = it->is_string() ? controller->FindState(it->get<std::string>()) : -1;
        if (index >= 0) controller->defaultState = index;
        else if (!controller->states.empty())
            problems.Add("\"defaultState\" does not name a state; \"{}\" is used", controller->states.front().name);
    }
    if (const auto it = value.find("transitions"); it != value.end())
        ReadTransitions(*it, false, *controller, problems);
    if (const auto it = value.find("anyStateTransitions"); it != value.end())
        ReadTransitions(*it, true, *controller, problems);
    return controller;
}

// Parses without exceptions: on a syntax error, or on empty text, the parser returns a discarded
// value, which is turned into an empty named controller here.
std::shared_ptr<const AnimatorController> AnimatorController::FromText(std::string_view text,
                                                                       std::string_view fileName) {
    json parsed = json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        Debug::LogError("{}: not valid JSON; the controller animates nothing", fileName);
        auto empty = std::make_shared<AnimatorController>();
        empty->name = std::string(fileName);
        return empty;
    }
    return FromJson(parsed, fileName);
}

// The path also serves as the controller's name and as the prefix of the messages logged while its
// content is read.
std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view path) {
    const std::optional<std::string> text = Resources::LoadText(path);
    if (!text) {
        Debug::LogError("animator controller \"{}\" could not be read; it animates nothing", path);
        auto empty = std::make_shared<AnimatorController>();
        empty->name = std::string(path);
        return empty;
    }
    return FromText(*text, path);
}

// The article is part of the text so that it fits straight into messages, as in "does not suit a
// float parameter".
const char* ParameterTypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Int: return "an int";
        case AnimatorParameterType::Float: return "a float";
        case AnimatorParameterType::Bool: return "a bool";
        case AnimatorParameterType::Trigger: return "a trigger";
    }
    // Reached only by a value outside the four enumerators, such as one made by a cast.
    return "an unknown";
}

// Exact, case-sensitive search that returns the first match. Conditions and blend trees store the
// result, so reordering or removing parameters after loading would make them point at the wrong
// one.
int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    }
    return -1;
}

// The result is what `defaultState` and the `to` of transitions hold, so the order of states must
// stay fixed once transitions have been read.
int AnimatorController::FindState(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) return static_cast<int>(i);
    }
    return -1;
}

// States and blend children store this index, with -1 standing for no pose.
int AnimatorController::FindClip(std::string_view clipName) const {
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name == clipName) return static_cast<int>(i);
    }
    return -1;
}

// Chooses by JSON type. A string loads an asset, and an inline object is read in place with its
// problems reported under the scene's own file name. Any other type only warns and leaves
// `controller` as it was. A path that fails to load gives an empty controller, so a null reference
// here comes from an explicit null.
void ReadJson(const nlohmann::json& value, AnimatorControllerRef& controller, LoadContext& context) {
    if (value.is_null()) {
        controller = nullptr;
    } else if (value.is_string()) {
        controller = AnimatorController::Load(value.get<std::string>());
    } else if (value.is_object()) {
        controller = AnimatorController::FromJson(value, context.file);
    } else {
        context.Warn("controller", "expects an asset path such as \"animation/Fighter\", an inline controller or null");
    }
}

}  // namespace engine
