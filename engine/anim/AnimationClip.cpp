/*
 * Builds animation clips from JSON and samples them. FromJson reads the tracks first, then the
 * length, then the events, because the default length comes from the tracks and each event is
 * checked against the final length. The readers drop a faulty part, add a line to the shared
 * problem list and carry on. During playback, SampleTime turns the time played into a time within
 * the clip, which ClipTrack::Sample then evaluates axis by axis.
 */
#include "engine/anim/AnimationClip.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

// The empty test is needed because a curve without keys evaluates to 0, which would, for instance,
// flatten an unkeyed scale axis instead of leaving it at rest.
Vector3 ClipTrack::Sample(float time, const Vector3& rest) const {
    return {x.empty() ? rest.x : x.Evaluate(time), y.empty() ? rest.y : y.Evaluate(time),
            z.empty() ? rest.z : z.Evaluate(time)};
}

// With a length of 0.8, a looping clip played for 2.0 seconds is sampled at about 0.4. fmod keeps
// the sign of its first argument, so -0.2 stays -0.2 and is lifted to 0.6. A clip that does not
// loop is held between 0 and 0.8. loops() also keeps a zero length away from fmod, which would
// return NaN.
float AnimationClip::SampleTime(float playTime) const {
    if (loops()) {
        const float wrapped = std::fmod(playTime, length);
        return wrapped < 0 ? wrapped + length : wrapped;
    }
    return std::clamp(playTime, 0.0f, length);
}

namespace {

// The order must match ClipProperty, since ReadTrack casts the index into this array to that enum.
constexpr const char* kPropertyKeys[] = {"position", "rotation", "scale"};

// A curve component: a plain number is a constant, anything else must be a curve.
bool ReadComponent(const nlohmann::json& value, AnimationCurve& curve, std::string& problem) {
    // A constant becomes a single key at time 0, which Evaluate returns for every time and which
    // does not lengthen the clip. A number too large for a float turns infinite on conversion and
    // is refused.
    if (value.is_number()) {
        const float constant = value.get<float>();
        if (!std::isfinite(constant)) {
            problem = "holds a number out of range";
            return false;
        }
        curve = AnimationCurve({{0, constant, 0, 0}});
        return true;
    }
    return ParseCurve(value, curve, problem);
}

// One JSON entry can give up to three tracks: a path with both "rotation" and "scale" adds two,
// each with its own copy of the path. A bad property or axis is reported and skipped without
// losing the others.
void ReadTrack(const nlohmann::json& value, std::size_t index, AnimationClip& clip,
               std::vector<std::string>& problems) {
    const auto complain = [&](const std::string& what) {
        problems.push_back(fmt::format("clip \"{}\", track {}: {}", clip.name, index, what));
    };
    if (!value.is_object()) {
        complain("expects an object with \"path\" and \"position\", \"rotation\" or \"scale\"");
        return;
    }
    const auto path = value.find("path");
    if (path == value.end() || !path->is_string()) {
        complain("needs a \"path\" text; the track is dropped");
        return;
    }
    bool any = false;
    for (int p = 0; p < 3; ++p) {
        const auto property = value.find(kPropertyKeys[p]);
        if (property == value.end()) continue;
        if (!property->is_object()) {
            complain(fmt::format("\"{}\" expects {{\"x\": ..., \"y\": ..., \"z\": ...}}", kPropertyKeys[p]));
            continue;
        }
        ClipTrack track;
        track.path = path->get<std::string>();
        track.property = static_cast<ClipProperty>(p);
        AnimationCurve* axes[3] = {&track.x, &track.y, &track.z};
        const char* axisNames[3] = {"x", "y", "z"};
        for (int a = 0; a < 3; ++a) {
            const auto axis = property->find(axisNames[a]);
            if (axis == property->end()) continue;
            std::string problem;
            // A failed read leaves the axis curve empty, and an empty curve is what makes Sample
            // use the rest value.
            if (!ReadComponent(*axis, *axes[a], problem))
                complain(
                    fmt::format("{}.{} {}; that axis keeps its rest value", kPropertyKeys[p], axisNames[a], problem));
        }
        // Also reached when every axis given was refused, so such a property adds this line after
        // those of its axes.
        if (track.x.empty() && track.y.empty() && track.z.empty()) {
            complain(fmt::format("\"{}\" keys no axis", kPropertyKeys[p]));
            continue;
        }
        clip.tracks.push_back(std::move(track));
        any = true;
    }
    if (!any) complain(fmt::format("\"{}\" animates nothing", path->get<std::string>()));
}

// The event is assembled locally and added only at the end, so one bad argument drops it whole.
// Arguments that are absent keep their defaults of 0 and empty text.
void ReadEvent(const nlohmann::json& value, std::size_t index, AnimationClip& clip,
               std::vector<std::string>& problems) {
    const auto complain = [&](const std::string& what) {
        problems.push_back(fmt::format("clip \"{}\", event {}: {}; the event is dropped", clip.name, index, what));
    };
    if (!value.is_object()) return complain("expects {\"time\": seconds, \"operation\": name}");
    const auto time = value.find("time");
    const auto operation = value.find("operation");
    if (time == value.end() || !time->is_number()) return complain("needs a \"time\" number");
    if (operation == value.end() || !operation->is_string() || operation->get<std::string>().empty())
        return complain("needs an \"operation\" name");
    AnimationEvent event;
    event.time = time->get<float>();
    event.operation = operation->get<std::string>();
    // Both ends count as inside: in a clip of length 0.8 an event at 0.8 is kept and one at 0.9 is
    // dropped. The negated form also refuses NaN.
    if (!(event.time >= 0 && event.time <= clip.length))
        return complain(fmt::format("time {} lies outside the clip (0 to {})", event.time, clip.length));
    if (const auto it = value.find("int"); it != value.end()) {
        if (!it->is_number_integer()) return complain("\"int\" expects a whole number");
        event.intParameter = it->get<int>();
    }
    if (const auto it = value.find("float"); it != value.end()) {
        if (!it->is_number()) return complain("\"float\" expects a number");
        event.floatParameter = it->get<float>();
    }
    if (const auto it = value.find("string"); it != value.end()) {
        if (!it->is_string()) return complain("\"string\" expects a text");
        event.stringParameter = it->get<std::string>();
    }
    clip.events.push_back(std::move(event));
}

}  // namespace

