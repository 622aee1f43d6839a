/*
 * Drives one back-end voice on behalf of a scene component. Play starts a voice and keeps its id,
 * the setters pass changes on to that id, and Stop gives it up. The back end is looked up afresh
 * on each use, so a source with no world or no audio service still stores its settings.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/Debug.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <algorithm>

namespace engine {

namespace {

float ClampVolume(float value) { return std::clamp(value, 0.0f, 1.0f); }
float ClampPitch(float value) { return std::clamp(value, AudioBackend::kMinPitch, AudioBackend::kMaxPitch); }

}  // namespace

// The voice is left out and starts as kNoVoice; otherwise stopping the copy would silence the
// original.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      audioClip(other.audioClip),
      sourceVolume(other.sourceVolume),
      sourcePitch(other.sourcePitch),
      looping(other.looping) {}

AudioBackend* AudioSource::Backend() const {
    const World* scene = world();
    return scene ? scene->GetService<AudioBackend>() : nullptr;
}

void AudioSource::SetClip(AudioClipRef value) {
    // Setting the same clip again returns early, so it does not interrupt playback.
    if (value == audioClip) return;
    Stop();
    audioClip = std::move(value);
}

void AudioSource::SetVolume(float value) {
    sourceVolume = ClampVolume(value);
    if (AudioBackend* backend = Backend(); backend && voice != AudioBackend::kNoVoice)
        backend->SetVolume(voice, sourceVolume);
}

void AudioSource::SetPitch(float value) {
    sourcePitch = ClampPitch(value);
    if (AudioBackend* backend = Backend(); backend && voice != AudioBackend::kNoVoice)
        backend->SetPitch(voice, sourcePitch);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("AudioSource on \"{}\": cannot play while it is inactive or disabled",
                          node() ? node()->name() : std::string());
        return;
    }
    Stop();
    AudioBackend* backend = Backend();
    if (!backend || !audioClip) return;
    // Values read from a scene file have not been through the setters.
    const float volume = ClampVolume(sourceVolume);
    const float pitch = ClampPitch(sourcePitch);
    voice = looping ? backend->PlayLooping(audioClip, volume, pitch) : backend->Play(audioClip, volume, pitch);
}

void AudioSource::Stop() {
    if (voice == AudioBackend::kNoVoice) return;
    if (AudioBackend* backend = Backend()) backend->Stop(voice);
    // Forgotten even when no back end was found, so the source never holds on to a stopped voice.
    voice = AudioBackend::kNoVoice;
}

bool AudioSource::isPlaying() const {
    if (voice == AudioBackend::kNoVoice) return false;
    const AudioBackend* backend = Backend();
    // The id is kept after a clip runs out; since ids are not reused, the back end then answers
    // false.
    return backend && backend->IsPlaying(voice);
}

}  // namespace engine
