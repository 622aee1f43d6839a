/*
 * Evaluates keyed curves by cubic Hermite interpolation and reads them from JSON. The constructor
 * sorts the keys by time, which Evaluate relies on for its binary search; outside the keys the
 * first or last value holds. ParseCurve checks every key before it replaces the caller's curve,
 * and ReadJson wraps it to turn a failure into a warning.
 */
#include "engine/anim/AnimationCurve.h"

#include "engine/scene/Fields.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

// Keys that share a time keep their given order, which makes a jump: with values 5 then 9 at time
// 1, the curve approaches 5 and is 9 from time 1 on.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keyframes) : keys(std::move(keyframes)) {
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// With the same slope leaving the first key and entering the second, the cubic becomes a straight
// line: from (0, 0) to (2, 10) the slope is 5. Equal times would divide by zero, so they give one
// key with the end value.
AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    const float span = timeEnd - timeStart;
    if (span == 0) return AnimationCurve({{timeStart, valueEnd, 0, 0}});
    const float slope = (valueEnd - valueStart) / span;
    return AnimationCurve({{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    if (timeStart == timeEnd) return AnimationCurve({{timeStart, value, 0, 0}});
    return AnimationCurve({{timeStart, value, 0, 0}, {timeEnd, value, 0, 0}});
}

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    // Written as "not at or after" so that NaN lands on the first key instead of past the end of the search.
    if (!(time >= keys.front().time)) return keys.front().value;
    // Together with the test above, this ensures that the search finds a key after `time` and that
    // another key stands before it.
    if (time >= keys.back().time) return keys.back().value;

    // The first key after `time`; the segment starts at the key before it.
    const auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& key) { return t < key.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    const float span = k1.time - k0.time;
    if (span <= 0) return k1.value;

    // `s` runs from 0 to 1 across the segment. Tangents are slopes per unit of time, so they are
    // scaled by the span. With flat tangents between (0, 0) and (2, 10), time 0.5 gives s = 0.25,
    // h01 = 0.15625 and a value of 1.5625.
    const float s = (time - k0.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

namespace {

// One key in either asset form; false when it is neither.
bool ReadKey(const nlohmann::json& key, Keyframe& frame) {
    if (key.is_array()) {
        // Three numbers are refused, since tangents come only as a pair; two leave both at the
        // Keyframe's defaults.
        if (key.size() != 2 && key.size() != 4) return false;
        for (const nlohmann::json& number : key) {
            if (!number.is_number()) return false;
        }
        frame.time = key[0].get<float>();
        frame.value = key[1].get<float>();
        if (key.size() == 4) {
            frame.inTangent = key[2].get<float>();
            frame.outTangent = key[3].get<float>();
        }
        return true;
    }
    if (!key.is_object() || !key.contains("time") || !key.contains("value")) return false;
    // An absent name counts as success and keeps the default; only the tangents can be absent
    // here, as time and value were checked above.
    const auto number = [&key](const char* name, float& out) {
        const auto it = key.find(name);
        if (it == key.end()) return true;
        if (!it->is_number()) return false;
        out = it->get<float>();
        return true;
    };
    return number("time", frame.time) && number("value", frame.value) && number("inTangent", frame.inTangent) &&
           number("outTangent", frame.outTangent);
}

}  // namespace

// Keys are gathered in a local list, so one bad key fails the whole curve and `curve` keeps what
// it held before.
bool ParseCurve(const nlohmann::json& value, AnimationCurve& curve, std::string& problem) {
    if (!value.is_object()) {
        problem = "expects a curve {\"keys\": [[time, value, inTangent, outTangent], ...]}";
        return false;
    }
    const auto keyArray = value.find("keys");
    if (keyArray == value.end() || !keyArray->is_array()) {
        problem = "expects a \"keys\" array";
        return false;
    }
    std::vector<Keyframe> read;
    read.reserve(keyArray->size());
    for (std::size_t i = 0; i < keyArray->size(); ++i) {
        Keyframe frame;
        if (!ReadKey((*keyArray)[i], frame)) {
            problem = fmt::format("key {} is not [time, value] or [time, value, inTangent, outTangent]", i);
            return false;
        }
        // Numbers beyond the float range come back infinite and would poison every value between the keys.
        if (!std::isfinite(frame.time) || !std::isfinite(frame.value) || !std::isfinite(frame.inTangent) ||
            !std::isfinite(frame.outTangent)) {
            problem = fmt::format("key {} holds a number out of range", i);
            return false;
        }
        read.push_back(frame);
    }
    curve = AnimationCurve(std::move(read));
    return true;
}

// After the warning the curve stays as it was, so a bad value does not erase an existing default.
void ReadJson(const nlohmann::json& value, AnimationCurve& curve, LoadContext& context) {
    std::string problem;
    if (!ParseCurve(value, curve, problem)) context.Warn("curve", problem);
}

}  // namespace engine
