#pragma once

#include "engine/audio/AudioClip.h"

#include <cstdint>

namespace engine {

// The sound output of a back end, found as the world's service (World::GetService<AudioBackend>()); with no
// service set, sources stay silent and report that they are not playing. Every call comes from the main thread.
//
// A voice is one playing of one clip. Its id is never reused by the same back end, so asking about a voice
// that has ended, or was never started, is safe and answers "not playing". The listener volume is one setting
// for the whole output: it scales every voice, and voices keep running at volume 0.
class AudioBackend {
public:
    using Voice = std::uint64_t;
    static constexpr Voice kNoVoice = 0;

    // Pitch is a playback speed: 2 plays twice as fast and an octave higher. Values outside are clamped by the
    // sources before they reach a back end, so a voice never stalls or runs backwards.
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 3.0f;

    virtual ~AudioBackend();

    // Starts `clip` once from its beginning at `volume` (0..1) and `pitch`. kNoVoice when nothing plays: no clip
    // or a clip of length 0.
    Voice Play(const AudioClipRef& clip, float volume, float pitch) { return StartVoice(clip, volume, pitch, false); }
    // As Play, but the clip starts over from its beginning each time it ends, without a gap, until the voice is
    // stopped; such a voice is playing until then.
    Voice PlayLooping(const AudioClipRef& clip, float volume, float pitch) {
        return StartVoice(clip, volume, pitch, true);
    }
    virtual void Stop(Voice voice) = 0;
    // True from Play until the clip has run for length / pitch seconds of real time or was stopped.
    virtual bool IsPlaying(Voice voice) const = 0;
    virtual void SetVolume(Voice voice, float volume) = 0;
    // Changes the speed of the part still to play.
    virtual void SetPitch(Voice voice, float pitch) = 0;

    // 0..1; starts at 1.
    virtual void SetListenerVolume(float volume) = 0;
    virtual float ListenerVolume() const = 0;

private:
    // What a back end does for Play (`looping` false) and PlayLooping (true).
    virtual Voice StartVoice(const AudioClipRef& clip, float volume, float pitch, bool looping) = 0;
};

}  // namespace engine
