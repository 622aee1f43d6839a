/*
 * Drives the nodes below one node from a controller asset, a frame at a time. LateUpdate hands
 * scaled time to Advance, which lets a transition fire, moves the state's clock, sums weighted
 * clip samples per bone, writes them to the nodes and lastly calls event receivers.
 * controllerAsset is the controller asked for, while playing is the one that values and
 * currentState index into, so PrepareParameters has to bring them in line before those are used.
 * Bind then turns clip tracks into indices into bones, which posing relies on. playGeneration
 * tells a running event walk that a receiver restarted the state.
 */
#include "engine/anim/Animator.h"

#include "engine/core/Debug.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Passes through a looping clip that WalkClip makes one by one; whole loops beyond them are
// counted but raise no events.
constexpr int kMaxLoopsPerFrame = 8;

// Gives a quaternion plain component sums. The order is x, y, z, w, while Pose rebuilds the result
// with w first.
Vector4 AsVector(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }

}  // namespace

// The runtime members keep their initial values. Copied bindings would point at the other
// animator's nodes and pose those instead.
Animator::Animator(const Animator& other)
    : Component(other), speed(other.speed), controllerAsset(other.controllerAsset) {}

// Setting restartPending forces a restart even when the same controller is set again. Parameters
// are prepared before Bind because Bind reads playing. Without a node the bindings stay stale, and
// OnEnable or Advance makes them later.
void Animator::SetController(AnimatorControllerRef value) {
    controllerAsset = std::move(value);
    restartPending = true;
    bindingsStale = true;
    PrepareParameters();
    if (node()) Bind();
}

// Parameters.

bool Animator::RestartParameters() {
    // Compared before playing is overwritten. A restart on the same controller keeps its bindings,
    // and with them the rest pose taken before any clip moved the nodes.
    if (playing != controllerAsset) bindingsStale = true;
    playing = controllerAsset;
    restartPending = false;
    // Rebuilt in the order of the controller's parameters, so one index serves both lists.
    values.clear();
    if (playing) {
        values.reserve(playing->parameters.size());
        for (const AnimatorParameter& parameter : playing->parameters)
            values.push_back({parameter.intValue, parameter.floatValue, parameter.boolValue});
    }
    // A restart cuts straight to the default state. Without a controller the state becomes -1, and
    // EnterState still changes playGeneration, which ends an event walk in progress.
    fading = false;
    EnterState(playing ? playing->defaultState : -1);
    return playing != nullptr;
}

// Lets const queries see whether the runtime state is current without restarting it. On nullptr,
// values and currentState may belong to an earlier run, so callers fall back on the asset's
// defaults.
const AnimatorController* Animator::PreparedController() const {
    return (playing == controllerAsset && !restartPending) ? playing.get() : nullptr;
}

int Animator::SearchParameter(std::string_view parameterName, AnimatorParameterType type, bool orTrigger) const {
    if (!controllerAsset) return -1;
    // The last hit is matched by controller and name but not by type. A trigger read through
    // GetBool misses the inline check in ParameterIndex, which wants the exact type, yet is still
    // found here without a search.
    if (lastFound.controller != controllerAsset || lastFound.name != parameterName) {
        const int found = controllerAsset->FindParameter(parameterName);
        if (found < 0) {
            ReportOnce(parameterName,
                       fmt::format("Animator on \"{}\": the controller \"{}\" has no parameter \"{}\"",
                                   node() ? node()->name() : std::string(), controllerAsset->name, parameterName));
            return -1;
        }
        // Assigned in place, so that names taking turns reuse the storage.
        lastFound.controller = controllerAsset;
        lastFound.name.assign(parameterName);
        lastFound.index = found;
        lastFound.type = controllerAsset->parameters[static_cast<std::size_t>(found)].type;
    }
    const int index = lastFound.index;
    const AnimatorParameterType actual = lastFound.type;
    // The type is checked after the lookup, so a name found with the wrong type stays cached and
    // only the request is refused.
    if (actual != type && !(orTrigger && actual == AnimatorParameterType::Trigger)) {
        ReportOnce(parameterName, fmt::format("Animator on \"{}\": \"{}\" is {} parameter, not {}",
                                              node() ? node()->name() : std::string(), parameterName,
                                              ParameterTypeName(actual), ParameterTypeName(type)));
        return -1;
    }
    return index;
}

