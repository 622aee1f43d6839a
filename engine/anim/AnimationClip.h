#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Which local transform property a track drives. Rotation is keyed as Euler angles in degrees, applied in the
// engine's order (Z, then X, then Y).
enum class ClipProperty { Position, Rotation, Scale };

// The animation of one property of one node. `path` names the node from the animated object ("Hips/Spine";
// "" is the animated object itself). A component curve without keys leaves that component at the node's rest
// value, so a track may key only the axes it moves.
struct ClipTrack {
    std::string path;
    ClipProperty property = ClipProperty::Rotation;
    AnimationCurve x, y, z;

    // The property at `time`; components without keys come from `rest`.
    Vector3 Sample(float time, const Vector3& rest) const;
};

// A call that playback makes when it passes `time`: the operation of that name on every component of the
// animated object that offers it. The arguments are there for receivers that read the event being raised.
struct AnimationEvent {
    float time = 0;
    std::string operation;
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
};

// A clip asset: tracks keyed by curves and events at key times. Read-only once loaded; controllers own their
// clips and animators only read them.
//
// Asset form:
//   { "length": 0.8, "loop": false,
//     "tracks": [ { "path": "Hips/Spine", "rotation": { "x": 30, "z": {"keys": [[0, 0], [0.4, 10]]} },
//                   "position": {...}, "scale": {...} } ],
//     "events": [ { "time": 0.26, "operation": "AttackBottomEvent", "int": 0, "float": 0, "string": "" } ] }
// A component given as a plain number is a constant. "length" defaults to the last key of any track; events
// are kept in time order.
class AnimationClip {
public:
    // Reads the asset form. Problems (a bad track, an event outside the clip) drop that part with one line
    // each in `problems`; the rest of the clip is kept.
    static AnimationClip FromJson(const nlohmann::json& value, std::string_view clipName,
                                  std::vector<std::string>& problems);

    // The time at which the tracks are sampled after playing for `playTime` seconds: wrapped for a looping
    // clip, held at the ends otherwise.
    float SampleTime(float playTime) const;
    // Looping needs a positive length; a looping clip of length 0 plays as a pose.
    bool loops() const { return loop && length > 0; }

    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<ClipTrack> tracks;
    std::vector<AnimationEvent> events;
};

}  // namespace engine