AnimationClip AnimationClip::FromJson(const nlohmann::json& value, std::string_view clipName,
                                      std::vector<std::string>& problems) {
    AnimationClip clip;
    clip.name = std::string(clipName);
    if (!value.is_object()) {
        problems.push_back(fmt::format("clip \"{}\" expects an object; it plays nothing", clip.name));
        return clip;
    }
    if (const auto tracks = value.find("tracks"); tracks != value.end()) {
        if (tracks->is_array()) {
            for (std::size_t i = 0; i < tracks->size(); ++i) ReadTrack((*tracks)[i], i, clip, problems);
        } else {
            problems.push_back(fmt::format("clip \"{}\": \"tracks\" expects an array", clip.name));
        }
    }

    // Tracks ending at 0.4 and 0.6 give a length of 0.6, which stands if "length" is absent or
    // bad. A valid "length" replaces it even when shorter, and later keys then lie beyond the
    // sampled range.
    for (const ClipTrack& track : clip.tracks)
        clip.length = std::max({clip.length, track.x.EndTime(), track.y.EndTime(), track.z.EndTime()});
    if (const auto length = value.find("length"); length != value.end()) {
        if (length->is_number() && length->get<float>() >= 0 && std::isfinite(length->get<float>()))
            clip.length = length->get<float>();
        else
            problems.push_back(
                fmt::format("clip \"{}\": \"length\" expects a number of seconds, at least 0; "
                            "the last key's time {} is used",
                            clip.name, clip.length));
    }
    if (const auto loop = value.find("loop"); loop != value.end()) {
        if (loop->is_boolean()) clip.loop = loop->get<bool>();
        else problems.push_back(fmt::format("clip \"{}\": \"loop\" expects true or false", clip.name));
    }
    // Only a report: the loop flag stays set, but loops() is false without a length, so SampleTime
    // returns 0 throughout.
    if (clip.loop && clip.length <= 0)
        problems.push_back(fmt::format("clip \"{}\" loops but has no length; it plays as a pose", clip.name));

    if (const auto events = value.find("events"); events != value.end()) {
        if (events->is_array()) {
            for (std::size_t i = 0; i < events->size(); ++i) ReadEvent((*events)[i], i, clip, problems);
        } else {
            problems.push_back(fmt::format("clip \"{}\": \"events\" expects an array", clip.name));
        }
    }
    // The stable sort keeps events that share a time in the order of the asset.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return clip;
}

}  // namespace engine