int Animator::GetInteger(std::string_view parameterName) const {
    const int index = ParameterIndex(parameterName, AnimatorParameterType::Int);
    // A valid index implies a controller, so the asset may be dereferenced below even when nothing
    // has been prepared yet.
    if (index < 0) return 0;
    const auto i = static_cast<std::size_t>(index);
    // Before a pending restart has run, the answer is the default that the restart will put into
    // values.
    return PreparedController() ? values[i].intValue : controllerAsset->parameters[i].intValue;
}

float Animator::GetFloat(std::string_view parameterName) const {
    const int index = ParameterIndex(parameterName, AnimatorParameterType::Float);
    if (index < 0) return 0;
    const auto i = static_cast<std::size_t>(index);
    return PreparedController() ? values[i].floatValue : controllerAsset->parameters[i].floatValue;
}

bool Animator::GetBool(std::string_view parameterName) const {
    // A trigger reads true from SetTrigger until a transition consumes it.
    const int index = ParameterIndex(parameterName, AnimatorParameterType::Bool, true);
    if (index < 0) return false;
    const auto i = static_cast<std::size_t>(index);
    return PreparedController() ? values[i].boolValue : controllerAsset->parameters[i].boolValue;
}

// Asks the asset directly: any type counts, nothing is logged and the cached lookup is left alone.
bool Animator::HasParameter(std::string_view parameterName) const {
    return controllerAsset && controllerAsset->FindParameter(parameterName) >= 0;
}

// The key is the bare name, shared by unknown parameters, wrong types and unreceived events, and a
// restart does not clear the list. The message is passed as an argument, so braces in a name are
// not read as format fields.
void Animator::ReportOnce(std::string_view key, const std::string& message) const {
    if (std::find(reported.begin(), reported.end(), key) != reported.end()) return;
    reported.emplace_back(key);
    Debug::LogWarning("{}", message);
}

// Playback queries.

std::string_view Animator::CurrentStateName() const {
    if (const AnimatorController* prepared = PreparedController()) {
        return currentState >= 0 ? std::string_view(prepared->states[static_cast<std::size_t>(currentState)].name)
                                 : std::string_view();
    }
    // With a restart pending, this names the state that the restart will enter. The view points
    // into the controller's own string and lasts no longer than that.
    if (!controllerAsset || controllerAsset->defaultState < 0) return {};
    return controllerAsset->states[static_cast<std::size_t>(controllerAsset->defaultState)].name;
}

float Animator::NormalizedTime() const {
    const AnimatorController* prepared = PreparedController();
    if (!prepared || currentState < 0) return 0;
    const AnimatorState& state = prepared->states[static_cast<std::size_t>(currentState)];
    if (state.isBlendTree()) return blendNormalized;
    // A state without a clip, like one of no length below, counts as played through, so code
    // waiting for 1 does not wait for ever.
    if (state.clip < 0) return 1;
    const float length = prepared->clips[static_cast<std::size_t>(state.clip)].length;
    if (length <= 0) return 1;
    // With a length of 2, three finished loops and playSeconds at 0.5, this gives (6 + 0.5) / 2 =
    // 3.25. A clip that does not loop has no finished loops, but its playSeconds runs on past the
    // length.
    return (static_cast<float>(completedLoops) * length + playSeconds) / length;
}

