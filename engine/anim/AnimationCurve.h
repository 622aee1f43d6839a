#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <utility>
#include <vector>

namespace engine {

struct LoadContext;

// One key of a curve: the value at `time` and the slopes with which the curve arrives (`inTangent`) and
// leaves (`outTangent`), in value units per time unit.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;

    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// An authored easing or animation curve: cubic Hermite segments between keys, flat beyond the first and the
// last key. A value type; tables and clips copy it. `keys` must stay in rising time order: the constructor and
// the reader sort them, code that edits `keys` directly keeps the order itself.
//
// Asset form: {"keys": [[time, value, inTangent, outTangent], ...]}; a key of two numbers [time, value] has
// flat tangents, and a key may also be written {"time": t, "value": v, "inTangent": a, "outTangent": b}.
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys given out of time order are sorted (stable, so keys at the same time keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keyframes);

    // A straight line from (timeStart, valueStart) to (timeEnd, valueEnd); one key when the times are equal.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // `value` from timeStart to timeEnd (and, being clamped, everywhere).
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // 0 for a curve without keys; the first key's value at or before it (and for NaN), the last key's value at
    // or after it. Two keys at the same time make a step: the later key holds from that time on.
    // Never allocates.
    float Evaluate(float time) const;

    bool empty() const { return keys.empty(); }
    // Time of the last key; 0 without keys.
    float EndTime() const { return keys.empty() ? 0.0f : keys.back().time; }

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

    std::vector<Keyframe> keys;
};

// Reads the asset form. False (and `curve` untouched) when the value is not a curve; `problem` then says why.
bool ParseCurve(const nlohmann::json& value, AnimationCurve& curve, std::string& problem);

// Scene-file field reader: a curve that cannot be read keeps its default, with one log line.
void ReadJson(const nlohmann::json& value, AnimationCurve& curve, LoadContext& context);

}  // namespace engine
