#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

// Plays one clip at a time through the world's AudioBackend. The voice belongs to this source: playing again
// restarts it, and switching the source off (its object hidden, the component disabled or destroyed) stops it.
class AudioSource : public Component {
public:
    AudioSource() = default;
    // A copy takes the authored clip, volume and pitch, and is not playing.
    AudioSource(const AudioSource& other);

    const AudioClipRef& clip() const { return audioClip; }
    // A different clip stops the one playing; Play starts the new one.
    void SetClip(AudioClipRef value);
    float volume() const { return sourceVolume; }
    // Clamped to 0..1; a playing voice follows at once.
    void SetVolume(float value);
    float pitch() const { return sourcePitch; }
    // Clamped to AudioBackend::kMinPitch..kMaxPitch; a playing voice follows at once.
    void SetPitch(float value);
    // Whether the clip repeats without a gap until the source stops (music, a hum); a change takes effect at
    // the next Play.
    bool loop() const { return looping; }
    void SetLoop(bool value) { looping = value; }

    // Plays the clip from its beginning, stopping the voice this source was playing. Without a clip or an
    // audio service nothing plays and isPlaying() stays false. A source that is not active and enabled
    // logs one line and does not play.
    void Play();
    void Stop();
    bool isPlaying() const;

    void OnDisable() override { Stop(); }

    template <class V>
    void Fields(V& v) {
        v("clip", audioClip);
        v("volume", sourceVolume);
        v("pitch", sourcePitch);
        v("loop", looping);
    }

private:
    AudioBackend* Backend() const;

    AudioClipRef audioClip;
    float sourceVolume = 1;
    float sourcePitch = 1;
    bool looping = false;
    AudioBackend::Voice voice = AudioBackend::kNoVoice;
};

}  // namespace engine