float Animator::CurrentStateLength() const {
    const AnimatorController* prepared = PreparedController();
    if (!prepared || currentState < 0) return 0;
    const AnimatorState& state = prepared->states[static_cast<std::size_t>(currentState)];
    const float length = StateLength(state);
    // A 2 second clip at state speed 0.5 takes 4 seconds. For a blend tree the length follows the
    // blend parameter, so it can change while the state plays.
    return state.speed > 0 ? length / state.speed : length;
}

// Lifecycle.

void Animator::OnEnable() {
    // Binding only when stale matters here: after a disable in mid-animation the nodes still hold
    // an animated pose, which must not become the rest pose.
    if (PrepareParameters() && bindingsStale) Bind();
}

// Only marks the restart. The first setter or frame afterwards carries it out and clears the flag,
// which is why parameters set while off survive until playback resumes.
void Animator::OnDisable() { restartPending = true; }

// Time is kept from running backwards because WalkClip and the event ranges only go forwards.
void Animator::LateUpdate() { Advance(world()->time().deltaTime * std::max(0.0f, speed)); }

// Playback goes on from where it was unless a restart was pending. Without a controller the
// bindings stay marked stale.
void Animator::Rebind() {
    bindingsStale = true;
    if (PrepareParameters()) Bind();
}

void Animator::Bind() {
    bindingsStale = false;
    bones.clear();
    trackBones.clear();
    clipTrackStart.clear();
    if (!playing || !node()) return;

    // One binding per distinct path; each track points at its binding.
    for (const AnimationClip& clip : playing->clips) {
        // Two clips with 3 and 2 tracks start at 0 and 3, so the second track of the second clip
        // is trackBones[4].
        clipTrackStart.push_back(trackBones.size());
        for (const ClipTrack& track : clip.tracks) {
            auto found = std::find_if(bones.begin(), bones.end(),
                                      [&](const BoneBinding& bone) { return bone.path == track.path; });
            if (found == bones.end()) {
                BoneBinding bone;
                bone.path = track.path;
                bone.target = node()->Find(track.path);
                // A missing node still gets a binding with a null target, so its path is looked up
                // and logged once per Bind, however many tracks name it.
                if (!bone.target) {
                    Debug::LogWarning(
                        "Animator on \"{}\": the clip \"{}\" of \"{}\" animates \"{}\", which is not "
                        "below it; that track is skipped",
                        node()->name(), clip.name, playing->name, track.path);
                }
                bones.push_back(std::move(bone));
                // push_back may move the storage, which makes the old iterator invalid.
                found = bones.end() - 1;
            }
            // The flags gather over all clips, not just the current one. That is how Pose knows to
            // return a property to rest when the playing state does not key it.
            found->drivesPosition = found->drivesPosition || track.property == ClipProperty::Position;
            found->drivesRotation = found->drivesRotation || track.property == ClipProperty::Rotation;
            found->drivesScale = found->drivesScale || track.property == ClipProperty::Scale;
            // Skipped tracks still take a slot, since AccumulateClip finds a track by its offset
            // from the clip's start.
            trackBones.push_back(found->target ? static_cast<int>(found - bones.begin()) : -1);
        }
    }
    for (BoneBinding& bone : bones) {
        if (!bone.target) continue;
        bone.restPosition = bone.target->localPosition();
        bone.restRotation = bone.target->localRotation();
        // The rest rotation is kept in two forms: the angles are handed to rotation tracks when
        // sampled, while the quaternion picks the sign in AccumulateClip and fills missing weight
        // in Pose.
        bone.restEuler = bone.target->localEulerAngles();
        bone.restScale = bone.target->localScale();
    }
}

// One frame.

void Animator::Advance(float deltaTime) {
    // Comes before the stale check, because a restart onto another controller is what marks the
    // bindings stale.
    if (!PrepareParameters()) return;
    if (bindingsStale) Bind();
    // Event receivers may replace the controller; the one being played stays alive until this frame ends.
    const AnimatorControllerRef keep = playing;
    if (currentState < 0) return;

    EvaluateTransitions();
    // Fetched only after the transitions, which may have changed currentState. The new state
    // therefore receives this frame's whole step.
    const AnimatorState& state = keep->states[static_cast<std::size_t>(currentState)];
    const float step = deltaTime * state.speed;

    // Move the state's time on, remembering where it was for the events.
    const AnimationClip* clip =
        (!state.isBlendTree() && state.clip >= 0) ? &keep->clips[static_cast<std::size_t>(state.clip)] : nullptr;
    // The clip is walked twice from the same start: first silently to move time on, then after
    // Pose to raise events, so receivers see the finished pose. The first walk overwrites both
    // values, hence the copies.
    const float eventsFrom = playSeconds;
    const bool eventsIncludeFrom = atStateStart;
    if (step > 0) {
        if (clip) {
            int loops = 0;
            playSeconds = WalkClip(*clip, playSeconds, step, atStateStart, loops, false);
            completedLoops += loops;
        } else if (state.isBlendTree()) {
            const float length = StateLength(state);
            // The step is divided by the blended length of this moment: 0.2 seconds of a 0.8
            // second blend adds 0.25. Changing the blend alters the rate but not the phase already
            // reached.
            if (length > 0) blendNormalized += step / length;
        }
        // Left true while no time passes, so an event at 0 waits for the first frame that moves.
        atStateStart = false;
    }
    if (fading) {
        // Fades run on the animator's time, without the state's speed. The firing frame counts
        // too: with a duration of 0.25 and a delta of 0.05, the first pose is already a fifth of
        // the way.
        fadeElapsed += deltaTime;
        if (fadeElapsed >= fadeDuration) fading = false;
    }

    Pose(state);

    if (step > 0 && clip && !clip->events.empty()) {
        int loops = 0;
        // The returned time and loop count are dropped, since playback has already moved. Storing
        // them would overwrite the fresh state of a receiver that restarted the animator.
        WalkClip(*clip, eventsFrom, step, eventsIncludeFrom, loops, true);
    }
}

// Entering the state already being played is a restart too and changes playGeneration like any
// other entry.
void Animator::EnterState(int state) {
    currentState = state;
    playSeconds = 0;
    completedLoops = 0;
    blendNormalized = 0;
    atStateStart = true;
    ++playGeneration;
}

void Animator::EvaluateTransitions() {
    for (const AnimatorTransition& transition : playing->anyStateTransitions) {
        // Without this test, a condition that stays true would restart its target on each frame.
        if (transition.to == currentState && !transition.canTransitionToSelf) continue;
        if (ConditionsHold(transition)) return StartTransition(transition);
    }
    // List order is priority: the first transition whose conditions hold is taken and the rest are
    // not looked at.
    for (const AnimatorTransition& transition : playing->states[static_cast<std::size_t>(currentState)].transitions) {
        if (ConditionsHold(transition)) return StartTransition(transition);
    }
}

// All conditions must hold, so a transition without conditions holds at once. Triggers are only
// read here; one stays set when another condition of the same transition fails.
bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
    for (const AnimatorCondition& condition : transition.conditions) {
        const auto index = static_cast<std::size_t>(condition.parameter);
        const ParameterValue& value = values[index];
        const bool isInt = playing->parameters[index].type == AnimatorParameterType::Int;
        // Greater and Less compare as floats for both number types, so an integer 3 passes a
        // threshold of 2.5. Equals reads the integer field alone.
        const float number = isInt ? static_cast<float>(value.intValue) : value.floatValue;
        bool holds = false;
        switch (condition.mode) {
            case AnimatorConditionMode::Equals: holds = value.intValue == condition.intValue; break;
            case AnimatorConditionMode::Greater: holds = number > condition.threshold; break;
            case AnimatorConditionMode::Less: holds = number < condition.threshold; break;
            case AnimatorConditionMode::IsTrue:
            case AnimatorConditionMode::Trigger: holds = value.boolValue; break;
            case AnimatorConditionMode::IsFalse: holds = !value.boolValue; break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::StartTransition(const AnimatorTransition& transition) {
    for (const AnimatorCondition& condition : transition.conditions) {
        if (condition.mode == AnimatorConditionMode::Trigger)
            values[static_cast<std::size_t>(condition.parameter)].boolValue = false;
    }
    // The fade starts from the pose on screen, whatever was playing or fading before.
    for (BoneBinding& bone : bones) {
        if (!bone.target) continue;
        bone.fromPosition = bone.target->localPosition();
        bone.fromRotation = bone.target->localRotation();
        bone.fromScale = bone.target->localScale();
    }
    // A zero duration never sets fading, which keeps Pose from dividing by it.
    fading = transition.duration > 0;
    fadeElapsed = 0;
    fadeDuration = transition.duration;
    EnterState(transition.to);
}

// Pose.

float Animator::BlendWeights(const AnimatorState& state, int& lower, int& upper) const {
    // Finds the two children around the parameter; thresholds must be in rising order. With
    // thresholds 0, 1 and 3 and a value of 2, upper stops at index 2, lower is 1 and the weight is
    // (2 - 1) / (3 - 1) = 0.5.
    const std::vector<BlendChild>& children = state.blendChildren;
    const float value = values[static_cast<std::size_t>(state.blendParameter)].floatValue;
    const int last = static_cast<int>(children.size()) - 1;
    lower = upper = 0;
    // Written as a negated comparison so that NaN also selects the first child.
    if (last < 0 || !(value > children.front().threshold)) return 0;
    if (value >= children.back().threshold) {
        lower = upper = last;
        return 0;
    }
    while (upper < last && children[static_cast<std::size_t>(upper)].threshold <= value) ++upper;
    lower = upper - 1;
    // The scan leaves from at or below the value and to above it, so the divisor is above zero
    // even when neighbouring children share a threshold.
    const float from = children[static_cast<std::size_t>(lower)].threshold;
    const float to = children[static_cast<std::size_t>(upper)].threshold;
    // The weight of `upper`; `lower` takes the rest.
    return (value - from) / (to - from);
}

float Animator::StateLength(const AnimatorState& state) const {
    const auto clipLength = [this](int clip) {
        return clip >= 0 ? playing->clips[static_cast<std::size_t>(clip)].length : 0.0f;
    };
    if (!state.isBlendTree()) return clipLength(state.clip);
    if (state.blendChildren.empty()) return 0;
    int lower = 0;
    int upper = 0;
    const float weight = BlendWeights(state, lower, upper);
    // Clips of 1 and 0.5 seconds at weight 0.5 give 0.75. When one child is chosen alone, the
    // weight is 0 and its length counts once.
    return clipLength(state.blendChildren[static_cast<std::size_t>(lower)].clip) * (1 - weight) +
           clipLength(state.blendChildren[static_cast<std::size_t>(upper)].clip) * weight;
}

// Adds one clip's weighted samples to the sums that Pose has cleared. The weight is recorded per
// property, so Pose can tell how much of each was left unkeyed.
void Animator::AccumulateClip(int clipIndex, float sampleTime, float weight) {
    if (clipIndex < 0 || weight <= 0) return;
    const AnimationClip& clip = playing->clips[static_cast<std::size_t>(clipIndex)];
    const std::size_t start = clipTrackStart[static_cast<std::size_t>(clipIndex)];
    for (std::size_t t = 0; t < clip.tracks.size(); ++t) {
        const int boneIndex = trackBones[start + t];
        if (boneIndex < 0) continue;
        BoneBinding& bone = bones[static_cast<std::size_t>(boneIndex)];
        const ClipTrack& track = clip.tracks[t];
        switch (track.property) {
            case ClipProperty::Position:
                bone.sumPosition += weight * track.Sample(sampleTime, bone.restPosition);
                bone.positionWeight += weight;
                break;
            case ClipProperty::Rotation: {
                // Angles become a quaternion before weighting, so a blend mixes orientations and
                // not raw angles.
                Quaternion q = QuaternionFromEuler(track.Sample(sampleTime, bone.restEuler));
                // Sum on the rest pose's side of the sphere so that q and -q do not cancel.
                if (glm::dot(q, bone.restRotation) < 0) q = -q;
                bone.sumRotation += weight * AsVector(q);
                bone.rotationWeight += weight;
                break;
            }
            case ClipProperty::Scale:
                bone.sumScale += weight * track.Sample(sampleTime, bone.restScale);
                bone.scaleWeight += weight;
                break;
        }
    }
}

// Clears the sums, adds one clip or two blend children, then writes the driven properties. It only
// reads the clock, so Advance must have moved time first.
void Animator::Pose(const AnimatorState& state) {
    for (BoneBinding& bone : bones) {
        bone.sumPosition = Vector3(0, 0, 0);
        bone.sumRotation = Vector4(0, 0, 0, 0);
        bone.sumScale = Vector3(0, 0, 0);
        bone.positionWeight = bone.rotationWeight = bone.scaleWeight = 0;
    }
    if (state.isBlendTree()) {
        if (!state.blendChildren.empty()) {
            int lower = 0;
            int upper = 0;
            const float weight = BlendWeights(state, lower, upper);
            const BlendChild& low = state.blendChildren[static_cast<std::size_t>(lower)];
            const BlendChild& high = state.blendChildren[static_cast<std::size_t>(upper)];
            // Children play in step: each at the same fraction of its own length.
            const auto childTime = [this](const BlendChild& child, float normalized) {
                if (child.clip < 0) return 0.0f;
                const AnimationClip& clip = playing->clips[static_cast<std::size_t>(child.clip)];
                // At a normalized time of 1.25, a child of 0.8 seconds is asked for second 1 and a
                // child of 1.2 seconds for second 1.5.
                return clip.SampleTime(normalized * clip.length);
            };
            AccumulateClip(low.clip, childTime(low, blendNormalized), lower == upper ? 1 : 1 - weight);
            if (upper != lower) AccumulateClip(high.clip, childTime(high, blendNormalized), weight);
        }
    } else if (state.clip >= 0) {
        const AnimationClip& clip = playing->clips[static_cast<std::size_t>(state.clip)];
        AccumulateClip(state.clip, clip.SampleTime(playSeconds), 1);
    }

    const float fade = fading ? std::clamp(fadeElapsed / fadeDuration, 0.0f, 1.0f) : 1.0f;
    for (BoneBinding& bone : bones) {
        if (!bone.target) continue;
        // What the state does not key goes back to rest.
        if (bone.drivesPosition) {
            // Unkeyed weight is filled from rest: if only a child of weight 0.7 keys the position,
            // 0.3 of the rest position is added. The min keeps the rest share from turning
            // negative.
            Vector3 position = bone.sumPosition + (1 - std::min(bone.positionWeight, 1.0f)) * bone.restPosition;
            if (fade < 1) position = glm::mix(bone.fromPosition, position, fade);
            bone.target->SetLocalPosition(position);
        }
        if (bone.drivesRotation) {
            const Vector4 sum =
                bone.sumRotation + (1 - std::min(bone.rotationWeight, 1.0f)) * AsVector(bone.restRotation);
            const float length = glm::length(sum);
            Quaternion rotation = bone.restRotation;
            // Weighted quaternions sum to less than unit length and need normalizing. A sum close
            // to zero has no usable direction, so the rest rotation stands in.
            if (length > 1e-6f) rotation = Quaternion(sum.w / length, sum.x / length, sum.y / length, sum.z / length);
            if (fade < 1) rotation = glm::slerp(bone.fromRotation, rotation, fade);
            bone.target->SetLocalRotation(rotation);
        }
        if (bone.drivesScale) {
            Vector3 scale = bone.sumScale + (1 - std::min(bone.scaleWeight, 1.0f)) * bone.restScale;
            if (fade < 1) scale = glm::mix(bone.fromScale, scale, fade);
            bone.target->SetLocalScale(scale);
        }
    }
}

// Events.

float Animator::WalkClip(const AnimationClip& clip, float from, float step, bool includeFrom, int& loops, bool raise) {
    // Remembered before any receiver runs, so a later difference means that the state was
    // restarted during this walk.
    const unsigned generation = playGeneration;
    if (!clip.loops()) {
        // Time runs on past the end, but the range stops at the clip's length. Once from lies
        // beyond the end the range is empty, so a held last frame does not raise its events again.
        if (raise) RaiseRange(clip, from, std::min(from + step, clip.length), includeFrom, generation);
        return from + step;
    }
    // A looping clip passes its end once per loop; each pass raises the loop's events up to the end, and the next
    // loop starts by raising the events at 0.
    float time = from;
    // For a clip of length 1, from 0.75 with a step of 0.5, the first pass covers 0.75 to 1 and
    // leaves 0.25; the second covers 0 to 0.25 and returns 0.25 with one loop counted.
    float remaining = step;
    for (;;) {
        const float end = time + remaining;
        // Landing exactly on the end wraps to 0 in this frame and raises the events there. The
        // next frame starts at 0 without includeFrom, so they are not raised twice.
        if (end < clip.length) {
            if (raise) RaiseRange(clip, time, end, includeFrom, generation);
            return end;
        }
        if (raise && !RaiseRange(clip, time, clip.length, includeFrom, generation)) return 0;
        remaining = end - clip.length;
        time = 0;
        includeFrom = true;
        // Past a few loops in one frame (a huge step on a tiny clip) the whole loops left are skipped.
        if (++loops == kMaxLoopsPerFrame) {
            // With a length of 0.5 and a step of 6 from 0, eight passes leave 2, so four more
            // loops are skipped and twelve are counted in all. Normalized time stays right
            // although the skipped loops raise nothing.
            const float skipped = std::floor(remaining / clip.length);
            loops += static_cast<int>(skipped);
            remaining -= skipped * clip.length;
        }
    }
}

bool Animator::RaiseRange(const AnimationClip& clip, float from, float to, bool includeFrom, unsigned generation) {
    for (const AnimationEvent& event : clip.events) {
        // Stopping here relies on clip.events being in rising time order.
        if (event.time > to) break;
        // The start is normally left out and the end included, so an event at 0.5 is raised by the
        // frame from 0.25 to 0.5 and not again by the one from 0.5 to 0.75.
        if (event.time < from || (event.time == from && !includeFrom)) continue;
        Raise(event);
        // A receiver that switched the animator off or restarted its state ends this frame's events.
        if (generation != playGeneration || !isActiveAndEnabled()) return false;
    }
    return true;
}

void Animator::Raise(const AnimationEvent& event) {
    raising = &event;
    bool received = false;
    const auto& list = node()->components();
    // Components added by a receiver wait for the next event.
    const std::size_t count = list.size();
    // The list is the node's live one, so its size is tested again on each turn in case a receiver
    // removed components.
    for (std::size_t i = 0; i < count && i < list.size(); ++i) {
        Component& target = *list[i];
        const auto& methods = target.type().methods;
        const auto method = methods.find(event.operation);
        if (method == methods.end()) continue;
        received = true;
        method->second(target);
    }
    raising = nullptr;
    if (!received) {
        // Nothing was called on this path, so playing is still the controller whose clip is being
        // walked.
        ReportOnce(event.operation, fmt::format("Animator on \"{}\": no component there offers the operation \"{}\" "
                                                "that an event of \"{}\" calls",
                                                node()->name(), event.operation, playing->name));
    }
}

}  // namespace engine
